// Files as the scanner needs them: open an existing file with an access and a share mode,
// read, seek, size, delete, test for existence. POSIX has no share modes: they are accepted
// and ignored here, and honoured by the Windows backend, where readers never lock each other
// out: an open for reading always shares reading, and its share mode decides about writers. On
// Linux these take paths of any length, also longer than PATH_MAX, as the folder walk makes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fq::platform {

struct OpenFailure;
// The error code of a system's own code: an errno on POSIX, a GetLastError code on Windows.
std::error_code SystemErrorCode(unsigned long SystemCode);

enum class Access { Read, ReadWrite };
enum class Share { None, Read, Write, ReadWrite };

// What a folder listing said a moment ago of the entry a path names. A file it listed as
// regular is opened without a look of its own at the path first: the listing took that look.
enum class Listed { Unknown, RegularFile };

// An open file; move-only, closed by its destructor.
class File {
 public:
  // Opens an existing regular file. Returns nothing when it does not exist, cannot be
  // opened, or is not a regular file (a FIFO or a device is never opened, so no read blocks).
  static std::optional<File> Open(const std::string& Path, Access Mode, Share Sharing);
  // The same, and when it returns nothing, Why holds the reason the system gave. Kind tells
  // what a listing said of Path; either way the open file is checked to be a regular file.
  static std::optional<File> Open(const std::string& Path, Access Mode, Share Sharing,
                                  OpenFailure& Why, Listed Kind = Listed::Unknown);

  File(File&& Other) noexcept;
  File& operator=(File&& Other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Reads up to Count bytes; returns the number read, 0 at the end, -1 on an error.
  std::int64_t Read(void* Buffer, std::size_t Count);
  // Reads until Count bytes are in, the end is reached or a read fails; returns how many.
  std::size_t ReadUpTo(void* Buffer, std::size_t Count);
  // Positions the next read at Offset from the start; false on an error.
  bool Seek(std::uint64_t Offset);
  // The current position; nothing on an error.
  std::optional<std::uint64_t> Position() const;
  // The length in bytes; nothing on an error.
  std::optional<std::uint64_t> Size() const;
  // The length the open found when it checked the file (no further system call), else Size().
  std::optional<std::uint64_t> SizeAtOpen() const { return OpenedLength ? OpenedLength : Size(); }
  // The system's code of the last Read, ReadUpTo, Seek, Position or Size that failed on this
  // file; empty while none has.
  std::error_code LastError() const { return Failed; }

 private:
  explicit File(int Descriptor, std::optional<std::uint64_t> Length = std::nullopt)
      : Fd(Descriptor), OpenedLength(Length) {}
  void NoteFailure(unsigned long SystemCode) const { Failed = SystemErrorCode(SystemCode); }
  int Fd = -1;
  std::optional<std::uint64_t> OpenedLength;
  mutable std::error_code Failed;
};

bool FileExists(const std::string& Path);       // a non-directory entry exists at Path
bool DirectoryExists(const std::string& Path);  // a folder exists at Path (links followed)
// The length in bytes of the file at Path, asked of the file system without opening the file for
// reading (cheaper than File::Open, and never refused for sharing); nothing on an error.
std::optional<std::uint64_t> FileSizeOf(const std::string& Path);
bool DeleteFile(const std::string& Path);  // removes one file; false on failure
// Whether the running user may write the file or folder at Path (a read-only file on Windows).
bool MayWrite(const std::string& Path);

// Writes a file piece by piece and replaces FileName with it only at Commit, through a
// temporary file in the same folder that is renamed over it, so a failure never leaves half a
// file and a writer dropped before Commit leaves FileName as it was. A symbolic link stays a
// link: the file it names is replaced. A FIFO or a device is written in place at Commit (what
// is written before waits in an unnamed temporary file; on Windows the null device or a pipe
// takes it as it comes), never replaced by a file; a folder or a socket is an error, and so is a
// file the user may not write (read-only), which is never replaced. A new file gets the umask's
// mode, a replaced one keeps its permissions. Every member raises FileError with the system's
// code and the file; after one, the writer only cleans up.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& FileName);
  ~AtomicFileWriter();  // removes the temporary file unless committed
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void Write(std::string_view Bytes);  // small pieces are gathered into blocks
  void Commit();

 private:
  static constexpr std::size_t WriteBlock = std::size_t{1} << 20;
  struct Impl;  // per system
  std::unique_ptr<Impl> Self;
};

// An advisory lock on the file Path (made when missing), by which programs keep out of each
// other's way: many may hold it shared, or one exclusive. The constructor waits until the lock
// is had; it is held until the object goes, and the system frees it when the process ends,
// however it ends. Raises FileError when the file cannot be made or opened.
class FileLock {
 public:
  enum class Mode { Shared, Exclusive };
  FileLock(const std::string& Path, Mode Wanted);
  ~FileLock();
  FileLock(FileLock&& Other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // An exclusive lock becomes a shared one; other programs that wait for a shared lock get it.
  void Share();

 private:
  std::intptr_t Handle;  // a descriptor on POSIX, a HANDLE on Windows; -1 once moved from
};

// Replaces FileName with Content as one AtomicFileWriter does.
void WriteFileAtomically(const std::string& FileName, std::string_view Content);
// The lines of a text: a line ends at CR, LF or the pair CR LF; a last line without an end
// counts, an empty last line after the final end does not.
std::vector<std::string> SplitLines(std::string_view Content);

// Cuts a text that arrives in pieces into the lines SplitLines makes of it whole, handing each
// on as soon as it ends, so that a file of any size is read in little memory. A line longer
// than MaxLength bytes is handed on cut to its first MaxLength bytes, with its whole length.
class LineSplitter {
 public:
  // A line without its end, its number counted from 1, and its whole length.
  using TOnLine =
      std::function<void(std::string_view Line, std::uint64_t Number, std::uint64_t Length)>;

