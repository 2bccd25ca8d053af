// Why a file could not be read or written, in words for the user, taken from the error the file
// layer raised (never guessed afterwards from what is at the path now). The file layer's own
// messages are for logs and the command line; a window shows these instead.
#pragma once

#include <exception>
#include <string>

namespace fq::app {

// "не найден", "нет доступа", "занят другой программой", ...; an error that is no file
// system's answer gives its own text.
std::string ReadFailureReason(const std::exception& Error);
// The same for a write: "папка не найдена", "нет доступа", "на диске нет места", ...
std::string WriteFailureReason(const std::exception& Error);

}  // namespace fq::app
