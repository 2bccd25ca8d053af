#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "FolderLinks.h"
#include "HeldFiles.h"
#include "TempDir.h"
#include "fqCodePage.h"
#include "fqConsole.h"
#include "fqDirWalk.h"
#include "fqDrives.h"
#include "fqFile.h"
#include "fqGuardedCall.h"
#include "fqMountInfo.h"

namespace fq::platform {
namespace {

TEST(ExtractFileExt, TakesTheLastDotOfTheNameOnly) {
  const std::pair<const char*, const char*> Cases[] = {
      {"/a/b.tar.gz", ".gz"}, {"/a/README", ""},         {"/a.b/README", ""},
      {"/a/file.", "."},      {"/a/.hidden", ".hidden"}, {"a:b\\c.EXE", ".EXE"},
  };
  for (const auto& [Path, Ext] : Cases) EXPECT_EQ(ExtractFileExt(Path), Ext) << Path;
}

// One helper ends every folder path, mount point and registry key: a separator is added only
// where none of the accepted ones ends the text already, and an empty text gets one.
TEST(WithTrailingSeparator, AddsTheFirstSeparatorOnlyWhereNoneEndsTheText) {
  const struct {
    const char* Text;
    const char* Separators;
    const char* Expected;
  } Cases[] = {
      {"/home/u", "/", "/home/u/"},
      {"/home/u/", "/", "/home/u/"},
      {"", "/", "/"},
      {"Directory", "\\", "Directory\\"},
      {"Drive\\", "\\", "Drive\\"},
      {"C:\\Data/", "\\/", "C:\\Data/"},
      {"C:\\Data", "\\/", "C:\\Data\\"},
      {"key/", "\\", "key/\\"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(WithTrailingSeparator(Case.Text, Case.Separators), Case.Expected) << Case.Text;
  EXPECT_EQ(WithTrailingDelim("dir"), std::string("dir") + PathDelim);
  EXPECT_EQ(WithTrailingDelim(std::string("dir") + PathDelim), std::string("dir") + PathDelim);
}

// Also where a listing called the entry a regular file a moment ago: what stands there at the
// open is checked all the same, and never blocks the open.
TEST(FileOpen, RefusesWhatIsNotARegularFile) {
  test::TempDir Dir;
  const std::string Held = Dir.Path() + "pipe";
  const test::TUnreadableFile Unreadable(Held);
  const std::string Device = PathDelim == '/' ? "/dev/null" : "NUL";
  for (const Listed Kind : {Listed::Unknown, Listed::RegularFile}) {
    OpenFailure Why;
    for (const std::string& Path : {Held, Dir.Path(), Dir.Path() + "missing", Device})
      EXPECT_FALSE(File::Open(Path, Access::Read, Share::ReadWrite, Why, Kind)) << Path;
    const auto Opened = File::Open(Dir.Write("f", "xyz"), Access::Read, Share::None, Why, Kind);
    ASSERT_TRUE(Opened);
    EXPECT_EQ(Opened->SizeAtOpen(), 3u);
  }
}

// The walk says which entries its listing called regular files: a link, whatever it leads to,
// is left for the open to look at.
TEST(WalkTree, TellsWhichEntriesTheListingCalledRegularFiles) {
  test::TempDir Dir;
  const std::string Plain = Dir.Write("plain", "x");
  std::map<std::string, Listed> Kinds;
  std::map<std::string, Listed> Expected{{"plain", Listed::RegularFile}};
  if (PathDelim == '/') {
    std::filesystem::create_symlink(Plain, Dir.Path() + "link");
    Expected["link"] = Listed::Unknown;
  }
  WalkVisitor Visitor;
  Visitor.OnFile = [&](const WalkEntry& Entry) { Kinds[Entry.Name] = Entry.Kind; };
  WalkTree(Dir.Path(), Visitor);
  EXPECT_EQ(Kinds, Expected);
}

// The null device is a character device, not a terminal: a tool whose stderr goes there draws no
// progress line.
TEST(StderrIsTerminal, NotForTheNullDevice) {
  std::fflush(stderr);
  const int Kept = ::dup(::fileno(stderr));
  ASSERT_GE(Kept, 0);
  ASSERT_TRUE(std::freopen(PathDelim == '/' ? "/dev/null" : "NUL", "w", stderr));
  const bool Terminal = StderrIsTerminal();
  std::fflush(stderr);
  ::dup2(Kept, ::fileno(stderr));
  ::close(Kept);
  EXPECT_FALSE(Terminal);
}

// Every message that names a file that could not be read says why, whatever letters the name
// holds.
TEST(WhyFileCannotOpen, TellsWhyForAnyName) {
  test::TempDir Dir;
  for (const std::string Name : {"held.exe", "Вирус.exe", "日本語.exe"}) {
    const test::TUnreadableFile Unreadable(Dir.Path() + Name);
    EXPECT_EQ(WhyFileCannotOpen(Dir.Path() + Name), test::UnreadableReason) << Name;
    EXPECT_EQ(WhyFileCannotOpen(Dir.MakeDir(Name + ".d")), "it is a folder") << Name;
    EXPECT_EQ(WhyFileCannotOpen(Dir.Path() + "нет-" + Name), std::strerror(ENOENT)) << Name;
  }
}

TEST(WalkTree, NeverEntersAPseudoFileSystem) {
  if (PathDelim != '/') GTEST_SKIP() << "Linux only: /proc under Wine is a folder of drive Z:";
  int Files = 0;
  WalkVisitor Visitor;
  Visitor.OnFile = [&](const WalkEntry&) { ++Files; };
  WalkTree("/proc/", Visitor);
  EXPECT_EQ(Files, 0);
}

// One mount table and one list of pseudo file systems: each one mounted here is no drive and is
// never walked into.
TEST(MountTable, PseudoFileSystemsAreNoDrivesAndAreNeverWalked) {
  if (PathDelim != '/') GTEST_SKIP() << "Linux only: Windows has no mount table";
  const std::vector<Drive> Drives = LogicalDrives();
  int Pseudo = 0;
  for (const MountEntry& Mount : ReadMountTable()) {
    if (!IsPseudoFileSystem(Mount.Type)) continue;
    ++Pseudo;
    EXPECT_TRUE(std::none_of(Drives.begin(), Drives.end(), [&](const Drive& Known) {
      return Known.Root == Mount.Point;
    })) << Mount.Point;
    int Files = 0;
    WalkVisitor Visitor;
    Visitor.OnFile = [&](const WalkEntry&) { ++Files; };
    WalkTree(Mount.Point, Visitor);
    EXPECT_EQ(Files, 0) << Mount.Point << " (" << Mount.Type << ")";
  }
  EXPECT_GT(Pseudo, 0) << "not even /proc is mounted";
}

TEST(WalkTree, TakesAFolderWithOrWithoutItsSeparatorAndNeverAnEmptyPath) {
  test::TempDir Dir;
  const std::string File = Dir.Write("sub/f", "x");
  const std::string Sub = Dir.Path() + "sub";
  const std::pair<std::string, std::vector<std::string>> Cases[] = {
      {Sub + PathDelim, {File}}, {Sub, {File}}, {"", {}}};
  for (const auto& [Folder, Expected] : Cases) {
    std::vector<std::string> Files;
    WalkVisitor Visitor;
    // Bounded, should an empty path ever start a walk of the root.
    Visitor.ShouldStop = [&] { return Files.size() > 1; };
    Visitor.OnFile = [&](const WalkEntry& Entry) { Files.push_back(Entry.Path); };
    WalkTree(Folder, Visitor);
    EXPECT_EQ(Files, Expected) << "'" << Folder << "'";
  }
}

// The folders a walk tells its visitor it could not list, each as "PATH REASON".
std::vector<std::string> FoldersNotListed(const std::string& Walked) {
  std::vector<std::string> Told;
  WalkVisitor Visitor;
  Visitor.OnFolderError = [&](const std::string& Path, const OpenFailure& Reason) {
    Told.push_back(Path + " " + Reason.Words);
  };
  WalkTree(Walked, Visitor);
  return Told;
}

// A folder that exists but cannot be listed is told to the visitor with the system's reason,
// whether it is the folder walked or one inside it.
TEST(WalkTree, TellsOfAFolderThatCannotBeListed) {
  test::TempDir Dir;
  Dir.Write("locked/inside.txt", "x");
  const std::string Locked = WithTrailingDelim(Dir.In("locked"));
  const test::TUnreadableFolder Unlistable(Locked, test::TUnreadableFolder::TReader::ThisThread);
  if (!Unlistable.Refused().empty()) GTEST_SKIP() << Unlistable.Refused();
  for (const std::string& Walked : {Locked, Dir.Path()}) {
    SCOPED_TRACE(Walked);
    EXPECT_EQ(FoldersNotListed(Walked),
              std::vector<std::string>{Locked + " " + test::UnlistableReason});
  }
}

// A missing folder, or a file named as a folder, is no folder that could not be listed.
TEST(WalkTree, AMissingFolderOrAFileIsNoFolderThatCannotBeListed) {
  test::TempDir Dir;
  const std::string File = Dir.Write("file.txt", "x");
  for (const std::string& Walked :
       {Dir.Path() + "missing", Dir.Path() + "missing/deeper", File, File + PathDelim})
    EXPECT_EQ(FoldersNotListed(Walked), std::vector<std::string>{}) << Walked;
}

TEST(WalkTree, ShouldStopEndsTheWholeWalk) {
  test::TempDir Dir;
  for (const char* Name : {"a/1", "a/2", "b/3", "c"}) Dir.Write(Name, "x");
  int Files = 0;
  WalkVisitor Visitor;
  Visitor.ShouldStop = [&] { return Files == 1; };
  Visitor.OnFile = [&](const WalkEntry&) { ++Files; };
  WalkTree(Dir.Path(), Visitor);
  EXPECT_EQ(Files, 1);
}

std::vector<std::string> FilesWalkedFrom(const std::string& Folder) {
  std::vector<std::string> Files;
  WalkVisitor Visitor;
  Visitor.OnFile = [&](const WalkEntry& Entry) { Files.push_back(Entry.Path); };
  WalkTree(Folder, Visitor);
  return Files;
}

// The walk reaches folders at any depth and hands out full paths longer than one system call
// takes (PATH_MAX, 4096 bytes on Linux): every file operation takes such a path too.
TEST(LongPaths, EveryFileOperationTakesAPathTheWalkMakes) {
  test::TempDir Dir;
  const std::string Deep = test::WriteDeepFile(Dir.Path(), 5000, "eicar.com", "content");
  if (Deep.empty()) GTEST_SKIP() << "the system makes no path past its limit";
  const std::string Folder = Deep.substr(0, Deep.rfind('/') + 1);
  const std::string FolderName = ExtractFileName(Folder.substr(0, Folder.size() - 1));
  ASSERT_GE(Folder.size(), 4096u);
  const auto Reads = [](const std::string& Path) {
    auto File = File::Open(Path, Access::Read, Share::None);
    char Buffer[16];
    return File && File->ReadUpTo(Buffer, sizeof Buffer) == 7 &&
           std::string(Buffer, 7) == "content";
  };
  const std::pair<const char*, std::function<bool()>> Cases[] = {
      {"opened and read", [&] { return Reads(Deep); }},
      {"opened through '..'", [&] { return Reads(Folder + "../" + FolderName + "/eicar.com"); }},
      {"exists as a file", [&] { return FileExists(Deep) && !DirectoryExists(Deep); }},
      {"its folder exists", [&] { return DirectoryExists(Folder) && !FileExists(Folder); }},
      {"its size is known", [&] { return FileSizeOf(Deep) == 7u; }},
      {"a missing file has no size", [&] { return !FileSizeOf(Folder + "missing"); }},
      {"a missing file is named missing",
       [&] { return WhyFileCannotOpen(Folder + "missing") == std::strerror(ENOENT); }},
      {"its folder is named a folder",
       [&] { return WhyFileCannotOpen(Folder) == "it is a folder"; }},
      {"walked from the top",
       [&] { return FilesWalkedFrom(Dir.Path()) == std::vector<std::string>{Deep}; }},
      {"walked from its own folder",
       [&] { return FilesWalkedFrom(Folder) == std::vector<std::string>{Deep}; }},
      {"renamed and back",
       [&] {
         return RenameWithoutReplacing(Deep, Folder + "moved.com") && !FileExists(Deep) &&
                RenameWithoutReplacing(Folder + "moved.com", Deep) && Reads(Deep);
       }},
      {"deleted", [&] { return DeleteFile(Deep) && !FileExists(Deep); }},
  };
  for (const auto& [What, Works] : Cases) EXPECT_TRUE(Works()) << What;
}

// A rename that never replaces: a file or a folder at the new name stays as it was, and the file
// keeps its old name; a file that is not there is an error that names both paths.
TEST(RenameWithoutReplacing, RenamesOnlyToANameThatIsFree) {
  test::TempDir Dir;
  const std::string From = Dir.Write("from.txt", "moved");
  const std::string Taken = Dir.Write("taken.txt", "was here");
  const std::string Folder = Dir.MakeDir("folder");
  for (const std::string& To : {Taken, Folder}) {
    SCOPED_TRACE(To);
    EXPECT_FALSE(RenameWithoutReplacing(From, To));
    EXPECT_EQ(test::ReadWholeFile(From), "moved");
  }
  EXPECT_EQ(test::ReadWholeFile(Taken), "was here");
  EXPECT_TRUE(RenameWithoutReplacing(From, Dir.In("free.txt")));
  EXPECT_FALSE(FileExists(From));
  EXPECT_EQ(test::ReadWholeFile(Dir.In("free.txt")), "moved");
  try {
    RenameWithoutReplacing(From, Dir.In("other.txt"));
    ADD_FAILURE() << "a missing file renamed";
  } catch (const std::system_error& Error) {
    EXPECT_NE(std::string(Error.what()).find(From), std::string::npos) << Error.what();
  }
}

// A relative path is made absolute against the current folder; an absolute one stays as it is.
TEST(AbsolutePath, PutsTheCurrentFolderBeforeARelativePath) {
  test::TempDir Dir;
  const test::CurrentFolderScope InDir(Dir.Path());
  const std::string Current = Dir.Path().substr(0, Dir.Path().size() - 1);
  const std::pair<std::string, std::string> Cases[] = {
      {"a.exe", Dir.In("a.exe")},
      {"sub/a.exe", Dir.In("sub/a.exe")},
      {"./sub/a.exe", Dir.In("sub/a.exe")},
      {".", Current},
      {Dir.In("elsewhere/a.exe"), Dir.In("elsewhere/a.exe")},
  };
  for (const auto& [Path, Absolute] : Cases) EXPECT_EQ(AbsolutePath(Path), Absolute) << Path;
}

// A lock held keeps out whoever wants a conflicting one until it goes or is shared; shared
// locks keep out only an exclusive one.
TEST(FileLock, KeepsOutOnlyWhatConflicts) {
  using enum FileLock::Mode;
  test::TempDir Dir;
  const std::string Path = Dir.Path() + "set.lock";
  const struct {
    FileLock::Mode Held, Wanted;
    bool Waits;
  } Cases[] = {
      {Shared, Shared, false},
      {Shared, Exclusive, true},
      {Exclusive, Shared, true},
      {Exclusive, Exclusive, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Held == Exclusive) + " then " +
                 std::to_string(C.Wanted == Exclusive));
    std::optional<FileLock> Held(std::in_place, Path, C.Held);
    std::atomic<bool> Got{false};
    std::thread Other([&] {
      const FileLock Wanted(Path, C.Wanted);
      Got = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Got.load(), !C.Waits);
    Held.reset();
    Other.join();
    EXPECT_TRUE(Got);
  }
  // Shared by its holder, an exclusive lock lets a shared one in.
  std::optional<FileLock> Held(std::in_place, Path, Exclusive);
  Held->Share();
  std::atomic<bool> Reader{false};
  std::thread Other([&] {
    const FileLock Wanted(Path, Shared);
    Reader = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Reader);
  Held.reset();
  Other.join();
}

// The order of NTFS listings: letters without case, then the names that differ only in case.
TEST(NameSortsBefore, SortsAsNtfsListsAFolder) {
  const std::pair<const char*, const char*> InOrder[] = {
      {"a.av", "b.av"},  {"A.av", "b.av"},       {"a.av", "B.av"}, {"9.av", "a.av"},
      {"Z.av", "_a.av"}, {"z.av", "_a.av"},      {"a", "a.av"},    {"a.av", "ab.av"},
      {"A.av", "a.av"},  {"антивирус", "Вирус"}, {"ёж", "Жук"},    {"Éa", "éb"},
      {"z", "\xc3\xa0"}, {"a\x80", "a\xc3\xa0"},
  };
  for (const auto& [First, Second] : InOrder) {
    EXPECT_TRUE(NameSortsBefore(First, Second)) << First << " < " << Second;
    EXPECT_FALSE(NameSortsBefore(Second, First)) << Second << " < " << First;
  }
  EXPECT_FALSE(NameSortsBefore("a.av", "a.av"));
}

// A text read a piece at a time gives the lines of the whole text, wherever it is cut.
TEST(LineSplitter, GivesTheLinesOfTheWholeTextWhereverItIsCut) {
  const std::string Texts[] = {"a\r\nb\n", "a\r\r\nb", "\n\nc",        "x\r",
                               "",         "one line", "a\rb\r\n\r\n", "\r\n\r"};
  for (const std::string& Text : Texts) {
    for (std::size_t Cut = 0; Cut <= Text.size(); ++Cut) {
      std::vector<std::string> Lines;
      std::vector<std::uint64_t> Numbers;
      LineSplitter Splitter(100, [&](std::string_view Line, std::uint64_t Number, std::uint64_t) {
        Lines.emplace_back(Line);
        Numbers.push_back(Number);
      });
      Splitter.Feed(std::string_view(Text).substr(0, Cut));
      Splitter.Feed(std::string_view(Text).substr(Cut));
      Splitter.Finish();
      EXPECT_EQ(Lines, SplitLines(Text)) << testing::PrintToString(Text) << " cut at " << Cut;
      for (std::size_t I = 0; I < Numbers.size(); ++I) EXPECT_EQ(Numbers[I], I + 1);
    }
  }
}

TEST(LineSplitter, KeepsNoMoreOfALineThanItsLimitAndTellsItsLength) {
  std::vector<std::pair<std::string, std::uint64_t>> Lines;
  LineSplitter Splitter(4, [&](std::string_view Line, std::uint64_t, std::uint64_t Length) {
    Lines.emplace_back(Line, Length);
  });
  for (const char* Piece : {"abc", "defgh\n", "xy\n", "0123456789"}) Splitter.Feed(Piece);
  Splitter.Finish();
  const std::vector<std::pair<std::string, std::uint64_t>> Expected = {
      {"abcd", 8}, {"xy", 2}, {"0123", 10}};
  EXPECT_EQ(Lines, Expected);
}

// What a writer writes replaces the file at Commit and not before; a writer dropped before
// leaves the file as it was and nothing beside it.
TEST(AtomicFileWriter, ReplacesTheFileOnlyAtCommit) {
  test::TempDir Dir;
  const std::string File = Dir.Write("out.av", "previous");
  const auto Entries = [&] {
    return std::distance(std::filesystem::directory_iterator(test::FsPath(Dir.Path())), {});
  };
  {
    AtomicFileWriter Dropped(File);
    Dropped.Write(std::string(3 << 20, 'x'));  // more than it gathers before writing
    EXPECT_EQ(test::ReadWholeFile(File), "previous");
  }
  EXPECT_EQ(test::ReadWholeFile(File), "previous");
  EXPECT_EQ(Entries(), 1);
  AtomicFileWriter Writer(File);
  std::string Expected;
  for (int Piece = 0; Piece < 200000; ++Piece) {
    const std::string Text = std::to_string(Piece) + ",";
    Writer.Write(Text);
    Expected += Text;
  }
  EXPECT_EQ(test::ReadWholeFile(File), "previous");
  Writer.Commit();
  EXPECT_EQ(test::ReadWholeFile(File), Expected);
  EXPECT_EQ(Entries(), 1);
}

TEST(CodePage, CyrillicRoundTripsAndHasTwoCases) {
  const std::string Utf8 = "Вирус Ёё";
  bool Lossless = false;
  const std::string Cp = Utf8ToCp1251(Utf8, &Lossless);
  EXPECT_TRUE(Lossless);
  EXPECT_EQ(Cp, "\xC2\xE8\xF0\xF3\xF1 \xA8\xB8");
  EXPECT_EQ(Cp1251ToUtf8(Cp), Utf8);
  EXPECT_EQ(Utf8Characters(Utf8), 8u) << "a column per character, not per byte";
  EXPECT_EQ(Cp1251Upper(0xE8), 0xC8);
  EXPECT_EQ(Cp1251Lower(0xA8), 0xB8);
  EXPECT_EQ(Cp1251Upper('1'), '1');
}

// What returns or throws passes a guarded call unchanged, nested calls included.
TEST(CallGuarded, PassesResultsAndExceptionsThrough) {
  EXPECT_EQ(CallGuarded([] { return CallGuarded([] { return 42; }) + 1; }), 43);
  int Calls = 0;
  CallGuarded([&] { ++Calls; });
  EXPECT_EQ(Calls, 1);
  EXPECT_THROW(CallGuarded([] { throw std::runtime_error("inner"); }), std::runtime_error);
}

}  // namespace
}  // namespace fq::platform
