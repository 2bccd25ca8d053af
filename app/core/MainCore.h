// TMainCore: everything the main window does that is not drawing: engine start-up, the scan
// run and its report, the results rows, the scan areas, the result actions, the options and
// the shell registration. A face creates one with its TMainView, passes user actions on to
// the methods named after the window's handlers, and calls Tick from a UI timer.
//
// A core drives one engine (the default engine of the program, unless it is given another):
// it registers that engine's scan events, loads its signatures and plug-ins and runs its
// scanners, so cores on different engines never see each other's scans.
//
// Scan events arrive on the scanner thread (or a plug-in's thread); their hooks only queue them
// (TScanEventQueue). Tick drains the queue in time-capped batches, in event order, so rows,
// report lines, counters and flags all live on the UI thread.
//
// The units, one job each: MainCore.cpp (construction, navigation, options, scan areas, help),
// MainCoreStartUp.cpp, MainCoreScanRun.cpp, MainCoreResults.cpp (rows, report, saving),
// ResultActions.cpp (delete, quarantine and its page), MainCoreSignatures.cpp (signature sets)
// and Menus.cpp (popup menus and the scan button).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ImageIndex.h"
#include "MainView.h"
#include "Menus.h"
#include "Options.h"
#include "QuarantinePage.h"
#include "ReportLines.h"
#include "ReportSaver.h"
#include "ScanAreas.h"
#include "ScanEvents.h"
#include "SignatureSets.h"

namespace fq {
class TAvEngine;
class TAvScanner;
TAvEngine& DefaultEngine();
}

namespace fq::app {

// One row of the results list.
struct TResultRow {
  std::string Text;
  int Image = -1;           // TResultImage; -1 for a plain row without an image
  std::string KeptPath;     // an infected file's path, raw bytes as the engine gave it
  std::string Detail{};     // more for the information dialog than the line says
  std::string VirusName{};  // an infected row's detection, and the container member it is in
  std::string Member{};
};

class TMainCore {
 public:
  // ProgramDir: the folder of the signatures, plug-ins, options and help file, ending with the
  // path separator. Engine, which must outlive the core, is the one it sets up and scans with.
  TMainCore(TMainView& View, std::string ProgramDir, TAvEngine& Engine = DefaultEngine());
  ~TMainCore();
  TMainCore(const TMainCore&) = delete;
  TMainCore& operator=(const TMainCore&) = delete;

  // How often the face calls Tick, and how long a refused close waits before it asks again.
  static constexpr std::chrono::milliseconds TickInterval{40};
  static constexpr std::chrono::milliseconds CloseRetryInterval{100};

  // --- start-up and the scan run ---
  void InitScannerKernel();
  // A scan of a path from the command line: a folder, a file or "DRV". False, and no scan,
  // when Path is none of them or a scan is running.
  bool StartScan(const std::string& Path);
  // The first start's argument (empty: none): scanned at once, or, when there is no such file
  // or folder, a report line says so, as for a later start.
  void FirstStart(const std::string& Argument);
  // A later start of the program from the same folder handed its argument to this window
  // (empty: none). It is scanned as the first start's argument is, or, when that cannot be
  // (a scan runs, a dialog is open, the window is closing, no such file or folder), a report
  // line says so and why; nothing is kept for later.
  void SecondStart(const std::string& Argument);
  // The channel later starts hand their argument over could not be opened: a report line
  // tells that a second start will open a second window.
  void SecondStartChannelFailed();
  // The scan button: scan the area at row SelectedArea (none: -1, the last chosen area), stop
  // the running scan, or go back after a finished one.
  void ScanBTNClick(int SelectedArea);
  void SaveBTNClick();  // the results file: asks the view for a name, writes the rows
  void ScanShowBTNClick();
  void ReportShowBTNClick();
  // Re-reads the options file for the options dialog; false (after an error box, or while a
  // scan runs) when the dialog must not open.
  bool OptionsShowBTNClick();
  // The options dialog's "Принять": writes the options file (an error box and false when it
  // cannot: the dialog stays open), rebuilds the scan areas, applies the shell registration.
  bool ApplyOptions();
  void HelpBTNClick();

  // Drains queued scan events (time-capped), shows a failed automatic save, and refreshes the
  // progress text of a running scan. The face calls it every TickInterval.
  void Tick();
  // Processes every queued scan event now, without the time cap (tests; Tick does it in parts).
  void DrainScanEvents();
  // A close request: a running scan is stopped and waited for a bounded time. False when the
  // window must stay open for now; the face then asks again after CloseRetryInterval.
  bool FormClose();
  // A scanner this core started is still running (stuck in a slow read after Stop): the
  // process must then end without running the engine's destructors under it.
  bool ScanThreadRunning() const;
  // How long closing waits for a scanner to stop before the window closes anyway.
  std::chrono::milliseconds StopWaitLimit{10000};

