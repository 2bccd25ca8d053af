// Where the program lives: FerroQuill is portable, and its signature folder, plug-in folder,
// options file and help page sit beside the executable.
#pragma once

#include <string>

namespace fq::platform {

// The full path of the running executable, as the system reports it (not argv[0]).
std::string ExecutablePath();
// The folder of the running executable, ending with the path separator.
std::string ProgramDir();
// The mount point (ending with the separator) of the file system that holds Path.
std::string MountPointOf(const std::string& Path);

}  // namespace fq::platform
