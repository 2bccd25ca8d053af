// The depth-first folder walk shared by the signature loader, the plug-in finder and the
// folder scan: entries in the order the system lists them (or sorted by name when asked),
// dot-files included, each subfolder walked completely at its place in its parent's listing.
//
// Two guards keep a walk finite and harmless on Linux: a folder already on the current walk
// path (same device and inode, reached through a symbolic link) is not entered again, and
// pseudo file systems (proc, sysfs, devpts, cgroup, ...) are never entered.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "fqFile.h"

namespace fq::platform {

#ifdef _WIN32
inline constexpr char PathDelim = '\\';
// Windows takes '/' as a separator too, and a drive's colon ends a name ("C:a.txt").
inline constexpr std::string_view FolderSeparators = "\\/";
inline constexpr std::string_view NameEnds = "\\/:";
// Names that differ only in the case of their letters name the same file.
inline constexpr bool NamesIgnoreCase = true;
#else
inline constexpr char PathDelim = '/';
inline constexpr std::string_view FolderSeparators = "/";
inline constexpr std::string_view NameEnds = "/";
inline constexpr bool NamesIgnoreCase = false;
#endif

// What the walk tells its visitor about a non-folder entry.
struct WalkEntry {
  const std::string& Path;        // folder path + name
  const std::string& Name;        // the entry's name alone
  Listed Kind = Listed::Unknown;  // what the listing said it is (a link: unknown)
};

struct WalkVisitor {
  // Asked before each entry of every folder; true ends the whole walk at once.
  std::function<bool()> ShouldStop;
  // Called for every entry that is not a folder (regular files, and also FIFOs, sockets and
  // devices, which the file layer refuses to open). Exceptions leave the walk; every open
  // listing is closed on the way out.
  std::function<void(const WalkEntry&)> OnFile;
  // Called for every folder of the walk, the starting one included, that exists but cannot be
  // listed (no permission to read it, say): with its path, ending with PathDelim, and the
  // system's reason. Nothing under it is walked. A folder whose listing fails part of the way
  // (a damaged folder, a lost network share) is told as well, once the entries it gave are
  // walked. Unset, such a folder yields nothing.
  std::function<void(const std::string& DirPath, const OpenFailure& Reason)> OnFolderError =
      nullptr;
  // Asked for every folder below the starting one, with its path ending with PathDelim, before
  // it is opened; false passes it over: it is neither opened nor listed, and nothing is said of
  // it. Unset, every folder is entered.
  std::function<bool(const std::string& DirPath)> ShouldEnter = nullptr;
  // Each folder's entries sorted by name as NTFS lists them (NameSortsBefore, fqCodePage.h)
  // instead of in the system's order. Windows lists them so on NTFS already and is left as it is.
  bool NameOrder = false;
};

// Walks the folder Dir; PathDelim is appended when missing. Every folder is opened relative to
// its parent, so folders at any depth are walked, also where the full path of an entry is too
// long for the system to take in one call; the file layer opens such paths all the same.
// A folder that is missing, or is no folder, yields nothing and no error; one that exists but
// cannot be listed goes to OnFolderError. An empty path names no folder and walks nothing: it
// never means the root.
void WalkTree(const std::string& Dir, const WalkVisitor& Visitor);

// Appends PathDelim unless Path already ends with a folder separator.
std::string WithTrailingDelim(std::string Path);
// Appends the first of Separators unless Text already ends with one of them: the one helper for
// every text that names a folder-like node, such as a registry key ("\\" on every system).
std::string WithTrailingSeparator(std::string Text, std::string_view Separators);

// Path in the form in which two paths are equal exactly when the system takes them for the same
// name: on Windows its letters in upper case (UpperCaseName) and '/' turned into '\\'; on Linux
// the path as it is.
std::string ComparablePath(std::string_view Path);

// The extension of a path: the text from its last dot to the end, provided none of NameEnds
// follows that dot; otherwise empty. "/a/b.tar.gz" gives ".gz", "/a.b/README" gives "".
std::string ExtractFileExt(const std::string& Path);

// The file-name part of a path: the text after the last of NameEnds.
std::string ExtractFileName(const std::string& Path);

}  // namespace fq::platform
