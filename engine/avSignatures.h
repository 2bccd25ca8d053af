// The loaded signatures as one immutable object: the records in load order and the matcher
// compiled from them. Every scan holds the object it started with, so a database loaded anew
// meanwhile (tools, tests) never changes a scan half way, and a verdict reported late still
// names a record of the database that produced it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "avMatcher.h"
#include "avTypes.h"
#include "fqFile.h"
#include "fqMemory.h"

namespace fq {

class TSignatureSet {
 public:
  // Copies the records and compiles the matcher; ChunkSize as for TSignatureMatcher.
  explicit TSignatureSet(std::span<const TVirusRecord> Records,
                         std::size_t ChunkSize = TSignatureMatcher::DefaultChunkSize);

  std::int32_t Count() const { return static_cast<std::int32_t>(Stored.size()); }
  // Index from 0 to Count() - 1.
  const TVirusRecord& Record(std::int32_t Index) const {
    return Stored[static_cast<std::size_t>(Index)];
  }
  // Index of the first record that matches the open file, or -1 (TSignatureMatcher::FirstMatch).
  std::int32_t FirstMatch(platform::File& File) const { return Matcher.FirstMatch(File); }

 private:
  std::vector<TVirusRecord, platform::LargeAllocator<TVirusRecord>> Stored;
  TSignatureMatcher Matcher;  // built from Stored, after it
};

// The set of the database now loaded (DataBase), built anew when the database has changed since.
std::shared_ptr<const TSignatureSet> LoadedSignatures();

}  // namespace fq
