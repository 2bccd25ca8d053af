#include "uFileErrors.h"

#include "avReport.h"
#include "fqFile.h"

namespace fq::app {

std::string ReadFailureReason(const std::exception& Error) {
  if (const auto* Failed = dynamic_cast<const platform::FileError*>(&Error))
    return ProblemWords(Failed->Problem());
  return Error.what();
}

std::string WriteFailureReason(const std::exception& Error) {
  const auto* Failed = dynamic_cast<const platform::FileError*>(&Error);
  if (!Failed) return Error.what();
  // A file that is written need not exist: what is missing is a folder on its way.
  if (Failed->Problem().Kind == platform::OpenProblem::Missing) return "папка не найдена";
  return ProblemWords(Failed->Problem());
}

}  // namespace fq::app
