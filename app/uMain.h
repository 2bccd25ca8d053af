// TMainForm: the main window. It starts the engine, runs scans and keeps the report, and
// holds the scan-area list and the results list with their actions.
//
// Scan events arrive on the scanner thread (or a plug-in's thread). Their handlers only push
// records into a TScanEventQueue; a short UI timer drains it in batches, in event order, so
// rows, report lines, counters and flags all live on the UI thread and the window stays
// responsive under a flood of events.
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QMainWindow>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReportSaver.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace fq {
class TAvScanner;
}

namespace fq::app {

class TAboutForm;
class TAddUserPathForm;
class TInformationForm;
class TNavPane;
class TOptionsForm;
class TPluginAPIForm;
class TReportView;
class TScanEventQueue;

// One scan event as the engine raised it, waiting to be shown.
struct TScanEvent {
  enum class TKind { FileChecked, VirFound, ReadError, Log, ScanStart, ScanComplete };
  TKind Kind;
  std::string Text;  // the path, or the line of Log
  std::string VirName;
  int LineKind = 0;
};

// Item data roles of both lists.
inline constexpr int ImageRole = Qt::UserRole + 1;  // the row's image index (int)
inline constexpr int KeptPathRole = Qt::UserRole;   // an infected file's path, raw bytes

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // ProgramDir: the folder of the signatures, plug-ins, options and help file, ending with '/'.
  explicit TMainForm(std::string ProgramDir);
  ~TMainForm() override;

  // The other windows, set once by CreateForms.
  TInformationForm* InformationForm = nullptr;
  TOptionsForm* OptionsForm = nullptr;
  TAddUserPathForm* AddUserPathForm = nullptr;
  TAboutForm* AboutForm = nullptr;

  // --- start-up and the scan run ---
  void InitScannerKernel();
  void StartScan(const std::string& Path);
  void ScanBTNClick();
  void SaveBTNClick();
  void ExitBTNClick();
  void ScanShowBTNClick();
  void ReportShowBTNClick();
  void OptionsShowBTNClick();

  // The scan-event handlers; AddToLogString and DoScanStart/DoScanComplete also run directly.
  // These run on the UI thread; the engine's hooks reach them through the event queue.
  void AddToLogString(const std::string& Text, int Kind);
  void DoScanStart();
  void DoFileChecked(const std::string& Path);
  void DoReadError(const std::string& Path);
  void DoVirFound(const std::string& Path, const std::string& VirName);
  void DoScanComplete();

  // --- scan areas ---
  void CreateDrivesList(QListWidget* List);
  // The drive rows' captions, as the last CreateDrivesList on PathList found them.
  QStringList DriveRoots() const;
  void Addfolder1Click();
  void Delete1Click();
  void Reftesh1Click();
  // Writes the options file with the current values. Raises std::runtime_error with a message
  // for the user when it cannot, or when start-up failed before the options were read (the
  // existing file is then never replaced with defaults).
  void SaveOptionsFile();

  // --- results actions and help ---
  void DelMenuPopup();
  void DelClick();
  void ScanListDblClick();
  void HelpBTNClick();
  void AboutBTNClick();

  // Opens the help page; QDesktopServices::openUrl unless a test replaces it.
  std::function<bool(const QUrl&)> OpenDocument;

  const std::string& ProgramDir() const { return ProgramFolder; }
  std::string OptionsFileName() const { return ProgramFolder + "Options.ini"; }

  // --- run state (UI thread) ---
  std::int32_t FilesChecked = 0;
  std::int32_t FilesInfected = 0;
  std::int32_t FilesSkipped = 0;
  QString ScanPath;
  bool Scanning = false;
  bool ScanFinished = false;

  // --- widgets, named as their member ---
  QLabel* VersionLabel;
  QStackedWidget* MainPages;
  QWidget* ScanPathesTab;
  QWidget* ScanningTab;
  QWidget* ReportTab;
  QListWidget* PathList;
  QListWidget* ScanList;
  QLabel* ScanFile;
  QLabel* ScanProgress;  // counters and time of the running scan
  TReportView* ReportMemo;
  TNavPane* NavPane;
  QPushButton* ScanBTN;
  QPushButton* SaveBTN;
  QPushButton* ExitBTN;
  QMenu* PathMenu;
  QMenu* DelMenu;
  QAction* Del;

  // Processes every queued scan event now (the UI timer does this in time-capped batches).
  void DrainScanEvents();

  // A scanner this window started is still running (for instance stuck in a slow read after
  // Stop). The process must then end without running the engine's destructors under it.
  bool ScanThreadRunning() const;
  // How long closing waits for a scanner to stop before the window closes anyway.
  std::chrono::milliseconds StopWaitLimit{10000};

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildWindow();
  QWidget* BuildHeader();
  QWidget* BuildNavPane();
  QWidget* BuildBottomBar();
  void BuildMenus();
  void FormShow();
  // False while closing waits for a scanner to stop; the window then retries by itself.
  bool FormClose();

  void RegisterScanEvents();
  void MakeEngineUsable();

  // Appends Text as a new results row and, unless Kind is lkPlain, as a timed report line;
  // an infected row keeps KeptPath.
  void AddResultLine(const std::string& Text, int Kind, const std::string& KeptPath);
  // Report lines and the status text are applied at once, or once per batch while a batch
  // of scan events is being drained.
  void AppendReportLine(const std::string& Line);
  void AddStampedReportLine(const std::string& Text);  // time stamp + Text
  void SetStatus(const QString& Text);
  void FlushPending();
  void AutoSaveReport();
  void ShowProgress();

  // False when the event must wait: a scan a plug-in asked for while a stopped one still runs.
  bool ProcessScanEvent(TScanEvent& Event);
  void DrainStoppedScan();
  void RequestStopAll();
  void StopScan();
  // True once the scanner this window last started has ended (waiting at most Limit); then
  // events still on their way from a stopped scan are dropped.
  bool StoppedScanEnded(std::chrono::milliseconds Limit);
  // The image index kept with a list row; -1 for none.
  static int RowImage(const QListWidgetItem* Item);

  std::string ProgramFolder;
  std::shared_ptr<TScanEventQueue> Events;
  QTimer* DrainTimer;
  std::shared_ptr<TAvScanner> RunningScanner;  // the scanner this window last started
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
  int DriveCount = 0;
  std::vector<std::string> PendingReport;
  QString PendingStatus;
  QIcon ScanIcon, StopIcon, BackIcon;
  QTimer* ProgressTimer;
  QElapsedTimer ScanClock;
  QElapsedTimer ClosingSince;  // started by the first close request
  TReportSaver ReportSaver;
};

// The six windows of the program, created in the program's order; the main window owns the
// others (they are its children) and is the application's main window.
struct TForms {
  std::unique_ptr<TMainForm> MainForm;
  TInformationForm* InformationForm = nullptr;
  TOptionsForm* OptionsForm = nullptr;
  TPluginAPIForm* PluginAPIForm = nullptr;
  TAddUserPathForm* AddUserPathForm = nullptr;
  TAboutForm* AboutForm = nullptr;
};
TForms CreateForms(const std::string& ProgramDir);

// The image of a drive row from its file-system type and mount point.
int DriveImage(const QByteArray& FileSystemType, const QString& RootPath);

}  // namespace fq::app
