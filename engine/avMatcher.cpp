#include "avMatcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <future>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "avHash.h"
#include "avHex.h"

namespace fq {
namespace {

constexpr std::int32_t NoMatch = std::numeric_limits<std::int32_t>::max();
// From this many records on, the fingerprint index is built beside the patterns.
constexpr std::size_t ParallelBuildRecords = 20000;
// From this many entries on, the fingerprint index is sorted on two threads: a thread costs more
// than it saves on a smaller one (100,000 entries sort in about 3 ms; 4,000,000 took 220 ms on one
// thread, 170 ms on two).
constexpr std::size_t ParallelSortEntries = 1000000;
constexpr std::size_t AtomLength = 4;
// At most every 8th file position is tested: longer strides would crowd the filters.
constexpr std::size_t MaxStride = 8;
constexpr int MaxFilterBits = 24;

std::uint32_t LoadAtom(const unsigned char* At) {
  std::uint32_t Atom;
  std::memcpy(&Atom, At, sizeof Atom);
  return Atom;
}

// The filters grow with the atoms, about 128 bits per atom for the first one (about one position
// in 120 passes it) and 64 for the second, which only the passing positions reach: from 2^12 bits
// for the first one and 2^20 (128 KiB) for the second up to 2^MaxFilterBits (2 MiB). A filter
// that large leaves the second-level cache, but a crowded one passes so many positions that the
// lookups behind it cost far more than its misses (100,000 patterns of 5 atoms each in 2^20 bits
// passed a third of all positions; 5,000 patterns scanned 6 % faster with 128 bits per atom in
// the first filter than with 64, and slower again with 256).
int FilterBits(std::size_t Atoms, std::size_t BitsPerAtom, int Least) {
  int Bits = Least;
  while (Bits < MaxFilterBits && (std::size_t(1) << Bits) < Atoms * BitsPerAtom) ++Bits;
  return Bits;
}

// Where an atom falls in the first and in the second filter.
inline std::uint32_t FirstHash(std::uint32_t Atom, int Shift) {
  return (Atom * 0x9E3779B1u) >> Shift;
}
inline std::uint32_t SecondHash(std::uint32_t Atom, int Shift) {
  return (Atom * 0x85EBCA77u) >> Shift;
}
inline bool TestBit(const std::uint64_t* Bits, std::uint32_t Bit) {
  return Bits[Bit >> 6] >> (Bit & 63) & 1;
}

// The bytes a scan keeps between files on its thread: each file reuses them, unzeroed.
std::vector<unsigned char>& ThreadBuffer(std::size_t Size) {
  thread_local std::vector<unsigned char> Buffer;
  if (Buffer.size() < Size) Buffer.resize(Size);
  return Buffer;
}

// How unlikely the 4 bytes at Atom are to occur by chance: distinct bytes score, the bytes that
// fill padding (0x00, 0xFF) cost.
int AtomScore(const unsigned char* Atom) {
  int Score = 0;
  for (std::size_t K = 0; K < AtomLength; ++K) {
    if (std::find(Atom, Atom + K, Atom[K]) == Atom + K) Score += 2;
    if (Atom[K] == 0x00 || Atom[K] == 0xFF) Score -= 3;
  }
  return Score;
}

// The first of Stride consecutive atom places of a pattern whose worst atom is least likely
// to occur by chance: the places where an occurrence is looked for.
std::size_t ChooseAtomRun(const std::string& Bytes, std::size_t Stride) {
  const auto* Raw = reinterpret_cast<const unsigned char*>(Bytes.data());
  std::vector<int> Scores(Bytes.size() - AtomLength + 1);
  for (std::size_t At = 0; At < Scores.size(); ++At) Scores[At] = AtomScore(Raw + At);
  std::size_t BestRun = 0;
  int BestScore = std::numeric_limits<int>::min();
  for (std::size_t Run = 0; Run + Stride <= Scores.size(); ++Run) {
    const int Worst = *std::min_element(Scores.begin() + Run, Scores.begin() + Run + Stride);
    if (Worst > BestScore) {
      BestScore = Worst;
      BestRun = Run;
    }
  }
  return BestRun;
}

// The key of a size and a digest, with no record index.
TFingerprintIndex::TEntry KeyOf(std::uint32_t Size, const TMD5Digest Digest) {
  TFingerprintIndex::TEntry Key{};
  std::memcpy(Key.Digest, Digest, sizeof Key.Digest);
  Key.Size = Size;
  return Key;
}

// A fingerprint text as an index entry, or nothing when no file's fingerprint can equal it.
std::optional<TFingerprintIndex::TEntry> ParseFingerprint(std::string_view Text,
                                                          std::int32_t Index) {
  const std::optional<TFingerprintKey> Key = ReadFingerprintText(Text);
  if (!Key) return std::nullopt;
  TFingerprintIndex::TEntry Entry = KeyOf(static_cast<std::uint32_t>(Key->Size), Key->Digest);
  Entry.Index = Index;
  return Entry;
}

bool KeyLess(const TFingerprintIndex::TEntry& A, const TFingerprintIndex::TEntry& B) {
  if (A.Size != B.Size) return A.Size < B.Size;
  if (A.Digest[0] != B.Digest[0]) return A.Digest[0] < B.Digest[0];
  return A.Digest[1] < B.Digest[1];
}

// The index order: size, digest, and among equal keys the lowest record index first.
bool EntryLess(const TFingerprintIndex::TEntry& A, const TFingerprintIndex::TEntry& B) {
  if (A.Size != B.Size) return A.Size < B.Size;
  if (A.Digest[0] != B.Digest[0]) return A.Digest[0] < B.Digest[0];
  if (A.Digest[1] != B.Digest[1]) return A.Digest[1] < B.Digest[1];
  return A.Index < B.Index;
}

// Sorts [First, Last) by Less, in place, where Less orders by the 32-bit number KeyOf gives
// first. Such keys (a size, an atom) are spread widely and seldom repeat, so the items are put
// in buckets by the 8 highest bits of the key that still differ within the range (an American
// flag sort: each item is swapped straight into its bucket, no second array), and each bucket
// likewise, until a range is short or of one key; std::sort orders what is left. A comparison
// sort over random keys mispredicts a branch for about every comparison: sorting the 100,000
// entries of a fingerprint index that way took most of its build. OnTwoThreads: the buckets of
// the first split are sorted on two threads, half of the items each.
template <typename T, typename TKeyOf, typename TLess>
void BucketSort(T* First, T* Last, const TKeyOf& KeyOf, const TLess& Less,
                bool OnTwoThreads = false) {
  constexpr std::ptrdiff_t ShortRange = 32;
  if (Last - First <= ShortRange) {
    std::sort(First, Last, Less);
    return;
  }
  std::uint32_t Low = KeyOf(*First), High = Low;
  for (const T* At = First; At != Last; ++At) {
    Low = std::min(Low, KeyOf(*At));
    High = std::max(High, KeyOf(*At));
  }
  if (Low == High) {
    std::sort(First, Last, Less);
    return;
  }
  const int Shift = std::max(static_cast<int>(std::bit_width(Low ^ High)) - 8, 0);
  const auto Bucket = [&](const T& Item) { return (KeyOf(Item) >> Shift) & 255; };
  std::array<std::size_t, 256> Count{};
  for (const T* At = First; At != Last; ++At) ++Count[Bucket(*At)];
  std::array<T*, 256> Next, End;
  T* Start = First;
  for (std::size_t B = 0; B < 256; ++B) {
    Next[B] = Start;
    Start += Count[B];
    End[B] = Start;
  }
  for (std::size_t B = 0; B < 256; ++B) {
    while (Next[B] != End[B]) {
      T Moving = *Next[B];
      for (std::size_t Home = Bucket(Moving); Home != B; Home = Bucket(Moving))
        std::swap(Moving, *Next[Home]++);
      *Next[B]++ = Moving;
    }
  }
  const auto SortBuckets = [&](std::size_t From, std::size_t To) {
    for (std::size_t B = From; B < To; ++B)
      if (Count[B] > 1) BucketSort(End[B] - Count[B], End[B], KeyOf, Less);
  };
  if (!OnTwoThreads) {
    SortBuckets(0, 256);
    return;
  }
  std::size_t Half = 0;  // the first bucket that ends past the middle
  while (End[Half] - First < (Last - First) / 2) ++Half;
  auto Second = std::async(std::launch::async, SortBuckets, Half, std::size_t(256));
  SortBuckets(0, Half);
  Second.get();
}

// Whether the eight bytes at At are one byte repeated.
inline bool StartsByteRun(const unsigned char* At) {
  std::uint64_t Eight;
  std::memcpy(&Eight, At, sizeof Eight);
  return std::rotl(Eight, 8) == Eight;
}

// The first position P + k * Step whose atom reaches past the run of one repeated byte that
// starts at P (eight bytes at least), looking no further than Readable.
template <std::uint64_t Step>
std::uint64_t PastByteRun(const unsigned char* Base, std::uint64_t P, std::uint64_t Readable) {
  std::uint64_t End = P + 8;
  while (End + 8 <= Readable && std::memcmp(Base + End, Base + P, 8) == 0) End += 8;
  while (End < Readable && Base[End] == Base[P]) ++End;
  return P + (End - AtomLength + 1 - P + Step - 1) / Step * Step;
}

// The first position P + k * Step (k >= 0) below To whose atom passes the first filter, or To.
// Eight positions at a time: one branch per eight tests while none passes, which is nearly
// always. Step is a constant of each instance, so that the eight places are too. Every atom
// inside a run of one repeated byte (the zeros that pad programs and disk images) is the same:
// when it fails, the run is passed over at once.
template <std::uint64_t Step>
std::uint64_t NextPassing(const unsigned char* Base, const std::uint64_t* Filter, int Shift,
                          std::uint64_t P, std::uint64_t To) {
  const auto Passes = [&](std::uint64_t At) {
    return TestBit(Filter, FirstHash(LoadAtom(Base + At), Shift));
  };
  while (P + 7 * Step < To) {
    if (StartsByteRun(Base + P) && !Passes(P)) [[unlikely]] {
      P = PastByteRun<Step>(Base, P, To + AtomLength - 1);
      continue;
    }
    bool Any = false;
#pragma GCC unroll 8
    for (unsigned K = 0; K < 8; ++K) Any |= Passes(P + K * Step);
    if (Any)
      for (unsigned K = 0; K < 8; ++K)
        if (Passes(P + K * Step)) return P + K * Step;
    P += 8 * Step;
  }
  for (; P < To; P += Step)
    if (Passes(P)) return P;
  return To;
}

using TNextPassing = std::uint64_t (*)(const unsigned char*, const std::uint64_t*, int,
                                       std::uint64_t, std::uint64_t);
static_assert(MaxStride == 8);
constexpr TNextPassing NextPassingByStride[] = {nullptr,        NextPassing<1>, NextPassing<2>,
                                                NextPassing<3>, NextPassing<4>, NextPassing<5>,
                                                NextPassing<6>, NextPassing<7>, NextPassing<8>};

}  // namespace

TFingerprintIndex::TFingerprintIndex(const TRecordView& Records) {
  Entries.reserve(Records.size());
  for (std::size_t K = 0; K < Records.size(); ++K) {
    const TStoredRecord Rec = Records.Entry(K);
    if (Rec.SignType != SignFingerprint) continue;
    const auto Index = static_cast<std::int32_t>(K);
    if (Rec.HasKey) {
      TEntry Entry = KeyOf(static_cast<std::uint32_t>(Rec.Size), Rec.Digest);
      Entry.Index = Index;
      Entries.push_back(Entry);
    } else if (auto Entry = ParseFingerprint(Rec.Text, Index)) {
      Entries.push_back(*Entry);
    }
  }
  BucketSort(Entries.data(), Entries.data() + Entries.size(),
             [](const TEntry& E) { return E.Size; }, EntryLess,
             Entries.size() >= ParallelSortEntries);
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
  const TEntry Key = KeyOf(Size, Digest);
  const std::span<const TEntry> Same = WithSize(Size);
  const auto Found = std::lower_bound(Same.begin(), Same.end(), Key, KeyLess);
  if (Found == Same.end() || KeyLess(Key, *Found)) return std::nullopt;
  return Found->Index;
}

TSignatureMatcher::TSignatureMatcher(const TRecordView& Records, std::size_t ChunkSize)
    : ShortByFirstByte(256), ChunkSize(ChunkSize), FirstPatternIndex(NoMatch) {
  // A full database's fingerprint index is built on a thread of its own while this one compiles
  // the patterns: start-up then waits for the longer of the two only. A small one is not worth
  // a thread.
  std::future<TFingerprintIndex> Index;
  if (Records.size() >= ParallelBuildRecords)
    Index = std::async(std::launch::async, [Records] { return TFingerprintIndex(Records); });
  else
    Fingerprints = TFingerprintIndex(Records);
  CompilePatterns(Records);
  if (Index.valid()) Fingerprints = Index.get();
}

void TSignatureMatcher::CompilePatterns(const TRecordView& Records) {
  struct TFound {
    std::string Bytes;
    std::int32_t Index;
  };
  std::vector<TFound> Found;
  for (std::size_t K = 0; K < Records.size(); ++K) {
    const TStoredRecord Rec = Records.Entry(K);
    if (Rec.SignType != SignHexPattern) continue;
    std::string Bytes = HexPatternBytes(Rec.Text);
    if (!Bytes.empty()) Found.push_back({std::move(Bytes), static_cast<std::int32_t>(K)});
  }
  // One entry per distinct pattern, its first record's, in load order (the order of Found): a
  // set of the bytes seen costs less than sorting the patterns by their bytes.
  {
    std::unordered_set<std::string_view> Seen;
    Seen.reserve(Found.size());
    std::vector<bool> First(Found.size());
    for (std::size_t K = 0; K < Found.size(); ++K) First[K] = Seen.insert(Found[K].Bytes).second;
    Seen.clear();  // its views would not survive the moves below
    std::size_t Kept = 0;
    for (std::size_t K = 0; K < Found.size(); ++K) {
      if (!First[K]) continue;
      if (Kept != K) Found[Kept] = std::move(Found[K]);
      ++Kept;
    }
    Found.resize(Kept);
  }
  // Every pattern of 4 bytes or more has at least Stride atom places, so only every Stride-th
  // file position needs a test (see SearchPatterns).
  std::size_t ShortestAtomPattern = MaxStride + AtomLength - 1;
  for (const TFound& Entry : Found)
    if (Entry.Bytes.size() >= AtomLength)
      ShortestAtomPattern = std::min(ShortestAtomPattern, Entry.Bytes.size());
  Stride = ShortestAtomPattern - AtomLength + 1;
  FirstShift = 32 - FilterBits(Found.size() * Stride, 128, 12);
  SecondShift = 32 - FilterBits(Found.size() * Stride, 64, 20);
  FirstFilter.assign(std::size_t(1) << (32 - FirstShift - 6), 0);
  SecondFilter.assign(std::size_t(1) << (32 - SecondShift - 6), 0);
  Patterns.reserve(Found.size());
  AtomPlaces.reserve(Found.size() * Stride);
  for (TFound& Entry : Found) AddPattern(std::move(Entry.Bytes), Entry.Index);
  BucketSort(
      AtomPlaces.data(), AtomPlaces.data() + AtomPlaces.size(),
      [](const TAtomPlace& Place) { return Place.Atom; },
      [](const TAtomPlace& A, const TAtomPlace& B) {
        return A.Atom < B.Atom || (A.Atom == B.Atom && A.Id < B.Id);
      });
}

void TSignatureMatcher::AddPattern(std::string Bytes, std::int32_t Index) {
  const auto Id = static_cast<std::uint32_t>(Patterns.size());
  FirstPatternIndex = std::min(FirstPatternIndex, Index);
  MaxPatternLength = std::max(MaxPatternLength, Bytes.size());
  const auto* Raw = reinterpret_cast<const unsigned char*>(Bytes.data());
  if (Bytes.size() < AtomLength) {
    ShortByFirstByte[Raw[0]].push_back(Id);
    HasShortPatterns = true;
  } else {
    const std::size_t Run = ChooseAtomRun(Bytes, Stride);
    for (std::size_t Offset = Run; Offset < Run + Stride; ++Offset) {
      const std::uint32_t Atom = LoadAtom(Raw + Offset);
      AtomPlaces.push_back({Atom, Id, static_cast<std::uint32_t>(Offset)});
      const std::uint32_t First = FirstHash(Atom, FirstShift),
                          Second = SecondHash(Atom, SecondShift);
      FirstFilter[First >> 6] |= std::uint64_t(1) << (First & 63);
      SecondFilter[Second >> 6] |= std::uint64_t(1) << (Second & 63);
    }
  }
  Patterns.push_back({std::move(Bytes), Index});
}

std::size_t TMemorySource::ReadUpTo(void* Buffer, std::size_t Count) {
  const std::size_t Got = std::min(Count, Bytes.size() - Position);
  std::memcpy(Buffer, Bytes.data() + Position, Got);
  Position += Got;
  return Got;
}

std::optional<std::uint64_t> TFileSource::Size() const {
  if (QueriedSize == 0) return std::nullopt;
  return QueriedSize;
}

// The file is read once, in chunks, into one buffer that keeps the last bytes of the previous
// chunk; each chunk feeds the MD5 (when a fingerprint record names the file's size) and the
// pattern search alike:
//
//   buffer:  [ kept history | new chunk                      ]
//            ^BufStart      ^ScanFrom           ^Limit        ^BufEnd
//
// Every file position p in [ScanFrom, Limit) is tested once as the place of a short pattern's
// first byte, and every Stride-th one as the place of an atom. Limit stays MaxPatternLength - 1
// short of BufEnd until the end of the file, so every pattern tested there lies wholly inside the
// buffer; the history keeps as many bytes before ScanFrom, so a pattern whose atom is not its first
// bytes is too. Either part stops as soon as it can no longer lower the verdict.
std::int32_t TSignatureMatcher::FirstMatch(platform::File& File, const THeadSink& OnHead) const {
  const std::optional<std::uint64_t> Size = File.SizeAtOpen();
  if (!Size) {
    // A file that cannot be sized has the size text "-1", and no pattern search finds anything.
    const auto SizeKey = static_cast<std::uint32_t>(~std::uint64_t(0));
    if (!Fingerprints.FirstForSize(SizeKey)) return -1;
    TMD5Digest Digest;
    MD5Stream(File, Digest);
    return Fingerprints.Find(SizeKey, Digest).value_or(-1);
  }
  TFileSource Source(File, *Size);
  return FirstMatch(Source, OnHead);
}

std::int32_t TSignatureMatcher::FirstMatch(TByteSource& Source, const THeadSink& OnHead) const {
  const std::optional<std::uint64_t> Size = Source.Size();
  // With the size known, a file that no fingerprint record names needs no MD5; else every
  // fingerprint stays possible until the end.
  std::int32_t FirstFingerprint = NoMatch;
  if (Size)
    FirstFingerprint =
        Fingerprints.FirstForSize(static_cast<std::uint32_t>(*Size)).value_or(NoMatch);
  else if (!Fingerprints.Empty())
    FirstFingerprint = 0;
  std::int32_t Best = NoMatch;
  bool Hashing = FirstFingerprint != NoMatch;
  bool Searching = (!Size || *Size > 0) && FirstPatternIndex != NoMatch;
  bool HeadWanted = static_cast<bool>(OnHead);
  TMD5Context Md5;
  MD5Init(Md5);
  const std::size_t Reach = MaxPatternLength > 0 ? MaxPatternLength - 1 : 0;
  const std::size_t Chunk = std::max(ChunkSize, MaxPatternLength);
  std::vector<unsigned char>& Buffer = ThreadBuffer(Chunk + 2 * MaxPatternLength);
  std::uint64_t BufStart = 0, BufEnd = 0, ScanFrom = 0;
  while (Hashing || Searching || HeadWanted) {
    const auto Wanted =
        static_cast<std::size_t>(Size ? std::min<std::uint64_t>(Chunk, *Size - BufEnd) : Chunk);
    unsigned char* const ChunkStart = &Buffer[BufEnd - BufStart];
    const std::size_t Got = Source.ReadUpTo(ChunkStart, Wanted);
    BufEnd += Got;
    if (HeadWanted) OnHead({ChunkStart, Got});
    HeadWanted = false;
    // A short read (the end, a failure, or the file shrank) ends both after what was read.
    const bool AtEnd = Got < Wanted || (Size && BufEnd == *Size);
    if (Hashing) MD5Update(Md5, ChunkStart, Got);
    if (Searching) {
      const std::uint64_t Limit = AtEnd ? BufEnd : (BufEnd > Reach ? BufEnd - Reach : 0);
      if (ScanFrom < Limit)
        SearchPatterns({Buffer.data(), BufStart, BufEnd}, ScanFrom, Limit, Best);
      ScanFrom = std::max(ScanFrom, Limit);
      Searching = Best > FirstPatternIndex;  // else no pattern can come earlier
    }
    Hashing = Hashing && FirstFingerprint < Best;
    if (AtEnd) break;
    const std::uint64_t Keep =
        Searching ? std::max(BufStart, ScanFrom > Reach ? ScanFrom - Reach : 0) : BufEnd;
    std::memmove(Buffer.data(), &Buffer[Keep - BufStart], static_cast<std::size_t>(BufEnd - Keep));
    BufStart = Keep;
  }
  if (Hashing) {
    TMD5Digest Digest;
    MD5Final(Digest, Md5);
    // With the size unknown beforehand, the bytes read are the size.
    const auto SizeKey = static_cast<std::uint32_t>(Size ? *Size : BufEnd);
    if (const auto Found = Fingerprints.Find(SizeKey, Digest)) Best = std::min(Best, *Found);
  }
  return Best == NoMatch ? -1 : Best;
}

void TSignatureMatcher::SearchPatterns(const TWindow& Window, std::uint64_t From, std::uint64_t To,
                                       std::int32_t& Best) const {
  const unsigned char* const Base = Window.Bytes - Window.Start;  // indexed by file position
  const std::uint64_t* const First = FirstFilter.data();
  const std::uint64_t* const Second = SecondFilter.data();
  const int Shift = FirstShift;
  // Compares the entry whose occurrence would begin at At; true when nothing earlier is left.
  const auto TryEntry = [&](std::uint32_t Id, std::uint64_t At) {
    const TPatternEntry& Entry = Patterns[Id];
    if (Entry.FirstIndex >= Best || At < Window.Start || At + Entry.Bytes.size() > Window.End)
      return false;
    if (std::memcmp(Base + At, Entry.Bytes.data(), Entry.Bytes.size()) == 0)
      Best = Entry.FirstIndex;
    return Best <= FirstPatternIndex;
  };
  const auto TryAtom = [&](std::uint64_t P) {
    const std::uint32_t Atom = LoadAtom(Base + P);
    if (!TestBit(Second, SecondHash(Atom, SecondShift))) return false;
    auto Place = std::partition_point(AtomPlaces.begin(), AtomPlaces.end(),
                                      [&](const TAtomPlace& Known) { return Known.Atom < Atom; });
    for (; Place != AtomPlaces.end() && Place->Atom == Atom; ++Place)
      if (P >= Place->Offset && TryEntry(Place->Id, P - Place->Offset)) return true;
    return false;
  };

  if (HasShortPatterns) {
    for (std::uint64_t P = From; P < To; ++P)
      for (std::uint32_t Id : ShortByFirstByte[Base[P]])
        if (TryEntry(Id, P)) return;
  }
  if (AtomPlaces.empty() || Window.End < AtomLength) return;
  // An occurrence starting at s is found at the one multiple of Stride among its Stride atom
  // places (s + Run to s + Run + Stride - 1), so only those positions are tested.
  const std::uint64_t AtomTo = std::min(To, Window.End - AtomLength + 1);
  const std::uint64_t Step = Stride;
  std::uint64_t P = (From + Step - 1) / Step * Step;
  const TNextPassing Next = NextPassingByStride[Step];
  for (; (P = Next(Base, First, Shift, P, AtomTo)) < AtomTo; P += Step)
    if (TryAtom(P)) return;
}

}  // namespace fq
