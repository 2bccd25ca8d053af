#include "avMatcher.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include "avDataBase.h"
#include "avHash.h"
#include "avHex.h"

namespace fq {
namespace {

constexpr std::int32_t NoMatch = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t AtomLength = 4;
constexpr int FilterBits = 20;  // 2^20 bits: 128 KiB, a few hits per million bytes

std::uint32_t LoadAtom(const unsigned char* At) {
  std::uint32_t Atom;
  std::memcpy(&Atom, At, sizeof Atom);
  return Atom;
}

std::uint32_t AtomHash(std::uint32_t Atom) { return (Atom * 0x9E3779B1u) >> (32 - FilterBits); }

// The 4-byte window of a pattern least likely to occur by chance: the most distinct bytes,
// and no runs of the bytes that fill padding (0x00, 0xFF).
std::size_t ChooseAtomOffset(const std::string& Bytes) {
  std::size_t BestOffset = 0;
  int BestScore = std::numeric_limits<int>::min();
  for (std::size_t Offset = 0; Offset + AtomLength <= Bytes.size(); ++Offset) {
    std::array<unsigned char, AtomLength> Window;
    std::memcpy(Window.data(), Bytes.data() + Offset, AtomLength);
    int Score = 0;
    for (std::size_t K = 0; K < AtomLength; ++K) {
      if (std::find(Window.begin(), Window.begin() + K, Window[K]) == Window.begin() + K)
        Score += 2;
      if (Window[K] == 0x00 || Window[K] == 0xFF) Score -= 3;
    }
    if (Score > BestScore) {
      BestScore = Score;
      BestOffset = Offset;
    }
  }
  return BestOffset;
}

int HexValue(char Ch) {
  if (Ch >= '0' && Ch <= '9') return Ch - '0';
  if (Ch >= 'A' && Ch <= 'F') return Ch - 'A' + 10;
  if (Ch >= 'a' && Ch <= 'f') return Ch - 'a' + 10;
  return -1;
}

// A fingerprint text as an index entry, or nothing when no file's fingerprint can equal it.
std::optional<TFingerprintIndex::TEntry> ParseFingerprint(std::string_view Text,
                                                          std::int32_t Index) {
  if (Text.size() < 34 || Text[32] != ':') return std::nullopt;
  TFingerprintIndex::TEntry Entry{};
  for (std::size_t K = 0; K < 16; ++K) {
    const int High = HexValue(Text[2 * K]), Low = HexValue(Text[2 * K + 1]);
    if (High < 0 || Low < 0) return std::nullopt;
    Entry.Digest[K] = static_cast<std::uint8_t>(High << 4 | Low);
  }
  const std::string_view SizePart = Text.substr(33);
  std::int64_t Value = 0;
  const auto [End, Error] =
      std::from_chars(SizePart.data(), SizePart.data() + SizePart.size(), Value);
  if (Error != std::errc() || End != SizePart.data() + SizePart.size()) return std::nullopt;
  if (Value < std::numeric_limits<std::int32_t>::min() ||
      Value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  Entry.Size = static_cast<std::uint32_t>(static_cast<std::int32_t>(Value));
  // Only the size text SizeText writes matches: no leading zeros, no "-0".
  if (SizeText(Entry.Size) != SizePart) return std::nullopt;
  Entry.Index = Index;
  return Entry;
}

bool KeyLess(const TFingerprintIndex::TEntry& A, const TFingerprintIndex::TEntry& B) {
  if (A.Size != B.Size) return A.Size < B.Size;
  return std::memcmp(A.Digest, B.Digest, sizeof A.Digest) < 0;
}

}  // namespace

TFingerprintIndex::TFingerprintIndex(std::span<const TVirusRecord> Records) {
  Entries.reserve(Records.size());
  for (std::size_t K = 0; K < Records.size(); ++K) {
    const TVirusRecord& Rec = Records[K];
    if (Rec.SignType != SignFingerprint) continue;
    const std::string_view Text(Rec.Signature, Rec.SignatureLength);
    if (auto Entry = ParseFingerprint(Text, static_cast<std::int32_t>(K)))
      Entries.push_back(*Entry);
  }
  // Among equal keys the lowest record index comes first.
  std::sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) {
    return KeyLess(A, B) || (!KeyLess(B, A) && A.Index < B.Index);
  });
}

