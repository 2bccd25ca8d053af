// Files the scanner cannot open, a look at whether the process holds a file open, and files far
// larger than the disk: the ways to show them differ between the systems.
#pragma once

#include <cstdint>
#include <optional>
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

// Lowers, in the calling thread (and the threads it starts meanwhile), root's rights to pass over
// the permissions of files and folders while this object lives, so a test run as root meets
// them as an ordinary user does. Nothing for an ordinary user, and nothing on Windows.
class TWithoutRootRights {
 public:
  TWithoutRootRights();
  ~TWithoutRootRights();
  TWithoutRootRights(const TWithoutRootRights&) = delete;
  TWithoutRootRights& operator=(const TWithoutRootRights&) = delete;

 private:
  bool Lowered = false;
};

// Makes the existing folder Path one that cannot be listed while this object lives. On Linux
// its permissions are taken away; a process running as root, for whom they deny nothing, has
// the calling thread (and the threads it starts meanwhile) give up its right to pass over them.
// On Windows this object holds the folder open without sharing, as another program would.
// Refused() says why no such folder could be made for the reader asked for, or is empty.
class TUnreadableFolder {
 public:
  // Who must be unable to list it: this thread and the threads it starts, or also the programs
  // it starts (which on Linux run with root's full rights again).
  enum class TReader { ThisThread, ChildProgram };
  TUnreadableFolder(const std::string& Path, TReader Reader);
  ~TUnreadableFolder();
  TUnreadableFolder(const TUnreadableFolder&) = delete;
  TUnreadableFolder& operator=(const TUnreadableFolder&) = delete;

  const std::string& Refused() const { return Why; }

 private:
  std::string Path;
  std::string Why;
  std::optional<TWithoutRootRights> Rights;  // Linux
  void* Held = nullptr;                      // the Windows handle
};

// Why a walk cannot list a TUnreadableFolder, as the system words it.
extern const std::string UnlistableReason;
// Why a scan skips such a folder, as its report and JSON say it.
extern const char* const UnlistableSkipReason;

// Makes a FIFO at Path, a kind of file that Linux has and Windows has not.
void MakeFifo(const std::string& Path);

// How many handles of this process are open on Path (on Windows: 1 when any is, as far as an
// open without sharing can tell).
int OpenHandlesOn(const std::string& Path);

// Sets the size of the existing file Path without taking disk room for it, whatever room the
// disk has left.
void ResizeSparse(const std::string& Path, std::uint64_t Size);

}  // namespace fq::test
