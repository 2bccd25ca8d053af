// Why a file cannot be opened for reading, told from the file system's own answers, so every
// message that names a file that could not be read also says why.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fqFile.h"
#include "fqPathAt.h"

namespace fq::platform {
namespace {

const char* NotRegular(mode_t Mode) {
  if (S_ISFIFO(Mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(Mode)) return "it is a character device, not a regular file";
  if (S_ISBLK(Mode)) return "it is a block device, not a regular file";
  if (S_ISSOCK(Mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

}  // namespace

OpenFailure OpenFailureOf(unsigned long SystemCode) {
  const int Code = static_cast<int>(SystemCode);
  switch (Code) {
    case ENOENT:
    case ENOTDIR:
      return {OpenProblem::Missing, std::strerror(Code)};
    case EACCES:
    case EPERM:
      return {OpenProblem::NoAccess, std::strerror(Code)};
    case EBUSY:
    case ETXTBSY:
      return {OpenProblem::Busy, std::strerror(Code)};
    default:
      return {OpenProblem::Other, std::strerror(Code)};
  }
}

OpenFailure WhyFileFailsToOpen(const std::string& Path) {
  const PathAt At(Path);
  if (!At) return OpenFailureOf(At.Error());
  struct stat St {};
  if (::fstatat(At.Folder(), At.Rest(), &St, 0) != 0) return OpenFailureOf(errno);
  if (S_ISDIR(St.st_mode)) return {OpenProblem::Folder, "it is a folder"};
  if (!S_ISREG(St.st_mode)) return {OpenProblem::NotRegular, NotRegular(St.st_mode)};
  const int Probe = ::openat(At.Folder(), At.Rest(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Probe < 0) return OpenFailureOf(errno);
  ::close(Probe);
  return {OpenProblem::Changed, "it changed while it was being opened"};
}

}  // namespace fq::platform
