// fqscan and the quarantine beside it: --quarantine moves infected files in after the scan,
// --quarantine-list, --restore [--to] and --quarantine-delete manage it from a script; each with
// its lines and its exit status. Every test runs a copy of fqscan in a program folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CliFixtures.h"
#include "FolderLinks.h"
#include "TempDir.h"
#include "fqDirWalk.h"
#include "fqFile.h"

namespace fq::test {
namespace {

namespace fs = std::filesystem;

const std::string Moved = " Помещен в карантин >> ";
// Compared with OutLines as printed, so a time stamp on a restore line would fail the test; Moved
// is looked for after UntimedLines has cut the stamps.
const std::string Restored = " Восстановлен из карантина >> ";
// In upper case because the listing's MD5 field is compared as plain text.
const std::string EicarMD5 = "44D88612FEA8A8F36DE82E1278ABB02F";

// The quarantine folder lies beside the running program, so a private copy keeps the tests'
// entries apart and leaves the built program's own folder untouched.
class FqScanQuarantineTest : public ::testing::Test {
 protected:
  // Members are initialized before this body runs, so the program folder already exists when the
  // first copy is made.
  FqScanQuarantineTest() {
    const fs::path Source(FsPath(FqScan));
    fs::copy_file(Source, FsPath(Program) / Source.filename());
    FqScanCopy = Program + Source.filename().string();  // ASCII
    // copy_file does not make missing folders, so DataBases must exist before main.av is copied
    // into it.
    fs::create_directory(FsPath(Program + "DataBases"));
    fs::copy_file(Source.parent_path() / "DataBases" / "main.av",
                  FsPath(Program + "DataBases") / "main.av");
  }

  TRunResult Run(const std::vector<std::string>& Args) const {
    return RunProgram(FqScanCopy, Args);
  }
  // The fields of each --quarantine-list line.
  std::vector<std::vector<std::string>> ListFields() const {
    // Starts the program anew, so the rows show what earlier runs left on disk, not state kept in
    // memory.
    const TRunResult Listing = Run({"--quarantine-list"});
    EXPECT_EQ(Listing.ExitCode, 0) << Listing.Err;
    std::vector<std::vector<std::string>> Rows;
    for (const std::string& Line : Listing.OutLines())
      Rows.push_back(platform::SplitOn(Line, '\t'));
    return Rows;
  }

