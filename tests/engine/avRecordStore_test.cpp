// The compact record store gives every record back as it was loaded: its name (a length byte
// above 51 kept, read as 51 characters), its kind and its signature text, whatever form the
// store keeps them in; the bytes past the lengths come back zero.
#include "avRecordStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineFixtures.h"
#include "TempDir.h"

namespace fq {
namespace {

using test::MakeRecord;

// The record as a loaded one reads: the fields up to their lengths, zero past them.
TVirusRecord Visible(const TVirusRecord& Rec) {
  TVirusRecord Clean{};
  Clean.VirNameLength = Rec.VirNameLength;
  const std::string Name = Rec.VirNameText();
  std::memcpy(Clean.VirName, Name.data(), Name.size());
  Clean.SignType = Rec.SignType;
  Clean.SignatureLength = Rec.SignatureLength;
  std::memcpy(Clean.Signature, Rec.Signature, Rec.SignatureLength);
  return Clean;
}

TVirusRecord WithNameLength(TVirusRecord Rec, std::uint8_t Length) {
  Rec.VirNameLength = Length;
  return Rec;
}

void ExpectGivenBack(const TRecordStore& Store, std::size_t Index, const TVirusRecord& Original) {
  const TVirusRecord Expected = Visible(Original);
  const TVirusRecord Back = Store.Record(Index);
  EXPECT_EQ(std::memcmp(&Back, &Expected, sizeof Back), 0);
  const TStoredRecord Entry = Store.Entry(Index);
  EXPECT_EQ(Entry.SignType, Original.SignType);
  EXPECT_EQ(Entry.VirNameLength, Original.VirNameLength);
  EXPECT_EQ(std::string(Entry.VirName), Original.VirNameText());
  EXPECT_EQ(Entry.SignatureText(), Original.SignatureText());
}

TEST(RecordStore, GivesBackEveryRecordAsLoaded) {
  const std::string Hex = "44D88612FEA8A8F36DE82E1278ABB02F";
  const std::string Lower = "44d88612fea8a8f36de82e1278abb02f";
  TVirusRecord Garbage = MakeRecord("Tail", 1, "4D5A");
  std::memset(Garbage.VirName + 4, 'x', sizeof Garbage.VirName - 4);  // past the lengths
  std::memset(Garbage.Signature + 4, 'y', sizeof Garbage.Signature - 4);
  const struct Case {
    const char* What;
    TVirusRecord Record;
    bool Key;  // kept as a fingerprint key
  } Cases[] = {
      {"a fingerprint", MakeRecord("Fp", 0, Hex + ":68"), true},
      {"a fingerprint in lower case", MakeRecord("Fp", 0, Lower + ":68"), true},
      {"digits only", MakeRecord("Fp", 0, "00112233445566778899001122334455:1"), true},
      {"a size of 0", MakeRecord("Fp", 0, Hex + ":0"), true},
      {"a negative size", MakeRecord("Fp", 0, Hex + ":-2147483648"), true},
      {"the largest size", MakeRecord("Fp", 0, Hex + ":2147483647"), true},
      {"mixed case", MakeRecord("Fp", 0, "44d88612FEA8A8F36DE82E1278ABB02F:68"), false},
      {"a leading zero", MakeRecord("Fp", 0, Hex + ":068"), false},
      {"minus zero", MakeRecord("Fp", 0, Hex + ":-0"), false},
      {"a plus sign", MakeRecord("Fp", 0, Hex + ":+5"), false},
      {"a size past 32 bits", MakeRecord("Fp", 0, Hex + ":2147483648"), false},
      {"eleven digits", MakeRecord("Fp", 0, Hex + ":00000000001"), false},
      {"no size", MakeRecord("Fp", 0, Hex + ":"), false},
      {"a letter past F", MakeRecord("Fp", 0, "G" + Hex.substr(1) + ":68"), false},
      {"a NUL in the digits", MakeRecord("Fp", 0, std::string("44\0", 3) + Hex.substr(3) + ":6"),
       false},
      {"an empty fingerprint", MakeRecord("Fp", 0, ""), false},
      {"a pattern", MakeRecord("Pat", 1, "4d5A90"), false},
      {"an empty pattern", MakeRecord("Pat", 1, ""), false},
      {"a pattern of 255 characters", MakeRecord("Pat", 1, std::string(255, 'a')), false},
      {"kind 2 with a fingerprint", MakeRecord("K2", 2, Hex + ":68"), false},
      {"kind -1", MakeRecord("K", -1, "4D5A"), false},
      {"an empty name", MakeRecord("", 1, "4D5A"), false},
      {"a name of 51 bytes", MakeRecord(std::string(51, 'N'), 0, Hex + ":1"), true},
      {"a name length byte of 52", WithNameLength(MakeRecord(std::string(51, 'N'), 1, "00"), 52),
       false},
      {"a name length byte of 255",
       WithNameLength(MakeRecord(std::string(51, 'M'), 0, Hex + ":1"), 255), true},
      {"Windows-1251 and NUL in the name", MakeRecord(std::string("\xC2\xE8\0p", 4), 1, "00"),
       false},
      {"bytes past the lengths", Garbage, false},
  };
  TRecordStore Store;
  for (const Case& C : Cases) Store.Append(C.Record);
  ASSERT_EQ(Store.Size(), std::size(Cases));
  for (std::size_t K = 0; K < std::size(Cases); ++K) {
    SCOPED_TRACE(Cases[K].What);
    ExpectGivenBack(Store, K, Cases[K].Record);
    EXPECT_EQ(Store.Entry(K).HasKey, Cases[K].Key);
  }
}

// Random bytes stand for a file that is no signature file at all: every record still comes back.
TEST(RecordStore, GivesBackRecordsOfRandomBytes) {
  const std::string Bytes = test::RandomBytes(3000 * sizeof(TVirusRecord), 7);
  std::vector<TVirusRecord> Records(3000);
  std::memcpy(Records.data(), Bytes.data(), Bytes.size());
  for (std::size_t K = 0; K < Records.size(); K += 3) Records[K].SignType = static_cast<int>(K % 2);
  TRecordStore Store;
  Store.Append(Records);
  for (std::size_t K = 0; K < Records.size(); ++K) {
    SCOPED_TRACE(K);
    ExpectGivenBack(Store, K, Records[K]);
  }
}

// Offsets are kept per group of 65,536 records: dropping and adding records across a group's
// edge, as AddVirusRecord's store at an index does, keeps every record in its place.
TEST(RecordStore, ResizesAcrossTheEdgeOfAGroup) {
  constexpr std::size_t Group = 65536;
  const auto Named = [](std::size_t K) {
    return MakeRecord("R" + std::to_string(K), static_cast<int>(K % 3), std::to_string(K));
  };
  TRecordStore Store;
  for (std::size_t K = 0; K < Group + 10; ++K) Store.Append(Named(K));
  for (const std::size_t Edge : {Group + 1, Group, Group - 1}) {
    SCOPED_TRACE(Edge);
    Store.Resize(Edge);
    ASSERT_EQ(Store.Size(), Edge);
    ExpectGivenBack(Store, Edge - 1, Named(Edge - 1));
    Store.Append(Named(Edge));
    ExpectGivenBack(Store, Edge, Named(Edge));
    Store.Resize(Edge + 3);  // zeroed records after it
    ExpectGivenBack(Store, Edge + 2, TVirusRecord{});
    ExpectGivenBack(Store, Edge - 1, Named(Edge - 1));
  }
  Store.Resize(0);
  EXPECT_EQ(Store.Size(), 0u);
  Store.Append(Named(5));
  ExpectGivenBack(Store, 0, Named(5));
}

}  // namespace
}  // namespace fq
