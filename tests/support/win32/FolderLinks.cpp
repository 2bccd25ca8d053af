#include "FolderLinks.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "WindowsFixtures.h"
#include "fqOpenPath.h"
#include "fqWide.h"

namespace fq::test {
namespace {

DWORD AttributesOf(const std::wstring& Path) { return ::GetFileAttributesW(Path.c_str()); }

bool IsLink(const std::wstring& Path) {
  const DWORD Attributes = AttributesOf(Path);
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string Failure(const std::string& What, DWORD Error) {
  return What + " fails with error " + std::to_string(Error);
}

// Under Wine, drive Z: is the Linux root, and a Linux program started from it runs as a Linux
// process in Folder. Wine hands back no process handle to wait on, so the program's effect is
// awaited (for ten seconds at most). Returns an empty text, or why Done never came true.
std::string RunLinuxProgram(const std::wstring& Program, std::wstring CommandLine,
                            const std::wstring& Folder, const std::function<bool()>& Done) {
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Started{};
  if (!::CreateProcessW(Program.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        Folder.c_str(), &Startup, &Started))
    return Failure("starting " + platform::Utf8(Program), ::GetLastError());
  if (Started.hProcess) ::CloseHandle(Started.hProcess);
  if (Started.hThread) ::CloseHandle(Started.hThread);
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > Deadline)
      return platform::Utf8(CommandLine) + " had no effect";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return "";
}

std::wstring Quoted(const std::wstring& Text) { return L"\"" + Text + L"\""; }

// The folder part of Path (with its separator) and its last name.
std::pair<std::wstring, std::wstring> SplitName(const std::wstring& Path) {
  const std::size_t NameStart = Path.find_last_of(L"\\/") + 1;
  return {Path.substr(0, NameStart), Path.substr(NameStart)};
}

// Removes Name from the folder open as Folder (whose path is FolderPath): a folder with
// everything in it, a link without entering it, a file also when it is read-only. Every entry
// is opened relative to its folder, so no depth and no name ("con.exe", "name.") is out of reach.
void RemoveEntry(HANDLE Folder, const std::wstring& FolderPath,
                 const platform::FolderListing::Entry& Entry);

void RemoveChildren(HANDLE Folder, const std::wstring& FolderPath) {
  // The whole listing first: removing entries while reading it could skip some.
  std::vector<platform::FolderListing::Entry> Entries;
  platform::FolderListing Listing(Folder);
  for (platform::FolderListing::Entry Entry; Listing.Next(Entry);) Entries.push_back(Entry);
  for (const auto& Entry : Entries) RemoveEntry(Folder, FolderPath, Entry);
}

bool DeleteIn(HANDLE Folder, const platform::FolderListing::Entry& Entry) {
  const platform::Handle Opened = platform::OpenIn(
      Folder, Entry.Name,
      {DELETE | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, platform::ShareAll, FILE_OPEN,
       FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT});
  if (!Opened) return false;
  if (Entry.Attributes & FILE_ATTRIBUTE_READONLY) {
    FILE_BASIC_INFO Basic{};
    const DWORD Writable = Entry.Attributes & ~FILE_ATTRIBUTE_READONLY;
    Basic.FileAttributes = Writable ? Writable : FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(Opened.get(), FileBasicInfo, &Basic, sizeof Basic);
  }
  FILE_DISPOSITION_INFO Disposition{TRUE};
  return ::SetFileInformationByHandle(Opened.get(), FileDispositionInfo, &Disposition,
                                      sizeof Disposition);
}

void RemoveEntry(HANDLE Folder, const std::wstring& FolderPath,
                 const platform::FolderListing::Entry& Entry) {
  const bool Link = Entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if ((Entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) && !Link) {
    const platform::Handle Sub = platform::OpenIn(Folder, Entry.Name, platform::ListFolder);
    if (Sub) RemoveChildren(Sub.get(), FolderPath + L"\\" + Entry.Name);
  }
  if (DeleteIn(Folder, Entry)) return;
  // Wine takes a Linux link to a folder for the folder itself: it removes it neither as a
  // folder (that one is not empty) nor as a file. Linux's rm removes the link alone.
  if (Link) {
    const std::wstring Path = FolderPath + L"\\" + Entry.Name;
    RunLinuxProgram(L"Z:\\bin\\rm", L"rm -f " + Quoted(Entry.Name), FolderPath + L"\\",
                    [&Path] { return AttributesOf(Path) == INVALID_FILE_ATTRIBUTES; });
  }
}

// Windows makes a link of its own in developer mode or with the privilege to make links. Wine's
// CreateSymbolicLinkW answers success and makes nothing, so the link is looked for (Made), and
// the Linux ln makes one.
std::string MakeLink(const std::string& Link, const std::string& Target, DWORD Kind,
                     bool (*Made)(const std::wstring& Link)) {
  const std::wstring WideLink = platform::Wide(Link);
  std::wstring WindowsTarget = platform::Wide(Target);
  std::replace(WindowsTarget.begin(), WindowsTarget.end(), L'/', L'\\');
  const bool Answered = ::CreateSymbolicLinkW(WideLink.c_str(), WindowsTarget.c_str(),
                                              Kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  if (Answered && Made(WideLink)) return "";
  const std::string Refused = Answered ? "CreateSymbolicLinkW answers success and makes no link"
                                       : Failure("CreateSymbolicLinkW", ::GetLastError());
  const auto [Folder, Name] = SplitName(WideLink);
  const std::string Linux = RunLinuxProgram(
      L"Z:\\bin\\ln", L"ln -s " + Quoted(platform::Wide(Target)) + L" " + Quoted(Name), Folder,
      [&] { return Made(WideLink); });
  return Linux.empty() ? "" : Refused + "; " + Linux;
}

}  // namespace

// Wine lists a Linux link to a folder as a folder that is a link.
std::string MakeFolderLink(const std::string& Link, const std::string& Target) {
  return MakeLink(Link, Target, SYMBOLIC_LINK_FLAG_DIRECTORY, IsLink);
}

// Wine lists a Linux link to a file as the file itself: the link is made when its name is there.
std::string MakeFileLink(const std::string& Link, const std::string& Target) {
  return MakeLink(Link, Target, 0, [](const std::wstring& Made) {
    return AttributesOf(Made) != INVALID_FILE_ATTRIBUTES;
  });
}

// The Windows tests make their deep chains with MakeFolderChain (WindowsFixtures.h), in the
// depth Windows counts in characters.
std::string WriteDeepFile(const std::string&, std::size_t, const std::string&, std::string_view) {
  return "";
}

void RemoveTree(const std::string& Root) {
  std::wstring Path = platform::Wide(Root);
  while (!Path.empty() && (Path.back() == L'\\' || Path.back() == L'/')) Path.pop_back();
  const auto [FolderPath, Name] = SplitName(Path);
  // The root's own attributes: a link is not followed.
  const DWORD Attributes = AttributesOf(platform::WidePath(platform::Utf8(Path)));
  const platform::Handle Folder =
      platform::OpenPath(platform::Utf8(FolderPath), platform::ListFolder);
  if (Attributes == INVALID_FILE_ATTRIBUTES || !Folder) return;
  RemoveEntry(Folder.get(), FolderPath.substr(0, FolderPath.size() - 1), {Name, Attributes});
  // Wine removes nothing deeper than the Linux path limit (and says it did): Linux's rm does.
  const std::wstring LongPath = platform::WidePath(platform::Utf8(Path));
  const auto Gone = [&LongPath] { return AttributesOf(LongPath) == INVALID_FILE_ATTRIBUTES; };
  if (!Gone()) RunLinuxProgram(L"Z:\\bin\\rm", L"rm -rf " + Quoted(Name), FolderPath, Gone);
}

}  // namespace fq::test