  // Must stay declared before Program, whose initializer calls Dir.MakeDir; members are
  // initialized in the order of their declaration.
  TempDir Dir;
  const std::string Program = Dir.MakeDir("program");
  std::string FqScanCopy;
};

// One long life cycle in which each stage needs the one before: both files go in, the first
// returns to its old path, the second is refused there and restored elsewhere, then the first goes
// in again and is deleted.
TEST_F(FqScanQuarantineTest, InfectedFilesAreMovedInListedRestoredAndDeleted) {
  const std::string First = Dir.Write("tree/eicar.com", EicarTestString());
  const std::string Second = Dir.Write("tree/sub/eicar.com", EicarTestString());
  const std::string Clean = Dir.Write("tree/clean.exe", "nothing to see");
  const TRunResult Scan = Run({"--quarantine", Dir.In("tree")});
  EXPECT_EQ(Scan.ExitCode, 1) << Scan.Err;
  EXPECT_TRUE(Scan.Err.empty()) << Scan.Err;
  const std::vector<std::string> Lines = UntimedLines(Scan);
  EXPECT_TRUE(Contains(Lines, Moved + First));
  EXPECT_TRUE(Contains(Lines, Moved + Second));
  EXPECT_FALSE(fs::exists(FsPath(First)));
  EXPECT_FALSE(fs::exists(FsPath(Second)));
  EXPECT_TRUE(fs::exists(FsPath(Clean)));

  // One line per entry: id, state, time, size, MD5, virus, member, path.
  std::vector<std::vector<std::string>> Rows = ListFields();
  // An ASSERT, because Rows[0] and Rows[1] are indexed below.
  ASSERT_EQ(Rows.size(), 2u);
  std::vector<std::string> Paths;
  for (const auto& Row : Rows) {
    ASSERT_EQ(Row.size(), 8u);
    EXPECT_EQ(Row[1], "ok");
    EXPECT_EQ(Row[3], std::to_string(EicarTestString().size()));
    EXPECT_EQ(Row[4], EicarMD5);
    EXPECT_EQ(Row[5], "EICAR-Test-File");
    EXPECT_EQ(Row[6], "");
    Paths.push_back(Row[7]);
  }
  // The listing order of the two entries is not relied on: paths are sorted here, and the ids
  // below are picked by path.
  std::sort(Paths.begin(), Paths.end());
  EXPECT_EQ(Paths, (std::vector<std::string>{First, Second}));
  // Both ids are references into Rows, so they must not be used once Rows is filled again further
  // down.
  const std::string& FirstId = Rows[0][7] == First ? Rows[0][0] : Rows[1][0];
  const std::string& SecondId = Rows[0][7] == First ? Rows[1][0] : Rows[0][0];

  // A restore to the original path, folders made again; never over an existing file.
  fs::remove_all(FsPath(Dir.In("tree")));
  TRunResult Restore = Run({"--restore", FirstId});
  EXPECT_EQ(Restore.ExitCode, 0) << Restore.Err;
  EXPECT_EQ(Restore.OutLines(), std::vector<std::string>{Restored + First});
  EXPECT_EQ(ReadWholeFile(First), EicarTestString());
  // Takes up the second entry's original path, so the restore that follows has to fail and leave
  // this text as it is.
  Dir.Write("tree/sub/eicar.com", "a newer file");
  Restore = Run({"--restore", SecondId});
  EXPECT_EQ(Restore.ExitCode, 2);
  EXPECT_EQ(Restore.ErrLines(),
            std::vector<std::string>{"fqscan: запись " + SecondId +
                                     " не восстановлена: файл уже существует: " + Second});
  EXPECT_EQ(ReadWholeFile(Second), "a newer file");
  const std::string Picked = Dir.In("picked");
  // The same id works again, so the refused restore must have kept the entry. With --to, the file
  // lands directly in the given folder under its bare name, without tree/sub.
  Restore = Run({"--restore", SecondId, "--to", Picked});
  EXPECT_EQ(Restore.ExitCode, 0) << Restore.Err;
  const std::string Into = platform::WithTrailingDelim(Picked) + "eicar.com";
  EXPECT_EQ(Restore.OutLines(), std::vector<std::string>{Restored + Into});
  EXPECT_EQ(ReadWholeFile(Into), EicarTestString());
  // Both entries have been restored by now, and a restore takes its entry out of the quarantine.
  EXPECT_TRUE(ListFields().empty());

  // Deleted for good; an id that names no entry is refused.
  ASSERT_EQ(Run({"--quarantine", First}).ExitCode, 1);
  Rows = ListFields();
  ASSERT_EQ(Rows.size(), 1u);
  const TRunResult Delete = Run({"--quarantine-delete", Rows[0][0]});
  EXPECT_EQ(Delete.ExitCode, 0) << Delete.Err;
  EXPECT_EQ(Delete.OutLines(),
            std::vector<std::string>{"Удалена из карантина запись " + Rows[0][0]});
  EXPECT_TRUE(ListFields().empty());
  // Looks at the disk as well as the listing: a file left behind by the delete or by the earlier
  // restores would show here. The folder itself must remain, as is_empty throws on a missing path.
  EXPECT_TRUE(fs::is_empty(FsPath(Program + "Quarantine")));
  // The id was valid until the delete above, so both commands are tried with an entry that is gone
  // rather than with a malformed id.
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{"--quarantine-delete", Rows[0][0]},
        std::vector<std::string>{"--restore", Rows[0][0]}}) {
    const TRunResult Refused = Run(Args);
    EXPECT_EQ(Refused.ExitCode, 2);
    ASSERT_EQ(Refused.ErrLines().size(), 1u);
    EXPECT_TRUE(Refused.ErrLines()[0].ends_with(": в карантине нет записи " + Rows[0][0]))
        << Refused.Err;
  }
}

