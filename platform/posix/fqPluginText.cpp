// Plug-ins on Linux speak the program's own UTF-8.
#include "fqPluginText.h"

namespace fq::platform {

std::optional<std::string> TextForPlugin(const std::string& Text) { return Text; }

std::string TextFromPlugin(const char* Text) { return Text ? std::string(Text) : std::string(); }

}  // namespace fq::platform
