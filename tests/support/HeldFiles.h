// Files the scanner cannot open, a look at whether the process holds a file open, and files far
// larger than the disk: the ways to show them differ between the systems.
#pragma once

#include <cstdint>
#include <string>

namespace fq::test {

// Makes Path a file that no scan can open while this object lives: on Linux a FIFO, which the
// scanner never opens (the tests may run as root, for whom permissions deny nothing); on Windows
// a file this object holds open without sharing, as another program would.
class TUnreadableFile {
 public:
  explicit TUnreadableFile(const std::string& Path);
  ~TUnreadableFile();
  TUnreadableFile(TUnreadableFile&& Other) noexcept;
  TUnreadableFile(const TUnreadableFile&) = delete;
  TUnreadableFile& operator=(const TUnreadableFile&) = delete;
  TUnreadableFile& operator=(TUnreadableFile&&) = delete;

 private:
  void* Held = nullptr;  // the Windows handle; unused on Linux
};

// Why the file layer refuses to open a TUnreadableFile, as its error messages say it.
extern const char* const UnreadableReason;
// Why a scan skips a TUnreadableFile, as its report and JSON say it.
extern const char* const UnreadableSkipReason;

// Makes a FIFO at Path, a kind of file that Linux has and Windows has not.
void MakeFifo(const std::string& Path);

// How many handles of this process are open on Path (on Windows: 1 when any is, as far as an
// open without sharing can tell).
int OpenHandlesOn(const std::string& Path);

// Sets the size of the existing file Path without taking disk room for it, whatever room the
// disk has left.
void ResizeSparse(const std::string& Path, std::uint64_t Size);

}  // namespace fq::test