// The exit status stays 1 when infected files were found and moved; a move that fails makes it
// 2 and says why, and the file stays where it was.
TEST_F(FqScanQuarantineTest, AMoveThatFailsMakesTheExitStatusTwo) {
  const std::string Eicar = Dir.Write("eicar.com", EicarTestString());
  const std::string Clean = Dir.Write("clean.com", "nothing to see");
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    // Puts a plain file where the quarantine folder belongs, so that a move cannot succeed.
    bool QuarantineIsAFile;
    int Exit;
    std::vector<std::string> Err;
  } Cases[] = {
      {"a clean file", {"--quarantine", Clean}, false, 0, {}},
      {"an infected file, not moved without the option", {Eicar}, true, 1, {}},
      {"an infected file whose move fails",
       {"--quarantine", Clean, Eicar},
       true,
       2,
       {"fqscan: " + Eicar + ": не помещен в карантин: на месте папки карантина находится файл: " +
        Program + "Quarantine"}},
  };
  // The order of the cases matters: the file in the way is not removed between them, so a case
  // that needs the place free must come before the first one that sets the flag.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.QuarantineIsAFile) Dir.Write("program/Quarantine", "in the way");
    const TRunResult Scan = Run(C.Args);
    EXPECT_EQ(Scan.ExitCode, C.Exit);
    EXPECT_EQ(Scan.ErrLines(), C.Err);
    // Holds for each case, and the next case depends on it, since all of them share this one file.
    EXPECT_EQ(ReadWholeFile(Eicar), EicarTestString());
  }
}

// A link given or met in a tree leads to the infected bytes: the file it leads to is moved in and
// listed under its own path, and a restore puts it back where the link still leads.
TEST_F(FqScanQuarantineTest, ALinkToAnInfectedFileMovesInTheFileItLeadsTo) {
  const std::string Target = Dir.Write("elsewhere/eicar.com", EicarTestString());
  const std::string Link = Dir.In("tree/eicar.com");
  fs::create_directories(FsPath(Dir.In("tree")));
  if (const std::string NoLink = MakeFileLink(Link, "../elsewhere/eicar.com"); !NoLink.empty())
    GTEST_SKIP() << NoLink;
  const TRunResult Scan = Run({"--quarantine", Link});
  EXPECT_EQ(Scan.ExitCode, 1) << Scan.Err;
  EXPECT_FALSE(fs::exists(FsPath(Target)));
  const std::vector<std::vector<std::string>> Rows = ListFields();
  ASSERT_EQ(Rows.size(), 1u);
  ASSERT_EQ(Rows[0].size(), 8u);
  EXPECT_EQ(FsPath(Rows[0][7]), fs::weakly_canonical(FsPath(Target)));
  const TRunResult Restore = Run({"--restore", Rows[0][0]});
  EXPECT_EQ(Restore.ExitCode, 0) << Restore.Err;
  EXPECT_EQ(ReadWholeFile(Link), EicarTestString());
}

