// Pattern search over the read stream of the file being scanned.
//
// Each signature walk owns its TScanStream, so a verdict asked for from inside a detection
// notice, or from another thread, never disturbs a walk in progress.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fqFile.h"

namespace fq {

enum TSearchMode : std::uint8_t { SearchHex = 1, SearchBytes = 2, SearchBytesNoCase = 3 };

class TScanStream {
 public:
  // Releases a stream still held, then opens FileName; a failure leaves the slot empty, and
  // every search then answers -1.
  void OpenScanStream(const std::string& FileName);
  void CloseScanStream();
  bool IsOpen() const { return Stream.has_value(); }

  // Offset of the first occurrence at or after StartPos, or -1. Mode 1: Pattern is hex text;
  // 2: the bytes themselves; 3: the bytes, either Windows-1251 case. Never raises.
  std::int64_t PatternSearch(std::string_view Pattern, std::uint64_t StartPos, std::uint8_t Mode);

 private:
  std::optional<platform::File> Stream;
};

// The value of a hex digit of either case, or -1 for any other character.
inline int HexDigitValue(char Ch) {
  if (Ch >= '0' && Ch <= '9') return Ch - '0';
  if (Ch >= 'A' && Ch <= 'F') return Ch - 'A' + 10;
  if (Ch >= 'a' && Ch <= 'f') return Ch - 'a' + 10;
  return -1;
}

// The characters of Text among 0-9, A-F and a-f, in order and case.
std::string HexDigitsOnly(std::string_view Text);

// The bytes of a mode-1 pattern text: cut at its first NUL, hex digits only, a last odd digit
// dropped, each pair read high half first. Empty when no pair is left (such a pattern never
// matches).
std::string HexPatternBytes(std::string_view Text);

}  // namespace fq
