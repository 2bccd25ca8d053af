// Containers: one signature found inside every format the engine opens and in nested forms,
// named by its member; archive bombs and damaged archives end as skipped with their reason.
// The fixtures are written by libarchive itself (ArchiveFixtures.h).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ArchiveFixtures.h"
#include "EngineFixtures.h"
#include "TempDir.h"
#include "avContainer.h"
#include "avHash.h"

namespace fq {
namespace {

// The payload is known only by its fingerprint, so only an unpacked member can match: a
// pattern would also be found in the bytes of a stored archive.
const std::string Payload = "payload: bytes a scanner must unpack to recognise\n";
const std::string Clean = "nothing to see here\n";

using TMember = test::TArchiveMember;
using test::WriteArchive;

// The low Bytes bytes of Value, lowest first: Le(0x5A21, 2) gives 0x21, 0x5A. Higher bytes are
// dropped without notice, so a value must fit its field.
std::string Le(std::uint64_t Value, int Bytes) {
  std::string Out;
  for (int K = 0; K < Bytes; ++K) Out += char(Value >> (8 * K) & 0xFF);
  return Out;
}

// A cabinet with one stored member (libarchive reads cabinets but cannot write them).
std::string StoredCabinet(const std::string& Name, const std::string& Bytes) {
  // The header takes 36 bytes and the one folder entry 8, so the file entry starts at 44. That
  // entry is 16 bytes plus the name and its zero byte: for "tool.exe" the data block starts at 44
  // + 16 + 8 + 1 = 69. A change to any field below has to be carried over to these sums.
  const std::size_t FileOffset = 36 + 8, DataOffset = FileOffset + 16 + Name.size() + 1;
  // The data block has 8 bytes of its own before the contents: the 50-byte payload as "tool.exe"
  // makes 69 + 8 + 50 = 127. Its sizes are two-byte fields and there is only one block, so this
  // suits small contents only.
  const std::size_t Total = DataOffset + 8 + Bytes.size();
  return "MSCF" + Le(0, 4) + Le(Total, 4) + Le(0, 4) + Le(FileOffset, 4) + Le(0, 4) +
         "\x03\x01" + Le(1, 2) + Le(1, 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) +  // header
         Le(DataOffset, 4) + Le(1, 2) + Le(0, 2) +                             // folder, stored
         Le(Bytes.size(), 4) + Le(0, 4) + Le(0, 2) + Le(0x5A21, 2) + Le(0, 2) + Le(0x20, 2) +
         Name + '\0' +                                                         // file
         Le(0, 4) + Le(Bytes.size(), 2) + Le(Bytes.size(), 2) + Bytes;        // data block
}

// Gives each test a new engine with two signatures and a folder of its own. Most checks compare
// the one line from ScanOne, which covers the verdict, the file, the member or reason, and the
// absence of a second event at once.
class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pattern stands for the six bytes DE AD BE EF 00 FF and may match anywhere in a file. The
    // fingerprint is the MD5 and the length, ending in ":50" here, so it fits only contents that
    // are exactly the payload.
    test::UseDataBase(Engine, {test::MakeRecord("Clean-Pattern", SignHexPattern, "DEADBEEF00FF"),
                               test::MakeRecord("Payload-Print", SignFingerprint,
                                                MD5Hex(Payload) + ":" +
                                                    std::to_string(Payload.size()))});
  }

  // The event lines of a scan of a file holding Bytes, with the file's folder cut off.
  std::vector<std::string> ScanBytes(const std::string& Bytes, const std::string& Name = "f.bin") {
    const std::string Path = Dir.Write(Name, Bytes);
    // Registered for this one scan, so lines never carry over between calls; limits set on the
    // engine do.
    test::EventRecorder Recorder(Engine);
    Engine.ScanFile(Path);
    for (std::string& Line : Recorder.Lines)
      if (const auto At = Line.find(Dir.Path()); At != std::string::npos)
        Line.erase(At, Dir.Path().size());
    return Recorder.Lines;
  }
  // Any number of events other than one comes back as "events: N", which equals no expected line,
  // so the failed comparison shows the count.
  std::string ScanOne(const std::string& Bytes, const std::string& Name = "f.bin") {
    const std::vector<std::string> Lines = ScanBytes(Bytes, Name);
    return Lines.size() == 1 ? Lines[0] : "events: " + std::to_string(Lines.size());
  }

  TAvEngine Engine;
  test::TempDir Dir;
};

