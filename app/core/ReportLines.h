// The lines of the report, kept compactly: the text in chunks of about a megabyte, each with a
// start offset per line, so a report of hundreds of thousands of lines costs little more than
// its text. A snapshot shares the chunks it finds, which are never changed again; taking one
// costs nothing like a copy of the text, so the UI thread can hand the report to a saver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fq::app {

// The start of a report file too large to hold: its first Size bytes, which stay in the file
// Source and are copied from there whenever the report is saved.
struct TReportHead {
  std::string Source;
  std::uint64_t Size = 0;
};

class TReportLines {
 public:
  TReportLines() = default;
  TReportLines(TReportLines&&) = default;
  TReportLines& operator=(TReportLines&&) = default;
  TReportLines(const TReportLines&) = delete;
  TReportLines& operator=(const TReportLines&) = delete;

  // The lines of a report file's bytes (Windows-1251), which are kept as they are: a report
  // saved from these lines writes those bytes back unchanged, then the lines appended later.
  static TReportLines FromFile(std::string Bytes);
  // The same for the bytes that follow Head in a report file, shown after the line Notice,
  // which is never saved: a saved report holds Head's bytes, then Bytes, then the new lines.
  static TReportLines FromFileEnd(TReportHead Head, std::string_view Notice, std::string Bytes);

  // Appends one line; a carriage return or line feed in it becomes "?", so it stays one line.
  void Append(std::string_view Line);
  void Clear();
  // The lines so far, sharing their text with these; later lines go to new chunks here.
  TReportLines Snapshot();

  std::size_t Count() const { return LineCount; }
  std::string_view Line(std::size_t Index) const;
  // The lines from the line First on.
  std::vector<std::string> ToVector(std::size_t First = 0) const;
  // The bytes of the report file the lines began with (FromFile), shared with every snapshot,
  // and how many of the first lines show them; null and 0 for lines that began with no file.
  std::shared_ptr<const std::string> FileBytes() const { return Kept; }
  std::size_t FileLines() const { return KeptLines; }
  // The part of the report file before FileBytes, when the lines began with its end only.
  const std::optional<TReportHead>& Head() const { return HeadPart; }
  // The line with the most characters (0 when there is none): it decides the report's width.
  std::size_t LongestLine() const { return Longest; }

 private:
  struct TChunk {
    std::string Text;                   // the lines, each followed by '\n'
    std::vector<std::uint32_t> Starts;  // where each line begins in Text
  };
  TChunk& WritableChunk(std::size_t Bytes);
  // Appends the lines of a report file's bytes and keeps the bytes to be saved as they are.
  void AppendFile(std::string Bytes);

  std::shared_ptr<const std::string> Kept;  // shared with snapshots, never changed
  std::size_t KeptLines = 0;
  std::optional<TReportHead> HeadPart;
  std::vector<std::shared_ptr<TChunk>> Chunks;
  std::vector<std::size_t> FirstLines;  // the index of each chunk's first line
  bool LastShared = false;              // the last chunk belongs to a snapshot too
  std::size_t LineCount = 0;
  std::size_t Longest = 0;
  std::size_t LongestChars = 0;
};

}  // namespace fq::app
