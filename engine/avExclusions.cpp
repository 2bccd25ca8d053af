#include "avExclusions.h"

#include "fqCodePage.h"
#include "fqDirWalk.h"

namespace fq {
namespace {

bool IsSeparator(char Char) {
  return platform::FolderSeparators.find(Char) != std::string_view::npos;
}

// Path in its comparable form without trailing separators; a root ("/", "C:\") keeps its own.
std::string Normalised(const std::string& Path) {
  constexpr bool Drives = platform::NameEnds.find(':') != std::string_view::npos;
  std::string Comparable = platform::ComparablePath(Path);
  while (Comparable.size() > 1 && IsSeparator(Comparable.back()) &&
         !(Drives && Comparable[Comparable.size() - 2] == ':'))
    Comparable.pop_back();
  return Comparable;
}

// The length of the character at Text[Pos]: a byte that starts no UTF-8 sequence is one.
std::size_t CharLength(const std::string& Text, std::size_t Pos) {
  const std::size_t Length = platform::Utf8SequenceLength(Text, Pos);
  return Length == 0 ? 1 : Length;
}

// Shell matching of the whole Text: '*' any run of characters (separators included), '?' one
// character. On a mismatch the last '*' takes one more character, so the work stays at most
// the product of the two lengths.
bool WildcardMatch(const std::string& Pattern, const std::string& Text) {
  std::size_t P = 0, T = 0;
  std::size_t StarP = std::string::npos, StarT = 0;
  while (T < Text.size()) {
    if (P < Pattern.size() && Pattern[P] == '*') {
      StarP = P++;
      StarT = T;
    } else if (P < Pattern.size() && Pattern[P] == '?') {
      ++P;
      T += CharLength(Text, T);
    } else if (P < Pattern.size() && Pattern[P] == Text[T]) {
      ++P;
      ++T;
    } else if (StarP != std::string::npos) {
      P = StarP + 1;
      StarT += CharLength(Text, StarT);
      T = StarT;
    } else {
      return false;
    }
  }
  while (P < Pattern.size() && Pattern[P] == '*') ++P;
  return P == Pattern.size();
}

}  // namespace

TExclusions::TExclusions(const std::vector<std::string>& Given) {
  for (const std::string& Entry : Given)
    if (!Entry.empty())
      Entries.push_back({Normalised(Entry), Entry.find_first_of("*?") != std::string::npos});
}

bool TExclusions::EntryExcludes(const TEntry& Entry, const std::string& Path) {
  if (Entry.Pattern)
    // A folder is also tried with its separator, so that "*/node_modules/*" keeps the walk out
    // of the folder itself rather than out of each thing in it.
    return WildcardMatch(Entry.Comparable, Path) ||
           WildcardMatch(Entry.Comparable, Path + platform::PathDelim);
  const std::string& Folder = Entry.Comparable;
  if (Path.compare(0, Folder.size(), Folder) != 0) return false;
  return Path.size() == Folder.size() || IsSeparator(Folder.back()) ||
         IsSeparator(Path[Folder.size()]);
}

bool TExclusions::Excludes(const std::string& Path) const {
  if (Entries.empty()) return false;
  const std::string Comparable = Normalised(Path);
  for (const TEntry& Entry : Entries)
    if (EntryExcludes(Entry, Comparable)) return true;
  return false;
}

TExclusions TExclusions::Inside(const std::string& Root) const {
  TExclusions Kept;
  const std::string Comparable = Normalised(Root);
  for (const TEntry& Entry : Entries)
    if (!EntryExcludes(Entry, Comparable)) Kept.Entries.push_back(Entry);
  return Kept;
}

}  // namespace fq
