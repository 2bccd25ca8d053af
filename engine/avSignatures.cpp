#include "avSignatures.h"

#include <mutex>

#include "avDataBase.h"

namespace fq {

TSignatureSet::TSignatureSet(std::span<const TVirusRecord> Records, std::size_t ChunkSize)
    : Stored(Records.begin(), Records.end()), Matcher(Stored, ChunkSize) {}

std::shared_ptr<const TSignatureSet> LoadedSignatures() {
  static std::mutex Lock;
  // Never destroyed: a process that ends does not take its index apart first.
  static auto& Built = *new std::shared_ptr<const TSignatureSet>;
  static std::uint64_t BuiltFor = 0;
  std::lock_guard<std::mutex> Guard(Lock);
  if (!Built || BuiltFor != DataBaseGeneration()) {
    Built = std::make_shared<const TSignatureSet>(std::span<const TVirusRecord>(
        DataBase.Records.data(), static_cast<std::size_t>(RecordCount)));
    BuiltFor = DataBaseGeneration();
  }
  return Built;
}

}  // namespace fq
