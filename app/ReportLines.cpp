/*
 * Keeps report lines back to back in one string, where Append records each start offset and Line
 * finds the end from the next one.
 */
#include "ReportLines.h"

#include <malloc.h>

#include <algorithm>

namespace fq::app {

namespace {
// Characters of UTF-8 text: every byte but the continuation bytes starts one.
std::size_t CharCount(std::string_view Utf8) {
  return static_cast<std::size_t>(std::count_if(Utf8.begin(), Utf8.end(), [](char Byte) {
    return (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
  }));
}
}  // namespace

void TReportLines::Append(std::string_view Line) {
  const std::size_t Start = Text.size();
  Starts.push_back(Start);
  Text.append(Line);
  // Swapping byte for byte keeps the length, and leaves '\n' in Text purely as a terminator.
  std::replace_if(
      Text.begin() + static_cast<std::ptrdiff_t>(Start), Text.end(),
      [](char Ch) { return Ch == '\r' || Ch == '\n'; }, '?');
  Text.push_back('\n');
  const std::size_t Chars = CharCount(Line);
  // On a tie the earlier line stays the longest.
  if (Chars > LongestChars) {
    LongestChars = Chars;
    Longest = Starts.size() - 1;
  }
}

void TReportLines::Clear() { *this = TReportLines(); }

void TReportLines::Reserve(std::size_t Bytes, std::size_t Lines) {
  // The extra Lines bytes hold the terminators: 3 lines of 30 bytes in all need 33.
  Text.reserve(Text.size() + Bytes + Lines);
  Starts.reserve(Starts.size() + Lines);
}

std::string_view TReportLines::Line(std::size_t Index) const {
  const std::size_t Start = Starts[Index];
  // For "ab" and "c", Starts is 0, 3, so Line(0) spans 3 - 0 - 1 = 2 bytes.
  const std::size_t End = Index + 1 < Starts.size() ? Starts[Index + 1] : Text.size();
  return std::string_view(Text).substr(Start, End - Start - 1);
}

std::vector<std::string> TReportLines::ToVector() const {
  std::vector<std::string> Lines;
  Lines.reserve(Count());
  for (std::size_t I = 0; I < Count(); ++I) Lines.emplace_back(Line(I));
  return Lines;
}

void ReturnFreedMemory() { ::malloc_trim(0); }

}  // namespace fq::app
