// TMainView: what the main window core asks of the face that draws it. The face implements
// it; every call comes on the UI thread, from inside one of TMainCore's methods.
#pragma once

#include <cstddef>
#include <string>

namespace fq::app {

// What the main window shows; its button captions come from TMainCore.
enum class TScanState { Areas, Scanning, Finished };
// The pages of the main window.
enum class TPage { ScanAreas, Scanning, Report, Quarantine };

// A modal box: an error or warning with one button "OK", or a question with "Да" and
// "Отмена" (the caption is the program's title unless set).
struct TMessage {
  enum class TKind { Error, Warning, Question };
  TKind Kind;
  std::string Text;
  std::string Caption = "FerroQuill AV";
};

class TMainView {
 public:
  virtual ~TMainView() = default;

  // Results rows [First, end of ResultRows()) were appended (one call per batch); the rows
  // were cleared (a new scan); the image of row Row changed.
  virtual void ResultRowsAppended(std::size_t First) = 0;
  virtual void ResultRowsCleared() = 0;
  virtual void ResultRowChanged(std::size_t Row) = 0;
  // Report lines [First, end of Report()) were appended; the whole report was replaced.
  virtual void ReportLinesAppended(std::size_t First) = 0;
  virtual void ReportReplaced() = 0;
  // The status line of the scanning page (the file being checked, the end of the scan).
  virtual void ShowStatus(const std::string& Text) = 0;
  // The counters and time of the scan: "Проверено: 12   Пропущено: 0   ...".
  virtual void ShowProgress(const std::string& Text) = 0;
  // The scan state changed: update the scan button (ScanButtonCaption, ScanButtonImage) and
  // SaveEnabled.
  virtual void ScanStateChanged(TScanState State) = 0;
  virtual void ShowPage(TPage Page) = 0;
  // The scan-area rows were rebuilt or one was removed: show ScanAreas() anew.
  virtual void ScanAreasChanged() = 0;
  // Shows the box modally; true for "OK" or "Да".
  virtual bool ShowMessage(const TMessage& Message) = 0;
  virtual void Beep() = 0;
  // A file name chosen in a "save as" box for the results file ("" when cancelled).
  virtual std::string AskResultsFileName() = 0;
  // A signature bundle chosen in an "open" box (BundleFileTypeName files; "" when cancelled).
  virtual std::string AskBundleFileName() = 0;
  // Opens a document (the help page) with the system's viewer; false when none could.
  virtual bool ShowDocument(const std::string& Path) = 0;
  // The quarantine page's rows (QuarantineRows()) were read anew: show them, keeping no
  // selection, and set its buttons for the selection (QuarantineButtons).
  virtual void QuarantineRowsChanged() {}
  // A folder chosen in a folder dialog for "Восстановить в..." ("" when cancelled).
  virtual std::string AskRestoreFolder() { return {}; }
  // A modal dialog or box of the window is open: a scan must not start under it (it may be
  // acting on the results rows).
  virtual bool DialogOpen() const = 0;
};

}  // namespace fq::app
