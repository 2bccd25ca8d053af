// fqscan and the files it is pointed at: every complaint says what failed and why, and the
// report it writes never turns a link or a device into a plain file.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliFixtures.h"
#include "TempDir.h"

namespace fq::test {
namespace {

namespace fs = std::filesystem;

TEST(FqScanFiles, ComplaintsSayWhy) {
  TempDir Dir;
  const std::string Clean = Dir.Write("clean.com", "nothing to see");
  const std::string Loop = Dir.Path() + "loop";
  // The link names itself, so following it never reaches a file.
  fs::create_symlink("loop", Loop);
  const std::string Db = Dir.MakeDir("db");
  // Opening a FIFO to read normally blocks until a writer comes, and none does here: the run ends
  // only if the file is refused by its kind.
  MakeFifo(Db + "pipe.av");
  const std::string EmptyDb = Dir.MakeDir("emptydb");
  // The folder does hold an .av file, but an empty one, so the complaint is about missing records,
  // not missing files.
  Dir.Write("emptydb/none.av", "");
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    std::string Complaint;
  } Cases[] = {
      {"a loop of links",
       {Loop},
       Loop + ": не удается открыть файл: символические ссылки ведут по кругу"},
      {"a missing path",
       {Dir.Path() + "gone"},
       Dir.Path() + "gone: не удается открыть файл: не найден"},
      {"a report file in a missing folder",
       {"-r", Dir.Path() + "gone/report.txt", Clean},
       "не удается записать отчет \"" + Dir.Path() + "gone/report.txt\": папка не найдена"},
      {"a signature file that is a FIFO",
       {"-d", Db, Clean},
       "не удается загрузить базу сигнатур: файл \"" + Db + "pipe.av\": это не обычный файл"},
      {"signature files without a record",
       {"-d", EmptyDb, Clean},
       "в папке сигнатур " + EmptyDb + " нет ни одной сигнатуры: найти нечего"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TRunResult Run = RunProgram(FqScan, C.Args);
    EXPECT_EQ(Run.ExitCode, 2);
    // Comparing all of stderr makes a second complaint or a stray line fail the case too.
    EXPECT_EQ(Run.ErrLines(), std::vector<std::string>{"fqscan: " + C.Complaint});
  }
}

// A report written to a new file and renamed over the given path would replace the link itself, so
// both links are checked after the runs.
TEST(FqScanFiles, ReportThroughALinkKeepsTheLink) {
  TempDir Dir;
  const std::string Clean = Dir.Write("clean.com", "nothing to see");
  const std::string Report = Dir.Write("reports/fq.log", "old");
  // A relative target is resolved from the link's own folder, so this one leads to Report.
  fs::create_symlink("reports/fq.log", Dir.Path() + "report-link");
  fs::create_symlink("/dev/null", Dir.Path() + "mynull");
  for (const std::string Name : {"report-link", "mynull"})
    EXPECT_EQ(RunProgram(FqScan, {"-r", Dir.Path() + Name, Clean}).ExitCode, 0) << Name;
  EXPECT_TRUE(fs::is_symlink(Dir.Path() + "report-link"));
  EXPECT_TRUE(fs::is_symlink(Dir.Path() + "mynull"));
  // The link surviving is not enough: the separator in its target shows that the report was
  // written through it.
  EXPECT_NE(ReadWholeFile(Report).find(std::string(79, '=')), std::string::npos);  // the separator
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace fq::test
