// The fast matcher against the reference walk, on random databases and files built to hit
// every rule of the walk: patterns planted across window and chunk boundaries, hex text in
// either case, odd digit counts, non-hex characters, NULs, empty signatures, other kinds, and
// fingerprints of the very file in either case or with another size.
#include "avMatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#include "EngineFixtures.h"
#include "TempDir.h"
#include "avDataBase.h"
#include "avExt.h"
#include "avHash.h"
#include "avHex.h"
#include "avReport.h"
#include "avScanner.h"
#include "avSignatures.h"

namespace fq {
namespace {

class RandomCase {
 public:
  explicit RandomCase(std::uint32_t Seed) : Random(Seed) {}

  std::string File() {
    static const std::size_t Sizes[] = {0,    1,     3,     4,      100,    8191,   8192,
                                        8193, 16500, 40000, 262143, 262145, 270000, 530000};
    std::string Bytes(Sizes[Pick(std::size(Sizes))], '\0');
    // A small alphabet makes chance matches of short patterns likely.
    const int Alphabet = Pick(4) == 0 ? 4 : 256;
    for (char& Byte : Bytes) Byte = static_cast<char>(Pick(Alphabet));
    // Runs of one byte (zeros mostly, as programs are padded), some up to the end, which the
    // matcher passes over when their atom cannot begin an occurrence.
    for (std::size_t Runs = Pick(2) ? Pick(6) : 0; Runs > 0 && !Bytes.empty(); --Runs) {
      const std::size_t At = Pick(Bytes.size()),
                        Length = Pick(3) == 0 ? Bytes.size() - At : 1 + Pick(5000);
      std::fill_n(Bytes.begin() + At, std::min(Length, Bytes.size() - At),
                  Pick(3) ? '\0' : static_cast<char>(Pick(256)));
    }
    return Bytes;
  }

  // A pattern record whose hex text is a piece of File of at least MinLength bytes (when the
  // file is that long), often around a boundary or at the end, written in one of the many
  // forms the reference accepts, or noise.
  std::string PatternText(const std::string& File, std::size_t MinLength) {
    if (File.empty() || Pick(6) == 0) return Noise();
    static const std::size_t Boundaries[] = {8192, 16384, 262144};
    std::size_t Length = std::max(MinLength, Pick(3) == 0 ? 1 + Pick(127) : 2 + Pick(6));
    Length = std::min(Length, File.size());
    std::size_t At = Pick(File.size() - Length + 1);
    if (Pick(5) == 0) {
      At = File.size() - Length;
    } else if (Pick(2)) {
      const std::size_t Boundary = Boundaries[Pick(std::size(Boundaries))];
      if (Boundary < File.size() && Boundary >= Length)
        At = std::min(Boundary - Pick(Length), File.size() - Length);
    }
    std::string Text;
    static constexpr char Upper[] = "0123456789ABCDEF", Lower[] = "0123456789abcdef";
    const char* Digits = Pick(2) ? Upper : Lower;
    for (std::size_t K = 0; K < Length; ++K) {
      const auto Byte = static_cast<unsigned char>(File[At + K]);
      Text += Digits[Byte >> 4];
      if (Pick(10) == 0) Text += " -z"[Pick(3)];
      Text += Digits[Byte & 15];
    }
    if (Pick(8) == 0) Text.back() = 'X';         // a mismatching last digit
    if (Pick(8) == 0) Text += Digits[Pick(16)];  // an odd digit, dropped
    if (Pick(10) == 0) Text.insert(Pick(Text.size() + 1), 1, '\0');
    return Text.substr(0, TVirusRecord::SignatureCapacity);
  }

  std::string FingerprintText(const std::string& Path, std::size_t Size) {
    std::string Text = FileFingerprint(Path);
    switch (Pick(10)) {
      case 0:
        return Text;
      case 1:
        return LowerAscii(Text);
      case 6:
        return Text.substr(0, 33) + "0" + Text.substr(33);  // a leading zero never matches
      case 7:
        for (std::size_t K = 0; K < 32; K += 1 + Pick(3))
          Text[K] = LowerAscii(Text.substr(K, 1))[0];
        return Text;
      case 2:
      case 3:
        return Text.substr(0, 33) + std::to_string(Size + 1);  // another size
      case 4:
      case 5:
        return (Text[0] == '0' ? "1" : "0") + Text.substr(1);  // same size, other digest
      default:
        return Noise();
    }
  }

