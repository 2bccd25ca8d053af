// The folder scan: walk order, the extension filters, and what a walk meets on Linux.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <thread>

#include "EngineFixtures.h"
#include "FolderLinks.h"
#include "HeldFiles.h"
#include "TempDir.h"
#include "avDataBase.h"
#include "avEngine.h"
#include "avExt.h"
#include "avHash.h"
#include "avScanner.h"
#include "avSignatures.h"
#include "fqDirWalk.h"

namespace fq {
namespace {

class AvScanDirTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateExtLists();
    ClearDataBase();
  }
  void TearDown() override {
    CreateExtLists();
    SetScanAllFiles(false);
    SetScanThreads(0);
    SetPluginStages({});
  }
  // The paths of the scan events, in order.
  std::vector<std::string> ScannedPaths() const {
    std::vector<std::string> Paths;
    for (const std::string& Line : Events.Lines) {
      const std::size_t From = Line.find(' ') + 1;
      Paths.push_back(Line.substr(From, Line.rfind(' ') - From));
    }
    return Paths;
  }
  test::TempDir Dir;
  test::EventRecorder Events;
};

TEST_F(AvScanDirTest, WalksDepthFirstInListingOrder) {
  for (const char* File : {"b.exe", "a.exe", "sub/c.exe", "sub/deep/d.exe", "sub/e.exe", "z.exe",
                           "other/f.exe", ".hidden.exe", ".hiddendir/g.exe"})
    Dir.Write(File, "x");
  AddUserExt(".exe");
  AvScanDir(Dir.Path());
  EXPECT_EQ(ScannedPaths(), test::ReaddirOrder(Dir.Path()));
  EXPECT_EQ(Events.Lines.size(), 9u);
}

TEST_F(AvScanDirTest, AppendsTheMissingSeparator) {
  const std::string File = Dir.Write("sub/a.exe", "x");
  AddUserExt(".exe");
  AvScanDir(Dir.Path() + "sub");
  EXPECT_EQ(ScannedPaths(), std::vector<std::string>{File});
}

TEST_F(AvScanDirTest, AMissingFolderOrAnEmptyPathScansNothing) {
  AddUserExt("");
  AvScanDir(Dir.Path() + "missing/");
  AvScanDir("");
  EXPECT_TRUE(Events.Lines.empty());
}

// The walk makes paths longer than one system call takes; the file layer opens them all the same.
TEST_F(AvScanDirTest, AFileDeeperThanTheLongestPathIsReachedAndScanned) {
  const std::string File = test::WriteDeepFile(Dir.Path(), 5000, "eicar.com", "");
  if (File.empty()) GTEST_SKIP() << "the system makes no path past its limit";
  AddUserExt(".com");
  AvScanDir(Dir.Path());
  EXPECT_EQ(Events.Lines, std::vector<std::string>{"checked " + File + " 0"});
}

struct ExtCase {
  const char* What;
  std::vector<std::string> User;
  std::vector<std::string> Api;
  std::string FileName;
  std::size_t Scans;
};
// Printed as its name, so test listings (and the ctest names made from them) stay readable.
void PrintTo(const ExtCase& Case, std::ostream* Out) { *Out << Case.What; }

const ExtCase ExtCases[] = {
    {"both lists empty", {}, {}, "a.exe", 0},
    {"lower", {".exe"}, {}, "a.exe", 1},
    {"upper file", {".exe"}, {}, "A.EXE", 1},
    {"mixed file", {".exe"}, {}, "a.Exe", 1},
    {"other extension", {".exe"}, {}, "a.com", 0},
    {"upper entry matches nothing", {".EXE"}, {}, "A.EXE", 0},
    {"mask entry matches nothing", {}, {"*.zip"}, "a.zip", 0},
    {"plug-in entry", {}, {".zip"}, "a.zip", 1},
    {"last extension only", {".gz"}, {}, "a.tar.gz", 1},
    {"empty entry, no extension", {""}, {}, "README", 1},
    {"empty entry, trailing dot", {""}, {}, "file.", 0},
    {"dot entry, trailing dot", {"."}, {}, "file.", 1},
    {"empty entry, extension", {""}, {}, "a.exe", 0},
    {"both lists", {".exe"}, {".exe"}, "a.exe", 2},
    {"same entry twice", {".exe", ".com", ".exe"}, {}, "a.exe", 2},
    {"Cyrillic lower", {".тхт"}, {}, "a.тхт", 1},
    {"Cyrillic is not folded", {".тхт"}, {}, "a.ТХТ", 0},
};

