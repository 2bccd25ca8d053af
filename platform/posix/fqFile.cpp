#include "fqFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "fqPathAt.h"

namespace fq::platform {

namespace {

const char* NotRegularWords(mode_t Mode) {
  if (S_ISFIFO(Mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(Mode)) return "it is a character device, not a regular file";
  if (S_ISBLK(Mode)) return "it is a block device, not a regular file";
  if (S_ISSOCK(Mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

OpenFailure NotRegularFailure(mode_t Mode) {
  if (S_ISDIR(Mode)) return {OpenProblem::Folder, "it is a folder"};
  return {OpenProblem::NotRegular, NotRegularWords(Mode)};
}

}  // namespace

std::optional<File> File::Open(const std::string& Path, Access Mode, Share Sharing) {
  OpenFailure Ignored;
  return Open(Path, Mode, Sharing, Ignored);
}

std::optional<File> File::Open(const std::string& Path, Access Mode, Share /*Sharing*/,
                               OpenFailure& Why, Listed Kind) {
  // Only regular files are opened: opening a FIFO would block and opening a device can act
  // on it. Unless a listing has just said so, the path is looked at before the open; the open
  // descriptor is checked again, as the entry may change meanwhile, and O_NONBLOCK keeps that
  // open from waiting. A path too long for one call is opened in stretches (fqPathAt.h).
  const PathAt At(Path);
  if (!At) {
    Why = OpenFailureOf(At.Error());
    return std::nullopt;
  }
  if (Kind != Listed::RegularFile) {
    struct stat Entry {};
    if (::fstatat(At.Folder(), At.Rest(), &Entry, 0) != 0) {
      Why = OpenFailureOf(errno);
      return std::nullopt;
    }
    if (!S_ISREG(Entry.st_mode)) {
      Why = NotRegularFailure(Entry.st_mode);
      return std::nullopt;
    }
  }
  const int Flags = (Mode == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
  const int Fd = ::openat(At.Folder(), At.Rest(), Flags);
  if (Fd < 0) {
    Why = OpenFailureOf(errno);
    return std::nullopt;
  }
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
    Why = S_ISREG(St.st_mode) ? OpenFailureOf(errno) : NotRegularFailure(St.st_mode);
    ::close(Fd);
    return std::nullopt;
  }
  // O_NONBLOCK does nothing to a regular file's reads (open(2)), so a file opened to be read
  // keeps it; one opened for writing gets the flags of a plain open back.
  if (Mode != Access::Read) ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
  return File(Fd, static_cast<std::uint64_t>(St.st_size));
}

File::~File() {
  if (Fd >= 0) ::close(Fd);
}

std::int64_t File::Read(void* Buffer, std::size_t Count) {
  for (;;) {
    const ssize_t N = ::read(Fd, Buffer, Count);
    if (N >= 0) return N;
    if (errno != EINTR) {
      NoteFailure(errno);
      return -1;
    }
  }
}

bool File::Seek(std::uint64_t Offset) {
  const off_t At = ::lseek(Fd, static_cast<off_t>(Offset), SEEK_SET);
  if (At < 0) NoteFailure(errno);
  if (At >= 0 && At != static_cast<off_t>(Offset)) NoteFailure(EOVERFLOW);
  return At == static_cast<off_t>(Offset);
}

std::optional<std::uint64_t> File::Position() const {
  const off_t P = ::lseek(Fd, 0, SEEK_CUR);
  if (P < 0) {
    NoteFailure(errno);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(P);
}

std::optional<std::uint64_t> File::Size() const {
  struct stat St {};
  if (::fstat(Fd, &St) != 0) {
    NoteFailure(errno);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(St.st_size);
}

namespace {

// The status of what Path leads to (links followed), at any length of the path.
bool StatusOf(const std::string& Path, struct stat& St) {
  const PathAt At(Path);
  return At && ::fstatat(At.Folder(), At.Rest(), &St, 0) == 0;
}

}  // namespace

bool FileExists(const std::string& Path) {
  struct stat St {};
  return StatusOf(Path, St) && !S_ISDIR(St.st_mode);
}

std::optional<std::uint64_t> FileSizeOf(const std::string& Path) {
  struct stat St {};
  if (!StatusOf(Path, St)) return std::nullopt;
  return static_cast<std::uint64_t>(St.st_size);
}

bool DirectoryExists(const std::string& Path) {
  struct stat St {};
  return StatusOf(Path, St) && S_ISDIR(St.st_mode);
}

std::optional<OpenFailure> RemoveFile(const std::string& Path) {
  const PathAt At(Path);
  if (!At) return OpenFailureOf(At.Error());
  if (::unlinkat(At.Folder(), At.Rest(), 0) != 0) return OpenFailureOf(errno);
  return std::nullopt;
}

bool DeleteFile(const std::string& Path) { return !RemoveFile(Path); }

// Each folder on the way is made in turn; one that exists already (made meanwhile by another
// program too) is passed.
std::optional<OpenFailure> CreateFolders(const std::string& Path) {
  for (std::size_t End = Path.find('/', 1);; End = Path.find('/', End + 1)) {
    const std::string Folder = Path.substr(0, End);
    if (!Folder.empty() && ::mkdir(Folder.c_str(), 0777) != 0 && errno != EEXIST)
      return OpenFailureOf(errno);
    if (End == std::string::npos) break;
  }
  if (DirectoryExists(Path)) return std::nullopt;
  return OpenFailureOf(ENOTDIR);
}

// Asked as the effective user, as opening the file would be: access() asks as the real user,
// and for root as one who may write anything.
bool MayWrite(const std::string& Path) {
  return ::faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) == 0;
}

namespace {

void WriteAll(int Fd, std::string_view Content) {
  std::size_t Done = 0;
  while (Done < Content.size()) {
    const ssize_t N = ::write(Fd, Content.data() + Done, Content.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) throw std::system_error(errno, std::generic_category());
    if (N == 0) throw std::system_error(EIO, std::generic_category());
    Done += static_cast<std::size_t>(N);
  }
}

[[noreturn]] void ThrowErrno() { throw std::system_error(errno, std::generic_category()); }

// The path a chain of symbolic links ends at (Path itself when it is no link); the end need
// not exist yet. A chain longer than the system would follow is a loop.
std::string FollowLinks(const std::string& Path) {
  constexpr int MaxHops = 40;
  std::string At = Path;
  for (int Hop = 0; Hop < MaxHops; ++Hop) {
    struct stat St {};
    if (::lstat(At.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return At;
    // Links under /proc report a size of 0: the buffer grows until the target fits.
    std::string Target(static_cast<std::size_t>(St.st_size) + 64, '\0');
    for (;;) {
      const ssize_t N = ::readlink(At.c_str(), Target.data(), Target.size());
      if (N < 0) ThrowErrno();
      if (static_cast<std::size_t>(N) < Target.size()) {
        Target.resize(static_cast<std::size_t>(N));
        break;
      }
      Target.resize(Target.size() * 2);
    }
    const auto Slash = At.rfind('/');
    if (!Target.starts_with('/') && Slash != std::string::npos) Target.insert(0, At, 0, Slash + 1);
    At = std::move(Target);
  }
  throw std::system_error(ELOOP, std::generic_category());
}

// A name beside Path that no other writer uses: this process's id and a count.
std::string TempNameBeside(const std::string& Path) {
  static std::atomic<unsigned> Count{0};
  return Path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(Count++);
}

// The open of a FIFO for writing found no reader.
struct NoWriter {};

// Copies what the open file From holds, from its start, to the FIFO or device Path, which
// takes it where it is: a file renamed over it would take its place. O_NONBLOCK keeps the open
// of a FIFO that nobody reads from from waiting forever.
void CopyInPlace(int From, const std::string& Path, mode_t Kind) {
  const int Fd = ::open(Path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0 && errno == ENXIO && S_ISFIFO(Kind)) throw NoWriter{};
  if (Fd < 0) ThrowErrno();
  ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
  try {
    if (::lseek(From, 0, SEEK_SET) != 0) ThrowErrno();
    char Buffer[65536];
    for (ssize_t N; (N = ::read(From, Buffer, sizeof Buffer)) != 0;) {
      if (N < 0 && errno == EINTR) continue;
      if (N < 0) ThrowErrno();
      WriteAll(Fd, std::string_view(Buffer, static_cast<std::size_t>(N)));
    }
  } catch (...) {
    ::close(Fd);
    throw;
  }
  if (::close(Fd) != 0) ThrowErrno();
}

}  // namespace

// A regular file (or a path that names none yet) is replaced by a temporary file beside the
// file its links end at, renamed over it; a FIFO or a device gets the content at Commit from an
// unnamed temporary file, so that nothing reaches it before.
struct AtomicFileWriter::Impl {
  std::string FileName;  // as given: messages name it
  std::string Target;    // what the temporary file is renamed over; empty: written in place
  std::string Temp;      // the temporary file beside Target
  mode_t Kind = 0;       // of what FileName names, when it is written in place
  int Fd = -1;
  std::FILE* Unnamed = nullptr;  // holds Fd when the content is written in place
  std::string Pending;           // small writes, gathered into blocks
  bool Committed = false;

  ~Impl() {
    if (Unnamed) {
      std::fclose(Unnamed);
    } else if (Fd >= 0) {
      ::close(Fd);
    }
    if (!Committed && !Temp.empty()) ::unlink(Temp.c_str());
  }

  // The temporary file is created with mode 0666, which the system narrows by the umask, or
  // takes the permissions of the file it replaces.
  void OpenBeside(const std::string& Path, const struct stat* Existing) {
    Target = Path;
    for (int Try = 0; Fd < 0; ++Try) {
      const std::string Name = TempNameBeside(Path);
      Fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (Fd >= 0) Temp = Name;
      if (Fd < 0 && (errno != EEXIST || Try == 100)) ThrowErrno();
    }
    if (Existing && ::fchmod(Fd, Existing->st_mode & 0777) != 0) ThrowErrno();
  }

  void OpenUnnamed(mode_t Of) {
    Kind = Of;
    Unnamed = std::tmpfile();
    if (!Unnamed) ThrowErrno();
    Fd = ::fileno(Unnamed);
  }

  // What the path names is decided through every link, /proc's links to open files (such as
  // /dev/stdout) included; only a regular file needs the path the links end at.
  void Open() {
    struct stat Existing {};
    if (::stat(FileName.c_str(), &Existing) != 0) {
      if (errno != ENOENT) ThrowErrno();
      OpenBeside(FollowLinks(FileName), nullptr);
    } else if (S_ISREG(Existing.st_mode)) {
      // A file the user may not write is not replaced either: that would take its protection
      // away (the folder's permissions would allow it).
      if (!MayWrite(FileName)) ThrowErrno();
      OpenBeside(FollowLinks(FileName), &Existing);
    } else if (S_ISDIR(Existing.st_mode) || S_ISSOCK(Existing.st_mode)) {
      throw FileError(NotRegularFailure(Existing.st_mode), FileName, "write");
    } else {
      OpenUnnamed(Existing.st_mode);
    }
  }

  void Flush() {
    WriteAll(Fd, Pending);
    Pending.clear();
  }

  void Commit() {
    Flush();
    if (Target.empty()) {
      CopyInPlace(Fd, FileName, Kind);
      Committed = true;
      return;
    }
    if (::fsync(Fd) != 0) ThrowErrno();
    const int Closed = ::close(Fd);
    Fd = -1;
    if (Closed != 0 || ::rename(Temp.c_str(), Target.c_str()) != 0) ThrowErrno();
    Committed = true;
  }

  // Runs one step; a system's error leaves as FileError with its code and the file.
  template <typename TStep>
  void Guarded(TStep Step) {
    try {
      Step();
    } catch (const FileError&) {
      throw;
    } catch (const std::system_error& Error) {
      throw FileError(Error.code(), FileName, "write");
    } catch (const NoWriter&) {
      throw FileError(OpenFailure{OpenProblem::Other, "no program reads from this FIFO"}, FileName,
                      "write");
    }
  }
};

AtomicFileWriter::AtomicFileWriter(const std::string& FileName) : Self(std::make_unique<Impl>()) {
  Self->FileName = FileName;
  Self->Guarded([this] { Self->Open(); });
}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::Write(std::string_view Bytes) {
  if (Self->Pending.size() + Bytes.size() < WriteBlock) {
    Self->Pending.append(Bytes);
    return;
  }
  Self->Guarded([&] {
    Self->Flush();
    WriteAll(Self->Fd, Bytes);
  });
}

void AtomicFileWriter::Commit() {
  Self->Guarded([this] { Self->Commit(); });
}

bool RenameWithoutReplacing(const std::string& From, const std::string& To) {
  const auto Fail = [&](int Code) {
    throw std::system_error(Code, std::generic_category(),
                            "cannot rename \"" + From + "\" to \"" + To + "\"");
  };
  const PathAt Source(From);
  const PathAt Target(To);
  if (!Source) Fail(Source.Error());
  if (!Target) Fail(Target.Error());
  if (::renameat2(Source.Folder(), Source.Rest(), Target.Folder(), Target.Rest(),
                  RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) Fail(errno);
  // A file system that cannot rename without replacing (some network and FUSE ones): a second
  // name, which a link never makes over an existing one, and then the first one removed.
  if (::linkat(Source.Folder(), Source.Rest(), Target.Folder(), Target.Rest(), 0) != 0) {
    if (errno == EEXIST) return false;
    Fail(errno);
  }
  if (::unlinkat(Source.Folder(), Source.Rest(), 0) != 0) Fail(errno);
  return true;
}

std::string LinkTargetOf(const std::string& Path) {
  struct stat St {};
  if (::lstat(Path.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return Path;
  if (char* Real = ::realpath(Path.c_str(), nullptr)) {
    std::string Resolved(Real);
    std::free(Real);
    return Resolved;
  }
  try {
    return FollowLinks(Path);  // a path too long for realpath
  } catch (const std::system_error&) {
    return Path;
  }
}

std::string AbsolutePath(const std::string& Path) {
  if (Path.empty() || Path.starts_with('/')) return Path;
  std::string Current(256, '\0');
  while (::getcwd(Current.data(), Current.size()) == nullptr) {
    if (errno != ERANGE) return Path;
    Current.resize(Current.size() * 2);
  }
  Current.resize(std::strlen(Current.c_str()));
  std::string_view Rest = Path;
  while (Rest.starts_with("./")) {
    const std::size_t Name = Rest.find_first_not_of('/', 1);
    Rest = Name == std::string_view::npos ? std::string_view() : Rest.substr(Name);
  }
  if (Rest == ".") Rest = {};
  if (!Current.ends_with('/') && !Rest.empty()) Current += '/';
  return Current.append(Rest);
}

FileLock::FileLock(const std::string& Path, Mode Wanted) : Handle(-1) {
  int Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (Fd < 0 && (errno == EACCES || errno == EROFS))
    Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) throw FileError(std::error_code(errno, std::generic_category()), Path, "lock");
  while (::flock(Fd, Wanted == Mode::Exclusive ? LOCK_EX : LOCK_SH) != 0) {
    if (errno == EINTR) continue;
    const int Error = errno;
    ::close(Fd);
    throw FileError(std::error_code(Error, std::generic_category()), Path, "lock");
  }
  Handle = Fd;
}

FileLock::~FileLock() {
  if (Handle >= 0) ::close(static_cast<int>(Handle));  // frees the lock
}

FileLock::FileLock(FileLock&& Other) noexcept : Handle(std::exchange(Other.Handle, -1)) {}

void FileLock::Share() {
  while (::flock(static_cast<int>(Handle), LOCK_SH) != 0 && errno == EINTR) {
  }
}

// The temporary file is FileName + ".tmp" + the writer's process id + "-" + a count.
bool IsAbandonedTempOf(const std::string& Temp, const std::string& FileName) {
  const std::string Head = FileName + ".tmp";
  if (!Temp.starts_with(Head)) return false;
  const char* const End = Temp.data() + Temp.size();
  pid_t Writer = 0;
  const auto [AfterId, IdError] = std::from_chars(Temp.data() + Head.size(), End, Writer);
  if (IdError != std::errc() || Writer <= 0 || AfterId == End || *AfterId != '-') return false;
  unsigned Count = 0;
  const auto [AfterCount, CountError] = std::from_chars(AfterId + 1, End, Count);
  if (CountError != std::errc() || AfterCount != End) return false;
  return ::kill(Writer, 0) != 0 && errno == ESRCH;
}

}  // namespace fq::platform
