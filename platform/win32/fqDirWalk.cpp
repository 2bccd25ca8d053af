// The folder walk over FindFirstFileW/FindNextFileW. Junctions and symbolic links to folders
// are walked like any folder, and a folder already on the current walk path (the same volume
// and file index, however it was reached) is not entered again, so no link loop is followed.
// Under Wine a Linux symbolic link to a folder is listed as a folder too, and opens as the
// folder it leads to, so the same check ends a Linux link loop.
#include "fqDirWalk.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "fqWide.h"

namespace fq::platform {
namespace {

struct FolderId {
  DWORD Volume;
  DWORD IndexHigh;
  DWORD IndexLow;
  bool operator==(const FolderId&) const = default;
};

// The identity of the folder a path leads to, links followed; nothing when it cannot be opened,
// and Error then says why.
std::optional<FolderId> IdOf(const std::string& Dir, DWORD& Error) {
  const HANDLE Handle = ::CreateFileW(Wide(Dir).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) {
    Error = ::GetLastError();
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION Info{};
  const bool Known = ::GetFileInformationByHandle(Handle, &Info) != 0;
  Error = ::GetLastError();
  ::CloseHandle(Handle);
  if (!Known) return std::nullopt;
  return FolderId{Info.dwVolumeSerialNumber, Info.nFileIndexHigh, Info.nFileIndexLow};
}

struct FindCloser {
  void operator()(HANDLE Search) const { ::FindClose(Search); }
};
using SearchHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser>;

class Walker {
 public:
  explicit Walker(const WalkVisitor& V) : Visitor(V) {}

  // Returns false when the visitor asked to stop.
  bool Walk(const std::string& Dir) {
    DWORD Error = 0;
    const std::optional<FolderId> Id = IdOf(Dir, Error);
    if (!Id) {
      CannotList(Dir, Error);
      return true;
    }
    for (const FolderId& OnPath : Path)
      if (OnPath == *Id) return true;  // a link back into the walk path: a cycle

    WIN32_FIND_DATAW Found{};
    // "*" lists every entry, hidden and system ones included.
    SearchHandle Search(::FindFirstFileW(Wide(Dir + "*").c_str(), &Found));
    if (Search.get() == INVALID_HANDLE_VALUE) {
      Search.release();
      CannotList(Dir, ::GetLastError());
      return true;
    }
    Path.push_back(*Id);
    struct PopOnExit {
      std::vector<FolderId>& P;
      ~PopOnExit() { P.pop_back(); }
    } Pop{Path};

    for (bool More = true; More; More = ::FindNextFileW(Search.get(), &Found) != 0) {
      if (Visitor.ShouldStop && Visitor.ShouldStop()) return false;
      const std::string Name = Utf8(Found.cFileName);
      if (Name == "." || Name == "..") continue;
      const std::string Full = Dir + Name;
      if (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!Walk(Full + PathDelim)) return false;
      } else if (Visitor.OnFile) {
        Visitor.OnFile(WalkEntry{Full, Name});
      }
    }
    return true;
  }

 private:
  // The folder Dir could not be opened or listed for the reason Error: the visitor hears of it
  // unless the folder is missing, or is no folder (a file's name with a separator after it is an
  // invalid name; a listing of an empty drive finds no file).
  void CannotList(const std::string& Dir, DWORD Error) const {
    if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND ||
        Error == ERROR_DIRECTORY || Error == ERROR_INVALID_NAME || !Visitor.OnFolderError)
      return;
    Visitor.OnFolderError(Dir, ErrorText(Error));
  }

  const WalkVisitor& Visitor;
  std::vector<FolderId> Path;
};

}  // namespace

void WalkTree(const std::string& Dir, const WalkVisitor& Visitor) {
  if (Dir.empty()) return;  // names no folder; never the current drive's root by accident
  Walker(Visitor).Walk(WithTrailingDelim(Dir));
}

}  // namespace fq::platform
