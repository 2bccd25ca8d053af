#include "avRecordStore.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

#include "avHex.h"

namespace fq {
namespace {

// An entry: its form, the name length byte as loaded, the name's characters, then by form
//   KeyUpper, KeyLower:  16 digest bytes, the size as 4 bytes    (kind 0)
//   Fingerprint, Pattern: the text's length byte and characters  (kind 0, kind 1)
//   OtherKind:           the kind as 4 bytes, then the text as above
enum TForm : unsigned char { KeyUpper, KeyLower, FingerprintText, PatternText, OtherKind };

constexpr std::size_t DigestBytes = 16;

struct TKey {
  unsigned char Digest[DigestBytes];
  std::int32_t Size;
  TForm Form;
};

// The key of a fingerprint text written as fingerprints are written, or nothing.
std::optional<TKey> KeyOf(std::string_view Text) {
  if (Text.size() < 34 || Text[32] != ':') return std::nullopt;
  TKey Key;
  bool Upper = false, Lower = false;  // a letter of either case seen
  int Invalid = 0;                    // negative once any character is no hex digit
  for (std::size_t K = 0; K < 32; K += 2) {
    const int High = HexDigitValue(Text[K]), Low = HexDigitValue(Text[K + 1]);
    Invalid |= High | Low;
    Key.Digest[K / 2] = static_cast<unsigned char>(High << 4 | Low);
  }
  if (Invalid < 0) return std::nullopt;
  for (std::size_t K = 0; K < 32; ++K) {
    Upper |= Text[K] >= 'A' && Text[K] <= 'F';
    Lower |= Text[K] >= 'a' && Text[K] <= 'f';
  }
  if (Upper && Lower) return std::nullopt;
  Key.Form = Lower ? KeyLower : KeyUpper;
  // The size exactly as std::to_string writes a 32-bit integer: no "+", no leading zero, no "-0".
  const std::string_view SizePart = Text.substr(33);
  const bool Negative = SizePart.starts_with('-');
  const std::string_view Digits = SizePart.substr(Negative ? 1 : 0);
  if (Digits.empty() || Digits.size() > 10 || (Digits[0] == '0' && SizePart.size() > 1))
    return std::nullopt;
  std::int64_t Value = 0;
  const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
  if (Error != std::errc() || End != Digits.data() + Digits.size()) return std::nullopt;
  if (Negative) Value = -Value;
  if (Value < std::numeric_limits<std::int32_t>::min() ||
      Value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  Key.Size = static_cast<std::int32_t>(Value);
  return Key;
}

template <typename TBytes>
void Put(TBytes& Pool, const void* Bytes, std::size_t Count) {
  const auto* Raw = static_cast<const unsigned char*>(Bytes);
  Pool.insert(Pool.end(), Raw, Raw + Count);
}

}  // namespace

std::string TStoredRecord::SignatureText() const {
  if (!HasKey) return std::string(Text);
  const char* Digits = LowerHex ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string Built(32, '\0');
  for (std::size_t K = 0; K < DigestBytes; ++K) {
    Built[2 * K] = Digits[Digest[K] >> 4];
    Built[2 * K + 1] = Digits[Digest[K] & 15];
  }
  return Built + ":" + std::to_string(Size);
}

std::size_t TRecordStore::Bytes() const {
  return Pool.capacity() + Start.capacity() * sizeof(std::uint32_t) +
         GroupStart.capacity() * sizeof(std::uint64_t);
}

void TRecordStore::Append(const TVirusRecord& Rec) {
  if ((Count >> GroupShift) == GroupStart.size()) GroupStart.push_back(Pool.size());
  Start.push_back(static_cast<std::uint32_t>(Pool.size() - GroupStart.back()));
  ++Count;
  const std::size_t NameLength = std::min<std::size_t>(Rec.VirNameLength, Rec.VirNameCapacity);
  const std::string_view Text(Rec.Signature, Rec.SignatureLength);
  std::optional<TKey> Key;
  if (Rec.SignType == SignFingerprint) Key = KeyOf(Text);
  const TForm Form = Key                              ? Key->Form
                     : Rec.SignType == SignFingerprint ? FingerprintText
                     : Rec.SignType == SignHexPattern  ? PatternText
                                                       : OtherKind;
  const unsigned char Head[2] = {Form, Rec.VirNameLength};
  Put(Pool, Head, sizeof Head);
  Put(Pool, Rec.VirName, NameLength);
  if (Key) {
    Put(Pool, Key->Digest, DigestBytes);
    Put(Pool, &Key->Size, sizeof Key->Size);
    return;
  }
  if (Form == OtherKind) Put(Pool, &Rec.SignType, sizeof Rec.SignType);
  Pool.push_back(Rec.SignatureLength);
  Put(Pool, Text.data(), Text.size());
}

void TRecordStore::Append(std::span<const TVirusRecord> Records) {
  for (const TVirusRecord& Rec : Records) Append(Rec);
}

void TRecordStore::Resize(std::size_t Wanted) {
  if (Wanted >= Count) {
    const TVirusRecord Zeroed{};
    while (Count < Wanted) Append(Zeroed);
    return;
  }
  Pool.resize(EntryStart(Wanted));
  Start.resize(Wanted);
  GroupStart.resize((Wanted + (std::size_t(1) << GroupShift) - 1) >> GroupShift);
  Count = Wanted;
}

void TRecordStore::Reserve(std::size_t Records, std::size_t BytesPerRecord) {
  Start.reserve(Count + Records);
  Pool.reserve(Pool.size() + Records * BytesPerRecord);
}

TStoredRecord TRecordStore::Entry(std::size_t Index) const {
  const unsigned char* At = Pool.data() + EntryStart(Index);
  TStoredRecord Rec;
  const auto Form = static_cast<TForm>(At[0]);
  Rec.VirNameLength = At[1];
  const std::size_t NameLength = std::min<std::size_t>(At[1], TVirusRecord::VirNameCapacity);
  Rec.VirName = {reinterpret_cast<const char*>(At + 2), NameLength};
  At += 2 + NameLength;
  switch (Form) {
    case KeyUpper:
    case KeyLower:
      Rec.SignType = SignFingerprint;
      Rec.HasKey = true;
      Rec.LowerHex = Form == KeyLower;
      Rec.Digest = At;
      std::memcpy(&Rec.Size, At + DigestBytes, sizeof Rec.Size);
      return Rec;
    case FingerprintText:
      Rec.SignType = SignFingerprint;
      break;
    case PatternText:
      Rec.SignType = SignHexPattern;
      break;
    case OtherKind:
      std::memcpy(&Rec.SignType, At, sizeof Rec.SignType);
      At += sizeof Rec.SignType;
      break;
  }
  Rec.Text = {reinterpret_cast<const char*>(At + 1), At[0]};
  return Rec;
}

TVirusRecord TRecordStore::Record(std::size_t Index) const {
  const TStoredRecord Stored = Entry(Index);
  TVirusRecord Rec{};
  Rec.VirNameLength = Stored.VirNameLength;
  Stored.VirName.copy(Rec.VirName, Rec.VirNameCapacity);
  Rec.SignType = Stored.SignType;
  const std::string Text = Stored.SignatureText();
  Rec.SignatureLength = static_cast<std::uint8_t>(Text.size());
  Text.copy(Rec.Signature, Rec.SignatureCapacity);
  return Rec;
}

}  // namespace fq
