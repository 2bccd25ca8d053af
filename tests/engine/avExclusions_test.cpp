// Exclusions: which paths an entry takes in, and folder walks that pass them over.
#include "avExclusions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "EngineFixtures.h"
#include "HeldFiles.h"
#include "TempDir.h"
#include "avExt.h"
#include "avScanner.h"
#include "fqDirWalk.h"

namespace fq {
namespace {

struct TMatchCase {
  const char* What;
  const char* Entry;
  const char* Path;
  bool Excluded;
  // The path differs from what the entry takes in only in the case of letters: excluded where
  // the platform ignores case.
  bool DiffersInCase = false;
};

const TMatchCase MatchCases[] = {
    {"a folder excludes itself", "/a/b", "/a/b", true},
    {"a folder excludes a file in it", "/a/b", "/a/b/c", true},
    {"a folder excludes what is deeper", "/a/b", "/a/b/c/d.exe", true},
    {"not a sibling that shares its start", "/a/b", "/a/bc", false},
    {"not its parent", "/a/b", "/a", false},
    {"a trailing separator of the entry is ignored", "/a/b/", "/a/b", true},
    {"a trailing separator still keeps siblings", "/a/b/", "/a/bc", false},
    {"a trailing separator of the path is ignored", "/a/b", "/a/b/", true},
    {"the root excludes everything", "/", "/x/y", true},
    {"a star pattern anywhere", "*.iso", "/d/e/disk.iso", true},
    {"a star pattern matches the whole path", "*.iso", "/d/disk.iso.txt", false},
    {"a star crosses separators", "*/node_modules/*", "/p/q/node_modules/x/y.js", true},
    {"a folder matches with its separator", "*/node_modules/*", "/p/node_modules", true},
    {"a pattern keeps to its text", "*/node_modules/*", "/p/node_modules_old/a", false},
    {"a pattern is anchored at the start", "/a/*.exe", "/b/a/x.exe", false},
    {"a question mark is one character", "/a/?.txt", "/a/1.txt", true},
    {"a question mark is one letter of two bytes", "/a/?.txt", "/a/я.txt", true},
    {"a question mark is not two characters", "/a/?.txt", "/a/12.txt", false},
    {"a question mark is not none", "/a/?.txt", "/a/.txt", false},
    {"an empty entry excludes nothing", "", "/a", false},
    {"a folder in another case", "/Data/Old", "/data/old/f.exe", false, true},
    {"a pattern in another case", "*.ISO", "/d/disk.iso", false, true},
    {"a Cyrillic folder in another case", "/Папка", "/пАПКА/файл", false, true},
};

class ExclusionMatch : public testing::TestWithParam<TMatchCase> {};

TEST_P(ExclusionMatch, TakesInWhatTheEntrySays) {
  const TMatchCase& C = GetParam();
  const bool Expected = C.DiffersInCase ? platform::NamesIgnoreCase : C.Excluded;
  EXPECT_EQ(TExclusions({C.Entry}).Excludes(C.Path), Expected) << C.Entry << " on " << C.Path;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExclusionMatch, testing::ValuesIn(MatchCases),
                         [](const testing::TestParamInfo<TMatchCase>& Info) {
                           return test::CaseName(Info.param.What);
                         });

TEST(ExclusionsTest, InsideAFolderNamedToBeScannedOnlyTheOtherEntriesApply) {
  const TExclusions All({"/a/b", "*.iso", "*/b/*"});
  const TExclusions Inside = All.Inside("/a/b/");
  EXPECT_FALSE(Inside.Excludes("/a/b/c/f.exe"));
  EXPECT_TRUE(Inside.Excludes("/a/b/c/disk.iso"));
  EXPECT_TRUE(All.Inside("/x/").Excludes("/x/b/f.exe"));
  EXPECT_TRUE(TExclusions().Inside("/a/").Empty());
}

class ExcludedWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateExtLists();
    AddUserExt(".exe");
    Scan = DefaultScanContext();
    Scan.Events.FileChecked = [&](const std::string& Path, int) {
      Lines.push_back("checked " + Path);
    };
    Scan.Events.ReadError = [&](const std::string& Path, int, const std::string&) {
      Lines.push_back("error " + Path);
    };
    Scan.Stages.OfferPass = [&](const std::string& Path) {
      Offered.push_back(Path);
      return true;
    };
  }
  void TearDown() override { CreateExtLists(); }
  void Exclude(std::vector<std::string> Entries) {
    Scan.Exclusions = std::make_shared<const TExclusions>(Entries);
  }
  // Scans Folder on one thread and on three; the lines sorted, the offered paths as they came.
  void ExpectScan(const std::string& Folder, std::vector<std::string> Expected,
                  std::uint64_t Found) {
    std::sort(Expected.begin(), Expected.end());
    for (const unsigned Threads : {1u, 3u}) {
      SCOPED_TRACE("threads " + std::to_string(Threads));
      Scan.Threads = Threads;
      Lines.clear();
      const TFolderTally Tally = ScanDir(Scan, Folder);
      std::sort(Lines.begin(), Lines.end());
      EXPECT_EQ(Lines, Expected);
      EXPECT_EQ(Tally.Found, Found);
    }
  }
  test::TempDir Dir;
  TScanContext Scan;
  std::vector<std::string> Lines;
  std::vector<std::string> Offered;
};

// The walk does not even list an excluded folder: one that cannot be listed brings no error.
TEST_F(ExcludedWalkTest, AnExcludedFolderIsNeverEntered) {
  const std::string Kept = Dir.Write("kept.exe", "x");
  Dir.Write("locked/hidden.exe", "x");
  Dir.Write("deps/node_modules/lib/a.exe", "x");
  const std::string Locked = platform::WithTrailingDelim(Dir.In("locked"));
  const test::TUnreadableFolder Unlistable(Locked, test::TUnreadableFolder::TReader::ThisThread);
  if (!Unlistable.Refused().empty()) GTEST_SKIP() << Unlistable.Refused();
  Exclude({Dir.In("locked"), "*/node_modules/*"});
  ExpectScan(Dir.Path(), {"checked " + Kept}, 1);
  EXPECT_EQ(Offered, std::vector<std::string>(2, Kept));
}

// An excluded file is not opened (an unreadable one brings no error), not counted as found and
// not offered to plug-ins.
TEST_F(ExcludedWalkTest, AnExcludedFileIsNeitherOpenedNorCountedNorOffered) {
  const std::string Kept = Dir.Write("sub/kept.exe", "x");
  Dir.Write("sub/image.iso.exe", "x");
  const test::TUnreadableFile Unreadable(Dir.In("held.exe"));
  Exclude({"*.iso.exe", Dir.In("held.exe")});
  ExpectScan(Dir.Path(), {"checked " + Kept}, 1);
  EXPECT_EQ(Offered, std::vector<std::string>(2, Kept));
}

// A folder named to be scanned is walked even when excluded itself; the other entries still
// apply inside it. A file is scanned whatever the exclusions.
TEST_F(ExcludedWalkTest, WhatTheUserNamesIsScannedAnyway) {
  const std::string Folder = Dir.MakeDir("skip");
  const std::string Kept = Dir.Write("skip/kept.exe", "x");
  const std::string Pattern = Dir.Write("skip/old.bak.exe", "x");
  Exclude({Dir.In("skip"), "*.bak.exe"});
  ExpectScan(Folder, {"checked " + Kept}, 1);
  Lines.clear();
  ScanFile(Scan, Pattern);
  EXPECT_EQ(Lines, std::vector<std::string>{"checked " + Pattern});
}

}  // namespace
}  // namespace fq
