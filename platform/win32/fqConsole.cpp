#include "fqConsole.h"

#include <io.h>
#include <windows.h>
// After <windows.h>:
#include <shellapi.h>

#include <atomic>
#include <cstdio>

#include "fqWide.h"

namespace fq::platform {
namespace {

void (*InterruptHandler)() = nullptr;
std::atomic<bool> Interrupted{false};

// Runs on a thread of its own. The first Ctrl-C is ours; the second goes to the system's
// handler, which ends the program.
BOOL WINAPI OnConsoleEvent(DWORD Event) {
  if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT) return FALSE;
  if (Interrupted.exchange(true)) return FALSE;
  InterruptHandler();
  return TRUE;
}

HANDLE ErrHandle() { return ::GetStdHandle(STD_ERROR_HANDLE); }

}  // namespace

void PrepareConsole() {
  ::SetConsoleOutputCP(CP_UTF8);
  DWORD Mode = 0;
  if (::GetConsoleMode(ErrHandle(), &Mode))
    ::SetConsoleMode(ErrHandle(), Mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::vector<std::string> CommandLineArguments(int, char**) {
  // argv holds the arguments in the ANSI code page, which cannot hold every name.
  int Count = 0;
  wchar_t** Wide = ::CommandLineToArgvW(::GetCommandLineW(), &Count);
  std::vector<std::string> Arguments;
  for (int I = 1; I < Count; ++I) Arguments.push_back(Utf8(Wide[I]));
  ::LocalFree(Wide);
  return Arguments;
}

void OnInterrupt(void (*Handler)()) {
  InterruptHandler = Handler;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// Only a console is a terminal: the C runtime's _isatty also says yes for any character device,
// NUL among them, so `2>NUL` would draw the progress line, a system call per byte, into nothing.
bool StderrIsTerminal() {
  DWORD Mode = 0;
  const auto Handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stderr)));
  return Handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(Handle, &Mode);
}

std::size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO Info{};
  if (::GetConsoleScreenBufferInfo(ErrHandle(), &Info)) {
    const int Columns = Info.srWindow.Right - Info.srWindow.Left + 1;
    if (Columns > 0) return static_cast<std::size_t>(Columns);
  }
  return 80;
}

}  // namespace fq::platform
