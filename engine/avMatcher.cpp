#include "avMatcher.h"

#include <algorithm>
#include <array>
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

}  // namespace

TSignatureMatcher::TSignatureMatcher(std::span<const TVirusRecord> Records, std::size_t ChunkSize)
    : AtomFilter(std::size_t(1) << (FilterBits - 6)),
      ShortByFirstByte(256),
      ChunkSize(ChunkSize),
      FirstPatternIndex(NoMatch) {
  std::map<std::string, std::int32_t> FirstOfPattern;  // ordered: the same build every time
  for (std::size_t K = 0; K < Records.size(); ++K) {
    const TVirusRecord& Rec = Records[K];
    const auto Index = static_cast<std::int32_t>(K);
    if (Rec.SignType == SignFingerprint) {
      const std::string Text = LowerAscii(Rec.SignatureText());
      Fingerprints.try_emplace(Text, Index);
      // A fingerprint is 32 digits, ":", and the size text.
      if (Text.size() > 33 && Text[32] == ':') FingerprintSizes.insert(Text.substr(33));
    } else if (Rec.SignType == SignHexPattern) {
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
  std::int32_t Best = FirstFingerprintMatch(File, Size ? SizeText(*Size) : "-1");
  // A file that cannot be sized matches no pattern, as a pattern search on it finds nothing.
  if (Size && *Size > 0 && FirstPatternIndex < Best) SearchPatterns(File, *Size, Best);
  return Best == NoMatch ? -1 : Best;
}

std::int32_t TSignatureMatcher::FirstFingerprintMatch(platform::File& File,
                                                      const std::string& FileSizeText) const {
  if (!FingerprintSizes.contains(FileSizeText)) return NoMatch;
  TMD5Digest Digest;
  MD5Stream(File, Digest);
  const auto Found = Fingerprints.find(LowerAscii(DigestToHex(Digest)) + ":" + FileSizeText);
  return Found == Fingerprints.end() ? NoMatch : Found->second;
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
