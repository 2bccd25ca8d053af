// The folders and files a user keeps out of folder scans (EXCLUDE lines of the options file,
// fqscan's --exclude). An entry is either a path or a shell pattern:
//
//   /home/u/vm        a path: excludes itself and everything under it ("/home/u/vm/disk.img"),
//                     never a sibling that shares its start ("/home/u/vm2")
//   *.iso             a pattern ('*' or '?' in it): matched against the whole path; '*' is any
//   */node_modules/*  run of characters, separators included, '?' exactly one character
//
// Names compare as the platform compares them (letter case ignored on Windows, exact on Linux;
// platform::ComparablePath), and a trailing separator of an entry or a path is ignored.
#pragma once

#include <string>
#include <vector>

namespace fq {

class TExclusions {
 public:
  TExclusions() = default;
  // Empty entries are dropped.
  explicit TExclusions(const std::vector<std::string>& Entries);

  bool Empty() const { return Entries.empty(); }
  // Whether Path (a file, or a folder with or without its trailing separator) is excluded.
  bool Excludes(const std::string& Path) const;
  // These exclusions without the entries that exclude Root: what applies inside a folder the
  // user named to be scanned, which is walked even when it is excluded itself.
  TExclusions Inside(const std::string& Root) const;

 private:
  struct TEntry {
    std::string Comparable;  // ComparablePath, trailing separators removed
    bool Pattern;
  };
  static bool EntryExcludes(const TEntry& Entry, const std::string& ComparablePath);
  std::vector<TEntry> Entries;
};

}  // namespace fq
