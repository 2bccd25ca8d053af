// fqsig import: the field's databases as users have them on disk (.hdb, .hsb, .ndb, and the
// signed containers .cvd and .cld, made here with libarchive), what a record can express taken,
// the rest counted with its reason, and a container that is not whole refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "CliFixtures.h"
#include "TempDir.h"
#include "avDataBase.h"
#include "avHash.h"

namespace fq::test {
namespace {

// The digits are lower-case here and upper-case in the expected records, so the tests cover the
// change of case too.
const std::string Eicar = "44d88612fea8a8f36de82e1278abb02f";
// Six bytes over the 51 a name may take: the line is skipped by default and cut under
// --shorten-names.
const std::string LongName = "Win.Trojan.Agent-" + std::string(40, 'x');  // 57 bytes

// Two signatures with the same digest and size, told apart by the length of their names. The
// comment and the blank line are neither taken nor counted as skipped, hence 1 and 1 in the
// expected report.
const std::string HdbText =
    Eicar + ":68:Eicar-Test-Signature\n# a comment\n\n" + Eicar + ":68:" + LongName + "\n";
// Only the third line makes a record. The 64-digit hash, the size given as '*' and the malformed
// line are each skipped under a reason of their own.
const std::string HsbText = std::string(64, 'a') + ":100:Sha256.Sig:73\n" + Eicar +
                            ":*:Unknown.Size:73\n" + Eicar + ":70:Md5.Sig:73\nnot a line\n";
// Only Pat.Any is usable without options; each other line breaks one rule. The last has 256 hex
// digits, which make 128 bytes, one over the limit of 127.
const std::string NdbText =
    "Pat.Any:0:*:414243444546\n"
    "Pat.PE:1:*:414243444547\n"
    "Pat.Wild:0:*:4142??44\n"
    "Pat.Offset:0:EP+0:41424344\n"
    "Pat.Long:0:*:" +
    std::string(2 * 128, 'a') + "\n";

// A 512-byte header padded with spaces, then the body; Md5 is the header's claim.
std::string Container(const std::string& Body, const std::string& Md5) {
  std::string Header =
      "ClamAV-VDB:15 Dec 2026 05-00 +0000:27001:9:90:" + Md5 + ":c2lnbmF0dXJl:builder:1765774800";
  // The body has to begin at offset 512 whatever the length of the header text.
  Header.resize(512, ' ');
  return Header + Body;
}

std::string TarGz(const char* Filter) {
  return WriteArchive("ustar", Filter,
                      {{"test.hdb", HdbText},
                       {"test.hsb", HsbText},
                       {"test.ndb", NdbText},
                       {"test.info", "not signatures"}});
}

class FqSigImportTest : public ::testing::Test {
 protected:
  TempDir Dir;
  std::string Out() const { return Dir.Path() + "out.av"; }
  static TRunResult Import(const std::vector<std::string>& Args) {
    std::vector<std::string> Command = {"import"};
    Command.insert(Command.end(), Args.begin(), Args.end());
    return RunProgram(FqSig, Command);
  }
  // Name and signature of each record of OUT.
  std::vector<std::string> Records() const {
    std::vector<std::string> Texts;
    for (const TVirusRecord& Record : ReadSignatureFile(Out()))
      Texts.push_back(Record.VirNameText() + " " + Record.SignatureText());
    return Texts;
  }
};

TEST_F(FqSigImportTest, TakesWhatARecordExpressesAndCountsTheRestWithTheirReasons) {
  // The header's digest covers the compressed bytes, so one archive serves both as the body and as
  // the input of MD5Hex.
  const std::string Body = TarGz("gzip");
  const std::string Cvd = Dir.Write("daily.cvd", Container(Body, MD5Hex(Body)));
  const TRunResult Run = Import({Out(), Cvd});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  // The version, the date and the 9 signatures repeat the header's claims. The members really hold
  // 11 candidate lines: 3 taken and 8 skipped. Reasons are expected in alphabetical order, not in
  // the order of the lines.
  const std::vector<std::string> Expected = {
      "версия базы 27001 от 15 Dec 2026 05-00 +0000, сигнатур: 9",
      "daily.cvd:test.hdb: отпечатки: взято 1, пропущено 1 (имя длиннее 51 байта: 1)",
      "daily.cvd:test.hsb: отпечатки: взято 1, пропущено 3 (неверная строка: 1; размер файла не "
      "указан: 1; хеш не MD5 (64 цифр): 1)",
      "daily.cvd:test.ndb: шаблоны: взято 1, пропущено 4 (подстановки в шаблоне: 1; смещение не "
      "'*': 1; шаблон длиннее 127 байт: 1; шаблон для одного вида файлов: 1)",
      "daily.cvd:test.info: не прочитан: вид базы не поддерживается",
      Out() + ": записей записано: 3"};
  EXPECT_EQ(Run.OutLines(), Expected);
  const std::vector<std::string> Written = {
      "Eicar-Test-Signature 44D88612FEA8A8F36DE82E1278ABB02F:68",
      "Md5.Sig 44D88612FEA8A8F36DE82E1278ABB02F:70", "Pat.Any 414243444546"};
  EXPECT_EQ(Records(), Written);
}

TEST_F(FqSigImportTest, OptionsTakeShortenedNamesAndPatternsForOneKindOfFile) {
  const std::string Hdb = Dir.Write("a.hdb", HdbText);
  const std::string Ndb = Dir.Write("b.NDB", NdbText);
  const TRunResult Run = Import({"--shorten-names", "--any-target", Out(), Hdb, Ndb});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.OutLines().at(0), Hdb + ": отпечатки: взято 2 (имен сокращено: 1), пропущено 0");
  // The cut name keeps its first 51 bytes, and Pat.PE comes in through --any-target. Wildcards,
  // offsets and overlong patterns are skipped even with both options, so the .NDB source gives two
  // records.
  const std::vector<std::string> Written = {
      "Eicar-Test-Signature 44D88612FEA8A8F36DE82E1278ABB02F:68",
      LongName.substr(0, 51) + " 44D88612FEA8A8F36DE82E1278ABB02F:68", "Pat.Any 414243444546",
      "Pat.PE 414243444547"};
  EXPECT_EQ(Records(), Written);
}

TEST_F(FqSigImportTest, ALocalCopyMayHoldAPlainTarThatItsHeaderDoesNotDescribe) {
  // The digest in this header is not computed from the body, and the tar is not compressed. A .cld
  // is imported all the same, while wrong-md5.cvd below is refused for its digest.
  const std::string Cld = Dir.Write("daily.cld", Container(TarGz("none"), std::string(32, '0')));
  const TRunResult Run = Import({Out(), Cld});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Records().size(), 3u);
}

