#include "fqPathAt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace fq::platform {

PathAt::PathAt(const std::string& Path) : Dir(AT_FDCWD), Last(Path) {
  // Each stretch ends at a '/' so that it is shorter than PATH_MAX with its NUL.
  while (Last.size() >= PATH_MAX) {
    const auto Slash = Last.rfind('/', PATH_MAX - 2);
    if (Slash == std::string::npos) {  // no name is that long: the system says so
      Code = ENAMETOOLONG;
      break;
    }
    const std::string Stretch = Slash == 0 ? "/" : Last.substr(0, Slash);
    // O_PATH asks for no right on the folder beyond passing through it, as a whole path does.
    const int Next = ::openat(Dir, Stretch.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (Next < 0) Code = errno;
    if (Dir != AT_FDCWD) ::close(Dir);
    Dir = Next;
    if (Next < 0) return;
    const auto Start = Last.find_first_not_of('/', Slash);
    Last = Start == std::string::npos ? "." : Last.substr(Start);
  }
  if (Code != 0) {
    if (Dir != AT_FDCWD) ::close(Dir);
    Dir = Failed;
  }
}

PathAt::~PathAt() {
  if (Dir >= 0) ::close(Dir);
}

}  // namespace fq::platform
