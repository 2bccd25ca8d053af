// fqscan end to end: the built program on real folder trees, checking its lines, its JSON,
// its report file and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>

#include "CliFixtures.h"
#include "FolderLinks.h"
#include "TempDir.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"
#include "fqDynLib.h"

namespace fq::test {
namespace {

namespace fs = std::filesystem;

const std::string Infected = "[Заражен - EICAR-Test-File ] ";

// Sets environment variables for the programs a test runs, and removes them afterwards.
class TEnv {
 public:
  TEnv(std::initializer_list<std::pair<std::string, std::string>> Vars) : Vars(Vars) {
    for (const auto& [Name, Value] : Vars) SetEnvironment(Name, Value);
  }
  TEnv(const TEnv&) = delete;
  TEnv& operator=(const TEnv&) = delete;
  ~TEnv() {
    for (const auto& [Name, Value] : Vars) SetEnvironment(Name, "");
  }

 private:
  std::vector<std::pair<std::string, std::string>> Vars;
};
const std::string Skipped = "[Пропущен] ";
const std::string Module(platform::ModuleExtension);

class FqScanTest : public ::testing::Test {
 protected:
  TempDir Dir;
  mutable std::vector<TUnreadableFile> Held;

  // The folder to scan, without its trailing '/' (fqscan appends one).
  std::string Tree() const { return Dir.Path() + "tree"; }
  std::string InTree(const std::string& Name) const { return Dir.In("tree/" + Name); }
  // A file no scan can open, for as long as the test runs.
  void MakeUnreadable(const std::string& Path) const { Held.emplace_back(Path); }
  void Put(const std::string& Name, const std::string& Content) const {
    Dir.Write("tree/" + Name, Content);
  }
  // eicar.com (infected), clean.exe (clean), skip.exe (cannot be read), notes.txt (filtered).
  void MakeMixedTree() const {
    Put("eicar.com", EicarTestString());
    Put("clean.exe", "nothing to see");
    Put("notes.txt", EicarTestString());
    MakeUnreadable(InTree("skip.exe"));
  }
  static TRunResult Scan(const std::vector<std::string>& Args) { return RunProgram(FqScan, Args); }
};

std::vector<std::string> Sorted(std::vector<std::string> Lines) {
  std::sort(Lines.begin(), Lines.end());
  return Lines;
}

TEST_F(FqScanTest, InfectedFolderPrintsTheReportLinesAndExitsOne) {
  Put("eicar.com", EicarTestString());
  Put("sub/clean.exe", "nothing to see");
  const TRunResult Run = Scan({"-e", "*.com,*.exe", Tree()});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  const std::vector<std::string> Expected = {"Сканирование запущено",
                                             "Объект сканирования: " + Dir.In("tree/"),
                                             Infected + InTree("eicar.com"),
                                             "Сканирование завершено",
                                             "Файлов проверено: 1",
                                             "Файлов пропущено: 0",
                                             "Файлов заражено: 1"};
  EXPECT_EQ(UntimedLines(Run), Expected);
  for (const std::string& Line : Run.OutLines())
    EXPECT_NE(Untimed(Line), Line) << "untimed: " << Line;
  EXPECT_EQ(Run.Err, "");
}

// Names in Cyrillic and in scripts that Windows-1251 lacks reach the files and the lines alike.
TEST_F(FqScanTest, NamesInAnyAlphabetAreScannedAndReported) {
  const std::string Names[] = {"Вирус.com", "日本語.com", "Ελλάδα.com"};
  for (const std::string& Name : Names) Put(Name, EicarTestString());
  const TRunResult Run = Scan({"-e", "*.com", Tree()});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  const std::vector<std::string> Lines = UntimedLines(Run);
  for (const std::string& Name : Names)
    EXPECT_TRUE(Contains(Lines, Infected + InTree(Name))) << Name << "\n" << Run.Out;
  EXPECT_TRUE(Contains(Lines, "Файлов заражено: 3")) << Run.Out;
}

TEST_F(FqScanTest, AFileGivenByNameIsScannedWhateverItsExtension) {
  Put("eicar.txt", EicarTestString());
  const TRunResult Run = Scan({"-e", "*.exe", InTree("eicar.txt")});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_TRUE(Contains(UntimedLines(Run), "Объект сканирования: " + InTree("eicar.txt")));
  EXPECT_TRUE(Contains(UntimedLines(Run), Infected + InTree("eicar.txt")));
}

// The walk makes paths longer than one system call takes (4096 bytes on Linux): a file there
// is scanned like any other, whether the walk meets it or it is named itself.
TEST_F(FqScanTest, AFileAtAPathPastTheSystemLimitIsScanned) {
  const std::string Deep = WriteDeepFile(Dir.MakeDir("tree"), 5000, "eicar.com", EicarTestString());
  if (Deep.empty()) GTEST_SKIP() << "the system makes no path past its limit";
  for (const std::string& Target : {Tree(), Deep}) {
    const TRunResult Run = Scan({"-i", "-e", "*.com", Target});
    EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
    const std::vector<std::string> Lines = UntimedLines(Run);
    EXPECT_TRUE(Contains(Lines, Infected + Deep)) << Run.Out.substr(0, 300);
    EXPECT_TRUE(Contains(Lines, "Файлов пропущено: 0")) << Run.Out.substr(0, 300);
  }
}

// A signature file of records that cannot be valid (random bytes) loads whole, as every file
// does; fqscan names it with the count of such records, and the scan runs as usual.
TEST_F(FqScanTest, ASignatureFileOfInvalidRecordsIsNamedWithTheirCount) {
  const std::string Db = Dir.MakeDir("db");
  fs::copy_file(fs::path(FqScan).parent_path() / "DataBases" / "main.av", FsPath(Db + "main.av"));
  Dir.Write("db/noise.av", RandomBytes(300 * 312 + 5, 15));
  Put("eicar.com", EicarTestString());
  const TRunResult Run = Scan({"-d", Db, "-i", "-e", "*.com", Tree()});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  EXPECT_EQ(Run.ErrLines(),
            std::vector<std::string>{"fqscan: предупреждение: " + Db +
                                     "noise.av: 300 из 300 записей не могут быть сигнатурами (файл "
                                     "поврежден или это не файл сигнатур)"});
}

TEST_F(FqScanTest, ExitStatusFollowsInfectionsAndMissingPaths) {
  Put("clean/a.exe", "clean");
  Put("dirty/eicar.exe", EicarTestString());
  const std::string Missing = Dir.Path() + "no-such-folder";
  struct Case {
    const char* Name;
    std::vector<std::string> Paths;
    int Exit;
  } Cases[] = {
      {"clean tree", {InTree("clean")}, 0},
      {"infected tree", {InTree("dirty")}, 1},
      {"missing path only", {Missing}, 2},
      {"missing path and clean tree", {Missing, InTree("clean")}, 2},
      {"infection wins over a missing path", {InTree("dirty"), Missing}, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::string> Args = {"-e", "*.exe"};
    Args.insert(Args.end(), C.Paths.begin(), C.Paths.end());
    const TRunResult Run = Scan(Args);
    EXPECT_EQ(Run.ExitCode, C.Exit) << Run.Err;
    const bool NamesMissing = Run.Err.find(Missing) != std::string::npos;
    EXPECT_EQ(NamesMissing, std::count(C.Paths.begin(), C.Paths.end(), Missing) > 0) << Run.Err;
    // Every existing path was scanned, before or after the missing one.
    for (const std::string& Path : C.Paths) {
      if (Path == Missing) continue;
      EXPECT_TRUE(
          Contains(UntimedLines(Run), "Объект сканирования: " + Path + platform::PathDelim));
    }
  }
}

// The lines of each output mode; the file lines come in the folder's listing order, so they
// are compared as a set, framed by the fixed lines around them.
TEST_F(FqScanTest, OutputModesChooseTheLines) {
  MakeMixedTree();
  const std::vector<std::string> Head = {"Сканирование запущено",
                                         "Объект сканирования: " + Dir.In("tree/")};
  const std::vector<std::string> Counters = {"Файлов проверено: 1", "Файлов пропущено: 1",
                                             "Файлов заражено: 1"};
  const std::string InfectedLine = Infected + InTree("eicar.com");
  const std::string SkippedLine = Skipped + InTree("skip.exe");
  // A verbose listing also says why a file was skipped.
  const std::string SkippedWhyLine =
      "[Пропущен - " + std::string(UnreadableSkipReason) + " ] " + InTree("skip.exe");
  const std::string CheckedLine = " >> Проверка файла >> " + InTree("clean.exe");
  struct Case {
    const char* Flag;
    bool WithHead;
    std::vector<std::string> Files;
  } Cases[] = {
      {"", true, {InfectedLine, SkippedLine}},
      {"-v", true, {InfectedLine, SkippedWhyLine, CheckedLine}},
      {"-i", false, {InfectedLine, SkippedLine}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Flag);
    std::vector<std::string> Args = {"-e", "*.com,*.exe", Tree()};
    if (*C.Flag) Args.insert(Args.begin(), C.Flag);
    const TRunResult Run = Scan(Args);
    EXPECT_EQ(Run.ExitCode, 1);
    std::vector<std::string> Lines = UntimedLines(Run);
    std::vector<std::string> Expected = C.WithHead ? Head : std::vector<std::string>{};
    Expected.insert(Expected.end(), C.Files.size(), "");
    if (C.WithHead) Expected.push_back("Сканирование завершено");
    Expected.insert(Expected.end(), Counters.begin(), Counters.end());
    ASSERT_EQ(Lines.size(), Expected.size()) << Run.Out;
    const auto FilesBegin = Lines.begin() + (C.WithHead ? 2 : 0);
    std::vector<std::string> FileLines(FilesBegin, FilesBegin + C.Files.size());
    EXPECT_EQ(Sorted(FileLines), Sorted(C.Files));
    std::fill(FilesBegin, FilesBegin + C.Files.size(), "");
    EXPECT_EQ(Lines, Expected);
  }
}

TEST_F(FqScanTest, JsonReportsEveryEventOncePerScanInOrder) {
  if (platform::PathDelim != '/') GTEST_SKIP() << "Windows has no file names that are not text";
  // ".com" twice in the filter: every .com file is scanned twice, with two events each.
  Put("eicar.com", EicarTestString());
  Put("bad\xff.com", "clean");
  Put("ignored.exe", EicarTestString());
  MakeUnreadable(InTree("pipe.com"));
  const TRunResult Run = Scan({"--json", "-e", "*.com,*.COM,*.com", Tree()});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  const std::vector<std::string> Lines = Run.OutLines();
  ASSERT_EQ(Lines.size(), 7u) << Run.Out;
  EXPECT_EQ(Lines.back(), R"({"event":"summary","checked":2,"skipped":2,"infected":2})");

  const std::string Root = JsonText(InTree(""));
  std::string BadHex;
  for (const char Ch : InTree("bad\xff.com")) {
    static constexpr char Hex[] = "0123456789abcdef";
    BadHex += Hex[static_cast<unsigned char>(Ch) >> 4];
    BadHex += Hex[static_cast<unsigned char>(Ch) & 15];
  }
  const std::map<std::string, std::string> EventOfFile = {
      {"eicar",
       R"({"event":"infected","path":")" + Root + R"(eicar.com","virus":"EICAR-Test-File"})"},
      {"bad", R"({"event":"checked","path":")" + Root + R"(bad\u00ff.com","path_bytes":")" +
                  BadHex + R"("})"},
      {"pipe", R"({"event":"skipped","path":")" + Root + R"(pipe.com","reason":")" +
                   UnreadableSkipReason + R"("})"},
  };
  // Each file's two scans come one after the other.
  std::vector<std::string> Seen;
  for (std::size_t I = 0; I + 1 < Lines.size(); I += 2) {
    EXPECT_EQ(Lines[I], Lines[I + 1]);
    Seen.push_back(Lines[I]);
  }
  std::vector<std::string> Expected;
  for (const auto& [File, Event] : EventOfFile) Expected.push_back(Event);
  EXPECT_EQ(Sorted(Seen), Sorted(Expected));
}

