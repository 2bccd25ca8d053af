// Writes report files on a worker thread, so saving a large report never stalls the window.
// One save runs at a time; the result reaches the caller through Done, called on the worker
// thread with an empty text on success, else a message for the user.
#pragma once

#include <functional>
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

  // Starts writing Lines to FileName, after any save still running has ended.
  void Start(std::string FileName, TReportLines Lines, TDone Done);
  // Waits until the save in progress (if any) has ended.
  void Wait();

 private:
  std::thread Worker;
};

}  // namespace fq::app
