/*
 * Brings program output and expected text to a form that tests can compare: time stamps are cut
 * from each line, and paths are escaped as in JSON strings.
 */
#include "CliFixtures.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

namespace fq::test {

std::string Untimed(const std::string& Line) {
  static const std::regex Stamp(R"(^\[\d\d:\d\d:\d\d\]  )");
  std::smatch Match;
  // The pattern is anchored at the start, so the match length, 12 for "[12:34:56]  ", is also
  // where the text begins.
  return std::regex_search(Line, Match, Stamp) ? Line.substr(Match.length()) : Line;
}

std::vector<std::string> UntimedLines(const TRunResult& Run) {
  std::vector<std::string> Lines = Run.OutLines();
  for (std::string& Line : Lines) Line = Untimed(Line);
  return Lines;
}

std::string JsonText(const std::string& Text) {
  std::string Out;
  for (const char Ch : Text) {
    if (Ch == '"' || Ch == '\\') Out += '\\';
    Out += Ch;
  }
  return Out;
}

bool Contains(const std::vector<std::string>& Lines, const std::string& Line) {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

}  // namespace fq::test
