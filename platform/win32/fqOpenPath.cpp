#include "fqOpenPath.h"

#include <algorithm>

#include "fqWide.h"

namespace fq::platform {
namespace {

// Shorter paths are taken whole by every system, Wine's mapping to Linux paths included.
constexpr std::size_t SurelyShortPath = MAX_PATH;

// A folder opened to open the next name of a path in it.
constexpr OpenHow PassThroughFolder{
    FILE_TRAVERSE | SYNCHRONIZE, ShareAll, FILE_OPEN,
    FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT};

// Name is a path of the object namespace ("\??\C:\...") when Root is null, else relative to Root.
Handle Open(HANDLE Root, std::wstring_view Name, const OpenHow& How) {
  // A counted name holds at most 32,767 characters.
  if (Name.size() > 0x7FFF) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  UNICODE_STRING Text;
  Text.Buffer = const_cast<wchar_t*>(Name.data());
  Text.Length = Text.MaximumLength = static_cast<USHORT>(Name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES Object;
  InitializeObjectAttributes(&Object, &Text, OBJ_CASE_INSENSITIVE, Root, nullptr);
  IO_STATUS_BLOCK Io{};
  HANDLE Opened = nullptr;
  const NTSTATUS Status =
      ::NtCreateFile(&Opened, How.Access, &Object, &Io, nullptr, FILE_ATTRIBUTE_NORMAL, How.Share,
                     How.Disposition, How.Options, nullptr, 0);
  if (Status < 0) {
    ::SetLastError(::RtlNtStatusToDosError(Status));
    return nullptr;
  }
  return Handle(Opened);
}

// "\\?\C:\a" and "\\.\NUL" as the object namespace names them: "\??\C:\a", "\??\NUL".
std::wstring NtName(const std::wstring& LongPath) { return L"\\??\\" + LongPath.substr(4); }

// Opens the root of LongPath whole, then each name in the folder before it.
Handle OpenStepByStep(const std::wstring& LongPath, const OpenHow& How) {
  const std::size_t RootLength = LongPathRootLength(LongPath);
  Handle At = Open(nullptr, NtName(LongPath.substr(0, RootLength)), PassThroughFolder);
  for (std::size_t Start = RootLength; At;) {
    const std::size_t End = LongPath.find(L'\\', Start);
    const std::wstring_view Name = std::wstring_view(LongPath).substr(Start, End - Start);
    if (End == std::wstring::npos) return OpenIn(At.get(), Name, How);
    At = OpenIn(At.get(), Name, PassThroughFolder);
    Start = End + 1;
  }
  return nullptr;
}

}  // namespace

Handle OpenPath(const std::string& Path, const OpenHow& How) {
  const std::wstring LongPath = WidePath(Path);
  if (LongPath.empty()) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  Handle Whole = Open(nullptr, NtName(LongPath), How);
  const bool Rooted = LongPathRootLength(LongPath) > 0;  // not a device path ("\\.\NUL")
  if (Whole || LongPath.size() <= SurelyShortPath || !Rooted) return Whole;
  // Why the whole path failed is not known for sure (Wine answers a general failure); the steps
  // give the file, or the reason of the step that failed.
  return OpenStepByStep(LongPath, How);
}

Handle OpenIn(HANDLE Folder, std::wstring_view Name, const OpenHow& How) {
  return Open(Folder, Name, How);
}

DWORD AttributesOf(const std::string& Path) {
  const Handle Found = OpenPath(Path, {FILE_READ_ATTRIBUTES | SYNCHRONIZE, ShareAll, FILE_OPEN,
                                       FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT});
  if (!Found) return INVALID_FILE_ATTRIBUTES;
  BY_HANDLE_FILE_INFORMATION Info{};
  // A device ("NUL") opens but has no file information: it is there, and no folder.
  if (!::GetFileInformationByHandle(Found.get(), &Info)) return FILE_ATTRIBUTE_NORMAL;
  return Info.dwFileAttributes;
}

bool FolderListing::Next(Entry& Out) {
  while (Batch.empty())
    if (Ended || !ReadBatch()) return false;
  Out = std::move(Batch.back());
  Batch.pop_back();
  return true;
}

bool FolderListing::ReadBatch() {
  // As many entries as 64 KiB hold; the records are aligned to 8 bytes.
  std::vector<ULONGLONG> Buffer(8192);
  const auto Class = Restart ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo;
  Restart = false;
  if (!::GetFileInformationByHandleEx(Folder, Class, Buffer.data(),
                                      static_cast<DWORD>(Buffer.size() * sizeof(ULONGLONG)))) {
    Ended = true;  // ERROR_NO_MORE_FILES at the end, or a listing that cannot be read on
    if (const DWORD Code = ::GetLastError(); Code != ERROR_NO_MORE_FILES) FailureCode = Code;
    return false;
  }
  const char* Record = reinterpret_cast<const char*>(Buffer.data());
  for (;;) {
    const auto& Info = *reinterpret_cast<const FILE_FULL_DIR_INFO*>(Record);
    const std::wstring_view Name(Info.FileName, Info.FileNameLength / sizeof(wchar_t));
    if (Name != L"." && Name != L"..") Batch.push_back({std::wstring(Name), Info.FileAttributes});
    if (Info.NextEntryOffset == 0) break;
    Record += Info.NextEntryOffset;
  }
  std::reverse(Batch.begin(), Batch.end());
  return true;
}

}  // namespace fq::platform
