#include "CliFixtures.h"

#include <algorithm>
#include <cstdlib>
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

void SetEnvironment(const std::string& Name, const std::string& Value) {
#ifdef _WIN32
  ::_putenv_s(Name.c_str(), Value.c_str());  // an empty value removes it
#else
  if (Value.empty())
    ::unsetenv(Name.c_str());
  else
    ::setenv(Name.c_str(), Value.c_str(), 1);
#endif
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
