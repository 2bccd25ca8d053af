// Pattern search in overlapping windows over the file being scanned.
//
//   file:     |----- window 1 -----|
//                               |----- window 2 -----|
//                               <-L->  consecutive windows overlap by the pattern length L,
//                                      so an occurrence cut by a window's end lies wholly in
//                                      the next window.
//
// Windows are examined in file order, each from its start, so the answer is the lowest
// offset at or after the start position.
#include "avHex.h"

#include <algorithm>
#include <vector>

#include "fqCodePage.h"

namespace fq {
namespace {

constexpr std::size_t WindowSize = 8192;

// The bytes a window byte is compared with: one form, or (mode 3) an upper and a lower form.
struct TPattern {
  std::string Upper;
  std::string Lower;  // equal to Upper except in mode 3
};

std::optional<TPattern> BuildPattern(std::string_view Text, std::uint8_t Mode) {
  switch (Mode) {
    case SearchHex: {
      std::string Bytes = HexPatternBytes(Text);
      if (Bytes.empty()) return std::nullopt;
      return TPattern{Bytes, Bytes};
    }
    case SearchBytes:
      if (Text.empty()) return std::nullopt;
      return TPattern{std::string(Text), std::string(Text)};
    case SearchBytesNoCase: {
      if (Text.empty()) return std::nullopt;
      TPattern P{std::string(Text), std::string(Text)};
      for (std::size_t K = 0; K < Text.size(); ++K) {
        const auto Byte = static_cast<unsigned char>(Text[K]);
        P.Upper[K] = static_cast<char>(platform::Cp1251Upper(Byte));
        P.Lower[K] = static_cast<char>(platform::Cp1251Lower(Byte));
      }
      return P;
    }
    default:
      return std::nullopt;
  }
}

// Offset within Window of the first occurrence of P, or nothing.
std::optional<std::size_t> FindInWindow(const char* Window, std::size_t Length, const TPattern& P) {
  const std::size_t L = P.Upper.size();
  for (std::size_t I = 0; I + L <= Length; ++I) {
    std::size_t K = 0;
    while (K < L && (Window[I + K] == P.Upper[K] || Window[I + K] == P.Lower[K])) ++K;
    if (K == L) return I;
  }
  return std::nullopt;
}

}  // namespace

std::string HexDigitsOnly(std::string_view Text) {
  std::string Digits;
  for (char Ch : Text)
    if (HexDigitValue(Ch) >= 0) Digits += Ch;
  return Digits;
}

std::string HexPatternBytes(std::string_view Text) {
  // One pass, no string of the digits: every pattern record is read so at each load.
  std::string Bytes(Text.size() / 2, '\0');
  std::size_t Made = 0;
  int High = -1;  // the first digit of a pair, while the second is awaited
  for (const char Ch : Text) {
    if (Ch == '\0') break;
    const int Value = HexDigitValue(Ch);
    if (Value < 0) continue;
    if (High < 0) {
      High = Value;
    } else {
      Bytes[Made++] = static_cast<char>(High << 4 | Value);
      High = -1;
    }
  }
  Bytes.resize(Made);
  return Bytes;
}

void TScanStream::OpenScanStream(const std::string& FileName) {
  Stream.reset();
  // Others may write the file meanwhile (the Windows share mode); other readers are never kept out.
  Stream = platform::File::Open(FileName, platform::Access::Read, platform::Share::Write);
}

void TScanStream::CloseScanStream() { Stream.reset(); }

std::int64_t TScanStream::PatternSearch(std::string_view Pattern, std::uint64_t StartPos,
                                        std::uint8_t Mode) {
  const std::optional<TPattern> P = BuildPattern(Pattern, Mode);
  if (!P || !Stream) return -1;
  const std::optional<std::uint64_t> Size = Stream->Size();
  if (!Size || *Size == 0 || !Stream->Seek(StartPos)) return -1;

  const std::size_t L = P->Upper.size();
  // A window must be longer than the pattern for the search to advance; 8192 bytes unless
  // the pattern is longer than half of that.
  std::vector<char> Window(std::max(WindowSize, 2 * L));
  std::uint64_t Position = StartPos;
  std::uint64_t PreviousStart = StartPos;
  while (Position < *Size) {
    if (Position > L && Position - L > PreviousStart) {
      Position -= L;
      if (!Stream->Seek(Position)) return -1;
    }
    const std::size_t Wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(*Size - Position, Window.size()));
    PreviousStart = Position;
    const std::size_t Got = Stream->ReadUpTo(Window.data(), Wanted);
    if (const auto Found = FindInWindow(Window.data(), Got, *P))
      return static_cast<std::int64_t>(Position + *Found);
    // A short read (a failure, or the file shrank meanwhile) ends the search.
    if (Got < Wanted) return -1;
    Position += Got;
  }
  return -1;
}

}  // namespace fq
