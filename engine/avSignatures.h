// The loaded signatures as one immutable object: the records in load order (a record store)
// and the matcher compiled from them. Every scan holds the object it started with, so a database
// loaded anew meanwhile (tools, tests) never changes a scan half way, and a verdict reported late
// still names a record of the database that produced it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "avMatcher.h"
#include "avRecordStore.h"
#include "avTypes.h"
#include "fqFile.h"

namespace fq {

class TSignatureSet {
 public:
  // Shares the first Count records of Records (no copy; nobody may change them while the set
  // lives) and compiles the matcher; ChunkSize as for TSignatureMatcher.
  TSignatureSet(std::shared_ptr<const TRecordStore> Records, std::int32_t Count,
                std::size_t ChunkSize = TSignatureMatcher::DefaultChunkSize);
  // Copies the records.
  explicit TSignatureSet(std::span<const TVirusRecord> Records,
                         std::size_t ChunkSize = TSignatureMatcher::DefaultChunkSize);

  std::int32_t Count() const { return static_cast<std::int32_t>(Records.size()); }
  // Index from 0 to Count() - 1; the record rebuilt from the store (a verdict asks for one).
  TVirusRecord Record(std::int32_t Index) const { return Records[static_cast<std::size_t>(Index)]; }
  // The set's records as stored.
  const TRecordView& Stored() const { return Records; }
  // Index of the first record that matches the open file, or -1 (TSignatureMatcher::FirstMatch).
  std::int32_t FirstMatch(platform::File& File, const THeadSink& OnHead = nullptr) const {
    return Matcher.FirstMatch(File, OnHead);
  }
  std::int32_t FirstMatch(TByteSource& Source, const THeadSink& OnHead = nullptr) const {
    return Matcher.FirstMatch(Source, OnHead);
  }

 private:
  std::shared_ptr<const TRecordStore> Owner;
  TRecordView Records;                    // the set's part of *Owner
  TSignatureMatcher Matcher;              // built from Records, after it
};

}  // namespace fq
