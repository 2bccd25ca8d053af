// fqscan's output: turns the scan events into the report lines the desktop program shows (or
// into JSON Lines), counts them, keeps the report for -r and the progress line for a terminal.
// Events arrive on scanner threads; every member locks, so lines keep the events' order. Text
// lines show control characters escaped (fqVisibleText.h); the report keeps them as they are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "fqProgress.h"

namespace fq::cli {

struct TPrinterSettings {
  bool Json = false;
  bool Verbose = false;       // a line for every checked file (stdout and report)
  bool InfectedOnly = false;  // stdout: only infected and skipped lines and the counters
  bool Progress = false;      // a live progress line on stderr
};

struct TScanCounts {
  std::int64_t Checked = 0;
  std::int64_t Skipped = 0;
  std::int64_t Infected = 0;
};

class TScanPrinter {
 public:
  TScanPrinter(TPrinterSettings Settings, std::FILE* Out);

  // A scan begins (as the desktop program's scan start): its counters start at 0.
  void ScanStarted(const std::string& Target);
  void FileChecked(const std::string& Path);
  void ReadError(const std::string& Path, int Code, const std::string& Reason);
  void VirFound(const std::string& Path, const std::string& VirName, const std::string& Member);
  void LogLine(const std::string& Text, int Kind);
  // An infected file was moved into the quarantine as entry Id.
  void Quarantined(const std::string& Path, const std::string& Id);
  // The scan ended by itself: "Сканирование завершено" and its three counters.
  void ScanComplete();
  // The run was interrupted: the open scan gets its summary now and every later event is
  // dropped, so nothing follows the counters.
  void Interrupt();
  // Ends the output: the JSON summary of the whole run, the progress line cleared, flushed.
  void Finish();

  TScanCounts Totals() const;
  // Why the first failed write to the output failed, empty when every write succeeded. Checked
  // once Finish has flushed the output.
  std::error_code OutputError() const;
  // The report as the desktop program's automatic save writes it.
  std::vector<std::string> ReportLines() const;

 private:
  void Emit(const std::string& Line);
  // Keeps the first failed write's reason: Failed, or an error the stream holds.
  void NoteWriteError(std::error_code Failed);
  void Report(const std::string& Line);
  void Summary();
  void CountFile(const std::string& Path, bool WithSize);

  const TPrinterSettings Settings;
  std::FILE* const Out;
  mutable std::mutex Lock;
  bool Closed = false;
  bool ScanOpen = false;
  std::error_code WriteError;
  TScanCounts Scan;
  TScanCounts Total;
  std::vector<std::string> ReportText;
  TProgressLine Progress;
};

}  // namespace fq::cli
