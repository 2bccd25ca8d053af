// What running a child means on both systems; starting, reading and ending one is per system.
#include "ChildProcess.h"

#include "fqFile.h"

namespace fq::test {

std::vector<std::string> TRunResult::OutLines() const { return platform::SplitLines(Out); }
std::vector<std::string> TRunResult::ErrLines() const { return platform::SplitLines(Err); }

bool TChildProcess::ReadFirstLine() {
  while (Result.Out.find('\n') == std::string::npos)
    if (!ReadSome(OutFd, Result.Out)) return false;
  return true;
}

bool TChildProcess::WaitForErr(const std::string& Text) {
  while (Result.Err.find(Text) == std::string::npos)
    if (!ReadSome(ErrFd, Result.Err)) return false;
  return true;
}

TRunResult RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                      TChildStart Start) {
  return TChildProcess(Program, Args, Start).Finish();
}

}  // namespace fq::test