class ExtensionRules : public AvScanDirTest, public testing::WithParamInterface<ExtCase> {};

TEST_P(ExtensionRules, ScansOncePerEqualEntry) {
  const ExtCase& Case = GetParam();
  if (platform::PathDelim != '/' && Case.FileName.ends_with("."))
    GTEST_SKIP() << "Windows drops a trailing dot from a file name";
  const std::string File = Dir.Write("d.x/" + Case.FileName, "x");
  for (const std::string& Ext : Case.User) AddUserExt(Ext);
  for (const std::string& Ext : Case.Api) AddApiExt(Ext);
  AvScanDir(Dir.Path());
  EXPECT_EQ(ScannedPaths(), std::vector<std::string>(Case.Scans, File));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtensionRules, testing::ValuesIn(ExtCases),
                         [](const auto& Info) { return test::CaseName(Info.param.What); });

TEST_F(AvScanDirTest, ClearUserExtEmptiesOnlyTheUserList) {
  const std::string File = Dir.Write("a.exe", "x");
  AddUserExt(".exe");
  AddApiExt(".exe");
  ClearUserExt();
  AvScanDir(Dir.Path());
  EXPECT_EQ(ScannedPaths(), std::vector<std::string>{File});
}

TEST_F(AvScanDirTest, AllFilesScansEveryFileOnce) {
  for (const char* File : {"a.exe", "README", "b.txt", "sub/c."}) Dir.Write(File, "x");
  AddUserExt(".exe");
  AddUserExt(".exe");
  SetScanAllFiles(true);
  AvScanDir(Dir.Path());
  EXPECT_EQ(ScannedPaths(), test::ReaddirOrder(Dir.Path()));
}

TEST_F(AvScanDirTest, ASymbolicLinkCycleIsWalkedOnce) {
  const std::string File = Dir.Write("a/b/f.exe", "x");
  const std::string Refused = test::MakeFolderLink(Dir.In("a/b/up"), "..");
  if (!Refused.empty()) GTEST_SKIP() << "no symbolic links here: " << Refused;
  AddUserExt(".exe");
  AvScanDir(Dir.Path());
  EXPECT_EQ(ScannedPaths(), std::vector<std::string>{File});
}

TEST_F(AvScanDirTest, AFifoIsReportedUnreadableWithoutBlocking) {
  const std::string Held = Dir.Path() + "pipe.exe";
  const test::TUnreadableFile Unreadable(Held);
  AddUserExt(".exe");
  AvScanDir(Dir.Path());
  EXPECT_EQ(Events.Lines, std::vector<std::string>{"error " + Held + " 1 " + test::UnreadableSkipReason});
}

// A folder that exists but cannot be listed is reported where the walk meets it, as a file that
// cannot be read is, with the system's reason; nothing under it is scanned or counted as found.
TEST_F(AvScanDirTest, AFolderThatCannotBeListedIsReportedSkippedWithItsReason) {
  const std::string Open = Dir.Write("open.exe", "x");
  Dir.Write("locked/hidden.exe", "x");
  Dir.Write("locked/sub/deeper.exe", "x");
  const std::string Locked = platform::WithTrailingDelim(Dir.In("locked"));
  const test::TUnreadableFolder Unlistable(Locked, test::TUnreadableFolder::TReader::ThisThread);
  if (!Unlistable.Refused().empty()) GTEST_SKIP() << Unlistable.Refused();
  AddUserExt(".exe");
  const std::string Skipped =
      " 1 " + std::string(test::UnlistableSkipReason);
  struct Case {
    const char* What;
    std::string Scanned;
    std::vector<std::string> Lines;  // in any order
    std::uint64_t Found;
  };
  std::vector<Case> Cases = {
      {"a folder of the tree", Dir.Path(), {"checked " + Open, "error " + Locked + Skipped}, 1},
      {"the folder scanned", Locked, {"error " + Locked + Skipped}, 0},
  };
  // Windows holds one folder: the folders under it can be listed.
  if (platform::PathDelim == '/')
    Cases.push_back(
        {"a folder below it", Locked + "sub/", {"error " + Locked + "sub/" + Skipped}, 0});
  TScanContext Scan = DefaultScanContext();
  std::vector<std::string> Lines;
  Scan.Events.FileChecked = [&](const std::string& Path, int) {
    Lines.push_back("checked " + Path);
  };
  Scan.Events.ReadError = [&](const std::string& Path, int Code, const std::string& Reason) {
    Lines.push_back("error " + Path + " " + std::to_string(Code) + " " + Reason);
  };
  for (const Case& C : Cases) {
    for (const unsigned Threads : {1u, 3u}) {
      SCOPED_TRACE(std::string(C.What) + ", threads " + std::to_string(Threads));
      Scan.Threads = Threads;
      Lines.clear();
      const TFolderTally Tally = ScanDir(Scan, C.Scanned);
      std::sort(Lines.begin(), Lines.end());
      std::vector<std::string> Expected = C.Lines;
      std::sort(Expected.begin(), Expected.end());
      EXPECT_EQ(Lines, Expected);
      EXPECT_EQ(Tally.Found, C.Found);
    }
  }
}

