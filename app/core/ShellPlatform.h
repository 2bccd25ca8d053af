// The platform's part of the shell registration: the system registry where there is one
// (Windows), the file-manager entries where there is none (Linux). The build picks the file
// that defines these for the target.
#pragma once

#include <string>

namespace fq::app {

class Registry;

// The registry the context-menu keys go to by default: the real one on Windows, none on Linux.
Registry* SystemShellRegistry();
// Installs (On) or removes the file-manager entries below DataHome (empty: the platform's
// place); nothing on Windows. Failures are silent.
void ApplyFileManagerEntries(bool On, const std::string& DataHome, const std::string& ExePath);

}  // namespace fq::app
