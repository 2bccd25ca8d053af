// fqsig bundle, install and rollback end to end, and the version line fqscan --version adds for
// a signature folder installed from a bundle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "CliFixtures.h"
#include "TempDir.h"
#include "avHash.h"

namespace fq::test {
namespace {

namespace fs = std::filesystem;

// The shipped signature file, which the scanner loads.
const fs::path ShippedSignatures = fs::path(FqScan).parent_path() / "DataBases" / "main.av";

class FqSigBundleTest : public ::testing::Test {
 protected:
  FqSigBundleTest() {
    fs::copy_file(ShippedSignatures, FsPath(Dir.MakeDir("src") + "main.av"));
    fs::copy_file(ShippedSignatures, FsPath(Dir.MakeDir("db") + "old.av"));
  }
  static TRunResult Sig(const std::vector<std::string>& Args) { return RunProgram(FqSig, Args); }
  std::string Db() const { return Dir.In("db"); }
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
  // function that returns one; after a failed run the caller still gets the lines.
  std::vector<std::string> VersionLines() const {
    const TRunResult Run = RunProgram(FqScan, {"--version", "-d", Db()});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
    return Run.OutLines();
  }
  TempDir Dir;
};

TEST_F(FqSigBundleTest, ABundleInstallsRollsBackAndShowsItsVersion) {
  // The baseline is taken before the install, while db has no bundle version to show.
  const std::vector<std::string> Plain = VersionLines();
  ASSERT_EQ(Plain.size(), 4u);
  const std::string Bundle = Dir.In("set.fqb");
  const TRunResult Made = Sig({"bundle", "--version", "2027.01", Bundle, Dir.In("src")});
  ASSERT_EQ(Made.ExitCode, 0) << Made.Err;
  ASSERT_EQ(Made.OutLines().size(), 1u);
  EXPECT_TRUE(Made.OutLines()[0].starts_with(Bundle + ": пакет баз 2027.01 от "))
      << Made.Out;

  const TRunResult Installed = Sig({"install", "--database", Db(), Bundle});
  ASSERT_EQ(Installed.ExitCode, 0) << Installed.Err;
  EXPECT_NE(Installed.Out.find(": установлен набор баз 2027.01 от "), std::string::npos)
      << Installed.Out;
  EXPECT_TRUE(fs::exists(FsPath(Dir.In("db/main.av"))));
  EXPECT_TRUE(fs::exists(FsPath(Dir.In("db.previous/old.av"))));
  std::vector<std::string> Lines = VersionLines();
  ASSERT_EQ(Lines.size(), 5u);
  // These four lines can be compared whole because main.av and old.av have the same content; the
  // bundle's version is a fifth line after them.
  EXPECT_EQ(std::vector<std::string>(Lines.begin(), Lines.begin() + 4), Plain);
  EXPECT_TRUE(Lines[4].starts_with("Версия баз сигнатур: 2027.01 от ")) << Lines[4];
  EXPECT_TRUE(Lines[4].ends_with(" UTC")) << Lines[4];

  const TRunResult Back = Sig({"rollback", "--database", Db()});
  ASSERT_EQ(Back.ExitCode, 0) << Back.Err;
  EXPECT_TRUE(fs::exists(FsPath(Dir.In("db/old.av"))));
  // Equality with the baseline also proves that the fifth line is gone.
  EXPECT_EQ(VersionLines(), Plain);
}

TEST_F(FqSigBundleTest, ABadBundleOrNoPreviousSetChangesNothingAndSaysWhyInRussian) {
  // Joined to the db folder, "../x.av" would land beside it, which is why the test later looks for
  // x.av in the parent folder.
  const std::string Bad = Dir.Write("bad.fqb", WriteArchive("pax", "none", {{"../x.av", ""}}));
  const TRunResult Run = Sig({"install", "--database", Db(), Bad});
  EXPECT_EQ(Run.ExitCode, 2);
  EXPECT_EQ(Run.ErrLines(), (std::vector<std::string>{
                                "fqsig: ошибка: пакет " + Bad +
                                " не установлен: недопустимое имя в пакете: \"../x.av\" (только "
                                "имена файлов .av без папок); базы не изменены"}));
  // The rollback follows the failed install on purpose: had the install set db aside before
  // refusing the name, db.previous would exist and there would be a set to go back to.
  const TRunResult Back = Sig({"rollback", "--database", Db()});
  EXPECT_EQ(Back.ExitCode, 2);
  EXPECT_NE(Back.Err.find("прежнего набора баз нет"), std::string::npos) << Back.Err;
  EXPECT_FALSE(fs::exists(FsPath(Dir.In("db.previous"))));
  EXPECT_FALSE(fs::exists(FsPath(Dir.In("x.av"))));
  EXPECT_TRUE(fs::exists(FsPath(Dir.In("db/old.av"))));
}

// A 512-byte header of version 27001, then a tar of one fingerprint source.
std::string Cvd() {
  const std::string Body = WriteArchive(
      "ustar", "gzip", {{"a.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Eicar-Test-Signature\n"}});
  // Colons separate the header's fields, so the time is written 05-00. The digest is of the
  // compressed body, so the archive must be built before the header.
  std::string Header = "ClamAV-VDB:15 Dec 2026 05-00 +0000:27001:1:90:" + MD5Hex(Body) +
                       ":c2lnbmF0dXJl:builder:1765774800";
  // The padding puts the first archive byte at offset 512 whatever the length of the text.
  Header.resize(512, ' ');
  return Header + Body;
}

TEST_F(FqSigBundleTest, ABundleOfAnImportedDatabaseCarriesItsVersion) {
  // Without main.av, daily.av is the one signature file left in src.
  fs::remove(FsPath(Dir.In("src/main.av")));
  const std::string Imported = Dir.In("src/daily.av");
  ASSERT_EQ(Sig({"import", Imported, Dir.Write("daily.cvd", Cvd())}).ExitCode, 0);
  EXPECT_EQ(ReadWholeFile(Imported + ".version"), "daily.cvd 27001 (15 Dec 2026 05-00 +0000)\n");
  const std::string Bundle = Dir.In("daily.fqb");
  // No --version here: the bundle has to take its version from the note that import wrote.
  ASSERT_EQ(Sig({"bundle", Bundle, Dir.In("src")}).ExitCode, 0);
  ASSERT_EQ(Sig({"install", "--database", Db(), Bundle}).ExitCode, 0);
  EXPECT_TRUE(VersionLines().back().starts_with(
      "Версия баз сигнатур: daily.cvd 27001 (15 Dec 2026 05-00 +0000) от "));
  // A build into the same file leaves no note of a version it does not have.
  const std::string Hdb = Dir.Write("a.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Eicar\n");
  // The build replaces daily.av and its note must go, so the bundle command that worked above now
  // fails for want of a version.
  ASSERT_EQ(Sig({"build", Imported, Hdb}).ExitCode, 0);
  EXPECT_FALSE(fs::exists(FsPath(Imported + ".version")));
  const TRunResult Unversioned = Sig({"bundle", Bundle, Dir.In("src")});
  EXPECT_EQ(Unversioned.ExitCode, 2);
  EXPECT_NE(Unversioned.Err.find("укажите --version"), std::string::npos) << Unversioned.Err;
}

}  // namespace
}  // namespace fq::test