TEST_F(FqScanTest, JsonIsTheSameLineForLineOnOneOrManyThreads) {
  for (int K = 0; K < 120; ++K)
    Put("d" + std::to_string(K % 4) + "/f" + std::to_string(K) + ".com",
        K % 9 == 0 ? EicarTestString() : "clean " + std::to_string(K));
  const TUnreadableFile Pipe(InTree("d2/pipe.com"));
  const TRunResult One = Scan({"--json", "-e", "*.com", "-j", "1", Tree()});
  const TRunResult Many = Scan({"--json", "-e", "*.com", "--jobs", "4", Tree()});
  EXPECT_EQ(One.ExitCode, 1) << One.Err;
  ASSERT_EQ(One.OutLines().size(), 122u);
  EXPECT_EQ(One.OutLines().back(),
            R"({"event":"summary","checked":106,"skipped":1,"infected":14})");
  EXPECT_EQ(Many.Out, One.Out);
  EXPECT_EQ(Many.ExitCode, One.ExitCode);
}

TEST_F(FqScanTest, ReportFileIsWindows1251WithCrLf) {
  Put("вирус.com", EicarTestString());
  Put("clean.exe", "clean");
  const std::string ReportFile = Dir.Path() + "report.log";
  const TRunResult Run = Scan({"-v", "-r", ReportFile, "-e", "*.com,*.exe", Tree()});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  const std::string Bytes = ReadWholeFile(ReportFile);
  ASSERT_FALSE(Bytes.empty());
  EXPECT_TRUE(Bytes.ends_with(std::string(79, '=') + "\r\n"));
  // Every line ends with CR LF, and stdout's lines (plus the separator) are its lines.
  std::vector<std::string> FileLines;
  std::size_t Start = 0;
  for (std::size_t End; (End = Bytes.find("\r\n", Start)) != std::string::npos; Start = End + 2)
    FileLines.push_back(Bytes.substr(Start, End - Start));
  EXPECT_EQ(Start, Bytes.size());
  std::vector<std::string> Expected;
  for (const std::string& Line : Run.OutLines()) Expected.push_back(platform::Utf8ToCp1251(Line));
  Expected.push_back(std::string(79, '='));
  EXPECT_EQ(FileLines, Expected);
  for (const std::string& Line : FileLines) EXPECT_EQ(Line.find('\n'), std::string::npos);
  EXPECT_NE(Bytes.find(platform::Utf8ToCp1251(Infected + InTree("вирус.com"))), std::string::npos);
  EXPECT_NE(Bytes.find(platform::Utf8ToCp1251(" >> Проверка файла >> " + InTree("clean.exe"))),
            std::string::npos);
}

