// Paths in message boxes: a long one is cut in the middle, keeping its start and its file name,
// counted in characters; one that fits is shown whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ShownPath.h"
#include "TempDir.h"
#include "fqCodePage.h"

namespace fq::app {
namespace {

struct TShownCase {
  const char* What;
  const char* Path;
  const char* Shown;  // at 20 characters
};

class ShownPathTest : public testing::TestWithParam<TShownCase> {};

TEST_P(ShownPathTest, KeepsTheStartAndTheFileName) {
  EXPECT_EQ(ShownPath(GetParam().Path, 20), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ShownPathTest,
    testing::Values(
        TShownCase{"short", "/home/u/a.exe", "/home/u/a.exe"},
        TShownCase{"exactly at the limit", "/home/user/docs/a.ex", "/home/user/docs/a.ex"},
        TShownCase{"one over the limit", "/home/user/docs/a.exe", "/home/user/do…/a.exe"},
        TShownCase{"long", "/home/user/documents/projects/report.log", "/home/us…/report.log"},
        TShownCase{"cyrillic counted in characters", "/дом/пользователь/документы/отчёт.txt",
                   "/дом/поль…/отчёт.txt"},
        TShownCase{"no separators", "abcdefghijklmnopqrstuvwxyz", "abcdefghij…rstuvwxyz"},
        TShownCase{"file name longer than the room", "/a/очень_длинное_имя_файла_без_конца.txt",
                   "/a/о…а_без_конца.txt"},
        TShownCase{"windows separators", "C:\\Users\\user\\Documents\\report.log",
                   "C:\\Users…\\report.log"}),
    [](const testing::TestParamInfo<TShownCase>& Info) { return test::CaseName(Info.param.What); });

// The report path of a user who pasted a whole document into the field.
TEST(ShownPathTest, AHugePathBecomesAShortValidText) {
  std::string Huge = "/home/";
  while (Huge.size() < 140000) Huge += "папка/";
  Huge += "отчёт.log";
  const std::string Shown = ShownPath(Huge);
  EXPECT_TRUE(platform::IsValidUtf8(Shown));
  const auto Characters = std::count_if(Shown.begin(), Shown.end(), [](char Byte) {
    return (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
  });
  EXPECT_EQ(Characters, static_cast<long>(MaxShownPathChars));
  EXPECT_EQ(Shown.rfind("/home/папка/", 0), 0u);
  EXPECT_TRUE(Shown.ends_with("…/отчёт.log")) << Shown;
}

}  // namespace
}  // namespace fq::app
