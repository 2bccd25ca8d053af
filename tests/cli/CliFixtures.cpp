#include "CliFixtures.h"

#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <stdexcept>

namespace fq::test {

std::string Untimed(const std::string& Line) {
  static const std::regex Stamp(R"(^\[\d\d:\d\d:\d\d\]  )");
  std::smatch Match;
  return std::regex_search(Line, Match, Stamp) ? Line.substr(Match.length()) : Line;
}

std::vector<std::string> UntimedLines(const TRunResult& Run) {
  std::vector<std::string> Lines = Run.OutLines();
  for (std::string& Line : Lines) Line = Untimed(Line);
  return Lines;
}

bool Contains(const std::vector<std::string>& Lines, const std::string& Line) {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

void MakeFifo(const std::string& Path) {
  if (::mkfifo(Path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + Path);
}

}  // namespace fq::test
