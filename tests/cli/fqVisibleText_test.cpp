// Text bound for a terminal: which bytes are shown escaped and which pass as they are.
#include "fqVisibleText.h"

#include <gtest/gtest.h>

namespace fq::cli {
namespace {

// Whether 0x9b is a control depends on its neighbours: in \xd0\x9b it completes a letter and
// stays, while one more 0x9b after that is escaped. Some literals are split after \x9b because the
// hex escape would otherwise take in the digit 2 that follows.
TEST(VisibleText, EscapesEveryControlAndNothingElse) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Shown;
  } Cases[] = {
      {"plain", "/a/b.exe", "/a/b.exe"},
      {"C0 controls and DEL", "a\x1b[2J\x07\t\x7f", "a\\x1b[2J\\x07\\x09\\x7f"},
      {"C1 control in UTF-8",
       "a\xc2\x9b"
       "2J",
       "a\\u009b2J"},
      {"raw C1 byte",
       "a\x9b"
       "2J",
       "a\\x9b2J"},
      {"raw bytes 0x80 and 0x9f", "\x80\x9f", "\\x80\\x9f"},
      {"Cyrillic whose UTF-8 holds 0x9B", "Л\xd0\x9b", "ЛЛ"},
      {"Windows-1251 letters stay", "\xe2\xe8", "\xe2\xe8"},
      {"a raw C1 byte after a letter ending in 0x9B", "\xd0\x9b\x9b", "Л\\x9b"},
      {"no-break space stays",
       "a\xc2\xa0"
       "b",
       "a\xc2\xa0"
       "b"},
  };
  for (const Case& C : Cases) EXPECT_EQ(VisibleText(C.Text), C.Shown) << C.Name;
}

}  // namespace
}  // namespace fq::cli
