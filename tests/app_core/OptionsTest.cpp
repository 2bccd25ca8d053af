// The options model and its file: a round trip keeps every value (the container limits too,
// written only where they differ from the defaults), values the file cannot hold are refused
// without touching it, and the shell registration follows REGISTERSYSMENU.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "ImageIndex.h"
#include "Options.h"
#include "Registry.h"
#include "ShellMenu.h"
#include "ShownPath.h"
#include "TempDir.h"
#include "avContainer.h"
#include "avOptionsFile.h"
#include "fqCodePage.h"

namespace fq::app {
namespace {

using test::TempDir;

// Options that point their shell entries into Dir, away from the user's.
TOptions IsolatedOptions(const TempDir& Dir, Registry& Reg) {
  TOptions Options;
  Options.ExecutablePath = Dir.Path() + "ferroquill";
  Options.FileManagerDataHome = Dir.Path() + "data";
  Options.ShellRegistry = &Reg;
  return Options;
}

TEST(OptionsFileTest, RoundTripKeepsEveryValue) {
  TempDir Dir;
  const std::string Folder = Dir.MakeDir("Папка");
  TOptions Written;
  Written.DisplayScnFiles = true;
  Written.AutoSaveReport = true;
  Written.RegisterSysMenu = true;
  Written.ReportSavePath = Dir.Path() + "отчет.log";
  Written.Ext = {"*.exe", "*.эхе", "*.exe", ""};
  ASSERT_TRUE(Written.AddPathEntry(Folder));
  ASSERT_TRUE(Written.AddPathEntry(Dir.Path() + "missing" + Folder.back()));
  Written.Exclusions = {Folder, "*.iso", "*/Кэш/*", "*.iso"};
  const std::string File = Dir.Path() + "Options.ini";
  Written.SaveOptions(File);
  // Windows-1251 on disk, one "KEY=value" line each.
  EXPECT_NE(test::ReadWholeFile(File).find("EXT=*." + platform::Utf8ToCp1251("эхе") + "\r\n"),
            std::string::npos);

  TOptions Read;
  Read.OptionsRead = false;
  Read.LoadOptions(File);
  EXPECT_TRUE(Read.OptionsRead);
  EXPECT_TRUE(Read.DisplayScnFiles);
  EXPECT_TRUE(Read.AutoSaveReport);
  EXPECT_TRUE(Read.RegisterSysMenu);
  EXPECT_EQ(Read.ReportSavePath, Written.ReportSavePath);
  EXPECT_EQ(Read.Ext, Written.Ext);
  EXPECT_EQ(Read.UserFolders(), Written.UserFolders());
  ASSERT_EQ(Read.Paths.size(), 2u);
  EXPECT_EQ(Read.Paths[0].Image, imgUserFolder);
  EXPECT_EQ(Read.Paths[1].Image, imgUserFolderMissing);
  EXPECT_EQ(Read.Exclusions, Written.Exclusions);
  EXPECT_TRUE(test::ReadWholeFile(File).ends_with("EXCLUDE=*/" + platform::Utf8ToCp1251("Кэш") +
                                                  "/*\r\nEXCLUDE=*.iso\r\n"));
}

// A file written before exclusions existed has none, whatever was set; a file with them still
// reads in a reader that knows other keys only, since unknown keys are passed over.
TEST(OptionsFileTest, AFileWithoutExclusionsHasNone) {
  TempDir Dir;
  const std::string Old = Dir.Write("old.ini", "EXT=*.exe\r\nPATH=/data/\r\n");
  TOptions Options;
  Options.Exclusions = {"*.iso"};
  Options.LoadOptions(Old);
  EXPECT_TRUE(Options.Exclusions.empty());
  const TOptionsFile Parsed = ParseOptionsFile("EXCLUDE=*.iso\r\nFUTURE=1\r\nEXT=*.com\r\n");
  EXPECT_EQ(Parsed.Exclude, std::vector<std::string>{"*.iso"});
  EXPECT_EQ(Parsed.Ext, std::vector<std::string>{"*.com"});
}

// Rows are added past the end, replaced in place and removed when emptied.
TEST(OptionsExclusionTest, RowsFollowTheEdits) {
  TOptions Options;
  EXPECT_FALSE(Options.SetExclusion(0, "/a"));
  EXPECT_FALSE(Options.SetExclusion(7, "*.iso"));
  EXPECT_FALSE(Options.SetExclusion(0, "/b"));
  EXPECT_EQ(Options.Exclusions, (std::vector<std::string>{"/b", "*.iso"}));
  EXPECT_FALSE(Options.SetExclusion(0, ""));
  EXPECT_FALSE(Options.SetExclusion(5, ""));
  Options.RemoveExclusion(9);
  EXPECT_EQ(Options.Exclusions, std::vector<std::string>{"*.iso"});
  Options.RemoveExclusion(0);
  EXPECT_TRUE(Options.Exclusions.empty());
}

// Expects every container option of Actual to be that of Expected.
void ExpectLimits(const TContainerLimits& Actual, const TContainerLimits& Expected) {
  EXPECT_EQ(Actual.Enabled, Expected.Enabled);
  for (const TContainerLimitOption& Limit : ContainerLimitOptions)
    EXPECT_EQ(Actual.*(Limit.Field), Expected.*(Limit.Field)) << Limit.Key;
}

TEST(OptionsFileTest, ContainerLimitsRoundTripAndDefaultsWriteNoLine) {
  TempDir Dir;
  const std::string DefaultFile = Dir.Path() + "default.ini";
  TOptions().SaveOptions(DefaultFile);
  const std::string DefaultText = test::ReadWholeFile(DefaultFile);
  EXPECT_EQ(DefaultText.find(ScanArchivesKey), std::string::npos);
  for (const TContainerLimitOption& Limit : ContainerLimitOptions)
    EXPECT_EQ(DefaultText.find(Limit.Key), std::string::npos) << Limit.Key;

  // The depth stays at its default and gets no line; the sizes are written in MiB.
  constexpr std::uint64_t MiB = TContainerLimits::MiB;
  TOptions Written;
  Written.Containers = {.Enabled = false,
                        .MaxMembers = 50,
                        .MaxBytes = 100 * MiB,
                        .MaxMemberBytes = 20 * MiB,
                        .MaxRatio = 40};
  const std::string File = Dir.Path() + "Options.ini";
  Written.SaveOptions(File);
  EXPECT_EQ(test::ReadWholeFile(File),
            DefaultText +
                "SCANARCHIVES=OFF\r\nARCHIVEFILES=50\r\nARCHIVESIZE=100\r\n"
                "ARCHIVEFILESIZE=20\r\nARCHIVERATIO=40\r\n");

  // What the file leaves out is the default, whatever was set before.
  TOptions Read;
  Read.Containers.MaxDepth = 3;
  Read.LoadOptions(File);
  ExpectLimits(Read.Containers, Written.Containers);
  Read.LoadOptions(DefaultFile);
  ExpectLimits(Read.Containers, TContainerLimits{});
}

struct TRefusal {
  const char* What;
  const char* Value;
};

class RefusalTest : public testing::TestWithParam<TRefusal> {};

// A folder is refused when added; any value is refused when written, and the file stays whole.
TEST_P(RefusalTest, NeverReachesTheFile) {
  TempDir Dir;
  const std::string File = Dir.Write("Options.ini", "EXT=*.old\r\n");
  TOptions Options;
  EXPECT_FALSE(Options.AddPathEntry(GetParam().Value));
  EXPECT_TRUE(Options.Paths.empty());
  Options.ReportSavePath = GetParam().Value;
  EXPECT_THROW(Options.SaveOptions(File), std::runtime_error);
  Options.ReportSavePath = fq::DefaultReportFile;
  Options.Ext.push_back(GetParam().Value);
  EXPECT_THROW(Options.SaveOptions(File), std::runtime_error);
  Options.Ext.pop_back();
  const auto Refusal = Options.SetExclusion(0, GetParam().Value);
  ASSERT_TRUE(Refusal);
  EXPECT_NE(Refusal->find("не добавлено"), std::string::npos) << *Refusal;
  EXPECT_TRUE(Options.Exclusions.empty());
  Options.Exclusions.push_back(GetParam().Value);
  EXPECT_THROW(Options.SaveOptions(File), std::runtime_error);
  EXPECT_EQ(test::ReadWholeFile(File), "EXT=*.old\r\n");
}

INSTANTIATE_TEST_SUITE_P(Values, RefusalTest,
                         testing::Values(TRefusal{"line feed", "/a\nPATH=/etc/"},
                                         TRefusal{"carriage return", "/a\r/"},
                                         TRefusal{"outside Windows-1251", "/日本/"}),
                         [](const testing::TestParamInfo<TRefusal>& Info) {
                           return test::CaseName(Info.param.What);
                         });

// A pasted report path of 70,000 characters that the file cannot hold is named shortened, so
// the box that shows the refusal stays readable.
TEST(OptionsFileTest, ARefusedHugeValueIsNamedShortened) {
  TempDir Dir;
  TOptions Options;
  std::string Huge = "/日本/";
  while (Huge.size() < 140000) Huge += "папка/";
  Options.ReportSavePath = Huge + "отчёт.log";
  try {
    Options.SaveOptions(Dir.Path() + "Options.ini");
    FAIL() << "a value outside Windows-1251 was written";
  } catch (const std::runtime_error& Error) {
    EXPECT_EQ(std::string(Error.what()),
              "Настройки не сохранены: значение \"" + ShownPath(Options.ReportSavePath) +
                  "\" (AUTOSAVEREPORTTO) содержит символы, которых нет в кодировке Windows-1251.");
  }
}

TEST(OptionsFileTest, UnreadFileIsNeverReplacedWithDefaults) {
  TempDir Dir;
  const std::string File = Dir.Write("Options.ini", "EXT=*.mine\r\n");
  TOptions Options;
  Options.OptionsRead = false;
  EXPECT_THROW(Options.SaveOptions(File), std::runtime_error);
  EXPECT_EQ(test::ReadWholeFile(File), "EXT=*.mine\r\n");
  // Where there is no file yet, the defaults may be written.
  Options.SaveOptions(Dir.Path() + "new.ini");
  EXPECT_TRUE(Options.OptionsRead);
}

TEST(OptionsFileTest, UnreadableFileLeavesTheValues) {
  TempDir Dir;
  TOptions Options;
  Options.Ext = {"*.keep"};
  try {
    Options.LoadOptions(Dir.MakeDir("Options.ini"));
    FAIL() << "a folder was read as an options file";
  } catch (const std::runtime_error& Error) {
    EXPECT_NE(std::string(Error.what()).find("Не удалось прочитать файл настроек"),
              std::string::npos);
  }
  EXPECT_EQ(Options.Ext, std::vector<std::string>{"*.keep"});
}

TEST(OptionsPathTest, RemovesTheSelectedFolderNeverAnother) {
  TOptions Options;
  for (const char* Caption : {"/a/", "/b/", "/a/", "/c/"})
    ASSERT_TRUE(Options.AddPathEntry(Caption));
  EXPECT_TRUE(Options.RemovePathEntry(2, "/a/"));  // the entry at the row's place
  EXPECT_EQ(Options.UserFolders(), (std::vector<std::string>{"/a/", "/b/", "/c/"}));
  EXPECT_TRUE(Options.RemovePathEntry(0, "/c/"));  // moved since: the first with the caption
  EXPECT_EQ(Options.UserFolders(), (std::vector<std::string>{"/a/", "/b/"}));
  EXPECT_FALSE(Options.RemovePathEntry(7, "/x/"));
  EXPECT_EQ(Options.UserFolders(), (std::vector<std::string>{"/a/", "/b/"}));
}

TEST(ShellRegistrationTest, FollowsTheOptionAndSparesUnreadOptions) {
  TempDir Dir;
  TMemoryRegistry Reg;
  TOptions Options = IsolatedOptions(Dir, Reg);
  const std::string Entry = std::string("Directory\\Shell\\") + ShellVerb;

  Options.RegisterSysMenu = true;
  Options.ApplyShellRegistration();
  EXPECT_EQ(Reg.DefaultValue(Entry), std::string(ShellMenuCaption));
  EXPECT_EQ(Reg.DefaultValue(Entry + "\\Command"), ShellCommand(Options.ExecutablePath));

  // Defaults standing in for options never read take nothing away.
  Options.RegisterSysMenu = false;
  Options.OptionsRead = false;
  Options.ApplyShellRegistration();
  EXPECT_TRUE(Reg.KeyExists(Entry));

  Options.OptionsRead = true;
  Options.ApplyShellRegistration();
  EXPECT_FALSE(Reg.KeyExists(Entry));
  EXPECT_FALSE(Reg.KeyExists(std::string("*\\Shell\\") + ShellVerb));
}

}  // namespace
}  // namespace fq::app
