/*
 * Turns each scan event into lines for two outputs: the stream, through Emit, and the report kept
 * in memory, through Report. The public methods take Lock and then call private helpers that take
 * no lock themselves. Two sets of counters run side by side: Scan starts again with each scan and
 * feeds Summary, while Total spans the run and feeds the JSON summary and Totals. Once Interrupt
 * or Finish has set Closed, later events are dropped, so whatever should appear must arrive before
 * Finish.
 */
#include "fqScanPrinter.h"

#include <cerrno>

#include "avReport.h"
#include "fqConsole.h"
#include "fqFile.h"
#include "fqJson.h"
#include "fqVisibleText.h"

namespace fq::cli {
namespace {

// Leaves the object open, as in {"event":"log" with no brace: the caller adds a comma, its fields
// and the closing brace. Event goes in unescaped, so it must be a plain literal.
std::string JsonEvent(const char* Event) { return std::string("{\"event\":\"") + Event + "\""; }

std::string JsonPathEvent(const char* Event, const std::string& Path) {
  std::string Line = JsonEvent(Event) + ",";
  AppendJsonField(Line, "path", Path);
  return Line + "}";
}

}  // namespace

TScanPrinter::TScanPrinter(TPrinterSettings Settings, std::FILE* Out)
    : Settings(Settings), Out(Out), Progress(Settings.Progress, Out) {}

// The caller holds Lock. The newline is added after escaping, since VisibleText would turn it into
// \x0a.
void TScanPrinter::Emit(const std::string& Line) {
  Progress.Clear();
  // JSON escapes on its own; a text line may carry a file name's control characters.
  const std::string Text = (Settings.Json ? Line : VisibleText(Line)) + "\n";
  NoteWriteError(platform::WriteText(Out, Text));
}

void TScanPrinter::NoteWriteError(std::error_code Failed) {
  if (WriteError) return;
  // A write can return no error while the stream's error flag is set; that case is recorded as a
  // general I/O error.
  if (!Failed && std::ferror(Out)) Failed = std::make_error_code(std::errc::io_error);
  WriteError = Failed;
}

void TScanPrinter::Report(const std::string& Line) { ReportText.push_back(Line); }

void TScanPrinter::CountFile(const std::string& Path, bool WithSize) {
  // The size is looked up only when a progress line is shown, which spares a file access per file
  // otherwise; an unreadable size counts as 0.
  Progress.Count(Path, WithSize && Progress.Enabled() ? platform::FileSizeOf(Path).value_or(0) : 0);
}

void TScanPrinter::ScanStarted(const std::string& Target) {
  std::lock_guard<std::mutex> Guard(Lock);
  if (Closed) return;
  // Total is left alone: after scans of 3 and 5 checked files, Scan.Checked is 5 and Total.Checked
  // is 8.
  Scan = {};
  ScanOpen = true;
  const std::string Lines[] = {TimedLine(TxtScanStarted), TimedLine(TxtScanTarget + Target)};
  for (const std::string& Line : Lines) {
    Report(Line);
    if (!Settings.Json && !Settings.InfectedOnly) Emit(Line);
  }
}

void TScanPrinter::FileChecked(const std::string& Path) {
  std::lock_guard<std::mutex> Guard(Lock);
  if (Closed) return;
  ++Scan.Checked;
  ++Total.Checked;
  if (Settings.Json) {
    Emit(JsonPathEvent("checked", Path));
  } else if (Settings.Verbose) {
    Report(CheckedLine(Path));
    Emit(CheckedLine(Path));
  }
  CountFile(Path, true);
}

void TScanPrinter::ReadError(const std::string& Path, int Code, const std::string& Reason) {
  std::lock_guard<std::mutex> Guard(Lock);
  if (Closed) return;
  ++Scan.Skipped;
  ++Total.Skipped;
  const std::string Line = TimedLine(SkippedText(Path, Code, Reason));
  // The report keeps the wording for the real Code, even when a verbose listing prints another
  // one.
  Report(Line);
  if (Settings.Json) {
    std::string Json = JsonEvent("skipped") + ",";
    AppendJsonField(Json, "path", Path);
    Json += ",";
    AppendJsonField(Json, "reason", Reason);
    Emit(Json + "}");
  } else {
    // A verbose listing says why also where the report line only names the file.
    Emit(Settings.Verbose ? TimedLine(SkippedText(Path, SkipIncomplete, Reason)) : Line);
  }
  CountFile(Path, false);
}

void TScanPrinter::VirFound(const std::string& Path, const std::string& VirName,
                            const std::string& Member) {
  std::lock_guard<std::mutex> Guard(Lock);
  if (Closed) return;
  ++Scan.Infected;
  ++Total.Infected;
  const std::string Line = TimedLine(InfectedText(Path, VirName, Member));
  Report(Line);
  if (Settings.Json) {
    std::string Json = JsonEvent("infected") + ",";
    AppendJsonField(Json, "path", Path);
    Json += ",";
    AppendJsonField(Json, "virus", VirName);
    if (!Member.empty()) {
      Json += ",";
      AppendJsonField(Json, "member", Member);
    }
    Emit(Json + "}");
  } else {
    Emit(Line);
  }
  CountFile(Path, true);
}

// InfectedOnly silences these lines on the stream alone; the report still receives them. JSON
// carries Text as it came, without the time or the LinePath step.
void TScanPrinter::LogLine(const std::string& Text, int Kind) {
  std::lock_guard<std::mutex> Guard(Lock);
  if (Closed) return;
  // Kind -1 is a results-list line only; every other kind is timed and reported.
  const std::string Line = Kind == lkPlain ? LinePath(Text) : TimedLine(LinePath(Text));
  if (Kind != lkPlain) Report(Line);
  if (Settings.Json) {
    std::string Json = JsonEvent("log") + ",";
    AppendJsonField(Json, "text", Text);
    Emit(Json + "}");
  } else if (!Settings.InfectedOnly) {
    Emit(Line);
  }
}

void TScanPrinter::Quarantined(const std::string& Path, const std::string& Id) {
  std::lock_guard<std::mutex> Guard(Lock);
  if (Closed) return;
  const std::string Line = TimedLine(QuarantinedText(Path));
  Report(Line);
  if (Settings.Json) {
    std::string Json = JsonEvent("quarantined") + ",";
    AppendJsonField(Json, "path", Path);
    Json += ",";
    AppendJsonField(Json, "id", Id);
    Emit(Json + "}");
  } else {
    Emit(Line);
  }
}

// Needs Lock held, because std::mutex cannot be locked twice by one thread. ScanOpen makes a
// second call do nothing, so a scan gets its counters once even if ScanComplete and Interrupt both
// come.
void TScanPrinter::Summary() {
  if (!ScanOpen) return;
  ScanOpen = false;
  const std::string Complete = TimedLine(TxtScanComplete);
  Report(Complete);
  if (!Settings.Json && !Settings.InfectedOnly) Emit(Complete);
  const std::string Counters[] = {TimedLine(TxtFilesChecked + std::to_string(Scan.Checked)),
                                  TimedLine(TxtFilesSkipped + std::to_string(Scan.Skipped)),
                                  TimedLine(TxtFilesInfected + std::to_string(Scan.Infected))};
  for (const std::string& Line : Counters) {
    Report(Line);
    if (!Settings.Json) Emit(Line);
  }
  // The separator goes to the report alone.
  Report(ReportSeparator());
}

void TScanPrinter::ScanComplete() {
  std::lock_guard<std::mutex> Guard(Lock);
  if (!Closed) Summary();
}

void TScanPrinter::Interrupt() {
  std::lock_guard<std::mutex> Guard(Lock);
  if (!Closed) Summary();
  Closed = true;
}

void TScanPrinter::Finish() {
  std::lock_guard<std::mutex> Guard(Lock);
  Closed = true;
  // Emit does not look at Closed, so the JSON summary is written even after an interrupt.
  if (Settings.Json) {
    std::string Json = JsonEvent("summary") + ",";
    AppendJsonNumber(Json, "checked", Total.Checked);
    Json += ",";
    AppendJsonNumber(Json, "skipped", Total.Skipped);
    Json += ",";
    AppendJsonNumber(Json, "infected", Total.Infected);
    Emit(Json + "}");
  }
  Progress.Clear();
  // Buffered output may fail only when flushed, so this result must be noted before OutputError is
  // read.
  NoteWriteError(std::fflush(Out) == 0 ? std::error_code()
                                       : std::error_code(errno, std::generic_category()));
}

std::error_code TScanPrinter::OutputError() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return WriteError;
}

TScanCounts TScanPrinter::Totals() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Total;
}

std::vector<std::string> TScanPrinter::ReportLines() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return ReportText;
}

}  // namespace fq::cli
