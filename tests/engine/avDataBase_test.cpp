#include "avDataBase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "avReport.h"
#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "EngineFixtures.h"
#include "HeldFiles.h"
#include "TempDir.h"
#include "fqDirWalk.h"

namespace fq {
namespace {

using test::MakeRecord;
using test::SignatureFileBytes;

// Each record is named after the file that holds it and its place there: "a.av#0".
std::string NamedRecords(const std::string& File, int Count) {
  std::string Bytes;
  for (int K = 0; K < Count; ++K)
    Bytes += SignatureFileBytes({MakeRecord(File + "#" + std::to_string(K), 1, "4D5A")});
  return Bytes;
}

std::vector<std::string> LoadedNames() {
  std::vector<std::string> Names;
  for (std::int32_t K = 0; K < RecordCount; ++K) Names.push_back(DataBase.Records[K].VirNameText());
  return Names;
}

class DataBaseLoad : public testing::Test {
 protected:
  void SetUp() override { ClearDataBase(); }
  void TearDown() override { ClearDataBase(); }
  test::TempDir Dir;
};

TEST_F(DataBaseLoad, LoadsAvFilesOfAnyCaseAndNothingElse) {
  Dir.Write("a.av", NamedRecords("a.av", 2));
  Dir.Write("b.AV", NamedRecords("b.AV", 1));
  Dir.Write("c.txt", NamedRecords("c.txt", 1));
  Dir.Write("x.av.bak", NamedRecords("x.av.bak", 1));
  Dir.Write("y.av/z.av", NamedRecords("z.av", 1));  // a folder named like a signature file
  LoadDataBaseDir(Dir.Path());
  std::vector<std::string> Names = LoadedNames();
  std::sort(Names.begin(), Names.end());
  EXPECT_EQ(Names, (std::vector<std::string>{"a.av#0", "a.av#1", "b.AV#0", "z.av#0"}));
  EXPECT_EQ(RecordCount, 4);
  EXPECT_EQ(DataBase.Records.size(), 4u);
  EXPECT_EQ(DataBase.LastIndex, 3);
}

TEST_F(DataBaseLoad, FollowsTheNameOrderDepthFirstAndTheFileOrder) {
  for (const char* File : {"m.av", "k.av", "sub/p.av", "sub/deeper/q.av", "t.av", "sub/r.av"})
    Dir.Write(File, NamedRecords(std::string(File).substr(std::string(File).rfind('/') + 1), 2));
  std::vector<std::string> Expected;
  for (const char* Name : {"k.av", "m.av", "q.av", "p.av", "r.av", "t.av"}) {
    Expected.push_back(std::string(Name) + "#0");
    Expected.push_back(std::string(Name) + "#1");
  }
  LoadDataBaseDir(Dir.Path());
  EXPECT_EQ(LoadedNames(), Expected);
}

// NTFS lists a folder sorted by name, Linux in an order of its own: the loader takes each folder
// in NTFS's order on every system, so the first match of the same files is the same everywhere.
TEST_F(DataBaseLoad, TheSameFilesGiveTheSameFirstMatchOnEverySystem) {
  struct Case {
    const char* What;
    std::vector<std::string> Files;  // each holds one record, named after it, for "MZ"
    const char* First;
  } Cases[] = {
      {"names in order", {"b.av", "a.av", "c.av"}, "a.av"},
      {"digits before letters", {"z.av", "9.av"}, "9.av"},
      {"capitals among small letters", {"b.av", "C.av", "A.av"}, "A.av"},
      {"an underscore after the letters", {"_first.av", "main.av"}, "main.av"},
      {"a shorter name first", {"ab.av", "a.av"}, "a.av"},
      {"Cyrillic without case", {"Вирус.av", "антивирус.av"}, "антивирус.av"},
      {"a folder at its place among the files", {"b.av", "a/z.av", "c.av"}, "z.av"},
      {"a later folder after the files", {"c/a.av", "b.av"}, "b.av"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    test::TempDir Db;
    for (const std::string& File : C.Files)
      Db.Write(File, SignatureFileBytes({MakeRecord(platform::ExtractFileName(File), 1, "4D5A")}));
    ClearDataBase();
    LoadDataBaseDir(Db.Path());
    const std::int64_t First = test::WalkVerdict(FastSignatureWalk, Db.Write("target", "MZ"));
    ASSERT_GE(First, 0);
    EXPECT_EQ(DataBase.Records[static_cast<std::size_t>(First)].VirNameText(), C.First);
  }
}

TEST_F(DataBaseLoad, CountsWholeRecordsOnly) {
  // The loader reads thousands of records at a time: sizes around its block of 4096 too.
  const std::pair<std::size_t, int> Cases[] = {
      {0, 0}, {311, 0}, {312, 1}, {623, 1}, {724, 2}, {4096 * 312, 4096}, {4097 * 312 + 100, 4097}};
  const std::string AllRecords = NamedRecords("f", 4098);
  for (const auto& [Size, Records] : Cases) {
    SCOPED_TRACE(Size);
    ClearDataBase();
    LoadDataBaseFile(Dir.Write("f.av", AllRecords.substr(0, Size)));
    EXPECT_EQ(RecordCount, Records);
    EXPECT_EQ(DataBase.Records.size(), static_cast<std::size_t>(Records));
    EXPECT_EQ(DataBase.LastIndex, std::max(Records - 1, 0));
    if (Records > 0) {
      EXPECT_EQ(LoadedNames().back(), "f#" + std::to_string(Records - 1));
    }
  }
}

TEST_F(DataBaseLoad, KeepsRecordsAsTheyAre) {
  TVirusRecord Odd = MakeRecord("Kind2", 2, "");
  TVirusRecord LongName = MakeRecord(std::string(51, 'N'), 0, "x");
  LongName.VirNameLength = 200;  // beyond the field: reads as its 51 characters
  LoadDataBaseFile(Dir.Write("f.av", SignatureFileBytes({Odd, LongName})));
  ASSERT_EQ(RecordCount, 2);
  EXPECT_EQ(DataBase.Records[0].SignType, 2);
  EXPECT_EQ(DataBase.Records[0].SignatureText(), "");
  EXPECT_EQ(DataBase.Records[1].VirNameLength, 200);
  EXPECT_EQ(DataBase.Records[1].VirNameText(), std::string(51, 'N'));
}

TVirusRecord WithNameLength(TVirusRecord Rec, std::uint8_t Length) {
  Rec.VirNameLength = Length;
  return Rec;
}

// A file of records no maker of signature files writes (random bytes, say) loads whole, as
// every file does, but the loader counts those records, so that a program can say so.
TEST_F(DataBaseLoad, CountsRecordsThatCannotBeValidAndLoadsThemAll) {
  const struct Case {
    const char* What;
    TVirusRecord Record;
    bool Invalid;
  } Cases[] = {
      {"a fingerprint", MakeRecord("Fp", 0, "44D88612FEA8A8F36DE82E1278ABB02F:68"), false},
      {"a pattern of either case", MakeRecord("Pattern", 1, "4d5A90"), false},
      {"a name of 51 bytes", MakeRecord(std::string(51, 'N'), 1, "4D5A"), false},
      {"a pattern of 255 digits", MakeRecord("Long", 1, std::string(255, 'a')), false},
      {"a name length byte of 52", WithNameLength(MakeRecord("N", 1, "4D5A"), 52), true},
      {"a name length byte of 255", WithNameLength(MakeRecord("N", 0, "x"), 255), true},
      {"kind 2", MakeRecord("Kind", 2, "4D5A"), true},
      {"kind -1", MakeRecord("Kind", -1, "4D5A"), true},
      {"a pattern with a space", MakeRecord("P", 1, "4D 5A"), true},
      {"a pattern with a letter past F", MakeRecord("P", 1, "4G"), true},
      {"an empty pattern", MakeRecord("P", 1, ""), true},
  };
  std::string Mixed;
  std::uint64_t MixedInvalid = 0;
  for (const Case& C : Cases) {
    EXPECT_EQ(CannotBeValid(C.Record), C.Invalid) << C.What;
    Mixed += SignatureFileBytes({C.Record});
    MixedInvalid += C.Invalid;
  }
  // Random bytes across the loader's block of 4096 records, and a partial record at the end.
  Dir.Write("clean.av", SignatureFileBytes({Cases[0].Record, Cases[1].Record}));
  const std::string MixedFile = Dir.Write("mixed.av", Mixed + "partial");
  const std::string NoiseFile =
      Dir.Write("noise.av", test::RandomBytes(5000 * sizeof(TVirusRecord) + 100, 18));

  LoadDataBaseDir(Dir.Path());
  EXPECT_EQ(RecordCount, static_cast<std::int32_t>(2 + std::size(Cases) + 5000));
  const std::vector<TInvalidRecords> Invalid = DataBaseInvalidRecords();
  ASSERT_EQ(Invalid.size(), 2u);
  EXPECT_EQ(Invalid[0].FileName, MixedFile);
  EXPECT_EQ(Invalid[0].Invalid, MixedInvalid);
  EXPECT_EQ(Invalid[0].Records, std::size(Cases));
  EXPECT_EQ(Invalid[1].FileName, NoiseFile);
  EXPECT_EQ(Invalid[1].Invalid, 5000u);
  EXPECT_EQ(Invalid[1].Records, 5000u);
  ClearDataBase();
  EXPECT_TRUE(DataBaseInvalidRecords().empty());
}

TEST_F(DataBaseLoad, AMissingFolderLoadsNothingWithoutAnError) {
  EXPECT_NO_THROW(LoadDataBaseDir(Dir.Path() + "missing/"));
  EXPECT_EQ(RecordCount, 0);
  EXPECT_EQ(DataBase.LastIndex, 0);
}

TEST_F(DataBaseLoad, AFolderWithoutTrailingSeparatorIsLoadedToo) {
  Dir.Write("db/a.av", NamedRecords("a.av", 1));
  LoadDataBaseDir(Dir.Path() + "db");
  EXPECT_EQ(LoadedNames(), std::vector<std::string>{"a.av#0"});
}

// A signature file that cannot be read stops the load there, naming it; what came before
// stays. The tests run as root, where chmod does not deny a read, so an unreadable file named
// like a signature file stands for it (on Linux a FIFO, never opened as a read of it could
// block; on Windows a file held without sharing); chmod 000 is tried as well where it denies.
TEST_F(DataBaseLoad, AnUnreadableFileStopsTheLoadAndKeepsEarlierRecords) {
  for (const char* File : {"a.av", "b.av", "c.av", "d.av"}) Dir.Write(File, NamedRecords(File, 1));
  const std::string Bad = Dir.Path() + "bad.av";
  const test::TUnreadableFile Unreadable(Bad);

  const std::vector<std::string> Before = {"a.av#0", "b.av#0"};  // "bad.av" comes next
  try {
    LoadDataBaseDir(Dir.Path());
    FAIL() << "no error raised";
  } catch (const EDataBaseError& Error) {
    // The file system's answer when it refused the file, kept for the words of a window.
    EXPECT_EQ(std::string(Error.what()).rfind("cannot open signature file \"" + Bad + "\": ", 0),
              0u)
        << Error.what();
    EXPECT_EQ(Error.FileName, Bad);
    ASSERT_TRUE(Error.Problem);
    EXPECT_EQ(CannotOpenReason(*Error.Problem), test::UnreadableSkipReason);
  }
  EXPECT_EQ(LoadedNames(), Before);
  EXPECT_EQ(RecordCount, static_cast<std::int32_t>(Before.size()));
}

TEST_F(DataBaseLoad, AFileWithoutReadPermissionRaises) {
  const std::string Path = Dir.Write("locked.av", NamedRecords("locked.av", 1));
  ASSERT_EQ(::chmod(Path.c_str(), 0), 0);
  const test::TWithoutRootRights AsAnOrdinaryUser;
  if (std::ifstream(Path)) GTEST_SKIP() << "the system lets this user read the file all the same";
  EXPECT_THROW(LoadDataBaseFile(Path), EDataBaseError);
  EXPECT_EQ(RecordCount, 0);
}

// A sparse file stands for a database of any size without taking the room.
std::string SparseFile(const test::TempDir& Dir, std::uint64_t Records) {
  const std::string Path = Dir.Write("huge.av", "");
  test::ResizeSparse(Path, Records * sizeof(TVirusRecord));
  return Path;
}

TEST_F(DataBaseLoad, ADatabaseBeyondTheRecordCounterIsRefusedAtOnce) {
  Dir.Write("a.av", NamedRecords("a.av", 1));
  LoadDataBaseFile(Dir.Path() + "a.av");
  const std::string Huge = SparseFile(Dir, INT32_MAX);
  try {
    LoadDataBaseFile(Huge);
    FAIL() << "no error raised";
  } catch (const EDataBaseError& Error) {
    EXPECT_EQ(std::string(Error.what()),
              "cannot load signature file \"" + Huge +
                  "\": with its 2147483647 records the database would hold more than 2147483647");
  }
  EXPECT_EQ(RecordCount, 1);
}

// The address space can be capped only where the system has resource limits.
#if __has_include(<sys/resource.h>)
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AllocationFailureThrows = false;  // the sanitizer ends the process instead
#else
constexpr bool AllocationFailureThrows = true;
#endif

// The address space is capped for the time of the load below what the file's records take even
// kept compactly (an offset and three bytes each, when all is zero).
TEST_F(DataBaseLoad, ADatabaseBeyondMemoryIsAnErrorThatSaysSo) {
  if (!AllocationFailureThrows) GTEST_SKIP() << "allocation failures end sanitized processes";
  const std::string Huge = SparseFile(Dir, (std::uint64_t{3} << 30) / 7);
  rlimit Saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &Saved), 0);
  rlimit Capped = Saved;
  Capped.rlim_cur = 1u << 30;
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &Capped), 0);
  std::string Message;
  try {
    LoadDataBaseFile(Huge);
  } catch (const EDataBaseError& Error) {
    Message = Error.what();
  }
  ::setrlimit(RLIMIT_AS, &Saved);
  EXPECT_EQ(Message,
            "cannot load signature file \"" + Huge + "\": not enough memory for its records");
  EXPECT_EQ(RecordCount, 0);
}
#endif

TEST_F(DataBaseLoad, ReadSignatureFileLeavesTheDataBaseAlone) {
  const std::string Path = Dir.Write("a.av", NamedRecords("a.av", 3) + "tail");
  const std::vector<TVirusRecord> Records = ReadSignatureFile(Path);
  ASSERT_EQ(Records.size(), 3u);
  EXPECT_EQ(Records[2].VirNameText(), "a.av#2");
  EXPECT_EQ(RecordCount, 0);
  EXPECT_THROW(ReadSignatureFile(Dir.Path() + "missing.av"), EDataBaseError);
}

}  // namespace
}  // namespace fq