  // Records of every kind; in half of the databases every pattern is 4 to 11 bytes long or
  // more, which lets the matcher skip positions. Some records repeat an earlier signature, some
  // have a name length byte past the field.
  std::vector<TVirusRecord> DataBaseFor(const std::string& Path, const std::string& File) {
    std::vector<TVirusRecord> Records(Pick(25));
    const std::size_t MinLength = Pick(2) ? 4 + Pick(8) : 1;
    for (std::size_t K = 0; K < Records.size(); ++K) {
      const int Kind = Pick(10) < 5 ? 1 : Pick(5) < 3 ? 0 : static_cast<int>(Pick(4)) - 1;
      std::string Signature =
          Kind == 0 ? FingerprintText(Path, File.size()) : PatternText(File, MinLength);
      if (Pick(15) == 0) Signature.clear();
      if (K > 0 && Pick(8) == 0) Signature = Records[Pick(K)].SignatureText();
      Records[K] = test::MakeRecord("R" + std::to_string(K), Kind, Signature);
      // A name length byte past the field, which no maker writes, reads as 51.
      if (Pick(12) == 0) Records[K].VirNameLength = static_cast<std::uint8_t>(52 + Pick(204));
    }
    return Records;
  }

 private:
  std::size_t Pick(std::size_t Bound) { return Bound == 0 ? 0 : Random() % Bound; }
  std::string Noise() {
    std::string Text(Pick(12), '\0');
    for (char& Ch : Text) Ch = "0123456789abcdefXYZ :-"[Pick(22)];
    return Text;
  }
  std::mt19937 Random;
};

using test::WalkVerdict;

TEST(FastMatcher, AgreesWithTheReferenceWalkOnRandomCases) {
  test::TempDir Dir;
  int Infected = 0;
  for (std::uint32_t Seed = 1; Seed <= 400; ++Seed) {
    RandomCase Case(Seed);
    const std::string File = Case.File();
    const std::string Path = Dir.Write("f.bin", File);
    // A third of the databases are made for another file: mostly clean verdicts.
    test::UseDataBase(Case.DataBaseFor(Path, Seed % 3 == 0 ? Case.File() : File));
    const std::int64_t Expected = WalkVerdict(SignatureWalk, Path);
    ASSERT_EQ(WalkVerdict(FastSignatureWalk, Path), Expected) << "seed " << Seed;
    // Small reads put many occurrences across the matcher's own chunk boundaries.
    const TSignatureMatcher SmallChunks(DataBase.Records, 1 + Seed % 300);
    auto Open = platform::File::Open(Path, platform::Access::Read, platform::Share::None);
    ASSERT_TRUE(Open);
    ASSERT_EQ(SmallChunks.FirstMatch(*Open), Expected) << "seed " << Seed;
    Infected += Expected >= 0;
  }
  ClearDataBase();
  // The cases are worth something only when both verdicts occur often.
  EXPECT_GT(Infected, 100);
  EXPECT_LT(Infected, 350);
}

// A run of one byte is passed over only as far as no occurrence can begin inside it: a pattern
// right after the run, or beginning with the run's last bytes, is found at every stride (pattern
// lengths 4 to 11) and at every place of the run against the stride's grid.
TEST(FastMatcher, FindsAPatternAtTheEdgeOfARunOfOneByte) {
  std::mt19937 Random(11);
  const auto RandomText = [&](std::size_t Length) {
    std::string Bytes(Length, '\0');
    for (char& Byte : Bytes) Byte = static_cast<char>(1 + Random() % 255);
    return Bytes;
  };
  const auto HexText = [](const std::string& Bytes) {
    std::string Text;
    for (const unsigned char Byte : Bytes) {
      Text += "0123456789ABCDEF"[Byte >> 4];
      Text += "0123456789ABCDEF"[Byte & 15];
    }
    return Text;
  };
  for (std::size_t Length = 4; Length <= 11; ++Length) {
    for (std::size_t FromRun = 0; FromRun < Length; ++FromRun) {
      for (const char Fill : {'\0', '\xCC'}) {
        // The pattern's first FromRun bytes are the run's last ones: it follows Run more.
        const std::string Pattern = std::string(FromRun, Fill) + RandomText(Length - FromRun);
        TRecordStore Store;
        Store.Append(test::MakeRecord("Edge", SignHexPattern, HexText(Pattern)));
        const TSignatureMatcher Matcher(TRecordView(Store, 1));
        for (std::size_t Before = 0; Before < 9; ++Before) {
          for (const std::size_t Run : {8, 13, 40, 1000}) {
            const std::string Bytes = RandomText(Before) + std::string(Run, Fill) + Pattern +
                                      RandomText(Random() % 3);
            TMemorySource Source(Bytes);
            ASSERT_EQ(Matcher.FirstMatch(Source), 0)
                << "length " << Length << ", from the run " << FromRun << ", before " << Before
                << ", run " << Run;
          }
        }
      }
    }
  }
}

// A folder scan on several threads reports for every file what the reference walk finds, in
// walk order: random trees of files, each tree with a random database made for one of them.
TEST(FastMatcher, AFolderScanOnManyThreadsAgreesWithTheReferenceWalk) {
  TAvEngine Engine;
  Engine.ExtLists().SetScanAllFiles(true);
  Engine.SetScanThreads(3);
  for (std::uint32_t Seed = 1; Seed <= 12; ++Seed) {
    test::TempDir Dir;
    RandomCase Case(Seed);
    std::vector<std::string> Contents;
    for (int K = 0; K < 24; ++K) {
      Contents.push_back(Case.File());
      Dir.Write("d" + std::to_string(K % 4) + "/f" + std::to_string(K), Contents.back());
    }
    const std::string Target = Dir.Path() + "d1/f1";
    test::UseDataBase(Engine, Case.DataBaseFor(Target, Contents[1]));
    const std::shared_ptr<const TSignatureSet> Signatures = Engine.Signatures();
    std::vector<std::string> Expected;
    for (const std::string& Path : test::ReaddirOrder(Dir.Path())) {
      std::string Name;
      const TWalkOutcome Outcome = SignatureWalk(
          *Signatures, Path, [&](const TVirusRecord& Rec) { Name = Rec.VirNameText(); });
      Expected.push_back(Outcome == TWalkOutcome::ReadError
                             ? "error " + Path + " 1 " +
                                   CannotOpenReason(platform::WhyFileFailsToOpen(Path))
                         : Outcome == TWalkOutcome::Infected ? "found " + Path + " " + Name
                                                             : "checked " + Path + " 0");
    }
    test::EventRecorder Events(Engine);
    Engine.ScanDir(Dir.Path());
    ASSERT_EQ(Events.Lines, Expected) << "seed " << Seed;
  }
}

// A database of a real one's size, whose fingerprint index is built on a thread of its own
// beside the patterns: the first matching record still wins, whichever part finds it.
TEST(FastMatcher, AFullSizeDataBaseAgreesWithTheReferenceWalk) {
  test::TempDir Dir;
  const std::string Path = Dir.Write("f.bin", "MZ full-size database");
  const std::string Fingerprint = FileFingerprint(Path);
  const std::string PatternHex = "66756c6c2d73697a65";  // "full-size"
  std::mt19937 Random(7);
  std::vector<TVirusRecord> Records;
  for (int K = 0; K < 30000; ++K) {
    // The same size, another digest: one digit gets another value.
    std::string Other = Fingerprint;
    char& Digit = Other[Random() % 32];
    Digit = "0123456789abcdef"[(HexDigitValue(Digit) + 1 + Random() % 15) % 16];
    Records.push_back(test::MakeRecord("F" + std::to_string(K), SignFingerprint, Other));
  }
  const struct {
    int Fingerprint, Pattern;
  } Cases[] = {{25000, 27000}, {27000, 25000}, {29999, 21000}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Fingerprint);
    std::vector<TVirusRecord> Planted = Records;
    Planted[Case.Fingerprint] = test::MakeRecord("Fp", SignFingerprint, Fingerprint);
    Planted[Case.Pattern] = test::MakeRecord("Pat", SignHexPattern, PatternHex);
    test::UseDataBase(Planted);
    EXPECT_EQ(WalkVerdict(FastSignatureWalk, Path), std::min(Case.Fingerprint, Case.Pattern));
    EXPECT_EQ(WalkVerdict(SignatureWalk, Path), std::min(Case.Fingerprint, Case.Pattern));
  }
  ClearDataBase();
}

// Which fingerprint texts can equal a file's fingerprint: the index keeps exactly those.
TEST(FingerprintIndex, KeepsTheTextsAFingerprintCanEqual) {
  const TMD5Digest Digest = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  const std::string Hex = "00112233445566778899AABBCCDDEEFF";
  const struct {
    std::string Text;
    std::uint32_t Size;
    bool Found;
  } Cases[] = {
      {Hex + ":5", 5, true},
      {LowerAscii(Hex) + ":5", 5, true},
      {"00112233445566778899aAbBcCdDeEfF:0", 0, true},
      {Hex + ":-2147483648", 0x80000000u, true},  // 2 GiB reads as negative
      {Hex + ":-1", 0xFFFFFFFFu, true},
      {Hex + ":05", 5, false},
      {Hex + ":+5", 5, false},
      {Hex + ":-0", 0, false},
      {Hex + ":5 ", 5, false},
      {Hex + ":2147483648", 0x80000000u, false},
      {Hex + "5", 5, false},
      {Hex.substr(1) + "G:5", 5, false},
      {Hex + ":", 0, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    TRecordStore Store;  // a fingerprint written as they are written is kept as its key
    Store.Append(test::MakeRecord("P", 1, "00"));
    Store.Append(test::MakeRecord("F", 0, Case.Text));
    const TFingerprintIndex Index(TRecordView(Store, Store.Size()));
    EXPECT_EQ(Index.Find(Case.Size, Digest),
              Case.Found ? std::optional<std::int32_t>(1) : std::nullopt);
    EXPECT_EQ(Index.FirstForSize(Case.Size).has_value(), Case.Found);
  }
}

// Many fingerprints, so that the index is sorted in buckets: sizes crowded on a few values, on
// one value, spread over the whole 32-bit range, and keys repeated under later records. Every
// key and every size gives the first record naming it.
TEST(FingerprintIndex, FindsTheFirstRecordOfEachKeyAmongManyRecords) {
  const struct {
    const char* Name;
    std::uint32_t SizeBound;  // sizes below it; 0: any 32-bit size
  } Cases[] = {{"a few sizes", 3}, {"one size", 1}, {"spread sizes", 0}, {"small sizes", 5000}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::mt19937 Random(11);
    TRecordStore Store;
    std::map<std::pair<std::uint32_t, std::string>, std::int32_t> FirstOfKey;
    std::map<std::uint32_t, std::int32_t> FirstOfSize;
    std::vector<std::pair<std::uint32_t, std::string>> Keys;
    for (std::int32_t K = 0; K < 20000; ++K) {
      std::pair<std::uint32_t, std::string> Key;
      if (!Keys.empty() && Random() % 8 == 0) {
        Key = Keys[Random() % Keys.size()];
      } else {
        const std::uint32_t Drawn = Random();
        Key = {Case.SizeBound ? Drawn % Case.SizeBound : Drawn, test::RandomBytes(16, Random())};
        Keys.push_back(Key);
      }
      TMD5Digest Digest;
      std::memcpy(Digest, Key.second.data(), sizeof Digest);
      // Every fifth in lower case, every seventh with letters of both cases (kept as text).
      std::string Digits = DigestToHex(Digest);
      if (K % 5 == 0) Digits = LowerAscii(Digits);
      if (K % 7 == 0) Digits = LowerAscii(Digits.substr(0, 16)) + Digits.substr(16);
      Store.Append(test::MakeRecord("F", SignFingerprint,
                                    Digits + ":" + std::to_string(std::int32_t(Key.first))));
      FirstOfKey.try_emplace(Key, K);
      FirstOfSize.try_emplace(Key.first, K);
    }
    const TFingerprintIndex Index(TRecordView(Store, Store.Size()));
    for (const auto& [Key, First] : FirstOfKey) {
      TMD5Digest Digest;
      std::memcpy(Digest, Key.second.data(), sizeof Digest);
      ASSERT_EQ(Index.Find(Key.first, Digest), First);
    }
    for (const auto& [Size, First] : FirstOfSize) ASSERT_EQ(Index.FirstForSize(Size), First);
    TMD5Digest Unknown = {};
    EXPECT_EQ(Index.Find(Keys.front().first, Unknown), std::nullopt);
  }
}

TEST(FastMatcher, AnUnreadableFileIsAReadErrorForBoth) {
  test::TempDir Dir;
  test::UseDataBase({test::MakeRecord("R", 1, "00")});
  EXPECT_EQ(WalkVerdict(SignatureWalk, Dir.Path() + "missing"), -2);
  EXPECT_EQ(WalkVerdict(FastSignatureWalk, Dir.Path() + "missing"), -2);
  ClearDataBase();
}

TEST(FastMatcher, IsRebuiltWhenTheDataBaseChanges) {
  test::TempDir Dir;
  const std::string Path = Dir.Write("f.bin", "MZ");
  test::UseDataBase({test::MakeRecord("A", 1, "4d5a")});
  EXPECT_EQ(WalkVerdict(FastSignatureWalk, Path), 0);
  test::UseDataBase({test::MakeRecord("B", 1, "0000")});
  EXPECT_EQ(WalkVerdict(FastSignatureWalk, Path), -1);
  test::UseDataBase({test::MakeRecord("B", 1, "0000"), test::MakeRecord("C", 1, "5a")});
  EXPECT_EQ(WalkVerdict(FastSignatureWalk, Path), 1);
  ClearDataBase();
}

TEST(SignatureSet, AScanKeepsTheSignaturesItStartedWithWhenTheDataBaseChanges) {
  test::TempDir Dir;
  const std::string Path = Dir.Write("f.bin", "MZ");
  const auto FirstMatch = [&](const TSignatureSet& Set) {
    auto File = platform::File::Open(Path, platform::Access::Read, platform::Share::None);
    return File ? Set.FirstMatch(*File) : -2;
  };
  test::UseDataBase({test::MakeRecord("B", 1, "0000"), test::MakeRecord("A", 1, "4d5a")});
  const std::shared_ptr<const TSignatureSet> Held = LoadedSignatures();
  test::UseDataBase({test::MakeRecord("C", 1, "5a")});
  const std::shared_ptr<const TSignatureSet> Now = LoadedSignatures();
  ClearDataBase();  // the database lets go of the records
  ASSERT_EQ(Held->Count(), 2);
  EXPECT_EQ(FirstMatch(*Held), 1);
  EXPECT_EQ(Held->Record(1).VirNameText(), "A");
  ASSERT_EQ(Now->Count(), 1);
  EXPECT_EQ(FirstMatch(*Now), 0);
  EXPECT_EQ(Now->Record(0).VirNameText(), "C");
}

TEST(SignatureSet, SharesTheLoadedRecordsAndKeepsThemWhileMoreAreLoaded) {
  test::TempDir Dir;
  const std::string Path = Dir.Write("f.bin", "MZ");
  test::UseDataBase({test::MakeRecord("A", 1, "4d5a")});
  const std::shared_ptr<const TSignatureSet> Held = LoadedSignatures();
  EXPECT_EQ(Held->Stored().Store(), DataBase.Records.Store());
  // Enough records to move the array: a held set must not see them, nor lose its own.
  for (int K = 0; K < 5000; ++K) {
    AddVirusRecord(test::MakeRecord("B", 1, "5a"));
    ++RecordCount;
  }
  auto File = platform::File::Open(Path, platform::Access::Read, platform::Share::None);
  ASSERT_TRUE(File);
  ASSERT_EQ(Held->Count(), 1);
  EXPECT_EQ(Held->Record(0).VirNameText(), "A");
  EXPECT_EQ(Held->FirstMatch(*File), 0);
  EXPECT_EQ(LoadedSignatures()->Count(), 5001);
  ClearDataBase();
}

}  // namespace
}  // namespace fq
