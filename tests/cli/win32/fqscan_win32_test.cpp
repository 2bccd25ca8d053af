// fqscan on Windows, where a Win32 path hides files: names the system takes for devices or cuts
// short, folders past every path limit; hard links to one file scanned by several workers; the
// report file's kinds (read-only, a link, the null device); and the programs' manifests.
#include <windows.h>
// After <windows.h>:
#include <gtest/gtest.h>

#include <algorithm>

#include "CliFixtures.h"
#include "TempDir.h"
#include "fqDirWalk.h"
#include "fqWide.h"
#include "win32/WindowsFixtures.h"

namespace fq::test {
namespace {

const std::string Infected = "[Заражен - EICAR-Test-File ] ";

// The lines of a scan of Tree that name files, sorted; and the counters that close it.
struct TScanLines {
  std::vector<std::string> Files;
  std::vector<std::string> Counters;
};

TScanLines LinesOf(const TRunResult& Run) {
  TScanLines Lines;
  for (const std::string& Line : UntimedLines(Run)) {
    if (Line.starts_with("[")) Lines.Files.push_back(Line);
    if (Line.starts_with("Файлов ")) Lines.Counters.push_back(Line);
  }
  std::sort(Lines.Files.begin(), Lines.Files.end());
  return Lines;
}

std::vector<std::string> Counters(int Checked, int Skipped, int Infected) {
  return {"Файлов проверено: " + std::to_string(Checked),
          "Файлов пропущено: " + std::to_string(Skipped),
          "Файлов заражено: " + std::to_string(Infected)};
}

// Under Wine a path ends at 4,096 bytes of the Linux path it maps to, which 450 folders pass;
// on Windows a Win32 path ends at 260 characters. The line names the file as the walk reached it.
TEST(FqScanWin32, FindsTheTestFileBelowFoldersPastEveryPathLimit) {
  TempDir Dir;
  const std::string Deep =
      MakeFolderChain(Dir.MakeDir("tree"), "abcdefghi", 450, "eicar.com", EicarTestString());
  const TRunResult Run = RunProgram(FqScan, {"-e", "*.com", Dir.Path() + "tree"});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  const TScanLines Lines = LinesOf(Run);
  EXPECT_EQ(Lines.Files, std::vector<std::string>{Infected + Deep});
  EXPECT_EQ(Lines.Counters, Counters(0, 0, 1));
}

// The names malware hides behind: Win32 paths reach a device or another name instead.
TEST(FqScanWin32, FindsTheTestFileUnderNamesWin32PathsCannotReach) {
  TempDir Dir;
  const std::string Tree = Dir.MakeDir("tree");
  std::vector<std::string> Expected;
  for (const char* Name :
       {"con.exe", "nul.com", "COM1.dll", "aux", "con.txt", "lpt1.com", "dot.", "space "})
    Expected.push_back(Infected + WriteLiterally(Tree + Name, EicarTestString()));
  std::sort(Expected.begin(), Expected.end());
  // One run walks the folder; the other names each file, a scan with its counters each.
  std::vector<std::string> ByName = {"--all-files"};
  std::vector<std::string> EachCounted;
  for (const std::string& Line : Expected) {
    ByName.push_back(Line.substr(Infected.size()));
    const std::vector<std::string> One = Counters(0, 0, 1);
    EachCounted.insert(EachCounted.end(), One.begin(), One.end());
  }
  const std::pair<std::vector<std::string>, std::vector<std::string>> Runs[] = {
      {{"--all-files", Tree}, Counters(0, 0, static_cast<int>(Expected.size()))},
      {ByName, EachCounted},
  };
  for (const auto& [Args, Counted] : Runs) {
    const TRunResult Run = RunProgram(FqScan, Args);
    EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
    const TScanLines Lines = LinesOf(Run);
    EXPECT_EQ(Lines.Files, Expected);
    EXPECT_EQ(Lines.Counters, Counted);
  }
}

// Every name of one file is the same file: each is infected, however many workers read it.
TEST(FqScanWin32, HardLinksToOneFileAreAllInfectedOnEveryWorkerCount) {
  TempDir Dir;
  const std::string First = Dir.Write("tree/eicar0.com", EicarTestString());
  std::vector<std::string> Expected = {Infected + First};
  for (int K = 1; K < 21; ++K) {
    const std::string Link = Dir.In("tree/eicar" + std::to_string(K) + ".com");
    ASSERT_TRUE(
        ::CreateHardLinkW(platform::Wide(Link).c_str(), platform::Wide(First).c_str(), nullptr));
    Expected.push_back(Infected + Link);
  }
  std::sort(Expected.begin(), Expected.end());
  for (const char* Jobs : {"1", "2", "4"}) {
    SCOPED_TRACE(Jobs);
    const TRunResult Run = RunProgram(FqScan, {"-j", Jobs, "-e", "*.com", Dir.Path() + "tree"});
    EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
    const TScanLines Lines = LinesOf(Run);
    EXPECT_EQ(Lines.Files, Expected);
    EXPECT_EQ(Lines.Counters, Counters(0, 0, 21));
  }
}

// A read-only report file is refused, not replaced; a link is written through; the null device
// takes the report.
TEST(FqScanWin32, ReportFileIsWrittenWhereItMayBe) {
  TempDir Dir;
  const std::string Clean = Dir.Write("clean.com", "nothing to see");
  const std::string ReadOnly = Dir.Write("ro.log", "old");
  ASSERT_TRUE(::SetFileAttributesW(platform::WidePath(ReadOnly).c_str(), FILE_ATTRIBUTE_READONLY));
  const TRunResult Refused = RunProgram(FqScan, {"-r", ReadOnly, Clean});
  EXPECT_EQ(Refused.ExitCode, 2);
  EXPECT_EQ(Refused.ErrLines(),
            std::vector<std::string>{"fqscan: не удается записать отчет \"" + ReadOnly +
                                     "\": нет доступа"});
  EXPECT_EQ(ReadWholeFile(ReadOnly), "old");
  EXPECT_EQ(::GetFileAttributesW(platform::WidePath(ReadOnly).c_str()) & FILE_ATTRIBUTE_READONLY,
            DWORD{FILE_ATTRIBUTE_READONLY});

  const TRunResult ToNull = RunProgram(FqScan, {"-r", "NUL", Clean});
  EXPECT_EQ(ToNull.ExitCode, 0) << ToNull.Err;
  EXPECT_EQ(ToNull.Err, "");

  const std::string Target = Dir.Write("reports/fq.log", "old");
  const std::string Link = Dir.In("link.log");
  const std::string NoLink = MakeFileLink(Link, "reports/fq.log");
  if (!NoLink.empty()) GTEST_SKIP() << NoLink;
  EXPECT_EQ(RunProgram(FqScan, {"-r", Link, Clean}).ExitCode, 0);
  EXPECT_NE(ReadWholeFile(Target).find(std::string(79, '=')), std::string::npos);  // the separator
  // Still a link: the link's name leads to the report, and no second file holds it.
  EXPECT_EQ(ReadWholeFile(Link), ReadWholeFile(Target));
  EXPECT_EQ(RunProgram(FqScan, {"-r", Target, Clean}).ExitCode, 0);
  EXPECT_EQ(ReadWholeFile(Link), ReadWholeFile(Target));
}

// In a console window fqscan's lines and messages read as they were written, Cyrillic names and
// Russian words included: each line reaches the console whole, as UTF-16, never byte by byte. The
// console of Wine takes no control sequences, so the progress line is cleared without them.
TEST(FqScanWin32, AConsoleWindowShowsCyrillicText) {
  TempDir Dir;
  const std::string Virus = Dir.Write("папка/вирус.com", EicarTestString());
  const std::string Missing = Dir.In("нет такой папки");
  const TRunResult Run =
      RunProgram(FQ_READ_CONSOLE_SCREEN, {FqScan, "-e", "*.com", Dir.In("папка"), Missing});
  ASSERT_EQ(Run.ExitCode, 1) << Run.Err << Run.Out;
  for (const std::string& Shown : {Infected + Virus, std::string("Файлов заражено: 1"),
                                   "fqscan: " + Missing + ": не удается открыть файл: не найден"})
    EXPECT_NE(Run.Out.find(Shown), std::string::npos) << Shown << "\n" << Run.Out;
  // The progress line left nothing behind: no control sequence the console did not take, and
  // blanks from the end of a line to the next one.
  EXPECT_EQ(Run.Out.find('\x1b'), std::string::npos) << Run.Out;
  const std::string Complete = "Сканирование завершено";
  const std::size_t After = Run.Out.find(Complete);
  ASSERT_NE(After, std::string::npos) << Run.Out;
  EXPECT_EQ(Run.Out[Run.Out.find_first_not_of(' ', After + Complete.size())], '[') << Run.Out;
}

TEST(FqScanWin32, ProgramsAreLongPathAware) {
  for (const std::string& Program : {FqScan, FqSig})
    EXPECT_NE(ManifestOf(Program).find(LongPathAware), std::string::npos) << Program;
}

}  // namespace
}  // namespace fq::test
