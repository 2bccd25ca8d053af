// The faces draw what the core decides and decide nothing of it again: no source of app/qt or
// app/win32 spells a text the core owns (a menu or navigation item, the scan button's captions,
// the add-scan-area dialog's texts, the report's save box). A face that writes such a text
// itself has made the decision a second time, and this test names the file and line.
//
// Only string literals count, as the compiler sees them (comments are passed over), and only
// whole literals: a face that builds a caption from pieces is for a reviewer to see.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AddArea.h"
#include "FileDialogs.h"
#include "Menus.h"
#include "Navigation.h"

namespace fq::app {
namespace {

namespace fs = std::filesystem;

// Every text the core decides for both faces, with what it is.
std::map<std::string, std::string> OwnedTexts() {
  std::map<std::string, std::string> Texts;
  for (const auto& [Menu, Items] :
       {std::pair{"PathMenu", &PathMenuItems()}, std::pair{"DelMenu", &DelMenuItems()}})
    for (const TMenuItem& Item : *Items)
      if (Item.Text) Texts.emplace(Item.Text, std::string(Menu) + " item");
  Texts.emplace(NavigationTitle, "navigation pane title");
  for (const TNavSection& Section : NavigationSections()) {
    Texts.emplace(Section.Title, "navigation group");
    for (const TNavItem& Item : Section.Items) Texts.emplace(Item.Text, "navigation item");
  }
  for (TScanState State : {TScanState::Areas, TScanState::Scanning, TScanState::Finished})
    Texts.emplace(ScanButtonCaption(State), "scan button caption");
  Texts.emplace(TxtAddAreaCaption, "add-scan-area dialog");
  Texts.emplace(TxtAddAreaHeader, "add-scan-area dialog");
  Texts.emplace(ReportSaveDialog.ProposedName, "report save box");
  Texts.emplace(ReportSaveDialog.Type.Name, "report save box");
  Texts.emplace(ReportSaveDialog.Type.Pattern, "report save box");
  return Texts;
}

// The same words where they are another window's own title: (file name, text) pairs that are
// let through.
const std::set<std::pair<std::string, std::string>> LetThrough = {
    {"uOptions.cpp", "Настройка"},
    {"AboutFrm.cpp", "О программе"},
};

struct TLiteral {
  int Line;
  std::string Text;  // as written between the quotes, escapes kept
};

bool IsNameChar(char Char) { return std::isalnum(static_cast<unsigned char>(Char)) || Char == '_'; }

// The string literals of a C++ source, outside comments and character literals, with the line
// each starts on; a raw string is taken whole.
std::vector<TLiteral> Literals(const std::string& Source) {
  std::vector<TLiteral> Found;
  int Line = 1;
  const auto Lines = [&](std::size_t From, std::size_t To) {
    for (std::size_t I = From; I < To && I < Source.size(); ++I) Line += Source[I] == '\n';
  };
  for (std::size_t At = 0; At < Source.size(); ++At) {
    const char Char = Source[At];
    if (Char == '\n') {
      ++Line;
    } else if (Source.compare(At, 2, "//") == 0) {
      At = Source.find('\n', At);
      if (At == std::string::npos) break;
      --At;  // the line break is counted next
    } else if (Source.compare(At, 2, "/*") == 0) {
      const std::size_t End = Source.find("*/", At + 2);
      if (End == std::string::npos) break;
      Lines(At, End);
      At = End + 1;
    } else if (IsNameChar(Char)) {
      // A name, a number or a literal's prefix (L, u8, R, LR, ...): read whole.
      std::size_t End = At;
      while (End < Source.size() && IsNameChar(Source[End])) ++End;
      const bool Raw =
          Source[End - 1] == 'R' && End < Source.size() && Source[End] == '"' && End - At <= 3;
      if (!Raw) {
        At = End - 1;
        continue;
      }
      const std::size_t Open = Source.find('(', End);
      if (Open == std::string::npos) break;
      const std::string Close = ")" + Source.substr(End + 1, Open - End - 1) + "\"";
      const std::size_t Last = Source.find(Close, Open);
      if (Last == std::string::npos) break;
      Found.push_back({Line, Source.substr(Open + 1, Last - Open - 1)});
      Lines(Open, Last);
      At = Last + Close.size() - 1;
    } else if (Char == '"' || Char == '\'') {
      std::size_t End = At + 1;
      while (End < Source.size() && Source[End] != Char && Source[End] != '\n')
        End += Source[End] == '\\' ? 2 : 1;
      if (Char == '"') Found.push_back({Line, Source.substr(At + 1, End - At - 1)});
      At = End;
    }
  }
  return Found;
}

TEST(FaceDecisions, LiteralsAreFoundOutsideCommentsWithTheirLines) {
  const std::string Source =
      "// \"commented\"\n"
      "const char* A = \"one\"; /* \"two\"\n \"three\" */ auto B = L\"four\";\n"
      "char C = '\"'; auto D = R\"x(five \"quoted\")x\"; auto E = \"six \\\" seven\";\n";
  std::vector<std::pair<int, std::string>> Seen;
  for (const TLiteral& Literal : Literals(Source)) Seen.emplace_back(Literal.Line, Literal.Text);
  EXPECT_EQ(Seen, (std::vector<std::pair<int, std::string>>{
                      {2, "one"}, {3, "four"}, {4, "five \"quoted\""}, {4, "six \\\" seven"}}));
}

TEST(FaceDecisions, NoFaceSpellsATextTheCoreDecides) {
  const std::map<std::string, std::string> Owned = OwnedTexts();
  int FilesRead = 0;
  for (const char* Face : {"app/qt", "app/win32"}) {
    for (const fs::directory_entry& Entry :
         fs::recursive_directory_iterator(fs::path(FQ_SOURCE_DIR) / Face)) {
      const std::string Extension = Entry.path().extension().string();
      if (Extension != ".cpp" && Extension != ".h") continue;
      std::ifstream In(Entry.path(), std::ios::binary);
      std::stringstream Source;
      Source << In.rdbuf();
      ++FilesRead;
      const std::string Name = Entry.path().filename().string();
      for (const TLiteral& Literal : Literals(Source.str())) {
        const auto Found = Owned.find(Literal.Text);
        if (Found == Owned.end() || LetThrough.contains({Name, Literal.Text})) continue;
        ADD_FAILURE() << Face << "/" << Name << ":" << Literal.Line << ": \"" << Literal.Text
                      << "\" is decided in app/core (" << Found->second << "): take it from there";
      }
    }
  }
  EXPECT_GT(FilesRead, 20) << "the faces' sources were not found under " << FQ_SOURCE_DIR;
}

}  // namespace
}  // namespace fq::app