// Which files a folder walk scans for a --ext list; every file is clean.
TEST_F(FqScanTest, ExtensionListTakesEachCaptionsExtensionAsWritten) {
  // A filter that lets none of the files found through is an error.
  struct Case {
    const char* Name;
    const char* Ext;
    std::vector<std::string> Files;
    std::vector<std::string> Scanned;
    int Exit = 0;
  } Cases[] = {
      {"lower-case entry matches either case",
       "*.txt",
       {"a.txt", "b.TXT", "c.exe"},
       {"a.txt", "b.TXT"}},
      {"upper-case entry matches nothing", "*.TXT", {"a.txt", "b.TXT"}, {}, 2},
      {"last dot gives the extension", "*.tar.gz", {"a.gz", "b.tar"}, {"a.gz"}},
      {"caption without a dot matches files without an extension",
       "README",
       {"README", "x.txt", "dot."},
       {"README"}},
      {"several captions", "*.a, *.b", {"1.a", "2.b", "3.c"}, {"1.a", "2.b"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TempDir Root;
    for (const std::string& File : C.Files)
      if (!File.ends_with('.') || platform::PathDelim == '/')  // Windows drops a trailing dot
        Root.Write(File, "clean");
    const TRunResult Run = Scan({"--json", "-e", C.Ext, Root.Path()});
    EXPECT_EQ(Run.ExitCode, C.Exit) << Run.Err;
    std::vector<std::string> Expected;
    for (const std::string& File : C.Scanned)
      Expected.push_back(R"({"event":"checked","path":")" + JsonText(Root.Path() + File) + R"("})");
    std::vector<std::string> Events = Run.OutLines();
    ASSERT_FALSE(Events.empty());
    Events.pop_back();  // the summary
    EXPECT_EQ(Sorted(Events), Sorted(Expected));
  }
}

// A run whose filter let none of the files its folder walks found through scanned nothing
// without the user asking for it: a warning says so, and the run ends with status 2. A folder
// that holds no file at all, or a filter that some file passed, is no such run.
TEST_F(FqScanTest, AFilterThatLetsNoFileFoundThroughIsAnError) {
  const std::string Why = "fqscan: ничего не проверено: найдено файлов: ";
  const std::string Hint =
      ", прошли фильтр расширений: 0 (проверьте --ext или используйте --all-files)";
  struct Case {
    const char* Name;
    std::vector<std::string> Files;
    std::vector<std::string> Args;  // before the folder
    int Exit;
    std::string Err;  // the message's start
  } Cases[] = {
      {"no entry matches", {"a.com", "sub/b.exe"}, {"-e", "*.COM"}, 2, Why + "2" + Hint},
      {"an empty caption", {"a.com"}, {"-e", ""}, 2, Why + "1" + Hint},
      {"an empty folder", {}, {"-e", "*.COM"}, 0, ""},
      {"one file passes", {"a.com", "b.exe"}, {"-e", "*.com"}, 0, ""},
      {"all files", {"a.com"}, {"-e", "*.COM", "--all-files"}, 0, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TempDir Root;
    for (const std::string& File : C.Files) Root.Write(File, "clean");
    std::vector<std::string> Args = C.Args;
    Args.push_back(Root.Path());
    const TRunResult Run = Scan(Args);
    EXPECT_EQ(Run.ExitCode, C.Exit) << Run.Err;
    if (C.Err.empty()) {
      EXPECT_EQ(Run.Err, "");
    } else {
      EXPECT_TRUE(Run.Err.starts_with(C.Err)) << Run.Err;
    }
  }
}

// A folder that cannot be listed is neither scanned nor passed over in silence: it is counted
// and reported as skipped, with its reason, as a file that cannot be read is.
TEST_F(FqScanTest, AFolderThatCannotBeListedIsReportedSkipped) {
  Put("clean.com", "clean");
  Put("locked/eicar.com", EicarTestString());
  const std::string Locked = InTree("locked") + platform::PathDelim;
  const TUnreadableFolder Unlistable(Locked, TUnreadableFolder::TReader::ChildProgram);
  if (!Unlistable.Refused().empty()) GTEST_SKIP() << Unlistable.Refused();
  const TRunResult Run = Scan({"--json", "-e", "*.com", Tree()});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  const std::vector<std::string> Expected = {
      R"({"event":"checked","path":")" + JsonText(InTree("clean.com")) + R"("})",
      R"({"event":"skipped","path":")" + JsonText(Locked) + R"(","reason":")" +
          JsonText(UnlistableSkipReason) + R"("})",
  };
  std::vector<std::string> Events = Run.OutLines();
  ASSERT_EQ(Events.size(), 3u) << Run.Out;
  EXPECT_EQ(Events.back(), R"({"event":"summary","checked":1,"skipped":1,"infected":0})");
  Events.pop_back();
  EXPECT_EQ(Sorted(Events), Sorted(Expected));
}

