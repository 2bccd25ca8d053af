// Files through CreateFileW, whose share modes are the ones the scanner asks for: a file that
// another program holds open without sharing cannot be opened, and the scan reports it as skipped.
// The handle is kept as a C runtime descriptor (_open_osfhandle), so File has one layout on
// every system.
#include "fqFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "fqWide.h"

#undef DeleteFile  // <windows.h> names DeleteFileW so; ours is fq::platform::DeleteFile

namespace fq::platform {
namespace {

HANDLE HandleOf(int Fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(Fd)); }

DWORD ShareFlags(Share Sharing) {
  switch (Sharing) {
    case Share::None:
      return 0;
    case Share::Read:
      return FILE_SHARE_READ;
    case Share::Write:
      return FILE_SHARE_WRITE;
    case Share::ReadWrite:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
  return 0;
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

DWORD Attributes(const std::string& Path) { return ::GetFileAttributesW(Wide(Path).c_str()); }

}  // namespace

std::optional<File> File::Open(const std::string& Path, Access Mode, Share Sharing) {
  const DWORD Rights = GENERIC_READ | (Mode == Access::ReadWrite ? GENERIC_WRITE : 0);
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder is never opened.
  const HANDLE Handle = ::CreateFileW(Wide(Path).c_str(), Rights, ShareFlags(Sharing), nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) {
    SetErrnoFrom(::GetLastError());
    return std::nullopt;
  }
  // Only files on a disk: a pipe or a device could block a read or act on the device.
  if (::GetFileType(Handle) != FILE_TYPE_DISK) {
    ::CloseHandle(Handle);
    errno = EACCES;
    return std::nullopt;
  }
  const int Fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(Handle),
                                   _O_BINARY | (Mode == Access::Read ? _O_RDONLY : _O_RDWR));
  if (Fd < 0) {
    ::CloseHandle(Handle);
    return std::nullopt;
  }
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
  const DWORD Found = Attributes(Path);
  return Found != INVALID_FILE_ATTRIBUTES && !(Found & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& Path) {
  const DWORD Found = Attributes(Path);
  return Found != INVALID_FILE_ATTRIBUTES && (Found & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFile(const std::string& Path) { return ::DeleteFileW(Wide(Path).c_str()) != 0; }

// A folder's read-only attribute does not keep files out of it.
bool MayWrite(const std::string& Path) {
  const DWORD Found = Attributes(Path);
  return Found != INVALID_FILE_ATTRIBUTES &&
         ((Found & FILE_ATTRIBUTE_DIRECTORY) || !(Found & FILE_ATTRIBUTE_READONLY));
}

// The content goes to a temporary file of our own beside the target, so the rename (or a
// replace) stays on one volume.
struct AtomicFileWriter::Impl {
  std::string FileName;  // as given: messages name it
  std::wstring Target;
  std::wstring Temp;
  HANDLE Handle = INVALID_HANDLE_VALUE;
  std::string Pending;  // small writes, gathered into blocks
  bool Committed = false;

  ~Impl() {
    if (Handle != INVALID_HANDLE_VALUE) ::CloseHandle(Handle);
    if (!Committed && !Temp.empty()) ::DeleteFileW(Temp.c_str());
  }

  [[noreturn]] void Fail(DWORD Code) const {
    throw std::runtime_error("cannot write \"" + FileName + "\": " + ErrorText(Code));
  }

  void Open() {
    static std::atomic<unsigned> Counter{0};
    Target = Wide(FileName);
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

  void Commit() {
    Flush();
    if (!::FlushFileBuffers(Handle)) Fail(::GetLastError());
    ::CloseHandle(Handle);
    Handle = INVALID_HANDLE_VALUE;
    if (!::MoveFileExW(Temp.c_str(), Target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      Fail(::GetLastError());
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

}  // namespace fq::platform
