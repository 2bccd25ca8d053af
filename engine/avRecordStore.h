// The loaded signature records in the form the scan needs, not as 312-byte records: each record
// is one packed entry of a byte pool, found through an offset table. A fingerprint written as
// fingerprints are written (32 hex digits of one case, ":", the size as SizeText writes it) is
// kept as its 16 digest bytes and 4 size bytes; every other signature as its text. A record is
// fully determined by its name, its kind and its signature text, so every record can be given
// back whole (Record), byte for byte as it was loaded up to its length bytes, the unused bytes
// past them zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "avTypes.h"
#include "fqMemory.h"

namespace fq {

// What a fingerprint text says, when a file's fingerprint can equal it once both are
// lower-cased: 32 hex digits, ":", and a size written as SizeText writes it (an optional "-",
// digits without a leading zero, "0" alone is zero, "-0" is nothing, within the 32-bit range).
// Upper and Lower: whether letters of that case stand among the digits.
struct TFingerprintKey {
  unsigned char Digest[16];
  std::int32_t Size;
  bool Upper, Lower;
};
std::optional<TFingerprintKey> ReadFingerprintText(std::string_view Text);

// One stored record, decoded in place: the views point into the store.
struct TStoredRecord {
  std::int32_t SignType = 0;
  std::uint8_t VirNameLength = 0;  // the length byte as loaded, also when above 51
  std::string_view VirName;        // at most 51 characters
  // A fingerprint kept as its key (HasKey): the digest bytes and the size read as SizeText
  // writes it; LowerHex tells the case its digits were written in. Otherwise the text.
  bool HasKey = false;
  bool LowerHex = false;
  const unsigned char* Digest = nullptr;  // 16 bytes
  std::int32_t Size = 0;
  std::string_view Text;

  // The signature text as it was loaded.
  std::string SignatureText() const;
};

class TRecordStore {
 public:
  std::size_t Size() const { return Count; }
  // Bytes held (pool and offset table), for the benchmarks.
  std::size_t Bytes() const;

  void Append(const TVirusRecord& Rec);
  void Append(std::span<const TVirusRecord> Records);
  // Drops the records from Count on, or appends zeroed records up to Count.
  void Resize(std::size_t Count);
  // Makes room for Records more records of about BytesPerRecord pool bytes each.
  void Reserve(std::size_t Records, std::size_t BytesPerRecord);
  // The bytes of the entries so far.
  std::size_t PoolBytes() const { return Pool.size(); }

  TStoredRecord Entry(std::size_t Index) const;
  // The record rebuilt whole.
  TVirusRecord Record(std::size_t Index) const;

 private:
  // Offsets are 32-bit within a group of records and 64-bit between groups: 4 bytes a record
  // with no limit on the pool.
  static constexpr int GroupShift = 16;
  std::uint64_t EntryStart(std::size_t Index) const {
    return GroupStart[Index >> GroupShift] + Start[Index];
  }

  std::vector<unsigned char, platform::LargeAllocator<unsigned char>> Pool;
  std::vector<std::uint32_t, platform::LargeAllocator<std::uint32_t>> Start;
  std::vector<std::uint64_t> GroupStart;
  std::size_t Count = 0;
};

// The first Count records of a store, each given back whole: the signature database as the
// loader procedures show it (DataBase), and a signature set's records as a verdict, the plug-in
// verdict service and the reference walk read them (TSignatureSet::Record). Valid while the
// store is unchanged.
class TRecordView {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TVirusRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TVirusRecord;

    Iterator() = default;
    Iterator(const TRecordStore* Store, std::size_t At) : Store(Store), At(At) {}
    TVirusRecord operator*() const { return Store->Record(At); }
    Iterator& operator++() {
      ++At;
      return *this;
    }
    Iterator operator++(int) {
      Iterator Before = *this;
      ++At;
      return Before;
    }
    difference_type operator-(const Iterator& Other) const {
      return static_cast<difference_type>(At) - static_cast<difference_type>(Other.At);
    }
    bool operator==(const Iterator& Other) const { return At == Other.At; }

   private:
    const TRecordStore* Store = nullptr;
    std::size_t At = 0;
  };

  TRecordView() = default;
  TRecordView(const TRecordStore& Store, std::size_t Count) : Held(&Store), Count(Count) {}

  std::size_t size() const { return Count; }
  bool empty() const { return Count == 0; }
  TVirusRecord operator[](std::size_t Index) const { return Held->Record(Index); }
  TStoredRecord Entry(std::size_t Index) const { return Held->Entry(Index); }
  Iterator begin() const { return {Held, 0}; }
  Iterator end() const { return {Held, Count}; }
  // The store viewed (null for an empty view made without one).
  const TRecordStore* Store() const { return Held; }

 private:
  const TRecordStore* Held = nullptr;
  std::size_t Count = 0;
};

}  // namespace fq