TEST_F(ContainerTest, FindsTheMemberInEveryFormat) {
  // The clean member comes first, so a scan that stopped after one member would miss the payload.
  const std::vector<TMember> Members = {{"readme.txt", Clean}, {"dir/payload.exe", Payload}};
  const struct {
    const char* Format;
    const char* Filter;
    const char* Options;
  } Cases[] = {
      {"zip", "none", "zip:compression=deflate"},
      {"zip", "none", "zip:compression=store"},
      {"7zip", "none", "7zip:compression=lzma2"},
      {"7zip", "none", "7zip:compression=lzma1"},
      {"7zip", "none", "7zip:compression=bzip2"},
      {"7zip", "none", "7zip:compression=deflate"},
      {"pax", "gzip", ""},
      {"gnutar", "bzip2", ""},
      {"ustar", "xz", ""},
      {"v7tar", "lzma", ""},
      {"pax", "zstd", ""},
      {"pax", "lz4", ""},
      {"ustar", "compress", ""},
      {"ustar", "none", ""},
      {"cpio", "none", ""},
      {"newc", "gzip", ""},
      {"iso9660", "none", ""},
      {"arsvr4", "none", ""},
      {"arbsd", "none", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Format) + " " + Case.Filter + " " + Case.Options);
    const std::string Bytes = WriteArchive(Case.Format, Case.Filter, Members, Case.Options);
    // The two ar formats keep bare file names, so the folder is missing from the member's name
    // there.
    const std::string Member = std::string(Case.Format).starts_with("ar") ? "payload.exe"
                                                                          : "dir/payload.exe";
    EXPECT_EQ(ScanOne(Bytes), "found f.bin Payload-Print in " + Member);
  }
}

