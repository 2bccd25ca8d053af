// Runs a built program as a child process with its stdout and stderr captured, for the
// end-to-end tests of fqscan and fqsig.
#pragma once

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

// Runs Program with Args to its end.
TRunResult RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                      bool ErrOnTerminal = false);

// A running child whose output is read piece by piece (for signals sent in mid-run).
class TChildProcess {
 public:
  // ErrOnTerminal: the child's stderr is a pseudo-terminal instead of a pipe (Linux only).
  TChildProcess(const std::string& Program, const std::vector<std::string>& Args,
                bool ErrOnTerminal = false);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Reads stdout until it holds at least one whole line; false at its end.
  bool ReadFirstLine();
  // Reads stderr until it contains Text; false at its end.
  bool WaitForErr(const std::string& Text);
  // Sends a signal (Linux only).
  void Signal(int Number);
  // Reads everything to the end and waits for the exit.
  TRunResult Finish();

 private:
  bool ReadSome(std::intptr_t Fd, std::string& Into);

  // Linux: the process id and the pipe descriptors; Windows: the process and pipe handles.
  std::intptr_t Pid = -1;
  std::intptr_t OutFd = -1;
  std::intptr_t ErrFd = -1;
  TRunResult Result;
};

}  // namespace fq::test
