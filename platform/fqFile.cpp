#include "fqFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace fq::platform {

std::optional<File> File::Open(const std::string& Path, Access Mode, Share /*Sharing*/) {
  // Only regular files are opened: opening a FIFO would block and opening a device can act
  // on it. The check is repeated on the open descriptor, as the entry may change meanwhile;
  // O_NONBLOCK keeps that open from waiting.
  struct stat Entry {};
  if (::stat(Path.c_str(), &Entry) != 0 || !S_ISREG(Entry.st_mode)) return std::nullopt;
  const int Flags = (Mode == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
  const int Fd = ::open(Path.c_str(), Flags);
  if (Fd < 0) return std::nullopt;
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(Fd);
    return std::nullopt;
  }
  ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
  return File(Fd);
}

File::File(File&& Other) noexcept : Fd(std::exchange(Other.Fd, -1)) {}

File& File::operator=(File&& Other) noexcept {
  if (this != &Other) {
    if (Fd >= 0) ::close(Fd);
    Fd = std::exchange(Other.Fd, -1);
  }
  return *this;
}

File::~File() {
  if (Fd >= 0) ::close(Fd);
}

std::int64_t File::Read(void* Buffer, std::size_t Count) {
  for (;;) {
    const ssize_t N = ::read(Fd, Buffer, Count);
    if (N >= 0) return N;
    if (errno != EINTR) return -1;
  }
}

bool File::Seek(std::uint64_t Offset) {
  return ::lseek(Fd, static_cast<off_t>(Offset), SEEK_SET) == static_cast<off_t>(Offset);
}

std::optional<std::uint64_t> File::Position() const {
  const off_t P = ::lseek(Fd, 0, SEEK_CUR);
  if (P < 0) return std::nullopt;
  return static_cast<std::uint64_t>(P);
}

std::optional<std::uint64_t> File::Size() const {
  struct stat St {};
  if (::fstat(Fd, &St) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(St.st_size);
}

bool FileExists(const std::string& Path) {
  struct stat St {};
  return ::stat(Path.c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

bool DirectoryExists(const std::string& Path) {
  struct stat St {};
  return ::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool DeleteFile(const std::string& Path) { return ::unlink(Path.c_str()) == 0; }

void WriteFileAtomically(const std::string& FileName, std::string_view Content) {
  const auto Fail = [&](const char* What) {
    return std::runtime_error(std::string(What) + " \"" + FileName + "\": " + std::strerror(errno));
  };
  std::string Temp = FileName + ".XXXXXX";
  const int Fd = ::mkstemp(Temp.data());
  if (Fd < 0) throw Fail("cannot write");
  // mkstemp creates the file for its owner only; give it the usual mode of a new file.
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  ::fchmod(Fd, 0666 & ~Mask);
  std::size_t Done = 0;
  while (Done < Content.size()) {
    const ssize_t N = ::write(Fd, Content.data() + Done, Content.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      const int Saved = errno;
      ::close(Fd);
      ::unlink(Temp.c_str());
      errno = Saved;
      throw Fail("cannot write");
    }
    Done += static_cast<std::size_t>(N);
  }
  if (::fsync(Fd) != 0 || ::close(Fd) != 0 || ::rename(Temp.c_str(), FileName.c_str()) != 0) {
    const int Saved = errno;
    ::unlink(Temp.c_str());
    errno = Saved;
    throw Fail("cannot write");
  }
}

}  // namespace fq::platform
