/*
 * Sets up files and folders that resist reading, counts open descriptors and makes sparse files. A
 * FIFO serves as the unreadable file, and mode 0 shuts the folder. Root passes over modes, so
 * TUnreadableFolder also drops those rights while it lives, tries a listing itself and leaves a
 * reason in Why when the folder can still be read.
 */
#include "HeldFiles.h"

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace fq::test {

void MakeFifo(const std::string& Path) {
  if (::mkfifo(Path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + Path);
}

const char* const UnreadableReason = "it is a FIFO, not a regular file";
const char* const UnreadableSkipReason = "не удается открыть файл: это не обычный файл";

TUnreadableFile::TUnreadableFile(const std::string& Path) { MakeFifo(Path); }

TUnreadableFile::~TUnreadableFile() = default;

TUnreadableFile::TUnreadableFile(TUnreadableFile&& Other) noexcept
    : Held(std::exchange(Other.Held, nullptr)) {}

namespace {

// Raises or lowers, in the calling thread's effective set, root's rights to pass over the
// permissions of files and folders; false when the system refuses.
bool PassOverPermissions(bool On) {
  __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct Rights[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &Header, Rights) != 0) return false;
  // Both capability numbers lie below 32, so both bits are in Rights[0]: numbers 1 and 2 give the
  // mask 6.
  constexpr __u32 PassOver = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  // Lowering leaves the permitted set alone, which lets a later call raise the same bits again.
  if (On)
    Rights[0].effective |= PassOver & Rights[0].permitted;
  else
    Rights[0].effective &= ~PassOver;
  return ::syscall(SYS_capset, &Header, Rights) == 0;
}

}  // namespace

// Lowered stays false for other users and after a refused drop, so the destructor raises only what
// was lowered here.
TWithoutRootRights::TWithoutRootRights()
    : Lowered(::geteuid() == 0 && PassOverPermissions(false)) {}

TWithoutRootRights::~TWithoutRootRights() {
  if (Lowered) PassOverPermissions(true);
}

namespace {

bool CanList(const std::string& Path) {
  DIR* Listing = ::opendir(Path.c_str());
  if (Listing) ::closedir(Listing);
  return Listing != nullptr;
}

}  // namespace

const std::string UnlistableReason = "Permission denied";
const char* const UnlistableSkipReason = "не удается открыть папку: нет доступа";

TUnreadableFolder::TUnreadableFolder(const std::string& Path, TReader Reader) : Path(Path) {
  // Lowering this thread's effective rights does not bind a program root starts, since exec gives
  // root its capabilities back.
  if (::geteuid() == 0 && Reader == TReader::ChildProgram) {
    Why = "running as root: a program started from here lists any folder";
    return;
  }
  if (::chmod(Path.c_str(), 0) != 0) throw std::runtime_error("chmod failed: " + Path);
  Rights.emplace();
  if (CanList(Path)) Why = "running as root, and the rights to read any folder cannot be dropped";
}

TUnreadableFolder::~TUnreadableFolder() {
  // The rights return before the chmod, so the mode is restored with them in force.
  Rights.reset();
  ::chmod(Path.c_str(), 0755);
}

int OpenHandlesOn(const std::string& Path) {
  int Count = 0;
  // These links show resolved full paths, so Path must be absolute and free of links to match.
  for (const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code Ignored;
    if (std::filesystem::read_symlink(Entry.path(), Ignored) == Path) ++Count;
  }
  return Count;
}

void ResizeSparse(const std::string& Path, std::uint64_t Size) {
  std::filesystem::resize_file(Path, Size);  // a file system with holes takes no blocks for it
}

}  // namespace fq::test
