// Types shared by the whole engine: the signature record, the six scan events and the
// small text helpers every unit uses.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fq {

static_assert(std::endian::native == std::endian::little,
              "TVirusRecord is read straight from disk: SignType is little-endian");

// One signature, 312 bytes, the same layout on disk and in memory:
//
//   offset  size  field
//        0     1  VirName length (0..51; a larger byte reads as 51)
//        1    51  VirName characters, Windows-1251
//       52     4  SignType, 32-bit little-endian (0 fingerprint, 1 hex pattern)
//       56     1  Signature length (0..255)
//       57   255  Signature characters
struct TVirusRecord {
  static constexpr std::size_t VirNameCapacity = 51;
  static constexpr std::size_t SignatureCapacity = 255;

  std::uint8_t VirNameLength;
  char VirName[VirNameCapacity];
  std::int32_t SignType;
  std::uint8_t SignatureLength;
  char Signature[SignatureCapacity];

  // The name as stored (Windows-1251 bytes), at most 51 of them.
  std::string VirNameText() const;
  // The signature text as stored.
  std::string SignatureText() const;
};
static_assert(sizeof(TVirusRecord) == 312, "TVirusRecord must be exactly 312 bytes");
static_assert(offsetof(TVirusRecord, SignType) == 52);
static_assert(offsetof(TVirusRecord, SignatureLength) == 56);
static_assert(offsetof(TVirusRecord, Signature) == 57);

enum TSignType : std::int32_t { SignFingerprint = 0, SignHexPattern = 1 };

// The codes of OnReadError: the file could not be read at all, or it was read but a part of
// it (a container's member) could not be checked.
enum TSkipCode : int { SkipUnreadable = 1, SkipIncomplete = 2 };

// The six scan events. Texts are the program's UTF-8; a handler that keeps one copies it.
// Events are raised on the thread that runs the scan.
using TOnFileChecked = std::function<void(const std::string& Path, int Code)>;
// OnVirFound: Member is where in a container the virus lies (member paths of each level joined
// by '/'), empty for the file itself. OnReadError: Code is SkipUnreadable or SkipIncomplete,
// Reason says why in words.
using TOnVirFound = std::function<void(const std::string& Path, const std::string& VirName,
                                       const std::string& Member)>;
using TOnReadError =
    std::function<void(const std::string& Path, int Code, const std::string& Reason)>;
using TOnScanStart = std::function<void()>;
using TOnAddToLogString = std::function<void(const std::string& Text, int Kind)>;
using TOnScanComplete = std::function<void()>;

// Lower-cases the letters A to Z only; every other byte is unchanged (UTF-8 passes intact).
std::string LowerAscii(std::string Text);

}  // namespace fq
