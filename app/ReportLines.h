// The lines of the report, kept compactly: one UTF-8 buffer with a start offset per line, so a
// report of hundreds of thousands of lines costs little more than its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fq::app {

class TReportLines {
 public:
  // Appends one line; a carriage return or line feed in it becomes "?", so it stays one line.
  void Append(std::string_view Line);
  void Clear();
  // Makes room for Lines more lines of Bytes bytes in all.
  void Reserve(std::size_t Bytes, std::size_t Lines);

  std::size_t Count() const { return Starts.size(); }
  std::string_view Line(std::size_t Index) const;
  std::vector<std::string> ToVector() const;
  // The line with the most characters (0 when there is none): it decides the report's width.
  std::size_t LongestLine() const { return Longest; }

 private:
  std::string Text;  // the lines, each followed by '\n'
  std::vector<std::uint64_t> Starts;
  std::size_t Longest = 0;
  std::size_t LongestChars = 0;
};

// Gives the pages of freed memory back to the system. Reading or saving a large report makes
// transient copies; without this the process would keep their size for the rest of the run.
void ReturnFreedMemory();

}  // namespace fq::app
