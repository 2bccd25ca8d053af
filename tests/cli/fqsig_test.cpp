// fqsig end to end: fingerprints, building signature files from sources, listing them, and
// the round trip into a scan.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliFixtures.h"
#include "TempDir.h"
#include "avDataBase.h"
#include "avHash.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"

namespace fq::test {
namespace {

namespace fs = std::filesystem;

// RFC 1321's digest of "abc".
const std::string AbcMd5 = "900150983CD24FB0D6963F7D28E17F72";

class FqSigTest : public ::testing::Test {
 protected:
  TempDir Dir;
  static TRunResult Sig(const std::vector<std::string>& Args) { return RunProgram(FqSig, Args); }
  std::string Out() const { return Dir.Path() + "out.av"; }
  TRunResult List(const std::string& Path) const { return Sig({"list", Path}); }
};

TEST_F(FqSigTest, FingerprintPrintsHdbLinesAndNamesUnreadableFiles) {
  const std::string Abc = Dir.Write("abc.txt", "abc");
  // A colon would end the name field; Windows allows none in a file name.
  const bool ColonInNames = platform::PathDelim == '/';
  const std::string Odd = Dir.Write(ColonInNames ? "a:b.bin" : "a_b.bin", "abc");
  const std::string Missing = Dir.Path() + "missing.bin";
  const TRunResult Run = Sig({"fingerprint", Abc, Missing, Odd});
  EXPECT_EQ(Run.ExitCode, 2);
  const std::vector<std::string> Expected = {AbcMd5 + ":3:abc.txt", AbcMd5 + ":3:a_b.bin"};
  EXPECT_EQ(Run.OutLines(), Expected);
  EXPECT_NE(Run.Err.find(Missing), std::string::npos) << Run.Err;
}

TEST_F(FqSigTest, BuildTakesHdbAndNdbLinesInInputOrderAndSkipsUnsupportedPatterns) {
  const std::string Hdb =
      Dir.Write("a.hdb",
                "# fingerprints\r\n"
                "\r\n" +
                    AbcMd5 + ":3:Абв.Test\r\n" + "d41d8cd98f00b204e9800998ecf8427e:0:Empty\r\n");
  const std::string Ndb = Dir.Write("b.NDB",
                                    "Plain:0:*:616263\n"
                                    "  # indented comment\n"
                                    "AtOffset:0:10:616263\n"
                                    "Wild:0:*:61??63\n"
                                    "Alternatives:1:*:61(62|63)\n"
                                    "Last:0:*:6a6B\n");
  const TRunResult Built = Sig({"build", Out(), Hdb, Ndb});
  ASSERT_EQ(Built.ExitCode, 0) << Built.Err;
  EXPECT_NE(Built.Out.find("3 lines skipped"), std::string::npos) << Built.Out;
  for (const std::string Line : {":3: ", ":4: ", ":5: "})
    EXPECT_NE(Built.Err.find(Ndb + Line), std::string::npos) << Line << "\n" << Built.Err;

  const TRunResult Listed = List(Out());
  EXPECT_EQ(Listed.ExitCode, 0) << Listed.Err;
  const std::vector<std::string> Expected = {
      "0\t0\tАбв.Test\t" + AbcMd5 + ":3",
      "1\t0\tEmpty\tD41D8CD98F00B204E9800998ECF8427E:0",
      "2\t1\tPlain\t616263",
      "3\t1\tLast\t6a6B",
  };
  EXPECT_EQ(Listed.OutLines(), Expected);
  // The stored name is Windows-1251, one byte per letter.
  EXPECT_EQ(ReadSignatureFile(Out()).front().VirNameText(), platform::Utf8ToCp1251("Абв.Test"));
}

TEST_F(FqSigTest, BuildErrorsNameFileAndLineAndWriteNothing) {
  const std::string Good = AbcMd5 + ":3:Good\n";
  struct Case {
    const char* Name;
    const char* File;
    std::string Content;
    std::string Where;  // expected in stderr
  } Cases[] = {
      {"too few hdb fields", "x.hdb", Good + AbcMd5 + ":3\n", "x.hdb:2:"},
      {"too many hdb fields", "x.hdb", Good + AbcMd5 + ":3:A:B\n", "x.hdb:2:"},
      {"short MD5", "x.hdb", "900150983CD24FB0:3:Short\n", "x.hdb:1:"},
      {"MD5 not hex", "x.hdb", "Z00150983CD24FB0D6963F7D28E17F72:3:Bad\n", "x.hdb:1:"},
      {"size not a number", "x.hdb", AbcMd5 + ":three:Bad\n", "x.hdb:1:"},
      {"empty name", "x.hdb", AbcMd5 + ":3:\n", "x.hdb:1:"},
      {"name over 51 bytes", "x.hdb", AbcMd5 + ":3:" + std::string(52, 'N') + "\n", "x.hdb:1:"},
      {"Cyrillic name over 51 bytes", "x.hdb",
       AbcMd5 + ":3:" +
           [] {
             std::string Name;
             for (int I = 0; I < 26; ++I) Name += "Ж";  // 52 UTF-8 bytes, 26 stored
             for (int I = 0; I < 26; ++I) Name += "ж";  // 52 stored bytes in all
             return Name;
           }() +
           "\n",
       "x.hdb:1:"},
      {"name outside Windows-1251", "x.hdb", AbcMd5 + ":3:Virus\xe2\x82\xac\xe4\xb8\x80\n",
       "x.hdb:1:"},
      {"ndb field count", "y.ndb", "Name:0:*\n", "y.ndb:1:"},
      {"ndb odd hex", "y.ndb", "Name:0:*:616\n", "y.ndb:1:"},
      {"ndb pattern over 127 bytes", "y.ndb", "Long:0:*:" + std::string(256, 'a') + "\n",
       "y.ndb:1:"},
      {"unknown source type", "z.txt", Good, "z.txt"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Input = Dir.Write(C.File, C.Content);
    const TRunResult Run = Sig({"build", Out(), Input});
    EXPECT_EQ(Run.ExitCode, 2);
    EXPECT_NE(Run.Err.find(Dir.Path() + C.Where), std::string::npos) << Run.Err;
    EXPECT_FALSE(fs::exists(Out()));
  }
}

TEST_F(FqSigTest, BuildKeepsAnExistingFileWhenItFails) {
  Dir.Write("out.av", "previous");
  const std::string Bad = Dir.Write("bad.hdb", "not a line\n");
  EXPECT_EQ(Sig({"build", Out(), Bad}).ExitCode, 2);
  EXPECT_EQ(ReadWholeFile(Out()), "previous");
}

TEST_F(FqSigTest, BadCommandLinesShowUsage) {
  for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
           {}, {"frobnicate"}, {"build", "x.av"}, {"list"}, {"fingerprint"}}) {
    const TRunResult Run = Sig(Args);
    EXPECT_EQ(Run.ExitCode, 2);
    EXPECT_NE(Run.Err.find("Usage:"), std::string::npos);
  }
}

// A folder is listed in the order the scanner loads it, and the scanner reports the first
// matching record of that order.
TEST_F(FqSigTest, ListOfAFolderFollowsTheLoadOrder) {
  const std::string Db = Dir.MakeDir("db");
  const std::string Names[] = {"one", "two", "sub/three", "four"};
  for (const std::string& Name : Names) {
    const std::string Source =
        Dir.Write("src/" + Name + ".ndb",
                  "First-" + fs::path(Name).filename().string() + ":0:*:616263\nSecond:0:*:6162\n");
    fs::create_directories(fs::path(Db + Name).parent_path());
    ASSERT_EQ(Sig({"build", Db + Name + ".av", Source}).ExitCode, 0);
  }
  Dir.Write("db/ignored.txt", std::string(312, 'x'));

  const TRunResult Listed = List(Db);
  ASSERT_EQ(Listed.ExitCode, 0) << Listed.Err;
  LoadDataBaseDir(Db);
  std::vector<std::string> Expected;
  for (std::size_t I = 0; I < DataBase.Records.size(); ++I)
    Expected.push_back(std::to_string(I) + "\t1\t" + DataBase.Records[I].VirNameText() + "\t" +
                       DataBase.Records[I].SignatureText());
  EXPECT_EQ(Listed.OutLines(), Expected);
  ASSERT_EQ(Expected.size(), 8u);

  const std::string Target = Dir.Write("target.bin", "xxabcxx");
  const TRunResult Scanned = RunProgram(FqScan, {"--json", "-d", Db, Target});
  EXPECT_EQ(Scanned.OutLines().front(), R"({"event":"infected","path":")" + JsonText(Target) +
                                            R"(","virus":")" + DataBase.Records[0].VirNameText() +
                                            R"("})");
}

