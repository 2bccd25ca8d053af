// The lines of the report, kept compactly: the text in chunks of about a megabyte, each with a
// start offset per line, so a report of hundreds of thousands of lines costs little more than
// its text. A snapshot shares the chunks it finds, which are never changed again; taking one
// costs nothing like a copy of the text, so the UI thread can hand the report to a saver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fq::app {

class TReportLines {
 public:
  TReportLines() = default;
  TReportLines(TReportLines&&) = default;
  TReportLines& operator=(TReportLines&&) = default;
  TReportLines(const TReportLines&) = delete;
  TReportLines& operator=(const TReportLines&) = delete;

  // Appends one line; a carriage return or line feed in it becomes "?", so it stays one line.
  void Append(std::string_view Line);
  void Clear();
  // The lines so far, sharing their text with these; later lines go to new chunks here.
  TReportLines Snapshot();

  std::size_t Count() const { return LineCount; }
  std::string_view Line(std::size_t Index) const;
  std::vector<std::string> ToVector() const;
  // The line with the most characters (0 when there is none): it decides the report's width.
  std::size_t LongestLine() const { return Longest; }

 private:
  struct TChunk {
    std::string Text;                   // the lines, each followed by '\n'
    std::vector<std::uint32_t> Starts;  // where each line begins in Text
  };
  TChunk& WritableChunk(std::size_t Bytes);

  std::vector<std::shared_ptr<TChunk>> Chunks;
  std::vector<std::size_t> FirstLines;  // the index of each chunk's first line
  bool LastShared = false;              // the last chunk belongs to a snapshot too
  std::size_t LineCount = 0;
  std::size_t Longest = 0;
  std::size_t LongestChars = 0;
};

}  // namespace fq::app
