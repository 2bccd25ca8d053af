// The live progress line fqscan keeps on a terminal's stderr: files so far, bytes so far and
// the current file, redrawn at most ten times a second and cleared before any other output.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace fq::cli {

class TProgressLine {
 public:
  // A line that draws nothing when Enabled is false (stderr is not a terminal).
  explicit TProgressLine(bool Enabled);

  // Counts one finished file of Bytes bytes; redraws when the last drawing is old enough.
  void Count(const std::string& Path, std::uint64_t Bytes);
  // Removes the line from the screen (before other output and at the end).
  void Clear();
  bool Enabled() const { return IsEnabled; }

 private:
  void Draw(const std::string& Path);

  bool IsEnabled;
  bool Shown = false;
  std::uint64_t Files = 0;
  std::uint64_t TotalBytes = 0;
  std::chrono::steady_clock::time_point LastDraw{};
};

}  // namespace fq::cli
