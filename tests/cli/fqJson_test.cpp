// JSON fields of fqscan's --json output, for text that is and is not valid UTF-8.
#include "fqJson.h"

#include <gtest/gtest.h>

namespace fq::cli {
namespace {

TEST(JsonField, EscapesAndKeepsRawBytesRecoverable) {
  struct Case {
    const char* Name;
    std::string Value;
    // The whole field or pair of fields, compared exactly.
    std::string Json;
  } Cases[] = {
      {"plain", "/a/b.exe", R"("path":"/a/b.exe")"},
      {"quote and backslash", "a\"b\\c", R"("path":"a\"b\\c")"},
      {"line breaks and controls", "a\nb\rc\td\x01", R"("path":"a\nb\rc\td\u0001")"},
      {"valid Cyrillic stays", "вирус", R"("path":"вирус")"},
      {"invalid byte", "a\xff", R"("path":"a\u00ff","path_bytes":"61ff")"},
      {"Windows-1251 bytes", "\xe2\xe8", R"("path":"\u00e2\u00e8","path_bytes":"e2e8")"},
      {"truncated sequence", "\xd0", R"("path":"\u00d0","path_bytes":"d0")"},
      {"overlong slash", "\xc0\xaf", R"("path":"\u00c0\u00af","path_bytes":"c0af")"},
      {"surrogate", "\xed\xa0\x80", R"("path":"\u00ed\u00a0\u0080","path_bytes":"eda080")"},
  };
  for (const Case& C : Cases) {
    std::string Out;
    AppendJsonField(Out, "path", C.Value);
    EXPECT_EQ(Out, C.Json) << C.Name;
  }
}

}  // namespace
}  // namespace fq::cli
