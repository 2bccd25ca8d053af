// Path texts, the same on every system apart from the separators fqDirWalk.h names.
#include <algorithm>
#include <utility>

#include "fqCodePage.h"
#include "fqDirWalk.h"
#include "fqProgramDir.h"

namespace fq::platform {

// Any of Separators counts as an ending, but the first is the one added: with "/", "/mnt" becomes
// "/mnt/" and an empty text becomes "/". Separators must not be empty.
std::string WithTrailingSeparator(std::string Text, std::string_view Separators) {
  if (Text.empty() || Separators.find(Text.back()) == std::string_view::npos)
    Text += Separators.front();
  return Text;
}

// FolderSeparators begins with PathDelim on every system.
std::string WithTrailingDelim(std::string Path) {
  return WithTrailingSeparator(std::move(Path), FolderSeparators);
}

// Where names ignore case, two spellings of a path become one text, for comparing; elsewhere the
// path is returned unchanged.
std::string ComparablePath(std::string_view Path) {
  if (!NamesIgnoreCase) return std::string(Path);
  std::string Comparable = UpperCaseName(Path);
  std::replace(Comparable.begin(), Comparable.end(), '/', PathDelim);
  return Comparable;
}

std::string ExtractFileExt(const std::string& Path) {
  const auto Dot = Path.find_last_of('.');
  if (Dot == std::string::npos) return {};
  // A name end after the last dot means the dot belongs to a folder, as in "a.d/file", so there is
  // no extension.
  if (Path.find_first_of(NameEnds, Dot) != std::string::npos) return {};
  // The dot is included: "x.tar.gz" gives ".gz".
  return Path.substr(Dot);
}

std::string ExtractFileName(const std::string& Path) {
  const auto Delim = Path.find_last_of(NameEnds);
  return Delim == std::string::npos ? Path : Path.substr(Delim + 1);
}

std::string ProgramDir() {
  const std::string Exe = ExecutablePath();
  const auto Delim = Exe.find_last_of(FolderSeparators);
  // The separator is kept at the end.
  return Delim == std::string::npos ? std::string(1, PathDelim) : Exe.substr(0, Delim + 1);
}

}  // namespace fq::platform
