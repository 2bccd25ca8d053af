// Files through NtCreateFile (fqOpenPath.h), whose share modes are the ones the scanner asks for:
// a file that another program holds open without sharing cannot be opened, and the scan reports
// it as skipped. The handle is kept as a C runtime descriptor (_open_osfhandle), so File has one
// layout on every system.
#include "fqFile.h"

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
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

// Callers word their messages with strerror(errno), as on POSIX.
void SetErrnoFrom(DWORD Code) {
  switch (Code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      errno = ENOENT;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EBUSY;
      break;
    default:
      errno = EACCES;
  }
}

}  // namespace

std::optional<File> File::Open(const std::string& Path, Access Mode, Share Sharing) {
  const ACCESS_MASK Rights = GENERIC_READ | (Mode == Access::ReadWrite ? GENERIC_WRITE : 0) |
                             SYNCHRONIZE | FILE_READ_ATTRIBUTES;
  // FILE_NON_DIRECTORY_FILE: a folder is never opened.
  Handle Opened = OpenPath(Path, {Rights, ShareFlags(Mode, Sharing), FILE_OPEN,
                                  FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT});
  if (!Opened) {
    SetErrnoFrom(::GetLastError());
    return std::nullopt;
  }
  // Only files on a disk: a pipe or a device could block a read or act on the device.
  if (::GetFileType(Opened.get()) != FILE_TYPE_DISK) {
    errno = EACCES;
    return std::nullopt;
  }
  const int Fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(Opened.get()),
                                   _O_BINARY | (Mode == Access::Read ? _O_RDONLY : _O_RDWR));
  if (Fd < 0) return std::nullopt;
  Opened.release();  // the descriptor owns it now
  return File(Fd);
}

File::File(File&& Other) noexcept : Fd(std::exchange(Other.Fd, -1)) {}

File& File::operator=(File&& Other) noexcept {
  if (this != &Other) {
    if (Fd >= 0) ::_close(Fd);
    Fd = std::exchange(Other.Fd, -1);
  }
  return *this;
}

File::~File() {
  if (Fd >= 0) ::_close(Fd);
}

std::int64_t File::Read(void* Buffer, std::size_t Count) {
  const DWORD Asked = Count > MAXDWORD ? MAXDWORD : static_cast<DWORD>(Count);
  DWORD Got = 0;
  if (!::ReadFile(HandleOf(Fd), Buffer, Asked, &Got, nullptr)) return -1;
  return Got;
}

bool File::Seek(std::uint64_t Offset) {
  LARGE_INTEGER To;
  To.QuadPart = static_cast<LONGLONG>(Offset);
  return ::SetFilePointerEx(HandleOf(Fd), To, nullptr, FILE_BEGIN) != 0;
}

std::optional<std::uint64_t> File::Position() const {
  LARGE_INTEGER Zero{}, At{};
  if (!::SetFilePointerEx(HandleOf(Fd), Zero, &At, FILE_CURRENT)) return std::nullopt;
  return static_cast<std::uint64_t>(At.QuadPart);
}

std::optional<std::uint64_t> File::Size() const {
  LARGE_INTEGER Length{};
  if (!::GetFileSizeEx(HandleOf(Fd), &Length)) return std::nullopt;
  return static_cast<std::uint64_t>(Length.QuadPart);
}

bool FileExists(const std::string& Path) {
  const DWORD Found = AttributesOf(Path);
  return Found != INVALID_FILE_ATTRIBUTES && !(Found & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& Path) {
  const DWORD Found = AttributesOf(Path);
  return Found != INVALID_FILE_ATTRIBUTES && (Found & FILE_ATTRIBUTE_DIRECTORY);
}

// A link is removed, not the file it leads to; a read-only file is not removed.
bool DeleteFile(const std::string& Path) {
  {
    const Handle Found = OpenPath(
        Path, {DELETE | SYNCHRONIZE, ShareAll, FILE_OPEN,
               FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT});
    FILE_DISPOSITION_INFO Disposition{TRUE};
    if (!Found || !::SetFileInformationByHandle(Found.get(), FileDispositionInfo, &Disposition,
                                                sizeof Disposition))
      return false;
  }
  // The file goes when the handle is closed. Wine keeps a file that lies deeper than the Linux
  // path limit and answers success all the same.
  return AttributesOf(Path) == INVALID_FILE_ATTRIBUTES;
}

// A folder's read-only attribute does not keep files out of it.
bool MayWrite(const std::string& Path) {
  const DWORD Found = AttributesOf(Path);
  return Found != INVALID_FILE_ATTRIBUTES &&
         ((Found & FILE_ATTRIBUTE_DIRECTORY) || !(Found & FILE_ATTRIBUTE_READONLY));
}

void WriteFileAtomically(const std::string& FileName, std::string_view Content) {
  const auto Fail = [&](DWORD Code) {
    return std::runtime_error("cannot write \"" + FileName + "\": " + ErrorText(Code));
  };
  // A name of our own beside the target: the rename then stays on one volume.
  static std::atomic<unsigned> Counter{0};
  const std::wstring Target = WidePath(FileName);
  std::wstring Temp;
  HANDLE Handle = INVALID_HANDLE_VALUE;
  for (int Attempt = 0; Attempt < 100 && Handle == INVALID_HANDLE_VALUE; ++Attempt) {
    Temp = Target + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(Counter++) + L".tmp";
    Handle = ::CreateFileW(Temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (Handle == INVALID_HANDLE_VALUE) throw Fail(::GetLastError());
  std::size_t Done = 0;
  bool Written = true;
  while (Written && Done < Content.size()) {
    const std::size_t Left = Content.size() - Done;
    DWORD Put = 0;
    Written = ::WriteFile(Handle, Content.data() + Done,
                          Left > MAXDWORD ? MAXDWORD : static_cast<DWORD>(Left), &Put, nullptr) &&
              Put > 0;
    Done += Put;
  }
  Written = Written && ::FlushFileBuffers(Handle);
  DWORD Code = Written ? 0 : ::GetLastError();
  ::CloseHandle(Handle);
  if (Written && ::MoveFileExW(Temp.c_str(), Target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return;
  if (Code == 0) Code = ::GetLastError();
  ::DeleteFileW(Temp.c_str());
  throw Fail(Code);
}

}  // namespace fq::platform
