// Handles on files and folders by path, for every file and folder call of this backend. A path
// reaches the system in extended-length form (WidePath), and a path longer than the system takes
// whole is opened folder by folder, each name relative to the folder before it: Windows ends at
// 32,767 characters, and Wine, which opens the Linux path a Windows path maps to, at 4,096 bytes
// of that path. Folders are listed through their handle, so a walk opens every folder relative
// to its parent and never hands the system a path longer than one name.
#pragma once

#include <windows.h>
// After <windows.h>:
#include <winternl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fq::platform {

struct HandleCloser {
  void operator()(HANDLE Handle) const { ::CloseHandle(Handle); }
};
// An open handle, closed by its destructor; empty when the open failed.
using Handle = std::unique_ptr<void, HandleCloser>;

// What an open asks for, in the terms of NtCreateFile: the access rights, the sharing, what to do
// whether the name exists or not (FILE_OPEN, FILE_CREATE) and the options (FILE_DIRECTORY_FILE,
// FILE_NON_DIRECTORY_FILE, FILE_SYNCHRONOUS_IO_NONALERT, ...).
struct OpenHow {
  ACCESS_MASK Access;
  ULONG Share;
  ULONG Disposition;
  ULONG Options;
};

// Sharing with everybody: for opens that read no data, and folders.
inline constexpr ULONG ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder opened to be listed and to open names in it, whoever else has it open.
inline constexpr OpenHow ListFolder{
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, ShareAll, FILE_OPEN,
    FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT};

// Opens the file or folder at the UTF-8 Path. Empty on a failure, with the Win32 error code set
// for GetLastError.
Handle OpenPath(const std::string& Path, const OpenHow& How);
// Opens Name, one name or several separated by '\', in the folder open as Folder; as OpenPath.
Handle OpenIn(HANDLE Folder, std::wstring_view Name, const OpenHow& How);

// The attributes of what Path names, links followed (FILE_ATTRIBUTE_DIRECTORY, ...);
// INVALID_FILE_ATTRIBUTES when nothing can be found there.
DWORD AttributesOf(const std::string& Path);

// The entries of a folder open for listing (ListFolder), in the order the file system lists
// them, "." and ".." left out. Read a batch at a time.
class FolderListing {
 public:
  struct Entry {
    std::wstring Name;
    DWORD Attributes;
  };

  explicit FolderListing(HANDLE Folder) : Folder(Folder) {}
  // The next entry; false at the end of the listing, or when it cannot be read on.
  bool Next(Entry& Out);
  // Why the listing could not be read on (a system code), once Next said false; 0 at its end.
  DWORD Failure() const { return FailureCode; }

 private:
  bool ReadBatch();

  HANDLE Folder;
  std::vector<Entry> Batch;  // the entries read and not yet taken, the next one last
  bool Restart = true;       // the first batch starts the listing from its beginning
  bool Ended = false;
  DWORD FailureCode = 0;
};

}  // namespace fq::platform