TEST_F(ContainerTest, FindsTheMemberOfSingleStreamsCabinetsAndMail) {
  // A raw compressed stream does not keep the name "x"; the expected member is the file's own name
  // without its last ending, "tool.exe.gz" giving "tool.exe". The uuencoded text carries the name
  // "-" itself. In the mailbox the payload is in the second letter, and the self-extracting zip
  // starts only after 5,002 other bytes, so neither is found by looking at the beginning alone.
  const struct {
    const char* What;
    std::string Bytes;
    std::string Name;
    std::string Member;
  } Cases[] = {
      {"gzip", WriteArchive("raw", "gzip", {{"x", Payload}}), "tool.exe.gz", "tool.exe"},
      {"bzip2", WriteArchive("raw", "bzip2", {{"x", Payload}}), "tool.exe.bz2", "tool.exe"},
      {"xz", WriteArchive("raw", "xz", {{"x", Payload}}), "tool.exe.xz", "tool.exe"},
      {"zstd", WriteArchive("raw", "zstd", {{"x", Payload}}), "tool.exe.zst", "tool.exe"},
      {"lz4", WriteArchive("raw", "lz4", {{"x", Payload}}), "tool.exe.lz4", "tool.exe"},
      {"compress", WriteArchive("raw", "compress", {{"x", Payload}}), "tool.exe.Z", "tool.exe"},
      {"cabinet", StoredCabinet("tool.exe", Payload), "setup.cab", "tool.exe"},
      {"mail", test::MailWithAttachment("tool.exe", Payload), "letter.eml", "tool.exe"},
      {"uuencode", "see below\n" + WriteArchive("raw", "uuencode", {{"x", Payload}}), "u.txt",
       "-"},
      {"mbox", "From a@b Mon Jan  1 00:00:00 2026\n" + test::MailWithAttachment("a.txt", Clean) +
                   "\nFrom c@d Mon Jan  1 00:00:00 2026\n" + test::MailWithAttachment("tool.exe", Payload),
       "inbox.mbox", "tool.exe"},
      {"self-extracting zip", "MZ" + std::string(5000, '\x90') +
                                  WriteArchive("zip", "none", {{"tool.exe", Payload}}),
       "setup.exe", "tool.exe"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    EXPECT_EQ(ScanOne(Case.Bytes, Case.Name), "found " + Case.Name + " Payload-Print in " + Case.Member);
  }
}

TEST_F(ContainerTest, NestedContainersAreOpenedLevelByLevel) {
  const std::string Tgz = WriteArchive("pax", "gzip", {{"bin/tool.exe", Payload}});
  // The clean text precedes the inner archive, and each opened level adds its name to the reported
  // path, joined by "/".
  const std::string Zip = WriteArchive("zip", "none", {{"a.txt", Clean}, {"inner.tgz", Tgz}},
                                       "zip:compression=deflate");
  EXPECT_EQ(ScanOne(test::MailWithAttachment("parcel.zip", Zip), "m.eml"),
            "found m.eml Payload-Print in parcel.zip/inner.tgz/bin/tool.exe");
  // The container itself is checked first: a pattern in its own bytes names no member.
  const std::string Marked = WriteArchive("zip", "none", {{"m.bin", std::string("\xDE\xAD\xBE\xEF\x00\xFF", 6)}},
                                          "zip:compression=store");
  // Stored without compression, the six bytes stand unchanged in the zip, so the pattern matches
  // the outer file and the line has no " in m.bin". The explicit length 6 above keeps the bytes
  // from the zero on, where a plain literal would end.
  EXPECT_EQ(ScanOne(Marked), "found f.bin Clean-Pattern");
}

TEST_F(ContainerTest, PlainFilesAndSwitchedOffScanningStayPlain) {
  const std::string Zip = WriteArchive("zip", "none", {{"p.exe", Payload}});
  // Neither an ending nor the letters "MZ" make a file a container: these end as checked with code
  // 0, not as damaged archives.
  EXPECT_EQ(ScanOne("no zip at all", "fake.zip"), "checked fake.zip 0");
  EXPECT_EQ(ScanOne("MZ" + std::string(300, 'A'), "plain.exe"), "checked plain.exe 0");
  EXPECT_EQ(ScanOne(Clean, "readme.txt"), "checked readme.txt 0");
  // The same engine keeps this setting, so it comes after the other checks. The payload then goes
  // unseen, as the zip's own bytes do not have its fingerprint.
  Engine.SetContainerLimits({.Enabled = false});
  EXPECT_EQ(ScanOne(Zip), "checked f.bin 0");
}

TEST_F(ContainerTest, BombsAndDamageAreSkippedWithTheirReason) {
  const std::string Zeros(64 * TContainerLimits::MiB, '\0');
  const std::string Bomb = WriteArchive("zip", "none", {{"zeros.bin", Zeros}});
  // 3 << 20 is 3 MiB, above both the 1 MiB total and the 2 MiB member limit used below, so one
  // archive serves both cases.
  const std::string Big = WriteArchive("zip", "none", {{"big.bin", std::string(3 << 20, 'x')}});
  std::string Deep = WriteArchive("zip", "none", {{"p.exe", Payload}});
  // Three wrappings around the first zip make four archives in all. With MaxDepth 2 the file and
  // d.zip are opened, and d.zip/d.zip is the one refused.
  for (int Level = 0; Level < 3; ++Level) Deep = WriteArchive("zip", "none", {{"d.zip", Deep}});
  const std::string Good = WriteArchive("zip", "none", {{"a.txt", Clean}, {"b.txt", Clean}},
                                        "zip:compression=deflate");
  std::string Lying = Good;
  // The central directory's offset of its first member points past the file.
  const std::size_t Central = Lying.rfind("PK\x01\x02");
  // The offset of the member's local header is the four bytes at 42 in a central record. Four
  // bytes replace four, so the archive keeps its length and only this offset is false.
  Lying.replace(Central + 42, 4, Le(0x7FFFFFF0, 4));
  const struct {
    const char* What;
    std::string Bytes;
    TContainerLimits Limits;
    std::string Reason;
  } Cases[] = {
      {"ratio", Bomb, {}, "степень сжатия выше предела (250:1): zeros.bin"},
      {"unpacked bytes", Big, {.MaxBytes = TContainerLimits::MiB},
       "превышен объем распаковки (1 МБ): big.bin"},
      {"member size", Big, {.MaxMemberBytes = 2 * TContainerLimits::MiB},
       "файл больше предела (2 МБ): big.bin"},
      {"depth", Deep, {.MaxDepth = 2}, "превышена глубина вложенности (2): d.zip/d.zip"},
      {"members", Good, {.MaxMembers = 1}, "в архиве больше 1 файлов"},
      {"truncated", Good.substr(0, Good.size() / 2), {}, "не удалось распаковать: b.txt"},
      {"no archive behind its magic", "PK\x03\x04 and nothing more", {},
       "архив поврежден или обрезан"},
      {"lying directory", Lying, {}, "архив поврежден или обрезан"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    // Each case passes a full set of limits, with unnamed fields at their defaults, so the limit
    // of one case does not reach the next.
    Engine.SetContainerLimits(Case.Limits);
    EXPECT_EQ(ScanOne(Case.Bytes), "error f.bin 2 " + Case.Reason);
  }
  // Four levels are just enough for the four archives, which shows that the depth case above
  // failed by its limit and not by the archive.
  Engine.SetContainerLimits({.MaxDepth = 4});
  EXPECT_EQ(ScanOne(Deep), "found f.bin Payload-Print in d.zip/d.zip/d.zip/p.exe");
}

TEST_F(ContainerTest, ASkippedMemberLeavesTheRestChecked) {
  // The scan is given no password, so the contents cannot be read and the file must not be
  // reported as checked.
  const std::string Locked =
      WriteArchive("zip", "none", {{"secret.exe", Clean}}, "zip:encryption=zipcrypt", "pw");
  EXPECT_EQ(ScanOne(Locked), "error f.bin 2 файл зашифрован: secret.exe");
  // A member over its limit is passed over; a detection after it still names the file.
  const std::string Mixed =
      WriteArchive("zip", "none", {{"big.bin", std::string(3 << 20, 'x')}, {"p.exe", Payload}});
  Engine.SetContainerLimits({.MaxMemberBytes = 2 * TContainerLimits::MiB});
  // One line is expected, so the detection stands alone: the skipped big.bin adds no error event
  // of its own.
  EXPECT_EQ(ScanOne(Mixed), "found f.bin Payload-Print in p.exe");
}

}  // namespace
}  // namespace fq
