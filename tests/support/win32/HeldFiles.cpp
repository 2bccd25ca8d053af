#include "HeldFiles.h"

#include <windows.h>

#include <stdexcept>
#include <utility>

#include "fqWide.h"

namespace fq::test {

void MakeFifo(const std::string& Path) {
  throw std::runtime_error("Windows has no FIFOs: " + Path);
}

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

int OpenHandlesOn(const std::string& Path) {
  const HANDLE Probe = ::CreateFileW(platform::Wide(Path).c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(Probe);
    return 0;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 0;
}

}  // namespace fq::test
