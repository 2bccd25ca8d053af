/*
 * Builds a signature set over a shared record store or a private copy of the records; the copying
 * constructor delegates to the sharing one, which compiles the matcher.
 */
#include "avSignatures.h"

#include <algorithm>

namespace fq {

namespace {

std::shared_ptr<const TRecordStore> StoreOf(std::span<const TVirusRecord> Records) {
  auto Store = std::make_shared<TRecordStore>();
  Store->Append(Records);
  return Store;
}

}  // namespace

// Count is clamped to the store: -1 gives an empty set, 5 over 3 records gives 3. Members must
// stay declared in this order, since each is built from the one before.
TSignatureSet::TSignatureSet(std::shared_ptr<const TRecordStore> Shared, std::int32_t Count,
                             std::size_t ChunkSize)
    : Owner(std::move(Shared)),
      Records(*Owner, std::min(Owner->Size(), static_cast<std::size_t>(std::max(Count, 0)))),
      Matcher(Records, ChunkSize) {}

TSignatureSet::TSignatureSet(std::span<const TVirusRecord> Copied, std::size_t ChunkSize)
    : TSignatureSet(StoreOf(Copied), static_cast<std::int32_t>(Copied.size()), ChunkSize) {}

}  // namespace fq
