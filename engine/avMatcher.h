// The fast signature matcher: the same verdict as the reference walk (SignatureWalk), the
// first matching record in load order, found with one read of the file.
//
// Built once from the loaded records, then shared read-only by every scan; each call keeps its
// scratch state in locals, so any number of threads may match at once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "avTypes.h"
#include "fqFile.h"

namespace fq {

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
  std::int32_t FirstFingerprintMatch(platform::File& File, const std::string& FileSizeText) const;
  // Lowers Best to the first record among the patterns that occur in the file's first Size bytes.
  void SearchPatterns(platform::File& File, std::uint64_t Size, std::int32_t& Best) const;

  // Fingerprint records: lower-cased signature -> first record, and the size texts they name,
  // so that a file whose size no record names is never hashed.
  std::unordered_map<std::string, std::int32_t> Fingerprints;
  std::unordered_set<std::string> FingerprintSizes;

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
