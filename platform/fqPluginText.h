// Texts crossing the plug-in boundary. The program's own texts are UTF-8; plug-ins take and
// give zero-terminated UTF-8 on Linux and zero-terminated Windows-1251 on Windows.
#pragma once

#include <optional>
#include <string>

namespace fq::platform {

// Text as a plug-in receives it. A path that Windows-1251 cannot hold is given in its short
// (8.3) form where the volume has one; nothing when neither form fits.
std::optional<std::string> TextForPlugin(const std::string& Text);
// A plug-in's text as the program keeps it; null reads as empty.
std::string TextFromPlugin(const char* Text);

}  // namespace fq::platform
