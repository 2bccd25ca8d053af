/*
 * Asks Windows for the path of the running executable and for the root of a path's volume, both
 * answered in UTF-8, or empty on failure.
 */
#include "fqProgramDir.h"

#include <windows.h>

#include <vector>

#include "fqDirWalk.h"
#include "fqWide.h"

namespace fq::platform {

std::string ExecutablePath() {
  std::vector<wchar_t> Buffer(MAX_PATH);
  for (;;) {
    const DWORD N = ::GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
    if (N == 0) return {};
    // A length equal to the buffer size means the path was cut: 260 of 260 doubles the buffer to
    // 520.
    if (N < Buffer.size()) return Utf8(std::wstring_view(Buffer.data(), N));
    Buffer.resize(Buffer.size() * 2);
  }
}

std::string MountPointOf(const std::string& Path) {
  wchar_t Root[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameW(WidePath(Path).c_str(), Root, MAX_PATH)) return {};
  return WithTrailingDelim(Utf8(WithoutLongPrefix(Root)));
}

}  // namespace fq::platform
