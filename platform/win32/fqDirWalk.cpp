// The folder walk over folder handles: the root is opened by its path, every other folder by its
// name relative to its parent's handle, and each is listed through its handle. Per folder the
// walk does one open, one listing and one look at the folder's file index, whatever its depth;
// no call sees more than one name below the root, so the walk reaches any depth, and it keeps
// its own stack of open folders, so depth costs no thread stack either. (Under Wine each open
// still costs time that grows with the depth: the Wine server resolves the whole Linux path of
// every file it opens.)
//
// Junctions and symbolic links to folders are walked like any folder, and a folder already on
// the current walk path (the same volume and file index, however it was reached) is not entered
// again, so no link loop is followed. Under Wine a Linux symbolic link to a folder is listed as a
// folder too, and opens as the folder it leads to, so the same check ends a Linux link loop.
#include "fqDirWalk.h"

#include <optional>
#include <unordered_map>
#include <vector>

#include "fqOpenPath.h"
#include "fqWide.h"

namespace fq::platform {
namespace {

// A folder's file index, unique on its volume. The volume is not asked for with it: Wine answers
// that through a look at the mount points, tens of milliseconds a thousand folders deep.
std::optional<ULONGLONG> FileIndexOf(HANDLE Folder) {
  FILE_INTERNAL_INFORMATION Info{};
  IO_STATUS_BLOCK Io{};
  if (::NtQueryInformationFile(Folder, &Io, &Info, sizeof Info, FileInternalInformation) < 0)
    return std::nullopt;
  return static_cast<ULONGLONG>(Info.IndexNumber.QuadPart);
}

bool OnOneVolume(HANDLE A, HANDLE B) {
  BY_HANDLE_FILE_INFORMATION InfoA{}, InfoB{};
  // A volume that cannot be told counts as the same: the folder is not entered.
  return !::GetFileInformationByHandle(A, &InfoA) || !::GetFileInformationByHandle(B, &InfoB) ||
         InfoA.dwVolumeSerialNumber == InfoB.dwVolumeSerialNumber;
}

// A folder on the walk path, and how far its listing has got.
struct OpenFolder {
  Handle Folder;
  ULONGLONG Index;
  std::string Path;  // ends with PathDelim
  FolderListing Listing;
};

class Walker {
 public:
  explicit Walker(const WalkVisitor& V) : Visitor(V) {}

  // Walks everything below the folder Root. Returns when the walk is done or the visitor asked
  // to stop.
  void Walk(const std::string& Root) {
    Enter(OpenPath(Root, ListFolder), WithTrailingDelim(Root));
    while (!Path.empty()) {
      OpenFolder& Top = Path.back();
      FolderListing::Entry Entry;
      if (!Top.Listing.Next(Entry)) {
        // The end, or a listing that cannot be read on: the visitor hears of the latter.
        if (const DWORD Error = Top.Listing.Failure()) CannotList(Top.Path, Error);
        Leave();
        continue;
      }
      if (Visitor.ShouldStop && Visitor.ShouldStop()) return;
      const std::string Name = Utf8(Entry.Name);
      const std::string Full = Top.Path + Name;
      if (Entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (Visitor.ShouldEnter && !Visitor.ShouldEnter(Full + PathDelim)) continue;
        Enter(OpenIn(Top.Folder.get(), Entry.Name, ListFolder), Full + PathDelim);
      } else if (Visitor.OnFile) {
        const bool Plain =
            !(Entry.Attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
        Visitor.OnFile(WalkEntry{Full, Name, Plain ? Listed::RegularFile : Listed::Unknown});
      }
    }
  }

 private:
  // Puts the folder on the walk path, unless it could not be opened (Folder is empty, and the
  // system's last error says why) or is already on it.
  void Enter(Handle Folder, const std::string& FolderPath) {
    if (!Folder) return CannotList(FolderPath, ::GetLastError());
    const std::optional<ULONGLONG> Index = FileIndexOf(Folder.get());
    if (!Index) return;
    const auto [First, End] = OnPath.equal_range(*Index);
    for (auto It = First; It != End; ++It)
      if (OnOneVolume(It->second, Folder.get())) return;  // a link back into the walk path
    OnPath.emplace(*Index, Folder.get());
    const HANDLE Listed = Folder.get();
    Path.push_back(OpenFolder{std::move(Folder), *Index, FolderPath, FolderListing(Listed)});
  }

  void Leave() {
    const auto [First, End] = OnPath.equal_range(Path.back().Index);
    for (auto It = First; It != End; ++It)
      if (It->second == Path.back().Folder.get()) {
        OnPath.erase(It);
        break;
      }
    Path.pop_back();
  }

  // The folder could not be opened for the reason Error: the visitor hears of it unless the
  // folder is missing, or is no folder (a file's name with a separator after it is an invalid
  // name).
  void CannotList(const std::string& FolderPath, DWORD Error) const {
    if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND ||
        Error == ERROR_DIRECTORY || Error == ERROR_INVALID_NAME || !Visitor.OnFolderError)
      return;
    Visitor.OnFolderError(FolderPath, OpenFailureOf(Error));
  }

  const WalkVisitor& Visitor;
  std::vector<OpenFolder> Path;                       // the walk path, the root first
  std::unordered_multimap<ULONGLONG, HANDLE> OnPath;  // the folders of Path by their file index
};

}  // namespace

void WalkTree(const std::string& Dir, const WalkVisitor& Visitor) {
  if (Dir.empty()) return;  // names no folder; never the current drive's root by accident
  Walker(Visitor).Walk(Dir);
}

}  // namespace fq::platform
