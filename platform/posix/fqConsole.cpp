#include "fqConsole.h"

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace fq::platform {

std::vector<std::string> CommandLineArguments(int Argc, char** Argv) {
  return std::vector<std::string>(Argv + (Argc > 0 ? 1 : 0), Argv + Argc);
}

std::error_code WriteText(std::FILE* Stream, std::string_view Text) {
  if (std::fwrite(Text.data(), 1, Text.size(), Stream) == Text.size()) return {};
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

void OnInterrupt(void (*Handler)()) {
  // SIGINT is blocked here, before any other thread starts, so that every thread of the
  // program and of its plug-ins inherits the mask: none is ever interrupted, and the one thread
  // below takes the signal. A handler run on whichever thread the system picks would wait for
  // that thread (a sanitizer's runtime, for one, hands a signal over only when the thread that
  // received it calls into the runtime, and a plug-in's thread may wait for good).
  sigset_t Interrupt;
  sigemptyset(&Interrupt);
  sigaddset(&Interrupt, SIGINT);
  ::pthread_sigmask(SIG_BLOCK, &Interrupt, nullptr);
  try {
    std::thread([Handler, Interrupt] {
      int Signal = 0;
      if (::sigwait(&Interrupt, &Signal) != 0) return;
      Handler();
      // A second Ctrl-C ends the program at once: this thread, the only one that takes SIGINT
      // now, stays for it.
      ::signal(SIGINT, SIG_DFL);
      ::pthread_sigmask(SIG_UNBLOCK, &Interrupt, nullptr);
      for (;;) ::pause();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to take it: Ctrl-C keeps the system's default and ends the program at once.
    ::pthread_sigmask(SIG_UNBLOCK, &Interrupt, nullptr);
  }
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
