/*
 * Makes links and very deep files for tests on Linux, and removes whole trees again. Both the
 * building and the removing of deep folders work through descriptors of open folders and single
 * names, so neither meets the system's limit on path length. The link makers return an error text,
 * WriteDeepFile throws, and RemoveTree reports nothing.
 */
#include "FolderLinks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace fq::test {
namespace {

// O_NOFOLLOW makes opening a link fail, so removal does not wander out of the tree through one.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> NamesIn(int Folder) {
  std::vector<std::string> Names;
  // closedir also closes the descriptor it was given, so the listing gets a duplicate and Folder
  // stays usable for the caller. Both share one read position, so a second listing of the same
  // Folder would start at the end.
  DIR* Listing = ::fdopendir(::dup(Folder));
  if (!Listing) return Names;
  while (const dirent* Entry = ::readdir(Listing)) {
    const std::string Name = Entry->d_name;
    if (Name != "." && Name != "..") Names.push_back(Name);
  }
  ::closedir(Listing);
  return Names;
}

// Every entry of the open folder, each relative to its parent, so that no path grows long.
void RemoveChildren(int Folder) {
  // NamesIn has read the whole listing before the first removal, since removing entries while
  // reading could skip some.
  for (const std::string& Name : NamesIn(Folder)) {
    struct stat St {};
    if (::fstatat(Folder, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(St.st_mode)) {
      ::unlinkat(Folder, Name.c_str(), 0);
      continue;
    }
    // Folders made unreadable by a test must be removable again.
    ::fchmodat(Folder, Name.c_str(), St.st_mode | S_IRWXU, 0);
    const int Sub = ::openat(Folder, Name.c_str(), FolderFlags);
    if (Sub >= 0) {
      RemoveChildren(Sub);
      ::close(Sub);
    }
    ::unlinkat(Folder, Name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

std::string MakeFolderLink(const std::string& Link, const std::string& Target) {
  std::error_code Failed;
  // Target is stored as written: it need not exist, and a relative one counts from the link's
  // folder.
  fs::create_directory_symlink(Target, FsPath(Link), Failed);
  return Failed ? Failed.message() : "";
}

std::string MakeFileLink(const std::string& Link, const std::string& Target) {
  std::error_code Failed;
  fs::create_symlink(Target, FsPath(Link), Failed);
  return Failed ? Failed.message() : "";
}

std::string WriteDeepFile(const std::string& Root, std::size_t Length, const std::string& Name,
                          std::string_view Content) {
  const auto Fail = [&](const std::string& What) {
    return std::runtime_error("cannot make a deep file under " + Root + ": " + What);
  };
  std::string Path = Root;
  int Folder = ::open(Root.c_str(), FolderFlags);
  // Each round adds 202 characters or a few more. With a Root of 7, a Name of 5 and a Length of
  // 500, Path grows to 209, 411 and 613, and the result has 618. Root must end with "/", because
  // Sub is appended to it directly.
  for (int Depth = 0; Folder >= 0 && Path.size() + Name.size() < Length; ++Depth) {
    const std::string Sub = std::string(200, 'd') + std::to_string(Depth);
    const int Next =
        ::mkdirat(Folder, Sub.c_str(), 0755) == 0 ? ::openat(Folder, Sub.c_str(), FolderFlags) : -1;
    ::close(Folder);
    Folder = Next;
    Path += Sub + "/";
  }
  // Also reached when the chain is there from an earlier call, as mkdirat refuses an existing
  // name.
  if (Folder < 0) throw Fail("a folder");
  const int File = ::openat(Folder, Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::close(Folder);
  if (File < 0) throw Fail(Name);
  const bool Written =
      ::write(File, Content.data(), Content.size()) == static_cast<ssize_t>(Content.size());
  ::close(File);
  if (!Written) throw Fail("writing " + Name);
  return Path + Name;
}

void RemoveTree(const std::string& Root) {
  struct stat St {};
  if (::lstat(Root.c_str(), &St) != 0) return;
  if (S_ISDIR(St.st_mode)) {
    ::chmod(Root.c_str(), St.st_mode | S_IRWXU);
    const int Folder = ::open(Root.c_str(), FolderFlags);
    if (Folder >= 0) {
      RemoveChildren(Folder);
      ::close(Folder);
    }
    ::rmdir(Root.c_str());
  } else {
    ::unlink(Root.c_str());
  }
}

}  // namespace fq::test
