#include "fqConsole.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace fq::platform {
namespace {

void (*InterruptHandler)() = nullptr;

void OnSignal(int) { InterruptHandler(); }

}  // namespace

std::vector<std::string> CommandLineArguments(int Argc, char** Argv) {
  return std::vector<std::string>(Argv + (Argc > 0 ? 1 : 0), Argv + Argc);
}

std::error_code WriteText(std::FILE* Stream, std::string_view Text) {
  if (std::fwrite(Text.data(), 1, Text.size(), Stream) == Text.size()) return {};
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

void OnInterrupt(void (*Handler)()) {
  InterruptHandler = Handler;
  struct sigaction Action {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  // A second Ctrl-C ends the program at once; a write blocked on a full pipe goes on.
  Action.sa_flags = SA_RESETHAND | SA_RESTART;
  ::sigaction(SIGINT, &Action, nullptr);
}

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void RewriteTerminalLine(std::string_view Text) {
  WriteText(stderr, "\r\033[K" + std::string(Text));
}

std::size_t TerminalColumns() {
  winsize Size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0) return Size.ws_col;
  return 80;
}

}  // namespace fq::platform