TEST_F(FqScanTest, AllFilesScansEveryFileOnce) {
  Put("a.xyz", "clean");
  Put("b.exe", "clean");
  Put("sub/README", EicarTestString());
  const TRunResult Run = Scan({"--json", "--all-files", "-e", "*.exe,*.exe", Tree()});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  const std::vector<std::string> Expected = {
      R"({"event":"checked","path":")" + JsonText(InTree("a.xyz")) + R"("})",
      R"({"event":"checked","path":")" + JsonText(InTree("b.exe")) + R"("})",
      R"({"event":"infected","path":")" + JsonText(InTree("sub/README")) +
          R"(","virus":"EICAR-Test-File"})",
  };
  std::vector<std::string> Events = Run.OutLines();
  ASSERT_EQ(Events.size(), 4u) << Run.Out;
  EXPECT_EQ(Events.back(), R"({"event":"summary","checked":2,"skipped":0,"infected":1})");
  Events.pop_back();
  EXPECT_EQ(Sorted(Events), Sorted(Expected));
}

// A progress line only on a terminal: drawn with a carriage return, cleared at the end, and
// never mixed into stdout.
TEST_F(FqScanTest, ProgressLineOnlyOnATerminal) {
  if (*NoErrTerminal) GTEST_SKIP() << NoErrTerminal;
  Put("a.exe", "clean");
  const std::string Clear = "\r\033[K";
  for (const bool Terminal : {true, false}) {
    SCOPED_TRACE(Terminal ? "terminal" : "pipe");
    const TRunResult Run = RunProgram(FqScan, {"-e", "*.exe", Tree()},
                                      Terminal ? TChildStart::ErrOnTerminal : TChildStart::Plain);
    EXPECT_EQ(Run.ExitCode, 0);
    EXPECT_EQ(Run.Out.find('\033'), std::string::npos);
    if (Terminal) {
      EXPECT_NE(Run.Err.find(Clear + "файлов: 1, "), std::string::npos) << Run.Err;
      EXPECT_TRUE(Run.Err.ends_with(Clear)) << Run.Err;
    } else {
      EXPECT_EQ(Run.Err, "");
    }
  }
}

// A listing of every file clears the progress line once per file; it is drawn again only when
// its time comes, at most ten times a second (and once at the start), never once per file.
// The bound comes from the run's own duration, so a slow machine cannot fail it.
TEST_F(FqScanTest, ProgressLineIsRedrawnAtMostTenTimesASecond) {
  if (*NoErrTerminal) GTEST_SKIP() << NoErrTerminal;
  constexpr int Files = 400;
  for (int K = 0; K < Files; ++K) Put("f" + std::to_string(K) + ".exe", "clean");
  const auto Start = std::chrono::steady_clock::now();
  const TRunResult Run =
      RunProgram(FqScan, {"-v", "-j", "1", "-e", "*.exe", Tree()}, TChildStart::ErrOnTerminal);
  const auto Tenths = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - Start)
                          .count() /
                      100;
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  std::ptrdiff_t Drawings = 0;
  for (std::size_t At = 0; (At = Run.Err.find("файлов: ", At)) != std::string::npos; ++At)
    ++Drawings;
  EXPECT_GE(Drawings, 1);
  EXPECT_LE(Drawings, Tenths + 1) << "drawn for " << Files << " files";
}

TEST_F(FqScanTest, VersionNamesProgramKernelAndSignatureCount) {
  const TRunResult Run = Scan({"--version"});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  const std::vector<std::string> Expected = {"Версия FerroQuill: v1.0.2", "Версия ядра ZIZO: v0.01",
                                             "Версия сборки: 1 June 2008", "Размер базы данных: 2"};
  EXPECT_EQ(Run.OutLines(), Expected);
}

// The message in Russian, then the hint.
TEST_F(FqScanTest, BadCommandLinesExitTwoWithAHint) {
  const std::string Jobs = "параметру '-j' нужно число потоков от 1 до 1024";
  const std::pair<std::vector<std::string>, std::string> Cases[] = {
      {{"--bogus", Dir.Path()}, "неизвестный параметр '--bogus'"},
      {{"-x", Dir.Path()}, "неизвестный параметр '-x'"},
      {{"-d"}, "параметру '-d' нужно значение"},
      {{Dir.Path(), "--report"}, "параметру '--report' нужно значение"},
      {{}, "не указан ПУТЬ"},
      {{Dir.Path(), ""}, "ПУТЬ не может быть пустым"},
      {{"-j", "0", Dir.Path()}, Jobs},
      {{"--jobs", "1025", Dir.Path()}, Jobs},
      {{"-j", "2x", Dir.Path()}, Jobs},
      {{"--max-depth", "0", Dir.Path()}, "параметру '--max-depth' нужно целое число от 1"},
  };
  for (const auto& [Args, Message] : Cases) {
    SCOPED_TRACE(Args.empty() ? "no arguments" : Args.front());
    const TRunResult Run = Scan(Args);
    EXPECT_EQ(Run.ExitCode, 2);
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(Run.ErrLines(),
              (std::vector<std::string>{"fqscan: " + Message, "Подробнее: fqscan --help"}));
  }
}

TEST_F(FqScanTest, HelpListsTheOptions) {
  const TRunResult Run = Scan({"--help"});
  EXPECT_EQ(Run.ExitCode, 0);
  EXPECT_TRUE(Run.Out.starts_with("Использование: fqscan [ПАРАМЕТРЫ] ПУТЬ...")) << Run.Out;
  EXPECT_NE(Run.Out.find("  -d, --database ПАПКА      папка сигнатур"), std::string::npos)
      << "option texts start in one column";
  for (const char* Option :
       {"--database", "--ext", "--all-files", "--exclude", "--json", "--report", "--plugins",
        "--no-plugins", "--list-plugins", "--quarantine", "--quarantine-list", "--restore", "--to",
        "--quarantine-delete", "--version"})
    EXPECT_NE(Run.Out.find(Option), std::string::npos) << Option;
  // Every option's text stands apart from its name, after a gap or on the next line: the name
  // part of an option line (up to its first double space) holds no lowercase Cyrillic letter.
  std::istringstream Lines(Run.Out);
  for (std::string Line; std::getline(Lines, Line);) {
    const std::size_t Start = Line.find_first_not_of(' ');
    if (Start == std::string::npos || Line[Start] != '-') continue;
    const std::string Name = Line.substr(Start, Line.find("  ", Start) - Start);
    for (std::size_t K = 0; K + 1 < Name.size(); ++K) {
      const auto Lead = static_cast<unsigned char>(Name[K]),
                 Next = static_cast<unsigned char>(Name[K + 1]);
      EXPECT_FALSE((Lead == 0xD0 && Next >= 0xB0) || (Lead == 0xD1 && Next <= 0x8F)) << Line;
    }
  }
}