// A container that is not whole is refused: nothing is written and an earlier OUT is kept.
TEST_F(FqSigImportTest, ADamagedOrTruncatedContainerChangesNothing) {
  const std::string Body = TarGz("gzip");
  const std::string Whole = Container(Body, MD5Hex(Body));
  std::string Flipped = Whole;
  // Offset 600 is byte 88 of the body, past the 512-byte header, so the header stays readable and
  // the digest check has to notice the changed bit.
  Flipped[600] = static_cast<char>(Flipped[600] ^ 1);
  // The extension decides which check speaks: the same loss of 40 bytes is a digest mismatch in a
  // .cvd and a damaged archive in a .cld. The 100-byte file ends inside the header.
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Why;
  } Cases[] = {
      {"wrong-md5.cvd", Container(Body, MD5Hex("other")), "MD5 содержимого не совпадает"},
      {"flipped.cvd", Flipped, "MD5 содержимого не совпадает"},
      {"truncated.cvd", Whole.substr(0, Whole.size() - 40), "MD5 содержимого не совпадает"},
      {"truncated.cld", Whole.substr(0, Whole.size() - 40), "поврежден или обрезан"},
      {"short.cvd", Whole.substr(0, 100), "файл обрезан"},
      {"no-header.cld", std::string(512, ' ') + Body, "нет заголовка ClamAV-VDB"},
      {"no-tar.cld", Container("not a tar at all", MD5Hex("")), "поврежден или обрезан"},
  };
  // OUT exists before the first case and is compared after each one, so a refused import may
  // neither empty nor replace it.
  const std::string Kept = Dir.Write("out.av", "earlier");
  for (const auto& Case : Cases) {
    const std::string Path = Dir.Write(Case.Name, Case.Bytes);
    const TRunResult Run = Import({Out(), Path});
    EXPECT_EQ(Run.ExitCode, 2) << Case.Name;
    ASSERT_FALSE(Run.ErrLines().empty()) << Case.Name;
    EXPECT_NE(Run.ErrLines().front().find(Path + ": "), std::string::npos) << Run.Err;
    EXPECT_NE(Run.Err.find(Case.Why), std::string::npos) << Case.Name << ": " << Run.Err;
    EXPECT_EQ(ReadWholeFile(Kept), "earlier") << Case.Name;
  }
}

TEST_F(FqSigImportTest, RefusesAnOutputNamedAsADatabase) {
  const std::string Hdb = Dir.Write("a.hdb", HdbText);
  // The source is good, so the output's .cvd name alone has to cause the refusal.
  const TRunResult Run = Import({Dir.Path() + "main.cvd", Hdb});
  EXPECT_EQ(Run.ExitCode, 2);
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() + "main.cvd"));
}

}  // namespace
}  // namespace fq::test