TEST_F(FqSigTest, FingerprintBuildListScanRoundTrip) {
  const std::string Sample = Dir.Write("samples/sample.bin", "a harmless sample");
  const TRunResult Fingerprint = Sig({"fingerprint", Sample});
  ASSERT_EQ(Fingerprint.ExitCode, 0);
  const std::string Hdb = Dir.Write("sample.hdb", Fingerprint.Out);
  const std::string Db = Dir.MakeDir("db");
  ASSERT_EQ(Sig({"build", Db + "sample.av", Hdb}).ExitCode, 0);

  const TRunResult Listed = List(Db + "sample.av");
  const std::vector<std::string> Expected = {"0\t0\tsample.bin\t" + FileFingerprint(Sample)};
  EXPECT_EQ(Listed.OutLines(), Expected);

  const TRunResult Scanned = RunProgram(FqScan, {"-d", Db, "-e", "*.bin", Dir.Path() + "samples"});
  EXPECT_EQ(Scanned.ExitCode, 1) << Scanned.Err;
  EXPECT_TRUE(Contains(UntimedLines(Scanned), "[Заражен - sample.bin ] " + Sample));
}

// The database the build places beside the programs knows the test file both ways: by its
// fingerprint, and by its bytes inside a larger file.
TEST_F(FqSigTest, DefaultDatabaseDetectsTheTestFileWholeAndEmbedded) {
  const std::string Whole = Dir.Write("whole.com", EicarTestString());
  const std::string Embedded = Dir.Write("embedded.com", "prefix " + EicarTestString() + " suffix");
  const TRunResult Run = RunProgram(FqScan, {"--json", Whole, Embedded});
  const std::vector<std::string> Expected = {
      R"({"event":"infected","path":")" + JsonText(Whole) + R"(","virus":"EICAR-Test-File"})",
      R"({"event":"infected","path":")" + JsonText(Embedded) + R"(","virus":"EICAR-Test-File"})",
      R"({"event":"summary","checked":0,"skipped":0,"infected":2})"};
  EXPECT_EQ(Run.OutLines(), Expected);

  const TRunResult Listed = List((fs::path(FqScan).parent_path() / "DataBases").string());
  ASSERT_EQ(Listed.OutLines().size(), 2u);
  EXPECT_EQ(Listed.OutLines()[0], "0\t0\tEICAR-Test-File\t44D88612FEA8A8F36DE82E1278ABB02F:68");
  EXPECT_TRUE(Listed.OutLines()[1].starts_with("1\t1\tEICAR-Test-File\t"));
}

}  // namespace
}  // namespace fq::test