// What a folder walk tells of the files it found and of those its filter let through, each
// counted once whatever the number of entries it matched.
TEST_F(AvScanDirTest, TheTallyCountsFoundAndPassedFiles) {
  struct Case {
    const char* What;
    std::vector<std::string> Files;
    std::vector<std::string> Exts;
    bool AllFiles;
    std::uint64_t Found, Passed;
    bool PassedNothing;
  } Cases[] = {
      {"some pass", {"a.exe", "b.txt", "sub/c.exe"}, {".exe"}, false, 3, 2, false},
      {"one file, two equal entries", {"a.exe"}, {".exe", ".exe"}, false, 1, 1, false},
      {"an upper-case entry passes nothing", {"a.com", "b.COM"}, {".COM"}, false, 2, 0, true},
      {"an empty list passes nothing", {"a.exe"}, {}, false, 1, 0, true},
      {"all files", {"a.exe", "README"}, {}, true, 2, 2, false},
      {"an empty tree", {}, {".exe"}, false, 0, 0, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    test::TempDir Tree;
    for (const std::string& File : C.Files) Tree.Write(File, "x");
    CreateExtLists();
    for (const std::string& Ext : C.Exts) AddUserExt(Ext);
    SetScanAllFiles(C.AllFiles);
    const TFolderTally Tally = AvScanDir(Tree.Path());
    EXPECT_EQ(Tally.Found, C.Found);
    EXPECT_EQ(Tally.Passed, C.Passed);
    EXPECT_EQ(Tally.FilterPassedNothing(), C.PassedNothing);
  }
}

TEST_F(AvScanDirTest, AnEntryAppendedDuringAScanCountsFromTheNextLoop) {
  const std::string File = Dir.Write("a.exe", "x");
  AddUserExt(".exe");
  // A plug-in that adds ".exe" when it is offered the file: the user list's loop has read its
  // length already; the plug-in list is read after it, so the file is scanned once more.
  TPluginStages Stages;
  Stages.OfferPass = [](const std::string&) {
    AddApiExt(".exe");
    return true;
  };
  SetPluginStages(Stages);
  AvScanDir(Dir.Path());
  EXPECT_EQ(ScannedPaths(), std::vector<std::string>(2, File));
}

TEST_F(AvScanDirTest, PlugInsMayAppendFromTheirOwnThreadDuringAWalk) {
  for (int K = 0; K < 50; ++K) Dir.Write("f" + std::to_string(K) + ".exe", "x");
  std::atomic<bool> Done{false};
  std::thread PlugIn([&] {
    for (int K = 0; K < 2000; ++K) AddApiExt(".e" + std::to_string(K));
    AddApiExt(".exe");
    Done = true;
  });
  while (!Done) AvScanDir(Dir.Path());
  PlugIn.join();
  Events.Lines.clear();
  AvScanDir(Dir.Path());
  EXPECT_EQ(Events.Lines.size(), 50u);
}

// The events of a folder scan on several threads: the same lines in the same order as on one,
// for infected (by pattern and by fingerprint), clean and unreadable files, files scanned twice
// by a repeated filter entry, and files the filter leaves out.
TEST_F(AvScanDirTest, ManyThreadsRaiseTheEventsOfOneThread) {
  for (int K = 0; K < 150; ++K) {
    const std::string Name = "d" + std::to_string(K % 5) + "/s" + std::to_string(K % 3) + "/f" +
                             std::to_string(K) + (K % 4 == 0 ? ".com" : ".exe");
    std::string Content(static_cast<std::size_t>(K * 997 % 70000), static_cast<char>(K));
    if (K % 7 == 0) Content.insert(Content.size() / 2, std::string("MZ\x90\x00PLANT", 9));
    Dir.Write(Name, Content);
  }
  const test::TUnreadableFile Pipe(Dir.Path() + "d1/pipe.exe");
  const std::string Whole = Dir.Write("d2/whole.exe", "fingerprinted");
  test::UseDataBase({test::MakeRecord("Fp", 0, FileFingerprint(Whole)),
                     test::MakeRecord("Plant", 1, "4d5a900050 4c 41 4e 54")});
  AddUserExt(".exe");
  AddUserExt(".com");
  AddApiExt(".com");
  std::vector<std::vector<std::string>> Runs;
  for (unsigned Threads : {1u, 2u, 5u}) {
    SetScanThreads(Threads);
    Events.Lines.clear();
    AvScanDir(Dir.Path());
    Runs.push_back(Events.Lines);
  }
  ASSERT_EQ(Runs[0].size(), 150u + 38u + 2u);
  EXPECT_EQ(std::count_if(Runs[0].begin(), Runs[0].end(),
                          [](const std::string& Line) { return Line.starts_with("found"); }),
            22 + 6 + 1);  // a .com file is scanned twice
  EXPECT_EQ(Runs[1], Runs[0]);
  EXPECT_EQ(Runs[2], Runs[0]);
  ClearDataBase();
}

// Engines of their own scan side by side, each with its own signatures, filters, handlers and
// threads, and leave the default engine alone.
TEST_F(AvScanDirTest, EnginesOfTheirOwnScanSideBySide) {
  struct TRun {
    std::string Name;  // also the start of the names of the files it detects, lower-cased
    const char* Pattern;
    const char* Ext;
    unsigned Threads;
    TAvEngine Engine;
    std::vector<std::string> Lines;
  };
  TRun Runs[] = {{"Mz", "4d5a", ".exe", 1, {}, {}}, {"Pe", "5045", ".com", 3, {}, {}}};
  // Each run walks a tree of its own (a scan's open shares a file with no other reader on
  // Windows); files are named after what they hold: "mz.." hold "MZ", "pe.." hold "PE". Every
  // tree also holds files with the other run's extension, which its filter leaves out.
  for (const TRun& Run : Runs)
    for (int K = 0; K < 40; ++K)
      Dir.Write(Run.Name + "/d" + std::to_string(K % 3) + (K % 2 ? "/mz" : "/pe") +
                    std::to_string(K) + (K % 5 ? ".exe" : ".com"),
                K % 2 ? "xxMZyy" : "xxPEyy");
  AddUserExt(".exe");
  AddUserExt(".com");
  std::vector<std::thread> Threads;
  for (TRun& Run : Runs) {
    Run.Engine.DataBase().Add(test::MakeRecord(Run.Name, 1, Run.Pattern));
    Run.Engine.ExtLists().AddUserExt(Run.Ext);
    TScanEvents Handlers;
    Handlers.VirFound = [&Run](const std::string& Path, const std::string& Name,
                               const std::string&) {
      Run.Lines.push_back(Name + " " + Path);
    };
    Handlers.FileChecked = [&Run](const std::string& Path, int) {
      Run.Lines.push_back("clean " + Path);
    };
    Run.Engine.SetScanEvents(Handlers);
    Run.Engine.SetScanThreads(Run.Threads);
    Threads.emplace_back([&Run, Tree = platform::WithTrailingDelim(Dir.Path() + Run.Name)] {
      Run.Engine.ScanDir(Tree);
    });
  }
  for (std::thread& Thread : Threads) Thread.join();
  for (const TRun& Run : Runs) {
    SCOPED_TRACE(Run.Name);
    std::vector<std::string> Expected;
    for (const std::string& Path :
         test::ReaddirOrder(platform::WithTrailingDelim(Dir.Path() + Run.Name))) {
      if (!Path.ends_with(Run.Ext)) continue;
      const bool Detected = platform::ExtractFileName(Path).starts_with(LowerAscii(Run.Name));
      Expected.push_back((Detected ? Run.Name : "clean") + " " + Path);
    }
    EXPECT_EQ(Run.Lines, Expected);
  }
  EXPECT_TRUE(Events.Lines.empty());
  EXPECT_EQ(RecordCount, 0);
  EXPECT_EQ(DefaultEngine().DataBase().Count(), 0);
}

}  // namespace
}  // namespace fq
