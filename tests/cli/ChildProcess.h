// Runs a built program as a child process with its stdout and stderr captured, for the
// end-to-end tests of fqscan and fqsig.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fq::test {

struct TRunResult {
  int ExitCode = -1;  // the exit status, or 128 + the signal that ended the program
  std::string Out;
  std::string Err;
  std::vector<std::string> OutLines() const;
  std::vector<std::string> ErrLines() const;
};

// How a child is started; its stdout is a pipe of ChildPipeBytes in every case.
enum class TChildStart {
  Plain,          // stderr is a pipe too
  ErrOnTerminal,  // stderr is a pseudo-terminal (Linux only)
  // Interrupt can reach it: on Windows it runs in a hidden console of its own, as a program
  // started from a terminal does (which makes starting it slower under Wine).
  Interruptible,
};

// What the pipe of a child's stdout holds: a child that writes more waits until the test reads.
inline constexpr std::size_t ChildPipeBytes = 4096;

// Sets the environment variable Name for the children started from now on; an empty Value
// removes it.
void SetEnvironment(const std::string& Name, const std::string& Value);

// Why a child's stderr cannot be a terminal on this system; empty where it can.
extern const char* const NoErrTerminal;

// Runs Program with Args to its end.
TRunResult RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                      TChildStart Start = TChildStart::Plain);

// The keys that interrupt a console program.
enum class TInterruptKey { CtrlC, CtrlBreak };

// A running child whose output is read piece by piece (for keys pressed in mid-run).
class TChildProcess {
 public:
  TChildProcess(const std::string& Program, const std::vector<std::string>& Args,
                TChildStart Start = TChildStart::Plain);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Reads stdout until it holds at least one whole line; false at its end.
  bool ReadFirstLine();
  // Reads stderr until it contains Text; false at its end.
  bool WaitForErr(const std::string& Text);
  // Presses Key for a child started Interruptible, as a user at its terminal would: Ctrl-C is
  // SIGINT on Linux, which has no Ctrl-Break; on Windows either key is a control event of the
  // child's console. Returns an empty text, or why the system cannot deliver the key.
  std::string Interrupt(TInterruptKey Key);
  // Reads everything to the end and waits for the exit.
  TRunResult Finish();

 private:
  bool ReadSome(std::intptr_t Fd, std::string& Into);

  // Linux: the process id and the pipe descriptors; Windows: the process and pipe handles.
  std::intptr_t Pid = -1;
  std::intptr_t OutFd = -1;
  std::intptr_t ErrFd = -1;
  TChildStart StartedAs;
  TRunResult Result;
};

}  // namespace fq::test