std::span<const TFingerprintIndex::TEntry> TFingerprintIndex::WithSize(std::uint32_t Size) const {
  const auto First = std::partition_point(Entries.begin(), Entries.end(),
                                          [&](const TEntry& E) { return E.Size < Size; });
  const auto Last =
      std::partition_point(First, Entries.end(), [&](const TEntry& E) { return E.Size == Size; });
  return {First, Last};
}

std::optional<std::int32_t> TFingerprintIndex::FirstForSize(std::uint32_t Size) const {
  const std::span<const TEntry> Same = WithSize(Size);
  if (Same.empty()) return std::nullopt;
  std::int32_t First = Same.front().Index;
  for (const TEntry& E : Same) First = std::min(First, E.Index);
  return First;
}

std::optional<std::int32_t> TFingerprintIndex::Find(std::uint32_t Size,
                                                    const TMD5Digest Digest) const {
  TEntry Key{};
  Key.Size = Size;
  std::memcpy(Key.Digest, Digest, sizeof Key.Digest);
  const std::span<const TEntry> Same = WithSize(Size);
  const auto Found = std::lower_bound(Same.begin(), Same.end(), Key, KeyLess);
  if (Found == Same.end() || KeyLess(Key, *Found)) return std::nullopt;
  return Found->Index;
}

TSignatureMatcher::TSignatureMatcher(std::span<const TVirusRecord> Records, std::size_t ChunkSize)
    : Fingerprints(Records),
      AtomFilter(std::size_t(1) << (FilterBits - 6)),
      ShortByFirstByte(256),
      ChunkSize(ChunkSize),
      FirstPatternIndex(NoMatch) {
  std::map<std::string, std::int32_t> FirstOfPattern;  // ordered: the same build every time
  for (std::size_t K = 0; K < Records.size(); ++K) {
    const TVirusRecord& Rec = Records[K];
    const auto Index = static_cast<std::int32_t>(K);
    if (Rec.SignType == SignHexPattern) {
      std::string Bytes = HexPatternBytes(Rec.SignatureText());
      if (!Bytes.empty()) FirstOfPattern.try_emplace(std::move(Bytes), Index);
    }
  }
  for (auto& [Bytes, Index] : FirstOfPattern) AddPattern(Bytes, Index);
}

void TSignatureMatcher::AddPattern(std::string Bytes, std::int32_t Index) {
  const auto Id = static_cast<std::uint32_t>(Patterns.size());
  FirstPatternIndex = std::min(FirstPatternIndex, Index);
  MaxPatternLength = std::max(MaxPatternLength, Bytes.size());
  const auto* Raw = reinterpret_cast<const unsigned char*>(Bytes.data());
  if (Bytes.size() < AtomLength) {
    ShortByFirstByte[Raw[0]].push_back(Id);
    HasShortPatterns = true;
    Patterns.push_back({std::move(Bytes), Index, 0});
    return;
  }
  const std::size_t Offset = ChooseAtomOffset(Bytes);
  const std::uint32_t Atom = LoadAtom(Raw + Offset);
  AtomBuckets[Atom].push_back(Id);
  const std::uint32_t Bit = AtomHash(Atom);
  AtomFilter[Bit >> 6] |= std::uint64_t(1) << (Bit & 63);
  Patterns.push_back({std::move(Bytes), Index, Offset});
}

std::int32_t TSignatureMatcher::FirstMatch(platform::File& File) const {
  const std::optional<std::uint64_t> Size = File.Size();
  std::int32_t Best = FirstFingerprintMatch(File, Size);
  // A file that cannot be sized matches no pattern, as a pattern search on it finds nothing.
  if (Size && *Size > 0 && FirstPatternIndex < Best) SearchPatterns(File, *Size, Best);
  return Best == NoMatch ? -1 : Best;
}

std::int32_t TSignatureMatcher::FirstFingerprintMatch(platform::File& File,
                                                      std::optional<std::uint64_t> Size) const {
  // A file that cannot be sized has the size text "-1".
  const auto SizeKey = static_cast<std::uint32_t>(Size ? *Size : ~std::uint64_t(0));
  if (!Fingerprints.FirstForSize(SizeKey)) return NoMatch;
  TMD5Digest Digest;
  MD5Stream(File, Digest);
  return Fingerprints.Find(SizeKey, Digest).value_or(NoMatch);
}

