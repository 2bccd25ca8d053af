#include "FolderLinks.h"

#include <filesystem>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace fq::test {

std::string MakeFolderLink(const std::string& Link, const std::string& Target) {
  std::error_code Failed;
  fs::create_directory_symlink(Target, FsPath(Link), Failed);
  return Failed ? Failed.message() : "";
}

void RemoveTree(const std::string& Root) {
  std::error_code Ignored;
  // Folders made unreadable by a test must be removable again; symbolic links are not followed.
  for (auto It = fs::recursive_directory_iterator(
           FsPath(Root), fs::directory_options::skip_permission_denied, Ignored);
       It != fs::recursive_directory_iterator(); It.increment(Ignored)) {
    fs::permissions(It->path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
  }
  fs::remove_all(FsPath(Root), Ignored);
}

}  // namespace fq::test
