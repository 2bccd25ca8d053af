#include "avRecordStore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

namespace fq {
namespace {

// An entry: its form, the name length byte as loaded, the name's characters, then by form
//   KeyUpper, KeyLower:  16 digest bytes, the size as 4 bytes    (kind 0)
//   Fingerprint, Pattern: the text's length byte and characters  (kind 0, kind 1)
//   OtherKind:           the kind as 4 bytes, then the text as above
enum TForm : unsigned char { KeyUpper, KeyLower, FingerprintText, PatternText, OtherKind };

constexpr std::size_t DigestBytes = 16;

// What a character is among a fingerprint's digits: its value in the low 4 bits, and whether
// it is an upper-case letter, a lower-case letter or no hex digit at all. One table for the
// three, as every fingerprint record is read at each load and random digits defeat branches.
constexpr unsigned char UpperLetter = 0x10, LowerLetter = 0x20, NoDigit = 0x40;
constexpr auto DigitInfo = [] {
  std::array<unsigned char, 256> Info{};
  Info.fill(NoDigit);
  for (int K = 0; K < 10; ++K) Info['0' + K] = static_cast<unsigned char>(K);
  for (int K = 0; K < 6; ++K) {
    Info['A' + K] = static_cast<unsigned char>((10 + K) | UpperLetter);
    Info['a' + K] = static_cast<unsigned char>((10 + K) | LowerLetter);
  }
  return Info;
}();

}  // namespace

std::optional<TFingerprintKey> ReadFingerprintText(std::string_view Text) {
  if (Text.size() < 34 || Text[32] != ':') return std::nullopt;
  TFingerprintKey Key;
  unsigned Seen = 0;  // the flags of all 32 characters: one test for all of them
  for (std::size_t K = 0; K < 32; K += 2) {
    const unsigned High = DigitInfo[static_cast<unsigned char>(Text[K])],
                   Low = DigitInfo[static_cast<unsigned char>(Text[K + 1])];
    Seen |= High | Low;
    Key.Digest[K / 2] = static_cast<unsigned char>((High & 15) << 4 | (Low & 15));
  }
  if (Seen & NoDigit) return std::nullopt;
  Key.Upper = Seen & UpperLetter;
  Key.Lower = Seen & LowerLetter;
  const std::string_view SizePart = Text.substr(33);
  const bool Negative = SizePart.starts_with('-');
  const std::string_view Digits = SizePart.substr(Negative ? 1 : 0);
  if (Digits.empty() || (Digits[0] == '0' && SizePart.size() > 1)) return std::nullopt;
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
  // The largest entry: form, name length, 51 name bytes, kind, signature length and 255 bytes.
  constexpr std::size_t LargestEntry = 2 + TVirusRecord::VirNameCapacity + 4 + 1 + 255;
  if ((Count >> GroupShift) == GroupStart.size()) GroupStart.push_back(Pool.size());
  Start.push_back(static_cast<std::uint32_t>(Pool.size() - GroupStart.back()));
  ++Count;
  const std::size_t Used = Pool.size();
  if (Pool.capacity() - Used < LargestEntry)
    Pool.reserve(std::max(2 * Pool.capacity(), Used + LargestEntry));
  Pool.resize(Used + LargestEntry);  // the allocator leaves the new bytes unwritten
  unsigned char* const First = Pool.data() + Used;
  unsigned char* At = First;
  const auto Put = [&At](const void* Bytes, std::size_t Size) {
    std::memcpy(At, Bytes, Size);
    At += Size;
  };
  const std::size_t NameLength = std::min<std::size_t>(Rec.VirNameLength, Rec.VirNameCapacity);
  const std::string_view Text(Rec.Signature, Rec.SignatureLength);
  // A fingerprint is kept as its key when the key and the case of its letters give its text.
  std::optional<TFingerprintKey> Key;
  if (Rec.SignType == SignFingerprint) Key = ReadFingerprintText(Text);
  if (Key && Key->Upper && Key->Lower) Key.reset();
  const TForm Form = Key                               ? (Key->Lower ? KeyLower : KeyUpper)
                     : Rec.SignType == SignFingerprint ? FingerprintText
                     : Rec.SignType == SignHexPattern  ? PatternText
                                                       : OtherKind;
  *At++ = Form;
  *At++ = Rec.VirNameLength;
  Put(Rec.VirName, NameLength);
  if (Key) {
    Put(Key->Digest, DigestBytes);
    Put(&Key->Size, sizeof Key->Size);
  } else {
    if (Form == OtherKind) Put(&Rec.SignType, sizeof Rec.SignType);
    *At++ = Rec.SignatureLength;
    Put(Text.data(), Text.size());
  }
  Pool.resize(Used + static_cast<std::size_t>(At - First));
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
