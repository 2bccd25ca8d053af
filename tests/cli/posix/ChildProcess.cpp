/*
 * Starts a program with its stdout on a pipe and its stderr on a pipe or a pseudo-terminal, then
 * collects both texts and the exit code. The constructor forks and keeps the read ends; ReadSome
 * takes one chunk from either of them, and Finish drains both, then reaps the child. Interrupt
 * needs a child that Finish has not yet reaped. A child never finished is killed by the
 * destructor.
 */
#include "ChildProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace fq::test {

void SetEnvironment(const std::string& Name, const std::string& Value) {
  if (Value.empty())
    ::unsetenv(Name.c_str());
  else
    ::setenv(Name.c_str(), Value.c_str(), 1);
}

const char* const NoErrTerminal = "";

TChildProcess::TChildProcess(const std::string& Program, const std::vector<std::string>& Args,
                             TChildStart Start)
    : StartedAs(Start) {
  int OutPipe[2], ErrPipe[2];
  // F_SETPIPE_SZ is specific to Linux; it fixes how much the child can write before it blocks.
  if (::pipe(OutPipe) != 0 || ::fcntl(OutPipe[1], F_SETPIPE_SZ, ChildPipeBytes) < 0)
    throw std::runtime_error("pipe failed");
  // openpty puts the master side in ErrPipe[0] and the slave side in ErrPipe[1], matching a pipe's
  // read and write ends, so the code below serves both.
  const int Made = Start == TChildStart::ErrOnTerminal
                       ? ::openpty(&ErrPipe[0], &ErrPipe[1], nullptr, nullptr, nullptr)
                       : ::pipe(ErrPipe);
  if (Made != 0) throw std::runtime_error("stderr channel failed");
  std::vector<char*> Argv;
  Argv.push_back(const_cast<char*>(Program.c_str()));
  for (const std::string& Arg : Args) Argv.push_back(const_cast<char*>(Arg.c_str()));
  Argv.push_back(nullptr);
  Pid = ::fork();
  if (Pid < 0) throw std::runtime_error("fork failed");
  // If execv fails, the child leaves with code 127; the parent sees that as an exit code, not as
  // an exception.
  if (Pid == 0) {
    ::dup2(OutPipe[1], STDOUT_FILENO);
    ::dup2(ErrPipe[1], STDERR_FILENO);
    ::close(OutPipe[0]);
    ::close(OutPipe[1]);
    ::close(ErrPipe[0]);
    ::close(ErrPipe[1]);
    ::execv(Program.c_str(), Argv.data());
    ::_exit(127);
  }
  ::close(OutPipe[1]);
  ::close(ErrPipe[1]);
  // The parent's write ends are closed by now; while one stayed open, a read would never see the
  // end of the output.
  OutFd = OutPipe[0];
  ErrFd = ErrPipe[0];
}

TChildProcess::~TChildProcess() {
  if (Pid > 0) {
    ::kill(static_cast<pid_t>(Pid), SIGKILL);
    ::waitpid(static_cast<pid_t>(Pid), nullptr, 0);
  }
  if (OutFd >= 0) ::close(static_cast<int>(OutFd));
  if (ErrFd >= 0) ::close(static_cast<int>(ErrFd));
}

bool TChildProcess::ReadSome(std::intptr_t Fd, std::string& Into) {
  char Buffer[4096];
  for (;;) {
    const ssize_t N = ::read(static_cast<int>(Fd), Buffer, sizeof Buffer);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;  // a terminal's master side reports EIO at the end
    Into.append(Buffer, static_cast<std::size_t>(N));
    return true;
  }
}

std::string TChildProcess::Interrupt(TInterruptKey Key) {
  if (Key != TInterruptKey::CtrlC) return "Linux has no Ctrl-Break";
  ::kill(static_cast<pid_t>(Pid), SIGINT);
  return "";
}

TRunResult TChildProcess::Finish() {
  // Both pipes are drained together, so a child blocked on either one always goes on.
  pollfd Fds[2] = {{static_cast<int>(OutFd), POLLIN, 0}, {static_cast<int>(ErrFd), POLLIN, 0}};
  std::string* Into[2] = {&Result.Out, &Result.Err};
  int Open = 2;
  while (Open > 0) {
    if (::poll(Fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int I = 0; I < 2; ++I) {
      // Any event counts, not only POLLIN: a hang-up without data must also reach ReadSome, which
      // then reports the end.
      if (Fds[I].fd < 0 || Fds[I].revents == 0) continue;
      if (!ReadSome(Fds[I].fd, *Into[I])) {
        ::close(Fds[I].fd);
        // poll ignores negative descriptors, so the other stream can go on alone.
        Fds[I].fd = -1;
        --Open;
      }
    }
  }
  // Keeps the destructor from closing these descriptors again; Pid is reset below for the same
  // reason.
  OutFd = ErrFd = -1;
  int Status = 0;
  ::waitpid(static_cast<pid_t>(Pid), &Status, 0);
  Pid = -1;
  // Follows the shell's convention: a child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
  Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  return Result;
}

}  // namespace fq::test
