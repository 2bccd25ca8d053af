#include "HeldFiles.h"

#include <windows.h>
#include <winioctl.h>

#include <stdexcept>
#include <utility>

#include "fqDirWalk.h"
#include "fqWide.h"

namespace fq::test {

void MakeFifo(const std::string& Path) {
  throw std::runtime_error("Windows has no FIFOs: " + Path);
}

// The sharing violation of the held file reaches the file layer as a denied access.
const char* const UnreadableReason = "Permission denied";
const char* const UnreadableSkipReason = "не удается открыть файл: занят другой программой";

TUnreadableFile::TUnreadableFile(const std::string& Path) {
  const HANDLE Handle = ::CreateFileW(platform::Wide(Path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + Path);
  Held = Handle;
}

TUnreadableFile::~TUnreadableFile() {
  if (Held) ::CloseHandle(Held);
}

TUnreadableFile::TUnreadableFile(TUnreadableFile&& Other) noexcept
    : Held(std::exchange(Other.Held, nullptr)) {}

// The sharing violation of the held folder, as the system words it.
const std::string UnlistableReason = platform::ErrorText(ERROR_SHARING_VIOLATION);
const char* const UnlistableSkipReason = "не удается открыть папку: занят другой программой";

// Windows has no root whose rights pass over permissions.
TWithoutRootRights::TWithoutRootRights() = default;
TWithoutRootRights::~TWithoutRootRights() = default;

TUnreadableFolder::TUnreadableFolder(const std::string& Path, TReader) : Path(Path) {
  const HANDLE Handle = ::CreateFileW(platform::Wide(Path).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + Path);
  Held = Handle;
  WIN32_FIND_DATAW Found{};
  const HANDLE Search =
      ::FindFirstFileW(platform::Wide(platform::WithTrailingDelim(Path) + "*").c_str(), &Found);
  if (Search != INVALID_HANDLE_VALUE) {
    ::FindClose(Search);
    Why = "a folder held without sharing can still be listed here";
  }
}

TUnreadableFolder::~TUnreadableFolder() {
  if (Held) ::CloseHandle(Held);
}

int OpenHandlesOn(const std::string& Path) {
  const HANDLE Probe = ::CreateFileW(platform::Wide(Path).c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(Probe);
    return 0;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 0;
}

// The C runtime's resize refuses a size beyond the free disk room; the file marked sparse and
// its end set directly take no room.
void ResizeSparse(const std::string& Path, std::uint64_t Size) {
  const HANDLE Handle = ::CreateFileW(platform::Wide(Path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + Path);
  DWORD Returned = 0;
  ::DeviceIoControl(Handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &Returned, nullptr);
  LARGE_INTEGER End{};
  End.QuadPart = static_cast<LONGLONG>(Size);
  const bool Resized =
      ::SetFilePointerEx(Handle, End, nullptr, FILE_BEGIN) && ::SetEndOfFile(Handle);
  ::CloseHandle(Handle);
  if (!Resized) throw std::runtime_error("cannot resize " + Path);
}

}  // namespace fq::test
