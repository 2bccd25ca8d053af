// Files through NtCreateFile (fqOpenPath.h), whose share modes are the ones the scanner asks for:
// a file that another program holds open without sharing cannot be opened, and the scan reports
// it as skipped. The handle is kept as a C runtime descriptor (_open_osfhandle), so File has one
// layout on every system.
#include "fqFile.h"

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "fqOpenPath.h"
#include "fqWide.h"

#undef DeleteFile  // <windows.h> names DeleteFileW so; ours is fq::platform::DeleteFile

namespace fq::platform {
namespace {

HANDLE HandleOf(int Fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(Fd)); }

// Readers never lock each other out: an open for reading shares reading, whatever else it
// shares, so two scans of one file (two workers on hard links to it, two plug-in threads) both
// read it. What the share mode still decides is who may write meanwhile: an open for reading
// that does not share writing refuses a file another program is writing, and keeps writers out.
DWORD ShareFlags(Access Mode, Share Sharing) {
  const DWORD Readers = Mode == Access::Read ? FILE_SHARE_READ : 0;
  switch (Sharing) {
    case Share::None:
      return Readers;
    case Share::Read:
      return FILE_SHARE_READ;
    case Share::Write:
      return Readers | FILE_SHARE_WRITE;
    case Share::ReadWrite:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
  return Readers;
}

}  // namespace

std::optional<File> File::Open(const std::string& Path, Access Mode, Share Sharing) {
  OpenFailure Ignored;
  return Open(Path, Mode, Sharing, Ignored);
}

// A listing's word on the kind saves nothing here: the open itself refuses folders and the file
// type is asked of the open handle.
std::optional<File> File::Open(const std::string& Path, Access Mode, Share Sharing,
                               OpenFailure& Why, Listed /*Kind*/) {
  const ACCESS_MASK Rights = GENERIC_READ | (Mode == Access::ReadWrite ? GENERIC_WRITE : 0) |
                             SYNCHRONIZE | FILE_READ_ATTRIBUTES;
  // FILE_NON_DIRECTORY_FILE: a folder is never opened.
  Handle Opened = OpenPath(Path, {Rights, ShareFlags(Mode, Sharing), FILE_OPEN,
                                  FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT});
  if (!Opened) {
    const DWORD Code = ::GetLastError();
    const DWORD Attributes = AttributesOf(Path);
    Why = Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY)
              ? OpenFailure{OpenProblem::Folder, "it is a folder"}
              : OpenFailureOf(Code);
    return std::nullopt;
  }
  // Only files on a disk: a pipe or a device could block a read or act on the device.
  if (::GetFileType(Opened.get()) != FILE_TYPE_DISK) {
    Why = {OpenProblem::NotRegular, "it is not a regular file"};
    return std::nullopt;
  }
  const int Fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(Opened.get()),
                                   _O_BINARY | (Mode == Access::Read ? _O_RDONLY : _O_RDWR));
  if (Fd < 0) {
    Why = OpenFailureOf(ERROR_TOO_MANY_OPEN_FILES);
    return std::nullopt;
  }
  Opened.release();  // the descriptor owns it now
  return File(Fd);
}

File::~File() {
  if (Fd >= 0) ::_close(Fd);
}

std::int64_t File::Read(void* Buffer, std::size_t Count) {
  const DWORD Asked = Count > MAXDWORD ? MAXDWORD : static_cast<DWORD>(Count);
  DWORD Got = 0;
  if (!::ReadFile(HandleOf(Fd), Buffer, Asked, &Got, nullptr)) {
    NoteFailure(::GetLastError());
    return -1;
  }
  return Got;
}

bool File::Seek(std::uint64_t Offset) {
  LARGE_INTEGER To;
  To.QuadPart = static_cast<LONGLONG>(Offset);
  if (::SetFilePointerEx(HandleOf(Fd), To, nullptr, FILE_BEGIN)) return true;
  NoteFailure(::GetLastError());
  return false;
}