// A file named relative to the current folder is listed under its whole path, and a restore
// from another current folder puts it back where it was, not below that folder.
TEST_F(FqScanQuarantineTest, ARelativePathIsRestoredWhereTheFileWas) {
  const std::string Eicar = Dir.Write("tree/sub/eicar.com", EicarTestString());
  {
    const CurrentFolderScope InTree(Dir.In("tree"));
    ASSERT_EQ(Run({"--quarantine", "sub/eicar.com"}).ExitCode, 1);
  }
  const std::vector<std::vector<std::string>> Rows = ListFields();
  ASSERT_EQ(Rows.size(), 1u);
  ASSERT_EQ(Rows[0].size(), 8u);
  EXPECT_EQ(Rows[0][7], Eicar);
  const CurrentFolderScope InOther(Dir.MakeDir("other"));
  const TRunResult Restore = Run({"--restore", Rows[0][0]});
  EXPECT_EQ(Restore.ExitCode, 0) << Restore.Err;
  EXPECT_EQ(Restore.OutLines(), std::vector<std::string>{Restored + Eicar});
  EXPECT_EQ(ReadWholeFile(Eicar), EicarTestString());
  EXPECT_FALSE(fs::exists(FsPath(Dir.In("other/sub"))));
}

TEST_F(FqScanQuarantineTest, JsonSaysWhichEntryAFileBecame) {
  const std::string Eicar = Dir.Write("eicar.com", EicarTestString());
  const TRunResult Scan = Run({"--json", "--quarantine", Eicar});
  EXPECT_EQ(Scan.ExitCode, 1) << Scan.Err;
  const std::vector<std::vector<std::string>> Rows = ListFields();
  ASSERT_EQ(Rows.size(), 1u);
  // The id comes from a separate listing run, so the event and the stored entry must agree on it.
  // JsonText is needed for paths with backslashes.
  EXPECT_TRUE(Contains(Scan.OutLines(), "{\"event\":\"quarantined\",\"path\":\"" + JsonText(Eicar) +
                                            "\",\"id\":\"" + Rows[0][0] + "\"}"))
      << Scan.Out;
}

TEST_F(FqScanQuarantineTest, ADamagedEntryIsListedWithWhyAndTheOthersStayWhole) {
  ASSERT_EQ(Run({"--quarantine", Dir.Write("eicar.com", EicarTestString())}).ExitCode, 1);
  // The text has no "=", which is the very reason the listing must give. The entry's id is this
  // file name without .qinfo.
  Dir.Write("program/Quarantine/20000101-000000-00000000.qinfo", "no record at all");
  const std::vector<std::vector<std::string>> Rows = ListFields();
  ASSERT_EQ(Rows.size(), 2u);
  // A damaged entry still fills eight fields, with the reason in place of the state, so scripts
  // can split each line alike. The test expects it ahead of the entry just made.
  EXPECT_EQ(Rows[0],
            (std::vector<std::string>{"20000101-000000-00000000",
                                      "поврежден: запись карантина повреждена: строка без \"=\"",
                                      "", "", "", "", "", ""}));
  EXPECT_EQ(Rows[1][1], "ok");
}

TEST_F(FqScanQuarantineTest, CommandLinesThatMixTheCommandsAreRefused) {
  const std::string Eicar = Dir.Write("eicar.com", EicarTestString());
  struct Case {
    std::vector<std::string> Args;
    std::string Complaint;
  } Cases[] = {
      {{"--to", Dir.Path(), Eicar}, "параметр '--to' используется с '--restore'"},
      {{"--quarantine-list", "--quarantine-delete", "x"},
       "укажите одну из команд --quarantine-list, --restore и --quarantine-delete"},
      {{"--quarantine-list", Eicar}, "команды карантина не принимают ПУТЬ"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Complaint);
    const TRunResult Refused = Run(C.Args);
    EXPECT_EQ(Refused.ExitCode, 2);
    ASSERT_FALSE(Refused.ErrLines().empty());
    // Just the first line is compared, so further lines such as a hint may follow the complaint.
    EXPECT_EQ(Refused.ErrLines()[0], "fqscan: " + C.Complaint);
  }
  // Two of the refused command lines name this file, and neither may have moved or changed it.
  EXPECT_EQ(ReadWholeFile(Eicar), EicarTestString());
}

}  // namespace
}  // namespace fq::test
