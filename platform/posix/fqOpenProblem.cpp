// Why a file cannot be opened for reading, told from the file system's own answers, so every
// message that names a file that could not be read also says why; and what an errno means.
#include "fqFile.h"

namespace fq::platform {

// The system's codes are errno values.
OpenFailure OpenFailureOf(unsigned long SystemCode) {
  return FailureOf(std::error_code(static_cast<int>(SystemCode), std::generic_category()));
}

OpenFailure WhyFileFailsToOpen(const std::string& Path) {
  OpenFailure Why;
  if (File::Open(Path, Access::Read, Share::ReadWrite, Why))
    return {OpenProblem::Changed, "it changed while it was being opened"};
  return Why;
}

}  // namespace fq::platform