  // The scan-event handlers; the engine's hooks reach them through the event queue.
  void AddToLogString(const std::string& Text, int Kind);
  void DoScanStart();
  void DoFileChecked(const std::string& Path);
  void DoReadError(const std::string& Path, int Code, const std::string& Reason);
  void DoVirFound(const std::string& Path, const std::string& VirName, const std::string& Member);
  void DoScanComplete();

  // --- signature sets (the options dialog's tab "Базы сигнатур") ---
  TSignatureSetView SignatureSetView() const;
  // "Обновить базы из файла...": asks the view for a bundle, installs it and loads its set, so
  // that the next scan uses it; a report line (and a box, when it fails) says how it went.
  void UpdateSignaturesClick();
  // "Вернуть прежние базы": brings the previous set back and loads it, told the same way.
  void RollBackSignaturesClick();

  // --- scan areas ---
  const std::vector<TAreaRow>& ScanAreas() const { return AreaRows; }
  std::size_t DriveCount() const { return Drives; }
  std::vector<std::string> DriveRoots() const;
  void CreateDrivesList();
  void Reftesh1Click() { CreateDrivesList(); }
  // The add-scan-area dialog's "Принять" with the chosen folder (its path followed by the
  // separator): adds the PATH entry, writes the options file, rebuilds the list. False, after
  // an error box, when the folder cannot be stored or the file cannot be written.
  bool AddUserFolder(const std::string& Caption);
  // Removes the user folder at row SelectedArea (a drive row or -1 removes nothing) and writes
  // the options file; failures are silent.
  void Delete1Click(int SelectedArea);
  // Writes the options file; raises std::runtime_error with a message for the user.
  void SaveOptionsFile();

  // --- results and their actions ---
  const std::vector<TResultRow>& ResultRows() const { return Rows; }
  // Whether the results popup offers "Удалить": an infected row and no scan running.
  bool CanDeleteRow(int Row) const;
  // Asks, deletes the infected file of row Row, marks the row and writes a report line.
  void DelClick(int Row);
  // The rows a results action takes from the selected rows Selected (any order, repeats,
  // rows out of range): the infected ones, ascending. Other rows are passed over.
  std::vector<std::size_t> ActionRows(const std::vector<int>& Selected) const;
  // Whether the results popup offers "Удалить файл" and "Поместить в карантин" for the
  // selection: an infected row among it and no scan running.
  bool CanActOnRows(const std::vector<int>& Selected) const;
  // The commands of the results popup (DelMenuItems, Menus.h) offered for the selection, in
  // the menu's order; none: the popup does not open.
  std::vector<TCommand> DelMenuOffer(const std::vector<int>& Selected) const;
  // "Удалить файл" for the selection: one question for the files of its infected rows (the
  // single-row question for one file), then each file is deleted, its rows marked and a report
  // line written; a warning box when some could not be deleted.
  void DelClick(const std::vector<int>& Selected);
  // "Поместить в карантин" for the selection: one question, then each file is moved into the
  // program's quarantine with the detection of its first selected row, its rows marked
  // (imgQuarantined) and a report line written; one error box says which moves failed and why.
  void QuarantineClick(const std::vector<int>& Selected);
  // The text the information dialog shows for row Row (double click); nothing for no row.
  std::optional<std::string> RowDetail(int Row) const;

  // --- the quarantine page ---
  // The program's quarantine: Quarantine/ in the program folder.
  std::string QuarantineFolder() const;
  // The navigation item "Карантин": reads the quarantine anew and shows its page (not while a
  // scan runs).
  void QuarantineShowBTNClick();
  // Reads the quarantine anew (QuarantineRowsChanged); a folder that cannot be listed leaves
  // no rows and gives an error box.
  void RefreshQuarantine();
  const std::vector<TQuarantineRow>& QuarantineRows() const { return Quarantined; }
  // The buttons the page's selection (row indices, as for the results) enables.
  TQuarantineButtons QuarantineButtons(const std::vector<int>& Selected) const;
  // "Восстановить": each whole selected entry goes back to its original path (its folders made
  // again); "Восстановить в...": into the folder the view picks. A file already there is
  // replaced only when the user says so. Report lines, an error box for what failed.
  void RestoreClick(const std::vector<int>& Selected);
  void RestoreToClick(const std::vector<int>& Selected);
  // "Удалить": after one question, the selected entries (damaged ones too) go for good.
  void QuarantineDeleteClick(const std::vector<int>& Selected);

  // --- what the face shows ---
  const TReportLines& Report() const { return ReportStore; }
  TScanState State() const;
  // "Сканировать", "Остановить" or "Назад", and its picture (Menus.h).
  std::string ScanButtonCaption() const { return app::ScanButtonCaption(State()); }
  TButtonImage ScanButtonImage() const { return app::ScanButtonImage(State()); }
  // The window is shown: the scan-area page comes to the front unless a scan (started from the
  // command line) runs. The face shows ProgramVersion in its version label.
  void FormShow();
  bool SaveEnabled() const { return Run.ScanFinished; }
  std::string ProgressText() const;

