/*
 * Both constructors end in one path: hold the record vector, view its leading part, compile the
 * matcher over that view.
 */
#include "avSignatures.h"

#include <algorithm>

namespace fq {

// Count is clamped: of 5 records, -1 takes none and 9 takes 5. Shared must not be null.
TSignatureSet::TSignatureSet(std::shared_ptr<const TSignatureRecords> Shared, std::int32_t Count,
                             std::size_t ChunkSize)
    : Owner(std::move(Shared)),
      Records(Owner->data(), std::min(Owner->size(), static_cast<std::size_t>(std::max(Count, 0)))),
      Matcher(Records, ChunkSize) {}

// The set owns this copy, so the caller's records may go afterwards.
TSignatureSet::TSignatureSet(std::span<const TVirusRecord> Copied, std::size_t ChunkSize)
    : TSignatureSet(std::make_shared<const TSignatureRecords>(Copied.begin(), Copied.end()),
                    static_cast<std::int32_t>(Copied.size()), ChunkSize) {}

}  // namespace fq