TEST_F(FqScanTest, DatabaseThatFailsToLoadStopsEverything) {
  Put("eicar.com", EicarTestString());
  const std::string DataBases = Dir.MakeDir("db");
  fs::copy_file(fs::path(FqScan).parent_path() / "DataBases" / "main.av", DataBases + "good.av");
  MakeUnreadable(DataBases + "broken.av");
  struct Case {
    const char* Name;
    std::string Folder;
    std::string Named;
  } Cases[] = {
      {"unreadable signature file", DataBases, "broken.av"},
      {"missing signature folder", Dir.Path() + "nowhere", Dir.Path() + "nowhere"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TRunResult Run = Scan({"-d", C.Folder, "-e", "*.com", Tree()});
    EXPECT_EQ(Run.ExitCode, 2);
    EXPECT_EQ(Run.Out, "");
    EXPECT_NE(Run.Err.find(C.Named), std::string::npos) << Run.Err;
  }
}

// Count random bytes that hold no line end.
std::string RandomText(std::size_t Count, unsigned Seed) {
  std::string Text = RandomBytes(Count, Seed);
  std::replace_if(
      Text.begin(), Text.end(), [](char Ch) { return Ch == '\r' || Ch == '\n'; }, 'x');
  return Text;
}

// A portable program folder of its own: fqscan and DataBases/, where a test may put Options.ini.
std::string PortableProgram(const TempDir& Dir) {
  const std::string Program = Dir.MakeDir("program");
  fs::copy_file(FqScan, Program + "fqscan");
  fs::create_directory(Program + "DataBases");
  fs::copy_file(fs::path(FqScan).parent_path() / "DataBases" / "main.av",
                Program + "DataBases/main.av");
  return Program;
}

// The "infected" JSON lines of a run.
std::vector<std::string> InfectedEvents(const TRunResult& Run) {
  std::vector<std::string> Lines = Run.OutLines();
  std::erase_if(Lines, [](const std::string& Line) {
    return Line.find(R"("event":"infected")") == std::string::npos;
  });
  return Lines;
}

TEST_F(FqScanTest, DefaultFilterComesFromTheOptionsFileBesideTheProgram) {
  const std::string Program = PortableProgram(Dir);
  Put("eicar.com", EicarTestString());
  Put("eicar.txt", EicarTestString());
  Put("eicar.ТХТ", EicarTestString());

  // An options file without EXT lines, or with EXT lines that no file matches, filters out
  // every file: a warning names it, and a run that scanned nothing at all ends with status 2.
  struct Case {
    const char* Name;
    std::string OptionsFile;  // empty: none
    std::vector<std::string> Infected;
    int Exit;
  } Cases[] = {
      {"no options file: the five defaults", "", {"eicar.com"}, 1},
      {"EXT lines in file order, duplicates kept",
       "AUTOSAVEREPORT=OFF\r\nEXT=*.txt\r\nPATH=/x\r\nEXT=*.txt\r\next=*.com\r\n",
       {"eicar.txt", "eicar.txt"},
       1},
      {"Windows-1251 captions, no folding beyond A to Z",
       platform::Utf8ToCp1251("EXT=*.тхт\nEXT=*.ТХТ"),
       {"eicar.ТХТ"},
       1},
      {"options file without EXT lines scans nothing", "DISPLAYSCANFILES=ON\r\n", {}, 2},
      {"junk options file scans nothing", "\x01\x02 junk", {}, 2},
      {"random options file scans nothing", RandomBytes(4096, 18), {}, 2},
      {"EXT line of random bytes lets no file through", "EXT=*." + RandomText(12, 18), {}, 2},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove(Program + "Options.ini");
    if (!C.OptionsFile.empty()) Dir.Write("program/Options.ini", C.OptionsFile);
    const TRunResult Run = RunProgram(Program + "fqscan", {"--json", Tree()});
    EXPECT_EQ(Run.ExitCode, C.Exit) << Run.Err;
    const bool Warned = Run.Err.find(Program + "Options.ini") != std::string::npos;
    EXPECT_EQ(Warned, C.Exit == 2) << Run.Err;
    std::vector<std::string> Expected;
    for (const std::string& File : C.Infected)
      Expected.push_back(R"({"event":"infected","path":")" + JsonText(InTree(File)) +
                         R"(","virus":"EICAR-Test-File"})");
    std::vector<std::string> Events = Run.OutLines();
    ASSERT_FALSE(Events.empty()) << Run.Err;
    Events.pop_back();
    EXPECT_EQ(Events, Expected);
  }
}

// An options file that cannot be read ends the run before any scan, saying why.
TEST_F(FqScanTest, AnOptionsFileThatCannotBeReadSaysWhy) {
  if (platform::PathDelim != '/') GTEST_SKIP() << "a FIFO: Linux only";
  const std::string Program = PortableProgram(Dir);
  MakeFifo(Program + "Options.ini");
  Put("eicar.com", EicarTestString());
  const TRunResult Run = RunProgram(Program + "fqscan", {Tree()});
  EXPECT_EQ(Run.ExitCode, 2);
  EXPECT_EQ(Run.ErrLines(),
            std::vector<std::string>{"fqscan: не удается прочитать настройки \"" + Program +
                                     "Options.ini\": это не обычный файл"});
}

