/*
 * Holds the registry's keys in one sorted map indexed by folded key path, so that lookups ignore
 * case and extra backslashes. Paths from the caller are split into parts, folded and joined again
 * before they meet the map. Creating a key enters its parents too, and the dump needs them to find
 * how each part was spelled. The root has no entry, so an empty path is handled apart.
 */
#include "Registry.h"

#include <vector>

#include "fqCodePage.h"

namespace fq::app {

namespace {

// The non-empty parts of a key path.
std::vector<std::string> SplitKeyPath(const std::string& Path) {
  std::vector<std::string> Parts;
  std::string Part;
  for (const char Ch : Path) {
    if (Ch == '\\') {
      if (!Part.empty()) Parts.push_back(std::move(Part));
      // A moved-from string has no promised content, so it is emptied before the next part is
      // collected.
      Part.clear();
    } else {
      Part += Ch;
    }
  }
  if (!Part.empty()) Parts.push_back(std::move(Part));
  return Parts;
}

// Latin and Cyrillic letters in one case; a name Windows-1251 cannot hold folds only A to Z.
std::string FoldName(const std::string& Name) {
  bool Lossless = false;
  std::string Folded = platform::Utf8ToCp1251(Name, &Lossless);
  if (!Lossless) Folded = Name;
  for (char& Ch : Folded) {
    const auto Byte = static_cast<unsigned char>(Ch);
    Ch = static_cast<char>(Lossless ? platform::Cp1251Upper(Byte)
                                    : (Byte >= 'a' && Byte <= 'z' ? Byte - 32 : Byte));
  }
  return Folded;
}

std::string FoldPath(const std::vector<std::string>& Parts, std::size_t Count) {
  std::string Folded;
  for (std::size_t I = 0; I < Count; ++I) {
    if (I > 0) Folded += '\\';
    Folded += FoldName(Parts[I]);
  }
  return Folded;
}

std::string FoldPath(const std::string& Path) {
  const auto Parts = SplitKeyPath(Path);
  return FoldPath(Parts, Parts.size());
}

}  // namespace

bool TMemoryRegistry::CreateKey(const std::string& Path) {
  const auto Parts = SplitKeyPath(Path);
  if (Parts.empty()) return true;  // the root itself
  if (!Writable) return KeyExists(Path);
  // Works from the top part down: "A\b" enters "A", then "A\B" spelled "b". A key already present
  // keeps its first spelling and its value, as try_emplace changes nothing there.
  for (std::size_t Count = 1; Count <= Parts.size(); ++Count)
    Keys.try_emplace(FoldPath(Parts, Count), TKey{Parts[Count - 1], std::nullopt});
  return true;
}

bool TMemoryRegistry::SetDefaultValue(const std::string& Path, const std::string& Value) {
  // Writable needs its own test, because CreateKey succeeds on a read-only registry when the key
  // exists.
  if (!Writable || SplitKeyPath(Path).empty() || !CreateKey(Path)) return false;
  Keys[FoldPath(Path)].Value = Value;
  return true;
}

bool TMemoryRegistry::HasSubKey(const std::string& Path, const std::string& Name) const {
  const auto NameParts = SplitKeyPath(Name);
  // A Name of several parts, such as "a\b", is no direct subkey.
  if (NameParts.size() != 1) return false;
  const std::string Parent = FoldPath(Path);
  return Keys.contains(Parent.empty() ? FoldName(NameParts[0])
                                      : Parent + '\\' + FoldName(NameParts[0]));
}

bool TMemoryRegistry::DeleteKeyTree(const std::string& Path) {
  const std::string Folded = FoldPath(Path);
  if (!Writable || Folded.empty() || !Keys.contains(Folded)) return false;
  const std::string Below = Folded + '\\';
  // The whole map is walked because a sibling can sort in between: "A B" comes after "A" but
  // before "A\C". The backslash ending Below spares "AB".
  for (auto It = Keys.begin(); It != Keys.end();) {
    if (It->first == Folded || It->first.starts_with(Below))
      It = Keys.erase(It);
    else
      ++It;
  }
  return true;
}

bool TMemoryRegistry::KeyExists(const std::string& Path) const {
  const std::string Folded = FoldPath(Path);
  return Folded.empty() || Keys.contains(Folded);
}

std::optional<std::string> TMemoryRegistry::DefaultValue(const std::string& Path) const {
  const auto It = Keys.find(FoldPath(Path));
  if (It == Keys.end()) return std::nullopt;
  return It->second.Value;
}

std::string TMemoryRegistry::Dump() const {
  std::string Text;
  for (const auto& [Folded, Key] : Keys) {
    // Spell each part of the path as its own key was first created.
    const auto Parts = SplitKeyPath(Folded);
    std::string Spelled;
    for (std::size_t Count = 1; Count <= Parts.size(); ++Count) {
      if (Count > 1) Spelled += '\\';
      Spelled += Keys.at(FoldPath(Parts, Count)).Spelling;
    }
    Text += Spelled;
    if (Key.Value) Text += '=' + *Key.Value;
    Text += '\n';
  }
  return Text;
}

}  // namespace fq::app
