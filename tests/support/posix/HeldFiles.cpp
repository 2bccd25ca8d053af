#include "HeldFiles.h"

#include <sys/stat.h>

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

int OpenHandlesOn(const std::string& Path) {
  int Count = 0;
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