// Folder walks pass over the EXCLUDE lines beside the program and every --exclude alike; a file
// named on the command line is scanned anyway, and an excluded file counts nowhere.
TEST_F(FqScanTest, ExclusionsKeepWalksAwayButNotFromAFileNamedDirectly) {
  const std::string Program = PortableProgram(Dir);
  Put("eicar.com", EicarTestString());
  Put("old/eicar.com", EicarTestString());
  Put("cache/sub/eicar.com", EicarTestString());
  Put("disk.iso.com", EicarTestString());
  Dir.Write("program/Options.ini", "EXT=*.com\r\nEXCLUDE=" + InTree("old") + "\r\n");
  const auto Event = [&](const std::string& Name) {
    return R"({"event":"infected","path":")" + JsonText(InTree(Name)) +
           R"(","virus":"EICAR-Test-File"})";
  };
  struct Case {
    const char* What;
    std::vector<std::string> Args;
    std::vector<std::string> Infected;
  } Cases[] = {
      {"the options file alone", {Tree()}, {"cache/sub/eicar.com", "disk.iso.com", "eicar.com"}},
      {"and patterns given twice",
       {"--exclude", "*/cache/*", "--exclude", "*.iso.*", Tree()},
       {"eicar.com"}},
      {"a file named directly",
       {"--exclude", "*.com", Tree(), InTree("old/eicar.com")},
       {"old/eicar.com"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    std::vector<std::string> Args = {"--json"};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const TRunResult Run = RunProgram(Program + "fqscan", Args);
    EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
    std::vector<std::string> Expected;
    for (const std::string& Name : C.Infected) Expected.push_back(Event(Name));
    EXPECT_EQ(Sorted(InfectedEvents(Run)), Sorted(Expected));
  }
}

TEST_F(FqScanTest, ListPluginsWithAnEmptyFolderListsNothing) {
  const TRunResult Run = Scan({"--list-plugins", "--plugins", Dir.MakeDir("plugins")});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Out, "");
}

// The example plug-in widens the filter with ".js", writes a line at the start of every scan
// and one after each detection; fqscan prints them in event order.
TEST_F(FqScanTest, PluginLinesAndExtensionsJoinTheRun) {
  const std::string Modules = Dir.MakeDir("modules");
  fs::copy_file(FQ_EXAMPLE_PLUGIN, Modules + "extlog" + Module);
  Put("eicar.com", EicarTestString());
  Put("script.js", "clean");
  const std::string StartLine =
      R"({"event":"log","text":"Пример: проверяются также файлы .js, .vbs, .ps1"})";
  const std::string Infected = R"({"event":"infected","path":")" + JsonText(InTree("eicar.com")) +
                               R"(","virus":"EICAR-Test-File"})";
  const std::string Notice = R"({"event":"log","text":"Пример: модулю сообщено о заражении )" +
                             JsonText(InTree("eicar.com")) + R"("})";
  const std::string Checked =
      R"({"event":"checked","path":")" + JsonText(InTree("script.js")) + R"("})";

  const TRunResult Run = Scan({"--json", "--plugins", Modules, "-e", "*.com", Tree()});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  const std::vector<std::string> Lines = Run.OutLines();
  ASSERT_EQ(Lines.size(), 5u) << Run.Out;
  EXPECT_EQ(Lines[0], StartLine);
  const auto At = std::find(Lines.begin(), Lines.end(), Infected);
  ASSERT_NE(At, Lines.end());
  ASSERT_NE(At + 1, Lines.end());
  EXPECT_EQ(*(At + 1), Notice);
  EXPECT_TRUE(Contains(Lines, Checked));
  EXPECT_EQ(Lines.back(), R"({"event":"summary","checked":1,"skipped":0,"infected":1})");

  const TRunResult Without =
      Scan({"--json", "--no-plugins", "--plugins", Modules, "-e", "*.com", Tree()});
  const std::vector<std::string> Plain = {
      Infected, R"({"event":"summary","checked":0,"skipped":0,"infected":1})"};
  EXPECT_EQ(Without.OutLines(), Plain);

  const TRunResult Listed = Scan({"--list-plugins", "--plugins", Modules});
  EXPECT_EQ(Listed.ExitCode, 0);
  const std::vector<std::string> Expected = {"Пример: расширения и отчёт\tFerroQuill\t1002\t" +
                                             Modules + "extlog" + Module + "\tloaded"};
  EXPECT_EQ(Listed.OutLines(), Expected);
}

// The exclusion example passes over the files its list names: only the copy of the test file
// outside the excluded folder is reported, and the excluded one raises no event at all.
TEST_F(FqScanTest, ExclusionPluginPassesOverListedFiles) {
  const std::string Modules = Dir.MakeDir("modules");
  fs::copy_file(FQ_EXCLUDE_PLUGIN, Modules + "fqexclude" + Module);
  Dir.Write("modules/exclude.txt", "# build output\n*/cache/*\n\n  *.tmp.com  \n");
  Put("cache/eicar.com", EicarTestString());
  Put("keep/copy.tmp.com", EicarTestString());
  Put("keep/eicar.com", EicarTestString());

  const TRunResult Run = Scan({"--json", "--plugins", Modules, "-e", "*.com", Tree()});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  const std::vector<std::string> Expected = {
      R"({"event":"infected","path":")" + JsonText(InTree("keep/eicar.com")) +
          R"(","virus":"EICAR-Test-File"})",
      R"({"event":"summary","checked":0,"skipped":0,"infected":1})"};
  EXPECT_EQ(Run.OutLines(), Expected);
}

// A scan a plug-in asks for while the first runs starts after it, as a scan block of its own,
// and the run waits for it before the totals.
TEST_F(FqScanTest, ScanQueuedByAPluginIsPartOfTheRun) {
  const std::string Modules = Dir.MakeDir("modules");
  fs::copy_file(FQ_QUEUE_PLUGIN, Modules + "queue" + Module);
  Put("first/a.exe", "clean");
  const std::string Queued = Dir.In("queued/");
  Dir.Write("queued/eicar.exe", EicarTestString());
  const TEnv Env{{"FQ_TEST_QUEUED_DIR", Queued}};
  const TRunResult Run = Scan({"--plugins", Modules, "-e", "*.exe", InTree("first")});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  const std::vector<std::string> Expected = {"Сканирование запущено",
                                             "Объект сканирования: " + InTree("first/"),
                                             "Сканирование завершено",
                                             "Файлов проверено: 1",
                                             "Файлов пропущено: 0",
                                             "Файлов заражено: 0",
                                             "Сканирование запущено",
                                             "Объект сканирования: " + Queued,
                                             Infected + Queued + "eicar.exe",
                                             "Сканирование завершено",
                                             "Файлов проверено: 0",
                                             "Файлов пропущено: 0",
                                             "Файлов заражено: 1"};
  EXPECT_EQ(UntimedLines(Run), Expected);
}

