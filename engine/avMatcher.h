// The fast signature matcher: the same verdict as the reference walk (SignatureWalk), the
// first matching record in load order, found with one read of the file.
//
// Built once from the loaded records, then shared read-only by every scan; each call keeps its
// scratch state in locals, so any number of threads may match at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "avHash.h"
#include "avRecordStore.h"
#include "avTypes.h"
#include "fqFile.h"
#include "fqMemory.h"

namespace fq {

// The fingerprint records as a sorted array of (size, digest, record index), 24 bytes each,
// built without a string per record. A record's text matches a file exactly when it reads as
// 32 hex digits of either case, ":", and a size written as SizeText writes it; any other text
// can never equal a fingerprint and is left out. Most records come as their key already (the
// store keeps them so); only the others are read from their text.
class TFingerprintIndex {
 public:
  struct TEntry {
    std::uint64_t Digest[2];  // the 16 digest bytes as two words, compared as numbers
    std::uint32_t Size;       // the low 32 bits, as the size text gives them
    std::int32_t Index;
  };

  TFingerprintIndex() = default;  // knows no fingerprint
  explicit TFingerprintIndex(const TRecordView& Records);

  bool Empty() const { return Entries.empty(); }
  // The lowest record index naming this size, or nothing: a file of another size needs no MD5.
  std::optional<std::int32_t> FirstForSize(std::uint32_t Size) const;
  // The lowest record index naming this size and digest, or nothing.
  std::optional<std::int32_t> Find(std::uint32_t Size, const TMD5Digest Digest) const;

 private:
  std::span<const TEntry> WithSize(std::uint32_t Size) const;
  std::vector<TEntry, platform::LargeAllocator<TEntry>> Entries;  // by size, digest, index
};

// Bytes the matcher reads from start to end: an open file, a member of a container, a decoded
// mail part.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // The length as known before reading; nothing when only reading to the end tells.
  virtual std::optional<std::uint64_t> Size() const = 0;
  // Reads until Count bytes are in or the end is reached (or a read failed); returns how many.
  virtual std::size_t ReadUpTo(void* Buffer, std::size_t Count) = 0;
};

// An open file as a byte source, with the size the system gave for it (asked once). A size of 0
// is not taken at its word: pseudo files (as under /proc) report 0 and still hold bytes, so such
// a file is read to its end.
class TFileSource final : public TByteSource {
 public:
  TFileSource(platform::File& File, std::uint64_t QueriedSize)
      : File(File), QueriedSize(QueriedSize) {}
  std::optional<std::uint64_t> Size() const override;
  std::size_t ReadUpTo(void* Buffer, std::size_t Count) override {
    return File.ReadUpTo(Buffer, Count);
  }

 private:
  platform::File& File;
  std::uint64_t QueriedSize;
};

// Bytes in memory as a source of a known size.
class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::string_view Bytes) : Bytes(Bytes) {}
  std::optional<std::uint64_t> Size() const override { return Bytes.size(); }
  std::size_t ReadUpTo(void* Buffer, std::size_t Count) override;

 private:
  std::string_view Bytes;
  std::size_t Position = 0;
};

// Receives the first bytes of a source (up to one read chunk), once, while they are in the
// matcher's buffer: containers are recognised from them without a read of their own.
using THeadSink = std::function<void(std::span<const unsigned char> Head)>;

class TSignatureMatcher {
 public:
  static constexpr std::size_t DefaultChunkSize = 256 * 1024;

  // ChunkSize: how many bytes a read asks for (at least the longest pattern is read).
  explicit TSignatureMatcher(const TRecordView& Records, std::size_t ChunkSize = DefaultChunkSize);

  // Index of the first record that matches the open file, or -1. Reads the file from its
  // start; its position afterwards is unspecified.
  std::int32_t FirstMatch(platform::File& File, const THeadSink& OnHead = nullptr) const;
  // The same over any byte source read from its current position. A source of unknown size is
  // read to its end and its fingerprint taken with the size that was read.
  std::int32_t FirstMatch(TByteSource& Source, const THeadSink& OnHead = nullptr) const;

 private:
  struct TPatternEntry {
    std::string Bytes;
    std::int32_t FirstIndex;  // the first record holding this pattern
  };

  // Bytes of the file from position Start (inclusive) to End (exclusive).
  struct TWindow {
    const unsigned char* Bytes;
    std::uint64_t Start;
    std::uint64_t End;
  };

  // Builds the pattern part (everything but Fingerprints) from the pattern records.
  void CompilePatterns(const TRecordView& Records);
  void AddPattern(std::string Bytes, std::int32_t Index);
  // Lowers Best to the first record among the patterns that occur at the file positions
  // [From, To) of Window (a pattern's atom, or a short pattern's first byte, stands there).
  void SearchPatterns(const TWindow& Window, std::uint64_t From, std::uint64_t To,
                      std::int32_t& Best) const;

  TFingerprintIndex Fingerprints;

  // Pattern records, one entry per distinct pattern. Patterns of 4 bytes or more are found by
  // their atoms (4 of their bytes at Stride consecutive places): two bit sets over hashes of
  // the atoms filter the tested file positions, and only a position that passes both looks up
  // the atom's bucket and compares the whole patterns. Shorter patterns are looked up by their
  // first byte at every position.
  std::vector<TPatternEntry> Patterns;
  struct TAtomPlace {
    std::uint32_t Atom;
    std::uint32_t Id;      // the pattern entry
    std::uint32_t Offset;  // where the atom stands in its bytes
  };
  std::vector<TAtomPlace> AtomPlaces;  // sorted by atom
  std::vector<std::uint64_t> FirstFilter;
  std::vector<std::uint64_t> SecondFilter;
  int FirstShift = 32;
  int SecondShift = 32;
  std::size_t Stride = 1;  // every Stride-th file position is tested for an atom
  std::vector<std::vector<std::uint32_t>> ShortByFirstByte;  // 256 lists
  bool HasShortPatterns = false;
  std::size_t MaxPatternLength = 0;
  std::size_t ChunkSize;
  std::int32_t FirstPatternIndex;  // the lowest record index of any pattern
};

}  // namespace fq
