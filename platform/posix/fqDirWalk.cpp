#include "fqDirWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "fqCodePage.h"
#include "fqMountInfo.h"
#include "fqPathAt.h"

namespace fq::platform {
namespace {

struct FolderId {
  dev_t Dev;
  ino_t Ino;
  bool operator==(const FolderId&) const = default;
};

// The devices of the pseudo file systems mounted when the process first walks a folder.
const std::vector<dev_t>& PseudoDevices() {
  static const std::vector<dev_t> Devices = [] {
    std::vector<dev_t> Found;
    for (const MountEntry& Mount : ReadMountTable()) {
      struct stat St {};
      if (IsPseudoFileSystem(Mount.Type) && ::stat(Mount.Point.c_str(), &St) == 0)
        Found.push_back(St.st_dev);
    }
    return Found;
  }();
  return Devices;
}

bool IsPseudoFileSystem(int Folder, dev_t Device) {
  const auto& Devices = PseudoDevices();
  if (std::find(Devices.begin(), Devices.end(), Device) != Devices.end()) return true;
  // Mounted later, or hidden from the mount table: the kernel still names the type.
  struct statfs Fs {};
  if (::fstatfs(Folder, &Fs) != 0) return false;
  switch (static_cast<unsigned long>(Fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

using DirHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

constexpr int FolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Every folder is opened relative to its parent's open handle, so the walk reaches any depth:
// no system call ever sees a path longer than one name. The full path is only handed to the
// visitor.
class Walker {
 public:
  explicit Walker(const WalkVisitor& V) : Visitor(V) {}

  // The folder Dir could not be opened or listed for the reason Error (an errno): the visitor
  // hears of it unless the folder is gone, or turned out to be no folder.
  void CannotList(const std::string& Dir, int Error) const {
    if (Error == ENOENT || Error == ENOTDIR || !Visitor.OnFolderError) return;
    Visitor.OnFolderError(Dir, OpenFailureOf(static_cast<unsigned long>(Error)));
  }

  // Walks the folder open as Folder (the walk takes the handle over), whose path is Dir.
  // Returns false when the visitor asked to stop.
  bool Walk(int Folder, const std::string& Dir) {
    DirHandle Listing(::fdopendir(Folder), &::closedir);
    if (!Listing) {
      const int Error = errno;
      ::close(Folder);
      CannotList(Dir, Error);
      return true;
    }
    struct stat St {};
    if (::fstat(Folder, &St) != 0) {
      CannotList(Dir, errno);
      return true;
    }
    const FolderId Id{St.st_dev, St.st_ino};
    for (const FolderId& OnPath : Path)
      if (OnPath == Id) return true;  // a link back into the walk path: a cycle
    if (IsPseudoFileSystem(Folder, St.st_dev)) return true;

    Path.push_back(Id);
    struct PopOnExit {
      std::vector<FolderId>& P;
      ~PopOnExit() { P.pop_back(); }
    } Pop{Path};

    if (Visitor.NameOrder) {
      int Error = 0;
      for (const DirEntry& Entry : SortedByName(Listing.get(), Error)) {
        if (Visitor.ShouldStop && Visitor.ShouldStop()) return false;
        if (!Visit(Folder, Dir, Entry)) return false;
      }
      if (Error != 0) CannotList(Dir, Error);
      return true;
    }
    while (true) {
      if (Visitor.ShouldStop && Visitor.ShouldStop()) return false;
      errno = 0;
      const dirent* Entry = ::readdir(Listing.get());
      if (Entry == nullptr) {
        // The end, or a listing that cannot be read on (a damaged folder, a lost share): the
        // entries it did not give are not walked, and the visitor hears of it.
        if (errno != 0) CannotList(Dir, errno);
        return true;
      }
      if (!Visit(Folder, Dir, DirEntry{Entry->d_name, Entry->d_type})) return false;
    }
  }

 private:
  struct DirEntry {
    std::string Name;
    unsigned char Type;  // d_type
  };

  // The entries of the listing sorted by name; Error: the errno of a listing that could not be
  // read to its end, else 0.
  static std::vector<DirEntry> SortedByName(DIR* Listing, int& Error) {
    std::vector<DirEntry> Entries;
    for (;;) {
      errno = 0;
      const dirent* Entry = ::readdir(Listing);
      if (Entry == nullptr) break;
      Entries.push_back({Entry->d_name, Entry->d_type});
    }
    Error = errno;
    std::sort(Entries.begin(), Entries.end(),
              [](const DirEntry& A, const DirEntry& B) { return NameSortsBefore(A.Name, B.Name); });
    return Entries;
  }

  // One entry of the folder open as Folder, whose path is Dir; false when the visitor asked to
  // stop.
  bool Visit(int Folder, const std::string& Dir, const DirEntry& Entry) {
    if (Entry.Name == "." || Entry.Name == "..") return true;
    const std::string Full = Dir + Entry.Name;
    if (IsFolder(Folder, Entry)) {
      if (Visitor.ShouldEnter && !Visitor.ShouldEnter(Full + PathDelim)) return true;
      const int Sub = ::openat(Folder, Entry.Name.c_str(), FolderOpenFlags);
      if (Sub < 0) {
        CannotList(Full + PathDelim, errno);
        return true;
      }
      return Walk(Sub, Full + PathDelim);
    }
    if (Visitor.OnFile)
      Visitor.OnFile(WalkEntry{Full, Entry.Name,
                               Entry.Type == DT_REG ? Listed::RegularFile : Listed::Unknown});
    return true;
  }

  static bool IsFolder(int Parent, const DirEntry& Entry) {
    if (Entry.Type == DT_DIR) return true;
    if (Entry.Type != DT_LNK && Entry.Type != DT_UNKNOWN) return false;
    struct stat St {};
    return ::fstatat(Parent, Entry.Name.c_str(), &St, 0) == 0 && S_ISDIR(St.st_mode);
  }

  const WalkVisitor& Visitor;
  std::vector<FolderId> Path;
};

}  // namespace

void WalkTree(const std::string& Dir, const WalkVisitor& Visitor) {
  if (Dir.empty()) return;  // names no folder; never the root by accident
  Walker Walking(Visitor);
  const std::string Root = WithTrailingDelim(Dir);
  const PathAt At(Dir);
  if (!At) return Walking.CannotList(Root, At.Error());
  const int Folder = ::openat(At.Folder(), At.Rest(), FolderOpenFlags);
  if (Folder < 0) return Walking.CannotList(Root, errno);
  Walking.Walk(Folder, Root);
}

}  // namespace fq::platform