// Ctrl-C in mid-scan: the scan stops, the counters so far close the output, and nothing
// follows them. fqscan's stdout is left undrained until the stop is acknowledged on stderr, so
// the scan is blocked on the full pipe (ChildPipeBytes) in its first hundred files when the key
// arrives; once the pipe drains, it runs on a few hundred files until the stop takes hold.
TEST_F(FqScanTest, InterruptStopsTheScanAndPrintsTheCountersLast) {
  constexpr int Files = 2000;
  for (int I = 0; I < Files; ++I)
    Put("d" + std::to_string(I % 40) + "/file" + std::to_string(I) + ".exe", "clean");
  for (const bool Json : {true, false}) {
    SCOPED_TRACE(Json ? "json" : "text");
    std::vector<std::string> Args = {"-v", "-e", "*.exe", Tree()};
    if (Json) Args.insert(Args.begin(), "--json");
    TChildProcess Child(FqScan, Args, TChildStart::Interruptible);
    ASSERT_TRUE(Child.ReadFirstLine());
    ASSERT_EQ(Child.Interrupt(TInterruptKey::CtrlC), "");
    ASSERT_TRUE(Child.WaitForErr("прервано"));
    const TRunResult Run = Child.Finish();
    EXPECT_EQ(Run.ExitCode, 130) << Run.Err;
    const std::vector<std::string> Lines = UntimedLines(Run);
    const std::string CheckedPrefix = Json ? R"({"event":"checked")" : " >> Проверка файла >> ";
    const auto Checked = std::count_if(Lines.begin(), Lines.end(), [&](const std::string& L) {
      return L.starts_with(CheckedPrefix);
    });
    EXPECT_GT(Checked, 0);
    EXPECT_LT(Checked, Files);
    if (Json) {
      EXPECT_EQ(Lines.back(), R"({"event":"summary","checked":)" + std::to_string(Checked) +
                                  R"(,"skipped":0,"infected":0})");
    } else {
      ASSERT_GE(Lines.size(), 4u);
      const std::vector<std::string> Tail(Lines.end() - 4, Lines.end());
      const std::vector<std::string> Expected = {"Сканирование завершено",
                                                 "Файлов проверено: " + std::to_string(Checked),
                                                 "Файлов пропущено: 0", "Файлов заражено: 0"};
      EXPECT_EQ(Tail, Expected);
    }
  }
}

TEST_F(FqScanTest, ModulesThatFailToLoadAreReportedAndListed) {
  if (platform::PathDelim != '/') GTEST_SKIP() << "Linux modules and a FIFO";
  const std::string Modules = Dir.MakeDir("modules");
  fs::copy_file(FQ_EXAMPLE_PLUGIN, Modules + "extlog.so");
  Dir.Write("modules/broken.so", "not an ELF file");
  MakeFifo(Modules + "pipe.so");
  Put("a.exe", "clean");
  const TRunResult Listed = Scan({"--list-plugins", "--plugins", Modules});
  EXPECT_EQ(Listed.ExitCode, 0) << Listed.Err;
  std::vector<std::string> Lines = Listed.OutLines();
  ASSERT_EQ(Lines.size(), 3u) << Listed.Out;
  EXPECT_TRUE(Lines[0].ends_with(Modules + "extlog.so\tloaded")) << Lines[0];
  std::sort(Lines.begin() + 1, Lines.end());
  // The reasons are Russian, as in the report; the system's own message follows in parentheses.
  const std::string Refused =
      "\t\t\t" + Modules + "broken.so\tсистема не смогла загрузить модуль (";
  EXPECT_TRUE(Lines[1].starts_with(Refused)) << Lines[1];
  EXPECT_GT(Lines[1].size(), Refused.size() + 1) << "no message of the system given";
  EXPECT_EQ(Lines[2], "\t\t\t" + Modules + "pipe.so\tэто не обычный файл");

  const TRunResult Run = Scan({"--plugins", Modules, "-e", "*.exe", Tree()});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  const std::vector<std::string> Out = UntimedLines(Run);
  EXPECT_TRUE(Contains(Out, "Модуль не загружен: " + Modules + "pipe.so: это не обычный файл"))
      << Run.Out;
}

// A start-of-scan call that fails ends the scan before any file: fqscan says so and the run
// cannot pass for clean.
TEST_F(FqScanTest, AScanThatFailsIsAnError) {
  const std::string Modules = Dir.MakeDir("modules");
  fs::copy_file(FQ_TEST_PLUGIN, Modules + "throw" + Module);
  Put("eicar.exe", EicarTestString());
  const TEnv Env{{"FQ_TEST_PLUGIN", "throw"}};
  const TRunResult Run = Scan({"--plugins", Modules, "-e", "*.exe", Tree()});
  EXPECT_EQ(Run.ExitCode, 2) << Run.Err;
  // With the error's own text: the scan ended quietly, the reason is not lost.
  EXPECT_NE(Run.Err.find("сканирование " + Tree() + platform::PathDelim +
                         " прервано ошибкой и не завершено: start-of-scan failure"),
            std::string::npos)
      << Run.Err;
}

// On Windows a plug-in that crashes at load is listed with why and the others still work; one
// that crashes when offered a file leaves the file to the signatures and the run to its status.
TEST_F(FqScanTest, APlugInCrashIsAbsorbedOnWindows) {
  if (platform::PathDelim == '/') GTEST_SKIP() << "on Linux a crash inside a plug-in ends fqscan";
  const std::string Modules = Dir.MakeDir("modules");
  fs::copy_file(FQ_TEST_PLUGIN, Modules + "crash" + Module);
  fs::copy_file(FQ_EXAMPLE_PLUGIN, Modules + "extlog" + Module);
  Put("eicar.exe", EicarTestString());
  Put("eicar.js", EicarTestString());  // in the filter only through the example plug-in
  Put("clean.exe", "clean");
  {
    const TEnv Env{{"FQ_TEST_PLUGIN", "crash-init"}};
    const TRunResult Listed = Scan({"--list-plugins", "--plugins", Modules});
    EXPECT_EQ(Listed.ExitCode, 0) << Listed.Err;
    EXPECT_TRUE(Contains(Listed.OutLines(),
                         "\t\t\t" + Modules + "crash" + Module +
                             "\tсбой при вызове функции InitApiPlug (исключение 0xC0000005)"))
        << Listed.Out;
    const TRunResult Run = Scan({"-i", "--plugins", Modules, "-e", "*.exe", Tree()});
    EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
    const std::vector<std::string> Lines = UntimedLines(Run);
    EXPECT_TRUE(Contains(Lines, Infected + InTree("eicar.js"))) << Run.Out;
  }
  const TEnv Env{{"FQ_TEST_PLUGIN", "crash-scan"}};
  const TRunResult Run = Scan({"--plugins", Modules, "-e", "*.exe", Tree()});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  const std::vector<std::string> Lines = UntimedLines(Run);
  for (const char* Name : {"eicar.exe", "eicar.js"})
    EXPECT_TRUE(Contains(Lines, Infected + InTree(Name))) << Name << "\n" << Run.Out;
  EXPECT_TRUE(Contains(Lines, "Файлов проверено: 1")) << Run.Out;
}

