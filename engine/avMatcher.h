// The fast signature matcher: the same verdict as the reference walk (SignatureWalk), the
// first matching record in load order, found with one read of the file.
//
// Built once from the loaded records, then shared read-only by every scan; each call keeps its
// scratch state in locals, so any number of threads may match at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "avHash.h"
#include "avTypes.h"
#include "fqFile.h"
#include "fqMemory.h"

namespace fq {

// The fingerprint records as a sorted array of (size, digest, record index), 24 bytes each,
// built without a string per record. A record's text matches a file exactly when it reads as
// 32 hex digits of either case, ":", and a size written as SizeText writes it; any other text
// can never equal a fingerprint and is left out.
class TFingerprintIndex {
 public:
  struct TEntry {
    std::uint32_t Size;  // the low 32 bits, as the size text gives them
    std::uint8_t Digest[16];
    std::int32_t Index;
  };

  explicit TFingerprintIndex(std::span<const TVirusRecord> Records);

  // The lowest record index naming this size, or nothing: a file of another size needs no MD5.
  std::optional<std::int32_t> FirstForSize(std::uint32_t Size) const;
  // The lowest record index naming this size and digest, or nothing.
  std::optional<std::int32_t> Find(std::uint32_t Size, const TMD5Digest Digest) const;

 private:
  std::span<const TEntry> WithSize(std::uint32_t Size) const;
  std::vector<TEntry, platform::LargeAllocator<TEntry>> Entries;  // by size, digest, index
};

class TSignatureMatcher {
 public:
  static constexpr std::size_t DefaultChunkSize = 256 * 1024;

  // ChunkSize: how many bytes a read asks for (at least the longest pattern is read).
  explicit TSignatureMatcher(std::span<const TVirusRecord> Records,
                             std::size_t ChunkSize = DefaultChunkSize);

  // Index of the first record that matches the open file, or -1. Reads the file from its
  // start; its position afterwards is unspecified.
  std::int32_t FirstMatch(platform::File& File) const;

 private:
  struct TPatternEntry {
    std::string Bytes;
    std::int32_t FirstIndex;  // the first record holding this pattern
    std::size_t AtomOffset;   // where the 4-byte atom that finds it stands in Bytes
  };

  void AddPattern(std::string Bytes, std::int32_t Index);
  std::int32_t FirstFingerprintMatch(platform::File& File, std::optional<std::uint64_t> Size) const;
  // Lowers Best to the first record among the patterns that occur in the file's first Size bytes.
  void SearchPatterns(platform::File& File, std::uint64_t Size, std::int32_t& Best) const;

  TFingerprintIndex Fingerprints;

  // Pattern records, one entry per distinct pattern. Patterns of 4 bytes or more are found by
  // an atom (4 of their bytes): a bit set over the atoms' hashes filters every file position,
  // and only a hit looks up the atom's bucket and compares the whole patterns. Shorter
  // patterns are looked up by their first byte.
  std::vector<TPatternEntry> Patterns;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> AtomBuckets;
  std::vector<std::uint64_t> AtomFilter;
  std::vector<std::vector<std::uint32_t>> ShortByFirstByte;  // 256 lists
  bool HasShortPatterns = false;
  std::size_t MaxPatternLength = 0;
  std::size_t ChunkSize;
  std::int32_t FirstPatternIndex;  // the lowest record index of any pattern
};

// The matcher of the loaded database, rebuilt when the database has changed since.
std::shared_ptr<const TSignatureMatcher> LoadedDataBaseMatcher();

}  // namespace fq
