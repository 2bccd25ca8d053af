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

std::string WhyFileCannotOpen(const std::string& Path) {
  const PathAt At(Path);
  if (!At) return std::strerror(At.Error());
  struct stat St {};
  if (::fstatat(At.Folder(), At.Rest(), &St, 0) != 0) return std::strerror(errno);
  if (S_ISDIR(St.st_mode)) return "it is a folder";
  if (!S_ISREG(St.st_mode)) return NotRegular(St.st_mode);
  const int Probe = ::openat(At.Folder(), At.Rest(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Probe < 0) return std::strerror(errno);
  ::close(Probe);
  return "it changed while it was being opened";
}

}  // namespace fq::platform
