// The example plug-ins, built as plug-in authors would build them, loaded by the real host.
#include "PluginHarness.h"

namespace fq::test {
namespace {

using TExampleTest = TPluginHostTest;
using TLines = std::vector<std::string>;

// Covers a folder scan (mode 1) with one plug-in that both widens the extension filter and reports
// infections. The whole journal is compared, order included, so b.exe must leave no line at all,
// not even a "checked" one.
TEST_F(TExampleTest, ExtLogAddsScriptExtensionsAndWritesReportLines) {
  AddExample("fqexample_extlog", "fqexample_extlog.so");
  LoadPlugins();
  ASSERT_EQ(Host.PluginLastIndex(), 0);
  EXPECT_EQ(Host.PluginTypeAt(0), PlugTypeScanInit);
  const std::string Infected = InfectedFile("dir/a.js");
  Dir.Write("scan/dir/b.exe", "not in the filter");
  RunScanner(1, Dir.In("scan/dir/"));
  EXPECT_EQ(
      Lines(),
      (TLines{"log Пример: проверяются также файлы .js, .vbs, .ps1 1", "found a.js Test.Marker",
              "log Пример: модулю сообщено о заражении " + Infected + " 1", "complete"}));
}

struct TExcludeCase {
  const char* Name;
  std::optional<std::string> List;  // exclude.txt beside the module; none: no such file
  TLines Expected;
};
// Printed as its name, so test listings (and the ctest names made from them) stay readable.
void PrintTo(const TExcludeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TExcludeTest : public TPluginHostTest, public ::testing::WithParamInterface<TExcludeCase> {};

// Each scan adds its own "complete", so an excluded file shows as a "complete" with no "checked"
// line before it.
const TLines NothingExcluded = {"checked keep.txt", "complete", "checked skip-me.txt", "complete"};

TEST_P(TExcludeTest, PassesOverFilesWhoseFullPathMatches) {
  const TExcludeCase& Case = GetParam();
  AddExample("fqexclude", "exclude/fqexclude.so");
  // The optional is tested for presence, not content: NoList writes no file, EmptyList writes one
  // of zero bytes. Writing before LoadPlugins puts the list in place whenever the module reads it.
  if (Case.List) Dir.Write("ModulesAPI/exclude/exclude.txt", *Case.List);
  LoadPlugins();
  ASSERT_EQ(Host.PluginLastIndex(), 0);
  // RunScanner waits for the scan to end, so the first file's lines come before the second's.
  RunScanner(0, CleanFile("keep.txt"), false);
  RunScanner(0, CleanFile("sub/skip-me.txt"), false);
  EXPECT_EQ(Lines(), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TExcludeTest,
    ::testing::Values(TExcludeCase{"NoList", std::nullopt, NothingExcluded},
                      TExcludeCase{"EmptyList", "", NothingExcluded},
                      TExcludeCase{"CommentsOnly", "# *skip*\n\n   \n", NothingExcluded},
                      TExcludeCase{"PatternWithBlanksAndCrLf",
                                   "# keep nothing else\r\n  */sub/*  \r\n",
                                   {"checked keep.txt", "complete", "complete"}},
                      TExcludeCase{"MalformedLinesAreHarmless",
                                   std::string("[unclosed\n\x01\x02\xff\xfe\n") +
                                       std::string(100000, '*') + "x\n" + std::string("a\0b\n", 4) +
                                       "*skip-me.txt",
                                   {"checked keep.txt", "complete", "complete"}},
                      TExcludeCase{"NoMatch", "/elsewhere/*\n*.exe\n", NothingExcluded}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace fq::test
