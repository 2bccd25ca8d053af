/*
 * Stores report lines by appending them to chunks that snapshots share by pointer. Bytes read from
 * a file are split into lines for display and also kept whole for saving. A line is found by a
 * binary search for its chunk, then by its offset there. Once a snapshot is taken, the next append
 * on either side opens a new chunk, so shared text stays unchanged.
 */
#include "ReportLines.h"

#include <algorithm>

#include "avReport.h"
#include "fqCodePage.h"

namespace fq::app {

namespace {
constexpr std::size_t ChunkBytes = 1 << 20;
}  // namespace

// The last chunk when it is not shared and has room for Bytes more, else a new one. A line
// longer than a chunk gets a chunk of its own size.
TReportLines::TChunk& TReportLines::WritableChunk(std::size_t Bytes) {
  // Bytes counts the closing line feed. Text never outgrows what is reserved here, and a line
  // starts at most 1 MiB into its chunk, so 32-bit offsets suffice.
  if (Chunks.empty() || LastShared || Chunks.back()->Text.size() + Bytes > ChunkBytes) {
    auto Chunk = std::make_shared<TChunk>();
    Chunk->Text.reserve(std::max(ChunkBytes, Bytes));
    Chunks.push_back(std::move(Chunk));
    FirstLines.push_back(LineCount);
    LastShared = false;
  }
  return *Chunks.back();
}

TReportLines TReportLines::FromFile(std::string Bytes) {
  TReportLines Lines;
  Lines.AppendFile(std::move(Bytes));
  return Lines;
}

TReportLines TReportLines::FromFileEnd(TReportHead Head, std::string_view Notice,
                                       std::string Bytes) {
  TReportLines Lines;
  // The notice goes in before AppendFile sets KeptLines, so it counts as a file line: with three
  // lines after it KeptLines is 4, and a save that takes lines from there on skips it.
  Lines.Append(Notice);
  Lines.AppendFile(std::move(Bytes));
  Lines.HeadPart = std::move(Head);
  return Lines;
}

void TReportLines::AppendFile(std::string Bytes) {
  for (const std::string& Line : ReportFileLines(Bytes)) Append(Line);
  KeptLines = Count();
  Kept = std::make_shared<const std::string>(std::move(Bytes));
}

void TReportLines::Append(std::string_view Line) {
  TChunk& Chunk = WritableChunk(Line.size() + 1);
  const std::size_t Start = Chunk.Text.size();
  Chunk.Starts.push_back(static_cast<std::uint32_t>(Start));
  Chunk.Text.append(Line);
  // Runs before the closing line feed is added, which would otherwise become "?" too.
  std::replace_if(
      Chunk.Text.begin() + static_cast<std::ptrdiff_t>(Start), Chunk.Text.end(),
      [](char Ch) { return Ch == '\r' || Ch == '\n'; }, '?');
  Chunk.Text.push_back('\n');
  const std::size_t Chars = platform::Utf8Characters(Line);
  if (Chars > LongestChars) {
    LongestChars = Chars;
    Longest = LineCount;
  }
  ++LineCount;
}

void TReportLines::Clear() { *this = TReportLines(); }

TReportLines TReportLines::Snapshot() {
  TReportLines Copy;
  Copy.Kept = Kept;
  Copy.KeptLines = KeptLines;
  Copy.HeadPart = HeadPart;
  Copy.Chunks = Chunks;
  Copy.FirstLines = FirstLines;
  // Both sides are marked, since either could append to the common last chunk.
  Copy.LastShared = LastShared = true;
  Copy.LineCount = LineCount;
  Copy.Longest = Longest;
  Copy.LongestChars = LongestChars;
  return Copy;
}

std::string_view TReportLines::Line(std::size_t Index) const {
  const std::size_t Chunk = static_cast<std::size_t>(
      std::upper_bound(FirstLines.begin(), FirstLines.end(), Index) - FirstLines.begin() - 1);
  const TChunk& Held = *Chunks[Chunk];
  const std::size_t InChunk = Index - FirstLines[Chunk];
  const std::size_t Start = Held.Starts[InChunk];
  const std::size_t End =
      InChunk + 1 < Held.Starts.size() ? Held.Starts[InChunk + 1] : Held.Text.size();
  return std::string_view(Held.Text).substr(Start, End - Start - 1);
}

std::vector<std::string> TReportLines::ToVector(std::size_t First) const {
  std::vector<std::string> Lines;
  Lines.reserve(Count() - std::min(First, Count()));
  for (std::size_t I = First; I < Count(); ++I) Lines.emplace_back(Line(I));
  return Lines;
}

}  // namespace fq::app
