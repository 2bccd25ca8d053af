#include "FolderLinks.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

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

void RemoveEntry(const std::wstring& Path, DWORD Attributes);

void RemoveChildren(const std::wstring& Dir) {
  WIN32_FIND_DATAW Found{};
  const HANDLE Search = ::FindFirstFileW((Dir + L"\\*").c_str(), &Found);
  if (Search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring Name = Found.cFileName;
    if (Name != L"." && Name != L"..") RemoveEntry(Dir + L"\\" + Name, Found.dwFileAttributes);
  } while (::FindNextFileW(Search, &Found));
  ::FindClose(Search);
}

void RemoveEntry(const std::wstring& Path, DWORD Attributes) {
  if (Attributes & FILE_ATTRIBUTE_READONLY)
    ::SetFileAttributesW(Path.c_str(), Attributes & ~FILE_ATTRIBUTE_READONLY);
  const bool Link = Attributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if (Attributes & FILE_ATTRIBUTE_DIRECTORY) {
    if (!Link) RemoveChildren(Path);
    if (::RemoveDirectoryW(Path.c_str())) return;
  } else if (::DeleteFileW(Path.c_str())) {
    return;
  }
  // Wine takes a Linux link to a folder for the folder itself: it removes it neither as a
  // folder (that one is not empty) nor as a file. Linux's rm removes the link alone.
  if (Link) {
    const auto [Folder, Name] = SplitName(Path);
    RunLinuxProgram(L"Z:\\bin\\rm", L"rm -f " + Quoted(Name), Folder,
                    [&Path] { return AttributesOf(Path) == INVALID_FILE_ATTRIBUTES; });
  }
}

}  // namespace

// Windows makes a link of its own in developer mode or with the privilege to make links. Wine's
// CreateSymbolicLinkW answers success and makes nothing, so the link is looked for, and the
// Linux ln makes one that Wine lists as a folder.
std::string MakeFolderLink(const std::string& Link, const std::string& Target) {
  const std::wstring WideLink = platform::Wide(Link);
  std::wstring WindowsTarget = platform::Wide(Target);
  std::replace(WindowsTarget.begin(), WindowsTarget.end(), L'/', L'\\');
  const bool Answered = ::CreateSymbolicLinkW(
      WideLink.c_str(), WindowsTarget.c_str(),
      SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  if (Answered && IsLink(WideLink)) return "";
  const std::string Refused = Answered ? "CreateSymbolicLinkW answers success and makes no link"
                                       : Failure("CreateSymbolicLinkW", ::GetLastError());
  const auto [Folder, Name] = SplitName(WideLink);
  const std::string Linux = RunLinuxProgram(
      L"Z:\\bin\\ln", L"ln -s " + Quoted(platform::Wide(Target)) + L" " + Quoted(Name), Folder,
      [&WideLink] { return IsLink(WideLink); });
  return Linux.empty() ? "" : Refused + "; " + Linux;
}

// Windows names paths past MAX_PATH only in the "\\?\" form, which the programs do not use.
std::string WriteDeepFile(const std::string&, std::size_t, const std::string&, std::string_view) {
  return "";
}

void RemoveTree(const std::string& Root) {
  std::wstring Path = platform::Wide(Root);
  while (!Path.empty() && (Path.back() == L'\\' || Path.back() == L'/')) Path.pop_back();
  const DWORD Attributes = AttributesOf(Path);
  if (Attributes != INVALID_FILE_ATTRIBUTES) RemoveEntry(Path, Attributes);
}

}  // namespace fq::test
