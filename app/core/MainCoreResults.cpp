// The main window core's records of a run: the results rows and the report lines as the view
// hears of them, the automatic save of the report, the results file and a row's detail.
#include <stdexcept>

#include "MainCore.h"
#include "ReportFile.h"
#include "ShownPath.h"
#include "avReport.h"

namespace fq::app {

namespace {

// The path kept with an infected row added through AddToLogString: the text after its first
// "]" and the one character after that (for "[Заражен - NAME ] PATH" exactly PATH).
std::string PathAfterBracket(const std::string& Text) {
  const std::size_t Bracket = Text.find(']');
  const std::size_t Cut = Bracket == std::string::npos ? 1 : Bracket + 2;
  return Cut >= Text.size() ? std::string() : Text.substr(Cut);
}

// The detection an infected row added through AddToLogString names when the line has the form
// the engine writes, "[Заражен - NAME ] PATH"; empty for any other line. A member in brackets
// stays part of the name: the line cannot tell it from brackets of the name's own.
std::string DetectionInLine(const std::string& Text) {
  constexpr std::string_view Label = "[Заражен - ";
  const std::size_t End = Text.find(" ]");
  if (!Text.starts_with(Label) || End == std::string::npos || End < Label.size()) return {};
  return Text.substr(Label.size(), End - Label.size());
}

}  // namespace

void TMainCore::AddStampedReportLine(const std::string& Text) {
  AppendReportLine(TimeStamp() + Text);
}

void TMainCore::AppendReportLine(const std::string& Line) {
  ReportStore.Append(Line);
  if (!InBatch) FlushPending();
}

void TMainCore::SetStatus(const std::string& Text) {
  PendingStatus = Text;
  if (!InBatch) FlushPending();
}

void TMainCore::FlushPending() {
  if (ShownRows < Rows.size()) {
    const std::size_t First = ShownRows;
    ShownRows = Rows.size();
    View.ResultRowsAppended(First);
  }
  if (ShownReportLines < ReportStore.Count()) {
    const std::size_t First = ShownReportLines;
    ShownReportLines = ReportStore.Count();
    View.ReportLinesAppended(First);
  }
  if (PendingStatus) {
    View.ShowStatus(*PendingStatus);
    PendingStatus.reset();
  }
}

void TMainCore::AddResultLine(const std::string& Text, int Kind, const std::string& KeptPath) {
  if (Kind == lkPlain) {
    Rows.push_back({Text, -1, {}});
  } else {
    const std::string Line = TimedLine(Text);
    Rows.push_back({Line, Kind, Kind == lkInfected ? KeptPath : std::string()});
    ReportStore.Append(Line);
  }
  if (!InBatch) FlushPending();
}

void TMainCore::AddToLogString(const std::string& Text, int Kind) {
  if (Kind != lkInfected) return AddResultLine(Text, Kind, {});
  AddResultLine(Text, Kind, PathAfterBracket(Text));
  Rows.back().VirusName = DetectionInLine(Text);
}

// Written on a worker thread from a snapshot of the lines; a failure is told on the UI thread
// by the next Tick.
void TMainCore::AutoSaveReport() {
  FlushPending();
  ReportSaver.Start(Options.ReportSavePath, ReportStore.Snapshot(),
                    [this](const std::string& Error) {
                      if (Error.empty()) return;
                      std::lock_guard<std::mutex> Guard(SaveFailureLock);
                      SaveFailure = Error;
                    });
}

void TMainCore::ShowSaveFailure() {
  std::optional<std::string> Failure;
  {
    std::lock_guard<std::mutex> Guard(SaveFailureLock);
    Failure.swap(SaveFailure);
  }
  // A save at close fails silently: it must not hold the program.
  if (Failure && !ClosingSince) ShowError(*Failure);
}

void TMainCore::SaveBTNClick() {
  const std::string FileName = View.AskResultsFileName();
  if (FileName.empty()) return;
  std::vector<std::string> Lines;
  for (const TResultRow& Row : Rows) Lines.push_back(Row.Text);
  try {
    WriteReportFile(FileName, Lines);
  } catch (const std::exception& Error) {
    ShowError("Не удалось сохранить результаты в файл \"" + ShownPath(FileName) +
              "\": " + WriteFailureReason(Error) + ".");
  }
}

std::optional<std::string> TMainCore::RowDetail(int Row) const {
  if (Row < 0 || static_cast<std::size_t>(Row) >= Rows.size()) return std::nullopt;
  const TResultRow& Shown = Rows[static_cast<std::size_t>(Row)];
  return Shown.Detail.empty() ? Shown.Text : Shown.Text + "\n" + Shown.Detail;
}

}  // namespace fq::app