  LineSplitter(std::size_t MaxLength, TOnLine OnLine);
  void Feed(std::string_view Piece);
  // Hands on the last line, when the text does not end with a line end.
  void Finish();

 private:
  void Append(std::string_view Part);
  void EndLine();

  const std::size_t MaxLength;
  const TOnLine OnLine;
  std::string Line;
  std::uint64_t Length = 0;
  std::uint64_t Number = 0;
  bool AfterCr = false;  // the last piece ended with CR: an LF next is part of that line end
};

// Reads the lines of FileName, as ReadWholeFile and SplitLines would but a block at a time,
// handing each on as LineSplitter does. Raises FileError when it cannot be read.
void ReadLines(const std::string& FileName, std::size_t MaxLength,
               const LineSplitter::TOnLine& OnLine);
// The fields of a text between separators: "a,,b" gives "a", "", "b"; "" gives one empty field.
std::vector<std::string> SplitOn(std::string_view Text, char Separator);
// What keeps a file from being opened, read or written, as the file system answers it.
enum class OpenProblem {
  Missing,      // no such file or folder on the way
  NoAccess,     // the user may not read (or write) it
  Busy,         // another program holds it without sharing
  Folder,       // a folder, not a file
  NotRegular,   // a FIFO, a device, a socket
  Changed,      // it opens now: it changed while it was being opened
  NoSpace,      // a write found the disk (or the user's quota) full
  TooLong,      // the path is longer than the system takes
  LinkLoop,     // its symbolic links lead round in a circle (or further than the system follows)
  DeviceError,  // the disk or the connection failed the read or write (a bad sector, a lost share)
  Other,        // any other answer: Words tell it
};
struct OpenFailure {
  OpenProblem Kind;
  std::string Words;          // the system's own English words: "No such file or directory", ...
  std::error_code Code = {};  // the system's code, when it gave one
};
// Why File::Open refuses Path, asked of the file system afterwards; where the open is at hand,
// the overload of File::Open that tells why is the sure answer.
OpenFailure WhyFileFailsToOpen(const std::string& Path);
// The failure a system's error code stands for: an errno on POSIX, a GetLastError code on
// Windows.
OpenFailure OpenFailureOf(unsigned long SystemCode);
// The failure an error code stands for, in the system's category (as OpenFailureOf) or in the
// generic one (an errno, also on Windows).
OpenFailure FailureOf(const std::error_code& Code);

// A file that could not be opened, read or written: the system's code, the file, and what the
// code means (Problem). what() reads "cannot DOING \"PATH\": WORDS", for logs and the command
// line; windows word Problem instead (ProblemWords). A failure that has no system code (a folder
// where a file was asked for) carries its Problem with a generic code of the same sense.
class FileError : public std::system_error {
 public:
  FileError(std::error_code Code, std::string Path, const std::string& Doing);
  FileError(OpenFailure Problem, std::string Path, const std::string& Doing);
  const char* what() const noexcept override { return Message.c_str(); }
  const std::string& Path() const { return FilePath; }
  const OpenFailure& Problem() const { return Why; }

 private:
  FileError(std::error_code Code, OpenFailure Problem, std::string Path, const std::string& Doing);
  std::string FilePath;
  OpenFailure Why;
  std::string Message;
};

// Removes one file as DeleteFile does; nothing when it is gone, else the system's reason.
std::optional<OpenFailure> RemoveFile(const std::string& Path);
// Creates the folder Path and every folder missing above it; nothing when it is there
// afterwards (also when it was there before), else why not.
std::optional<OpenFailure> CreateFolders(const std::string& Path);
// The same in words: "No such file or directory", "it is a folder",
// "it is a FIFO, not a regular file", "Too many levels of symbolic links", ...
inline std::string WhyFileCannotOpen(const std::string& Path) {
  return WhyFileFailsToOpen(Path).Words;
}
// The whole content of a file; raises FileError when it cannot be read.
std::string ReadWholeFile(const std::string& FileName);
// Hands the content of FileName to OnBlock a block at a time; raises as ReadWholeFile.
void ReadFileBlocks(const std::string& FileName,
                    const std::function<void(std::string_view Block)>& OnBlock);

// Renames the file From to To, never over anything: false, and nothing changed, when To exists
// (also when it appeared a moment ago), so no check before it can be outrun. Raises
// std::system_error naming both paths on any other failure.
bool RenameWithoutReplacing(const std::string& From, const std::string& To);
// The path of the file that Path's symbolic links end at, without "." or ".." on the way when
// the system can tell it; Path itself when it names no link, or when its links cannot be
// followed (a loop, a link to nothing).
std::string LinkTargetOf(const std::string& Path);
// Path made absolute against the current folder, so that it still names the same file once the
// current folder changes (a relative path stored now and used later); Path itself when it is
// absolute already or the current folder cannot be told.
std::string AbsolutePath(const std::string& Path);
// Whether Temp is the temporary file an AtomicFileWriter of FileName left behind when its process
// ended before Commit (killed): false for a writer that still runs, and for any other name.
bool IsAbandonedTempOf(const std::string& Temp, const std::string& FileName);

}  // namespace fq::platform
