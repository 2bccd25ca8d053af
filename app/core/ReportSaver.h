// Writes report files on a worker thread, so saving a large report never stalls the window.
// One save runs at a time; the result reaches the caller through Done, called on the worker
// thread with an empty text on success, else a message for the user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "ReportLines.h"

namespace fq::app {

class TReportSaver {
 public:
  using TDone = std::function<void(const std::string& Error)>;

  TReportSaver() = default;
  TReportSaver(const TReportSaver&) = delete;
  TReportSaver& operator=(const TReportSaver&) = delete;
  ~TReportSaver() { Wait(); }

  // Starts writing Lines (a snapshot) to FileName, after any save still running has ended.
  void Start(std::string FileName, TReportLines Lines, TDone Done);
  // Waits until the save in progress (if any) has ended.
  void Wait();
  // After Wait: the last save wrote LineCount lines to FileName, and the file is still as it
  // left it (same size and time), so saving the same lines again would change nothing.
  bool Holds(const std::string& FileName, std::size_t LineCount) const;

 private:
  // What the last successful save wrote; set by the worker, read after it has been joined.
  struct TWritten {
    std::string FileName;
    std::size_t LineCount = 0;
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Modified;
  };
  static std::optional<TWritten> Describe(const std::string& FileName, std::size_t LineCount);

  std::thread Worker;
  std::optional<TWritten> Written;
};

}  // namespace fq::app