  TOptions Options;
  const std::string& ProgramDir() const { return ProgramFolder; }
  std::string OptionsFileName() const { return ProgramFolder + "Options.ini"; }
  std::string DataBaseFolder() const;  // program folder + "DataBases" + separator

  // --- run state (UI thread) ---
  std::int32_t FilesChecked() const { return Run.FilesChecked; }
  std::int32_t FilesInfected() const { return Run.FilesInfected; }
  std::int32_t FilesSkipped() const { return Run.FilesSkipped; }
  const std::string& ScanPath() const { return Run.ScanPath; }
  bool Scanning() const { return Run.Scanning; }
  bool ScanFinished() const { return Run.ScanFinished; }

 private:
  // The counters of the current scan, the area the scan button scans and the two state flags.
  struct TRunState {
    std::int32_t FilesChecked = 0;
    std::int32_t FilesInfected = 0;
    std::int32_t FilesSkipped = 0;
    std::string ScanPath;
    bool Scanning = false;
    bool ScanFinished = false;
  };

  void RegisterScanEvents();
  void LoadSignatures();
  // Loads the signature folder anew after its set changed; a report line tells a failure.
  void ReloadSignatures();
  void MakeEngineUsable();

  // Appends Text as a new results row and, unless Kind is lkPlain, as a timed report line;
  // an infected row keeps KeptPath.
  void AddResultLine(const std::string& Text, int Kind, const std::string& KeptPath);
  // Report lines, rows and the status text reach the view at once, or once per batch while a
  // batch of scan events is being drained.
  void AppendReportLine(const std::string& Line);
  void AddStampedReportLine(const std::string& Text);  // time stamp + Text
  void SetStatus(const std::string& Text);
  void FlushPending();
  void SetState();
  void AutoSaveReport();
  void ShowSaveFailure();
  void ShowError(const std::string& Text);
  void ShowWarning(const std::string& Text);
  bool Ask(const std::string& Text);

  // The results actions: the first of the taken rows of each file, in order; the infected rows
  // of a file get Image; one file deleted, its rows marked, its report line written.
  std::vector<std::size_t> OneRowPerFile(const std::vector<std::size_t>& Taken) const;
  void MarkRowsOf(const std::string& Path, int Image);
  bool DeleteRowFile(std::string Path);
  // The quarantine page's actions: the selected rows (whole entries only, or all).
  std::vector<TQuarantineRow> SelectedEntries(const std::vector<int>& Selected,
                                              bool WholeOnly) const;
  void RestoreEntries(const std::vector<int>& Selected, const std::string* Folder);
  // Restores Row's entry; an existing file at Destination is replaced when the user agrees.
  // False, with Why, when it failed; true with an empty Where when the user kept the file.
  bool RestoreEntry(const TQuarantineRow& Row, const std::string* Folder, std::string& Where,
                    std::string& Why);

  void DrainBacklog(bool Capped);
  // False when the event must wait: a scan a plug-in asked for while a stopped one still runs.
  bool ProcessScanEvent(TScanEvent& Event);
  void DrainStoppedScan();
  void RequestStopAll();
  void StopScan();
  // True once the scanner this core last started has ended (waiting at most Limit); then
  // events still on their way from a stopped scan are dropped.
  bool StoppedScanEnded(std::chrono::milliseconds Limit);
  // A scan ended by an error raises no event: once what it raised is shown, a results row and
  // a report line say why.
  void TellScanFailure();

  using TClock = std::chrono::steady_clock;

  TMainView& View;
  std::string ProgramFolder;
  TAvEngine& Engine;
  TRunState Run;
  std::shared_ptr<TScanEventQueue> Events;
  std::shared_ptr<TAvScanner> RunningScanner;  // the scanner this core last started
  bool FailureTold = false;  // the report says why RunningScanner failed
  // Set after Stop: events still on their way from the stopped scan are dropped.
  bool DropScanEvents = false;
  std::deque<TScanEvent> Backlog;  // taken from Events, not yet shown
  bool InBatch = false;
  // Engine pieces set up by InitScannerKernel (start-up may stop part-way).
  bool ExtListsCreated = false;
  bool EventsRegistered = false;
  bool PluginListCreated = false;
  bool DataBaseAttempted = false;
  bool DataBaseLoaded = false;  // every signature file read: only then may a scan run

  std::vector<TAreaRow> AreaRows;
  std::size_t Drives = 0;
  std::vector<TResultRow> Rows;
  std::vector<TQuarantineRow> Quarantined;
  std::size_t ShownRows = 0;  // rows the view has been told of
  TReportLines ReportStore;
  std::size_t ShownReportLines = 0;
  std::optional<std::string> PendingStatus;

  std::optional<TClock::time_point> ScanStartedAt;
  TClock::time_point LastProgress;
  std::optional<TClock::time_point> ClosingSince;  // set by the first close request
  TReportSaver ReportSaver;
  // A failed automatic save, told by the saver's thread; shown by the next Tick.
  std::mutex SaveFailureLock;
  std::optional<std::string> SaveFailure;
};

}  // namespace fq::app
