// Pattern search over the read stream of the file being scanned.
//
// Each signature walk owns its TScanStream, so a verdict asked for from inside a detection
// notice, or from another thread, never disturbs a walk in progress.
#pragma once

#include <array>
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

namespace detail {
// Digit values by character: a table, as the digits of 100,000 fingerprints in random order
// defeat the branches of a range test.
inline constexpr auto HexDigitValues = [] {
  std::array<std::int8_t, 256> Values{};
  Values.fill(-1);
  for (int K = 0; K < 10; ++K) Values['0' + K] = static_cast<std::int8_t>(K);
  for (int K = 0; K < 6; ++K) {
    Values['A' + K] = static_cast<std::int8_t>(10 + K);
    Values['a' + K] = static_cast<std::int8_t>(10 + K);
  }
  return Values;
}();
}  // namespace detail

// The value of a hex digit of either case, or -1 for any other character.
inline int HexDigitValue(char Ch) { return detail::HexDigitValues[static_cast<unsigned char>(Ch)]; }

// The characters of Text among 0-9, A-F and a-f, in order and case.
std::string HexDigitsOnly(std::string_view Text);

// The bytes of a mode-1 pattern text: cut at its first NUL, hex digits only, a last odd digit
// dropped, each pair read high half first. Empty when no pair is left (such a pattern never
// matches).
std::string HexPatternBytes(std::string_view Text);

}  // namespace fq
