// The live progress line fqscan keeps on a terminal's stderr: files so far, bytes so far and
// the current file, redrawn at most ten times a second and cleared before any other output. A
// line cleared for other output comes back at the next redraw, not at once: a listing of every
// file must not cost a drawing per file.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fq::cli {

class TProgressLine {
 public:
  // A line that draws nothing when Enabled is false (stderr is not a terminal). Listing, the
  // output that may share its screen, is flushed before each drawing, so that no line of it
  // lands behind the progress line.
  TProgressLine(bool Enabled, std::FILE* Listing);

  // Counts one finished file of Bytes bytes; redraws when the last drawing is old enough.
  void Count(const std::string& Path, std::uint64_t Bytes);
  // Removes the line from the screen (before other output and at the end).
  void Clear();
  bool Enabled() const { return IsEnabled; }

 private:
  void Draw(const std::string& Path);

  bool IsEnabled;
  std::FILE* Listing;
  bool Shown = false;
  std::uint64_t Files = 0;
  std::uint64_t TotalBytes = 0;
  std::chrono::steady_clock::time_point LastDraw{};
};

}  // namespace fq::cli
