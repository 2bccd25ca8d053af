/*
 * Starts a program through CreateProcessW with stdout and stderr on two pipes, then collects both
 * texts and the exit code. The constructor builds a quoted command line and keeps the process
 * handle and the read ends as integers, with -1 meaning none. Finish drains the pipes on two
 * threads, waits for the process and resets the handles, so the destructor only terminates a child
 * that was never finished. Interrupt works through a helper program and needs a child started with
 * its own console.
 */
#include "ChildProcess.h"

#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "fqWide.h"

namespace fq::test {
namespace {

// One argument as CommandLineToArgvW reads it back: quoted, with the backslashes before a quote
// doubled.
std::wstring Quoted(const std::wstring& Argument) {
  std::wstring Out = L"\"";
  std::size_t Backslashes = 0;
  for (const wchar_t Ch : Argument) {
    if (Ch == L'\\') {
      ++Backslashes;
      continue;
    }
    // Backslashes are special only before a quote. One backslash and a quote become 2 * 1 + 1 = 3
    // backslashes and the quote; before any other character the count stays as it was.
    Out.append(Ch == L'"' ? 2 * Backslashes + 1 : Backslashes, L'\\');
    Backslashes = 0;
    Out += Ch;
  }
  Out.append(2 * Backslashes, L'\\');
  return Out + L"\"";
}

HANDLE AsHandle(std::intptr_t Value) { return reinterpret_cast<HANDLE>(Value); }

}  // namespace

void SetEnvironment(const std::string& Name, const std::string& Value) {
  ::_putenv_s(Name.c_str(), Value.c_str());  // an empty value removes it
}

const char* const NoErrTerminal = "Windows has no pseudo-terminal";

TChildProcess::TChildProcess(const std::string& Program, const std::vector<std::string>& Args,
                             TChildStart Start)
    : StartedAs(Start) {
  // The child inherits the write ends through this. The read ends are made non-inheritable below,
  // so they stay with the parent alone.
  SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
  HANDLE OutRead, OutWrite, ErrRead, ErrWrite;
  if (!::CreatePipe(&OutRead, &OutWrite, &Inherit, ChildPipeBytes) ||
      !::CreatePipe(&ErrRead, &ErrWrite, &Inherit, 0))
    throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(OutRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(ErrRead, HANDLE_FLAG_INHERIT, 0);
  std::wstring CommandLine = Quoted(platform::Wide(Program));
  for (const std::string& Arg : Args) CommandLine += L" " + Quoted(platform::Wide(Arg));
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  Startup.wShowWindow = SW_HIDE;
  // Console control events reach only the processes of one console.
  const DWORD Console = Start == TChildStart::Interruptible ? CREATE_NEW_CONSOLE : 0;
  Startup.hStdInput = INVALID_HANDLE_VALUE;
  Startup.hStdOutput = OutWrite;
  Startup.hStdError = ErrWrite;
  PROCESS_INFORMATION Info{};
  // CreateProcessW may write into the command line, hence the mutable data(). The write ends are
  // closed right after the call, started or not, since an open one here would keep the reads from
  // ever ending.
  const BOOL Started =
      ::CreateProcessW(platform::Wide(Program).c_str(), CommandLine.data(), nullptr, nullptr, TRUE,
                       Console, nullptr, nullptr, &Startup, &Info);
  ::CloseHandle(OutWrite);
  ::CloseHandle(ErrWrite);
  if (!Started) {
    ::CloseHandle(OutRead);
    ::CloseHandle(ErrRead);
    throw std::runtime_error("cannot start " + Program);
  }
  ::CloseHandle(Info.hThread);
  Pid = reinterpret_cast<std::intptr_t>(Info.hProcess);
  OutFd = reinterpret_cast<std::intptr_t>(OutRead);
  ErrFd = reinterpret_cast<std::intptr_t>(ErrRead);
}

TChildProcess::~TChildProcess() {
  if (Pid != -1) {
    ::TerminateProcess(AsHandle(Pid), 1);
    ::WaitForSingleObject(AsHandle(Pid), INFINITE);
    ::CloseHandle(AsHandle(Pid));
  }
  if (OutFd != -1) ::CloseHandle(AsHandle(OutFd));
  if (ErrFd != -1) ::CloseHandle(AsHandle(ErrFd));
}

bool TChildProcess::ReadSome(std::intptr_t Fd, std::string& Into) {
  char Buffer[4096];
  DWORD Got = 0;
  // Once the child's write end is closed and the pipe is empty, ReadFile fails; that is the usual
  // end of the loops in Finish.
  if (!::ReadFile(AsHandle(Fd), Buffer, sizeof Buffer, &Got, nullptr) || Got == 0) return false;
  Into.append(Buffer, Got);
  return true;
}

std::string TChildProcess::Interrupt(TInterruptKey Key) {
  // Any other child shares the test's own console, if the test has one.
  if (StartedAs != TChildStart::Interruptible) return "the child has no console of its own";
  const std::string ProcessId = std::to_string(::GetProcessId(AsHandle(Pid)));
  // A separate program presses the key, given the child's process id. An empty result means
  // success; otherwise its stderr explains the failure.
  const TRunResult Pressed = RunProgram(
      FQ_PRESS_CONSOLE_KEY, {ProcessId, Key == TInterruptKey::CtrlBreak ? "break" : "c"});
  return Pressed.ExitCode == 0 ? "" : Pressed.Err;
}

TRunResult TChildProcess::Finish() {
  // stderr is drained beside stdout, so a child blocked on either pipe always goes on.
  std::thread ErrReader([this] {
    while (ReadSome(ErrFd, Result.Err)) {
    }
  });
  while (ReadSome(OutFd, Result.Out)) {
  }
  ErrReader.join();
  ::CloseHandle(AsHandle(OutFd));
  ::CloseHandle(AsHandle(ErrFd));
  OutFd = ErrFd = -1;
  ::WaitForSingleObject(AsHandle(Pid), INFINITE);
  // The exit code is read after the wait, since a running process would report STILL_ACTIVE, and
  // before the handle is closed.
  DWORD Code = 0;
  ::GetExitCodeProcess(AsHandle(Pid), &Code);
  ::CloseHandle(AsHandle(Pid));
  Pid = -1;
  Result.ExitCode = static_cast<int>(Code);
  return Result;
}

}  // namespace fq::test
