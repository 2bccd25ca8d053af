// Why a file could not be read or written, in words for the user. The file layer's own
// messages are for logs and the command line; a window shows these instead.
#pragma once

#include <string>

namespace fq::app {

// Looks at what is at FileName now: "файл не найден", "на этом месте находится папка", ...
std::string ReadFailureReason(const std::string& FileName);
std::string WriteFailureReason(const std::string& FileName);

}  // namespace fq::app