std::optional<std::uint64_t> File::Position() const {
  LARGE_INTEGER Zero{}, At{};
  if (!::SetFilePointerEx(HandleOf(Fd), Zero, &At, FILE_CURRENT)) {
    NoteFailure(::GetLastError());
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(At.QuadPart);
}

std::optional<std::uint64_t> File::Size() const {
  LARGE_INTEGER Length{};
  if (!::GetFileSizeEx(HandleOf(Fd), &Length)) {
    NoteFailure(::GetLastError());
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(Length.QuadPart);
}

bool FileExists(const std::string& Path) {
  const DWORD Found = AttributesOf(Path);
  return Found != INVALID_FILE_ATTRIBUTES && !(Found & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::uint64_t> FileSizeOf(const std::string& Path) {
  const Handle Found = OpenPath(Path, {FILE_READ_ATTRIBUTES | SYNCHRONIZE, ShareAll, FILE_OPEN,
                                       FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT});
  LARGE_INTEGER Size{};
  if (!Found || !::GetFileSizeEx(Found.get(), &Size)) return std::nullopt;
  return static_cast<std::uint64_t>(Size.QuadPart);
}

bool DirectoryExists(const std::string& Path) {
  const DWORD Found = AttributesOf(Path);
  return Found != INVALID_FILE_ATTRIBUTES && (Found & FILE_ATTRIBUTE_DIRECTORY);
}

// A link is removed, not the file it leads to; a read-only file is not removed.
std::optional<OpenFailure> RemoveFile(const std::string& Path) {
  {
    const Handle Found = OpenPath(
        Path, {DELETE | SYNCHRONIZE, ShareAll, FILE_OPEN,
               FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT});
    FILE_DISPOSITION_INFO Disposition{TRUE};
    if (!Found || !::SetFileInformationByHandle(Found.get(), FileDispositionInfo, &Disposition,
                                                sizeof Disposition))
      return OpenFailureOf(::GetLastError());
  }
  // The file goes when the handle is closed. Wine keeps a file that lies deeper than the Linux
  // path limit and answers success all the same.
  if (AttributesOf(Path) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return OpenFailure{OpenProblem::Other, "the file is still there after its removal"};
}

bool DeleteFile(const std::string& Path) { return !RemoveFile(Path); }

// Each folder below the root is made in turn, in extended-length form, so any depth is reached;
// one that exists already (made meanwhile by another program too) is passed.
std::optional<OpenFailure> CreateFolders(const std::string& Path) {
  const std::wstring Long = WidePath(Path);
  for (std::size_t End = Long.find(L'\\', LongPathRootLength(Long));;
       End = Long.find(L'\\', End + 1)) {
    const std::wstring Folder = Long.substr(0, End);
    if (Folder.size() > LongPathRootLength(Long) && !::CreateDirectoryW(Folder.c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
      return OpenFailureOf(::GetLastError());
    if (End == std::string::npos) break;
  }
  if (DirectoryExists(Path)) return std::nullopt;
  return OpenFailureOf(ERROR_DIRECTORY);
}

// A folder's read-only attribute does not keep files out of it.
bool MayWrite(const std::string& Path) {
  const DWORD Found = AttributesOf(Path);
  return Found != INVALID_FILE_ATTRIBUTES &&
         ((Found & FILE_ATTRIBUTE_DIRECTORY) || !(Found & FILE_ATTRIBUTE_READONLY));
}

namespace {

// The extended-length path of an open file, every link on the way resolved; nothing when the
// file system cannot tell.
std::optional<std::wstring> FinalPath(HANDLE File) {
  std::wstring Path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD Length = ::GetFinalPathNameByHandleW(
        File, Path.data(), static_cast<DWORD>(Path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (Length == 0) return std::nullopt;
    if (Length < Path.size()) return Path.substr(0, Length);
    Path.resize(Length);
  }
}

}  // namespace

// A file on a disk is written to a temporary file of our own beside the file its links end at,
// so the rename (or a replace) stays on one volume. A device or a pipe ("NUL", "\\.\pipe\...")
// takes the content where it is, as it comes: no file can take its place.
struct AtomicFileWriter::Impl {
  std::string FileName;  // as given: messages name it
  std::wstring Target;   // empty: written in place
  std::wstring Temp;
  HANDLE Handle = INVALID_HANDLE_VALUE;
  std::string Pending;  // small writes, gathered into blocks
  bool Committed = false;

  ~Impl() {
    if (Handle != INVALID_HANDLE_VALUE) ::CloseHandle(Handle);
    if (!Committed && !Temp.empty()) ::DeleteFileW(Temp.c_str());
  }

  [[noreturn]] void Fail(OpenFailure Why) const {
    throw FileError(std::move(Why), FileName, "write");
  }
  [[noreturn]] void Fail(DWORD Code) const {
    throw FileError(SystemErrorCode(Code), FileName, "write");
  }

  void Open() {
    const platform::Handle Existing =
        OpenPath(FileName, {FILE_READ_ATTRIBUTES | SYNCHRONIZE, ShareAll, FILE_OPEN,
                            FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT});
    if (!Existing) {
      if (::GetLastError() != ERROR_FILE_NOT_FOUND) Fail(::GetLastError());
      return OpenBeside(WidePath(FileName));
    }
    if (::GetFileType(Existing.get()) != FILE_TYPE_DISK) return OpenInPlace();
    BY_HANDLE_FILE_INFORMATION Info{};
    if (!::GetFileInformationByHandle(Existing.get(), &Info)) Fail(::GetLastError());
    if (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      Fail({OpenProblem::Folder, "it is a folder"});
    // Replacing it would take the protection away.
    if (Info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
      Fail({OpenProblem::NoAccess, "it is read-only"});
    // A link stays a link: the file it leads to is replaced.
    OpenBeside(FinalPath(Existing.get()).value_or(WidePath(FileName)));
  }

  void OpenInPlace() {
    platform::Handle Out =
        OpenPath(FileName, {GENERIC_WRITE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            FILE_OPEN, FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT});
    if (!Out) Fail(::GetLastError());
    Handle = Out.release();
  }

  void OpenBeside(const std::wstring& Path) {
    static std::atomic<unsigned> Counter{0};
    Target = Path;
    for (int Attempt = 0; Attempt < 100 && Handle == INVALID_HANDLE_VALUE; ++Attempt) {
      const std::wstring Name = Target + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                std::to_wstring(Counter++) + L".tmp";
      Handle = ::CreateFileW(Name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (Handle != INVALID_HANDLE_VALUE) Temp = Name;
      if (Handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (Handle == INVALID_HANDLE_VALUE) Fail(::GetLastError());
  }

  void WriteAll(std::string_view Bytes) {
    while (!Bytes.empty()) {
      const DWORD Asked = Bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(Bytes.size());
      DWORD Put = 0;
      if (!::WriteFile(Handle, Bytes.data(), Asked, &Put, nullptr)) Fail(::GetLastError());
      if (Put == 0) Fail(ERROR_WRITE_FAULT);
      Bytes.remove_prefix(Put);
    }
  }

  void Flush() {
    WriteAll(Pending);
    Pending.clear();
  }

  // Replacing a file takes the right to delete it, and the system answers "access denied" as
  // well when another program holds the file open without sharing that right: an open for
  // deletion, made at once, tells the two apart.
  DWORD WhyNotReplaced(DWORD Code) const {
    if (Code != ERROR_ACCESS_DENIED) return Code;
    const HANDLE Probe = ::CreateFileW(Target.c_str(), DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (Probe != INVALID_HANDLE_VALUE) {
      ::CloseHandle(Probe);
      return Code;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : Code;
  }

  void Commit() {
    Flush();
    if (Target.empty()) {
      Committed = true;
      return;
    }
    if (!::FlushFileBuffers(Handle)) Fail(::GetLastError());
    ::CloseHandle(Handle);
    Handle = INVALID_HANDLE_VALUE;
    if (!::MoveFileExW(Temp.c_str(), Target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      Fail(WhyNotReplaced(::GetLastError()));
    Committed = true;
  }
};

AtomicFileWriter::AtomicFileWriter(const std::string& FileName) : Self(std::make_unique<Impl>()) {
  Self->FileName = FileName;
  Self->Open();
}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::Write(std::string_view Bytes) {
  if (Self->Pending.size() + Bytes.size() < WriteBlock) {
    Self->Pending.append(Bytes);
    return;
  }
  Self->Flush();
  Self->WriteAll(Bytes);
}

void AtomicFileWriter::Commit() { Self->Commit(); }

bool RenameWithoutReplacing(const std::string& From, const std::string& To) {
  if (::MoveFileExW(WidePath(From).c_str(), WidePath(To).c_str(), MOVEFILE_WRITE_THROUGH))
    return true;
  const DWORD Code = ::GetLastError();
  if (Code == ERROR_ALREADY_EXISTS || Code == ERROR_FILE_EXISTS) return false;
  throw std::system_error(static_cast<int>(Code), std::system_category(),
                          "cannot rename \"" + From + "\" to \"" + To + "\"");
}

// Wine shows a Linux link to a file as the file itself, no reparse point: the path the open file
// has is compared with the one asked for, and only a path that leads elsewhere is taken.
std::string LinkTargetOf(const std::string& Path) {
  const platform::Handle Target =
      OpenPath(Path, {FILE_READ_ATTRIBUTES | SYNCHRONIZE, ShareAll, FILE_OPEN,
                      FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT});
  if (!Target) return Path;
  const std::optional<std::wstring> Final = FinalPath(Target.get());
  const std::wstring Asked = WidePath(Path);
  if (!Final ||
      ::CompareStringOrdinal(Final->c_str(), static_cast<int>(Final->size()), Asked.c_str(),
                             static_cast<int>(Asked.size()), TRUE) == CSTR_EQUAL)
    return Path;
  return Utf8(WithoutLongPrefix(*Final));
}

std::string AbsolutePath(const std::string& Path) {
  return Utf8(WithoutLongPrefix(WidePath(Path)));
}

namespace {

// The byte every FileLock locks: a lock may lie past the end of the file.
BOOL LockFirstByte(HANDLE File, DWORD Flags) {
  OVERLAPPED At{};
  return ::LockFileEx(File, Flags, 0, 1, 0, &At);
}

}  // namespace

FileLock::FileLock(const std::string& Path, Mode Wanted) : Handle(-1) {
  platform::Handle File =
      OpenPath(Path, {GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE, ShareAll, FILE_OPEN_IF,
                      FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT});
  if (!File) throw FileError(SystemErrorCode(::GetLastError()), Path, "lock");
  if (!LockFirstByte(File.get(), Wanted == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0))
    throw FileError(SystemErrorCode(::GetLastError()), Path, "lock");
  Handle = reinterpret_cast<std::intptr_t>(File.release());
}

FileLock::~FileLock() {
  if (Handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(Handle));  // frees the lock
}

FileLock::FileLock(FileLock&& Other) noexcept : Handle(std::exchange(Other.Handle, -1)) {}

void FileLock::Share() {
  // A shared lock may overlap an exclusive one of the same handle; the first unlock then ends
  // the exclusive one.
  const auto File = reinterpret_cast<HANDLE>(Handle);
  if (!LockFirstByte(File, 0)) return;
  OVERLAPPED At{};
  ::UnlockFileEx(File, 0, 1, 0, &At);
}

// The temporary file is FileName + "." + the writer's process id + "-" + a count + ".tmp".
bool IsAbandonedTempOf(const std::string& Temp, const std::string& FileName) {
  const std::string Head = FileName + ".";
  constexpr std::string_view Tail = ".tmp";
  if (!Temp.starts_with(Head) || !Temp.ends_with(Tail)) return false;
  const char* const End = Temp.data() + Temp.size() - Tail.size();
  DWORD Writer = 0;
  const auto [AfterId, IdError] = std::from_chars(Temp.data() + Head.size(), End, Writer);
  if (IdError != std::errc() || Writer == 0 || AfterId == End || *AfterId != '-') return false;
  unsigned Count = 0;
  const auto [AfterCount, CountError] = std::from_chars(AfterId + 1, End, Count);
  if (CountError != std::errc() || AfterCount != End) return false;
  const platform::Handle Process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Writer));
  if (!Process) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD Status = 0;
  return ::GetExitCodeProcess(Process.get(), &Status) && Status != STILL_ACTIVE;
}

}  // namespace fq::platform