// Ctrl-C or Ctrl-Break while a plug-in holds the first scan and has queued another: the run is
// interrupted, and the queued scan never starts, not even while the program ends.
class FqScanKeyTest : public FqScanTest, public testing::WithParamInterface<TInterruptKey> {};

TEST_P(FqScanKeyTest, InterruptDropsTheScansPlugInsQueued) {
  const std::string Modules = Dir.MakeDir("modules");
  fs::copy_file(FQ_TEST_PLUGIN, Modules + "hold" + Module);
  Put("held.exe", "clean");
  const std::string Queued = Dir.Path() + "queued/";
  Dir.Write("queued/q.exe", "clean");
  const TEnv Env{{"FQ_TEST_PLUGIN", "hold"}, {"FQ_TEST_QUEUED_DIR", Queued}};
  TChildProcess Child(FqScan, {"--plugins", Modules, "-e", "*.exe", Tree()},
                      TChildStart::Interruptible);
  ASSERT_TRUE(Child.WaitForErr("offer " + InTree("held.exe")));
  const std::string Refused = Child.Interrupt(GetParam());
  if (!Refused.empty()) GTEST_SKIP() << Refused;
  const TRunResult Run = Child.Finish();
  EXPECT_EQ(Run.ExitCode, 130) << Run.Err;
  EXPECT_NE(Run.Err.find("fqscan: прервано"), std::string::npos) << Run.Err;
  EXPECT_EQ(Run.Err.find("offer " + Queued), std::string::npos) << Run.Err;
}

INSTANTIATE_TEST_SUITE_P(Keys, FqScanKeyTest,
                         testing::Values(TInterruptKey::CtrlC, TInterruptKey::CtrlBreak),
                         [](const testing::TestParamInfo<TInterruptKey>& Info) {
                           return Info.param == TInterruptKey::CtrlC ? "CtrlC" : "CtrlBreak";
                         });

// A plug-in's own threads keep calling the host while fqscan ends: the program still ends
// cleanly with its status, every time (a hang ends the test at its timeout).
TEST_F(FqScanTest, PlugInThreadCallingTheHostDuringExitIsHarmless) {
  const std::string Modules = Dir.MakeDir("modules");
  fs::copy_file(FQ_TEST_PLUGIN, Modules + "busy" + Module);
  Put("eicar.exe", EicarTestString());
  // Its own file: on Windows a scan's open shares the file with nobody, so the thread's scans
  // of the scanned file would make the main scan's open fail now and then.
  const std::string Busy = Dir.Write("busy/eicar.exe", EicarTestString());
  const TEnv Env{{"FQ_TEST_PLUGIN", "busy"}, {"FQ_TEST_BUSY_FILE", Busy}};
  for (int Round = 0; Round < 50; ++Round) {
    const TRunResult Run = Scan({"-i", "--plugins", Modules, "-e", "*.exe", Tree()});
    ASSERT_EQ(Run.ExitCode, 1) << "run " << Round << ": " << Run.Err;
    ASSERT_EQ(Run.Err, "") << "run " << Round;
  }
}

// File names may hold control characters; text output shows them escaped, so no name can
// clear the screen or set the terminal's title, not even to a terminal that reads 8-bit controls.
TEST_F(FqScanTest, ControlCharactersInNamesAreShownEscaped) {
  if (platform::PathDelim != '/')
    GTEST_SKIP() << "Linux only: Windows file names cannot hold control characters";
  const std::pair<std::string, std::string> Names[] = {
      {"bad\x1b]0;title\x07.com", "bad\\x1b]0;title\\x07.com"},
      {"c1\xc2\x9b"
       "2J.com",
       "c1\\u009b2J.com"},
      {"raw\x9b"
       "2J.com",
       "raw\\x9b2J.com"},
  };
  for (const auto& [Name, Shown] : Names) Put(Name, EicarTestString());
  const TRunResult Run = Scan({"-i", "-e", "*.com", Tree()});
  EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
  for (const char Control : {'\x1b', '\x07'}) EXPECT_EQ(Run.Out.find(Control), std::string::npos);
  EXPECT_EQ(Run.Out.find("\xc2\x9b"), std::string::npos);
  EXPECT_TRUE(platform::IsValidUtf8(Run.Out)) << "a raw byte 0x9B passed";
  const std::vector<std::string> Lines = UntimedLines(Run);
  for (const auto& [Name, Shown] : Names)
    EXPECT_TRUE(Contains(Lines, Infected + InTree(Shown))) << Shown << "\n" << Run.Out;
}

// A module's name and file name are the module's own: --list-plugins shows their control
// characters escaped, so no module drives the terminal or adds a column.
TEST_F(FqScanTest, ControlCharactersInModuleTextsAreShownEscaped) {
  if (platform::PathDelim != '/')
    GTEST_SKIP() << "Linux only: Windows file names cannot hold control characters";
  const std::string Modules = Dir.MakeDir("modules");
  fs::copy_file(FQ_TEST_PLUGIN, Modules + "ctl\x1b[2J" + Module);
  const TEnv Env{{"FQ_TEST_PLUGIN_NAME",
                  "Evil\x1b]0;title\x07\tTab\x9b"
                  "2J"}};
  const TRunResult Run = Scan({"--list-plugins", "--plugins", Modules});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.OutLines(),
            std::vector<std::string>{"Evil\\x1b]0;title\\x07\\x09Tab\\x9b2J\t"
                                     "FerroQuill tests\t7\t" +
                                     Modules + "ctl\\x1b[2J" + Module + "\tloaded"});
}

TEST_F(FqScanTest, AFailedWriteOfTheOutputIsAnError) {
  if (platform::PathDelim != '/') GTEST_SKIP() << "Linux only: Windows has no /dev/full";
  Put("clean.exe", "clean");
  for (const char* Format : {"--json", "-v"}) {
    SCOPED_TRACE(Format);
    const TRunResult Run = RunProgram(
        "/bin/sh", {"-c", "exec \"$0\" \"$@\" >/dev/full", FqScan, Format, "-e", "*.exe", Tree()});
    EXPECT_EQ(Run.ExitCode, 2) << Run.Err;
    EXPECT_NE(Run.Err.find("не удается вывести результаты: на диске нет места"), std::string::npos)
        << Run.Err;
  }
}

}  // namespace
}  // namespace fq::test
