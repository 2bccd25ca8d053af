#include "fqConsole.h"

#include <io.h>
#include <windows.h>
// After <windows.h>:
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "fqCodePage.h"
#include "fqFile.h"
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

// The console behind Stream, or null when it is a file, a pipe or nothing.
HANDLE ConsoleOf(std::FILE* Stream) {
  const auto Handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(Stream)));
  DWORD Mode = 0;
  return Handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(Handle, &Mode) ? Handle : nullptr;
}

// Asked once per standard stream: a line per file must not cost a call to the console host.
HANDLE CachedConsoleOf(std::FILE* Stream) {
  static const HANDLE Out = ConsoleOf(stdout);
  static const HANDLE Err = ConsoleOf(stderr);
  return Stream == stdout ? Out : Stream == stderr ? Err : ConsoleOf(Stream);
}

// WriteConsoleW may write less than it was given; a piece never ends inside a surrogate pair.
bool WriteConsoleWhole(HANDLE Console, std::wstring_view Text) {
  constexpr std::size_t MostPerCall = 8192;
  while (!Text.empty()) {
    std::size_t Piece = std::min(Text.size(), MostPerCall);
    if (Piece < Text.size() && IS_HIGH_SURROGATE(Text[Piece - 1])) --Piece;
    DWORD Written = 0;
    if (!::WriteConsoleW(Console, Text.data(), static_cast<DWORD>(Piece), &Written, nullptr) ||
        Written == 0)
      return false;
    Text.remove_prefix(Written);
  }
  return true;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int, char**) {
  // argv holds the arguments in the ANSI code page, which cannot hold every name.
  int Count = 0;
  wchar_t** Wide = ::CommandLineToArgvW(::GetCommandLineW(), &Count);
  std::vector<std::string> Arguments;
  for (int I = 1; I < Count; ++I) Arguments.push_back(Utf8(Wide[I]));
  ::LocalFree(Wide);
  return Arguments;
}

std::error_code WriteText(std::FILE* Stream, std::string_view Text) {
  const HANDLE Console = CachedConsoleOf(Stream);
  if (!Console) {
    // The C runtime buffers a redirected stderr whole: a message must be out at once, as on
    // POSIX, or a reader waiting for it waits for the next buffer-full. The C runtime tells
    // why in errno.
    const bool Written = std::fwrite(Text.data(), 1, Text.size(), Stream) == Text.size() &&
                         (Stream != stderr || std::fflush(Stream) == 0);
    if (Written) return {};
    return {errno != 0 ? errno : EIO, std::generic_category()};
  }
  // What the stream still holds comes first.
  std::fflush(Stream);
  if (WriteConsoleWhole(Console, Wide(Text))) return {};
  return SystemErrorCode(::GetLastError());
}

void OnInterrupt(void (*Handler)()) {
  InterruptHandler = Handler;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// Only a console is a terminal: the C runtime's _isatty also says yes for any character device,
// NUL among them, so `2>NUL` would draw the progress line, a system call per byte, into nothing.
bool StderrIsTerminal() { return CachedConsoleOf(stderr) != nullptr; }

std::size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO Info{};
  if (::GetConsoleScreenBufferInfo(ErrHandle(), &Info)) {
    const int Columns = Info.srWindow.Right - Info.srWindow.Left + 1;
    if (Columns > 0) return static_cast<std::size_t>(Columns);
  }
  return 80;
}

void RewriteTerminalLine(std::string_view Text) {
  const std::size_t Columns = TerminalColumns() - 1;  // writing the last column wraps
  const std::size_t Shown = std::min(Utf8Characters(Text), Columns);
  // Cleared, the cursor goes back to the first column, where the next line starts.
  WriteText(stderr, "\r" + std::string(Text) + std::string(Columns - Shown, ' ') +
                        (Text.empty() ? "\r" : ""));
}

}  // namespace fq::platform
