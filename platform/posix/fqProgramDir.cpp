/*
 * Finds the running program's file through /proc, and the topmost folder on the same device as a
 * given path.
 */
#include "fqProgramDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "fqDirWalk.h"

namespace fq::platform {

std::string ExecutablePath() {
  std::vector<char> Buffer(PATH_MAX);
  for (;;) {
    const ssize_t N = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
    if (N < 0) return {};
    // readlink cuts a long target without an error, so a full buffer may hold only part: it is
    // doubled and read again.
    if (static_cast<std::size_t>(N) < Buffer.size()) return std::string(Buffer.data(), N);
    Buffer.resize(Buffer.size() * 2);
  }
}

std::string MountPointOf(const std::string& Path) {
  // Climb while the parent folder lies on the same device.
  std::string Current = Path;
  while (Current.size() > 1 && Current.back() == PathDelim) Current.pop_back();
  struct stat St {};
  if (::stat(Current.c_str(), &St) != 0) return std::string(1, PathDelim);
  while (Current.size() > 1) {
    const auto Delim = Current.find_last_of(PathDelim);
    const std::string Parent = Delim == 0 ? std::string(1, PathDelim) : Current.substr(0, Delim);
    struct stat Up {};
    // With a device mounted at /mnt/usb, /mnt/usb/a climbs to /mnt/usb and stops, as /mnt has
    // another st_dev.
    if (::stat(Parent.c_str(), &Up) != 0 || Up.st_dev != St.st_dev) break;
    Current = Parent;
  }
  return WithTrailingDelim(Current);
}

}  // namespace fq::platform