// The file is read in chunks into one buffer that keeps the last bytes of the previous chunk:
//
//   buffer:  [ kept history | new chunk                      ]
//            ^BufStart      ^ScanFrom           ^Limit        ^BufEnd
//
// Every file position p in [ScanFrom, Limit) is tested once as the place of an atom (or of a
// short pattern's first byte). Limit stays MaxPatternLength - 1 short of BufEnd until the end
// of the file, so every pattern tested there lies wholly inside the buffer; the history keeps
// as many bytes before ScanFrom, so a pattern whose atom is not its first bytes is too.
void TSignatureMatcher::SearchPatterns(platform::File& File, std::uint64_t Size,
                                       std::int32_t& Best) const {
  if (!File.Seek(0)) return;
  const std::size_t Reach = MaxPatternLength - 1;
  // A chunk at least as long as a pattern keeps the buffer within this size (see above).
  const std::size_t Chunk = std::max(ChunkSize, MaxPatternLength);
  std::vector<unsigned char> Buffer(Chunk + 2 * MaxPatternLength);
  std::uint64_t BufStart = 0, BufEnd = 0, ScanFrom = 0;

  const auto TryEntry = [&](std::uint32_t Id, std::uint64_t At) {
    const TPatternEntry& Entry = Patterns[Id];
    if (Entry.FirstIndex >= Best || At < BufStart || At + Entry.Bytes.size() > BufEnd) return;
    if (std::memcmp(&Buffer[At - BufStart], Entry.Bytes.data(), Entry.Bytes.size()) == 0)
      Best = Entry.FirstIndex;
  };

  for (;;) {
    const auto Wanted = static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, Size - BufEnd));
    const std::size_t Got = File.ReadUpTo(&Buffer[BufEnd - BufStart], Wanted);
    BufEnd += Got;
    // A short read (a failure, or the file shrank) ends the search after what was read.
    const bool AtEnd = Got < Wanted || BufEnd == Size;
    const std::uint64_t Limit = AtEnd ? BufEnd : (BufEnd > Reach ? BufEnd - Reach : 0);

    for (std::uint64_t P = ScanFrom; P < Limit; ++P) {
      const unsigned char* At = &Buffer[P - BufStart];
      if (HasShortPatterns)
        for (std::uint32_t Id : ShortByFirstByte[*At]) TryEntry(Id, P);
      if (P + AtomLength > BufEnd) continue;
      const std::uint32_t Atom = LoadAtom(At);
      const std::uint32_t Bit = AtomHash(Atom);
      if (!(AtomFilter[Bit >> 6] >> (Bit & 63) & 1)) continue;
      const auto Bucket = AtomBuckets.find(Atom);
      if (Bucket == AtomBuckets.end()) continue;
      for (std::uint32_t Id : Bucket->second) {
        const std::size_t Offset = Patterns[Id].AtomOffset;
        if (P >= Offset) TryEntry(Id, P - Offset);
      }
      if (Best <= FirstPatternIndex) return;  // no pattern can come earlier
    }
    if (Best <= FirstPatternIndex || AtEnd) return;

    ScanFrom = std::max(ScanFrom, Limit);
    const std::uint64_t Keep = std::max(BufStart, ScanFrom > Reach ? ScanFrom - Reach : 0);
    std::memmove(Buffer.data(), &Buffer[Keep - BufStart], static_cast<std::size_t>(BufEnd - Keep));
    BufStart = Keep;
  }
}

std::shared_ptr<const TSignatureMatcher> LoadedDataBaseMatcher() {
  static std::mutex Lock;
  static std::shared_ptr<const TSignatureMatcher> Built;
  static std::uint64_t BuiltFor = 0;
  std::lock_guard<std::mutex> Guard(Lock);
  if (!Built || BuiltFor != DataBaseGeneration()) {
    Built = std::make_shared<const TSignatureMatcher>(std::span<const TVirusRecord>(
        DataBase.Records.data(), static_cast<std::size_t>(RecordCount)));
    BuiltFor = DataBaseGeneration();
  }
  return Built;
}

}  // namespace fq
