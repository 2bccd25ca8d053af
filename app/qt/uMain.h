// TMainForm: the main window, the Qt face of TMainCore. It shows the core's state (scan areas,
// results, report, status) and passes the user's actions on; start-up, the scan run, the
// report and the result actions live in the core. A UI timer calls the core's Tick, which
// drains the scan events in time-capped batches.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainCore.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace fq::app {

class TAboutForm;
class TAddUserPathForm;
class TInformationForm;
class TInstanceChannel;
class TNavPane;
class TOptionsForm;
class TPluginAPIForm;
class TReportView;

// Item data roles of both lists.
inline constexpr int ImageRole = Qt::UserRole + 1;  // the row's image index (int)
inline constexpr int KeptPathRole = Qt::UserRole;   // an infected file's path, raw bytes

class TMainForm : public QMainWindow, private TMainView {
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

  // Everything but the drawing; its run state (Scanning, FilesChecked, ...) is public.
  TMainCore Core;

  // --- start-up and the scan run ---
  void InitScannerKernel() { Core.InitScannerKernel(); }
  void StartScan(const std::string& Path) { Core.StartScan(Path); }
  // Later starts of the program from this folder reach the window through Channel (after
  // start-up: a channel that does not listen gets its report line).
  void TakeSecondStarts(TInstanceChannel& Channel);
  // A later start's argument (empty: none): the window comes to the front, and the core scans
  // the argument or says in the report why not.
  void SecondStart(const std::string& Argument);
  void ScanBTNClick();
  void SaveBTNClick() { Core.SaveBTNClick(); }
  void ExitBTNClick();
  void ScanShowBTNClick() { Core.ScanShowBTNClick(); }
  void ReportShowBTNClick() { Core.ReportShowBTNClick(); }
  void QuarantineShowBTNClick() { Core.QuarantineShowBTNClick(); }
  void OptionsShowBTNClick();

  // --- scan areas ---
  void CreateDrivesList() { Core.CreateDrivesList(); }
  // The drive rows' captions, as the last CreateDrivesList found them.
  QStringList DriveRoots() const;
  void Addfolder1Click();
  void Delete1Click();
  void Reftesh1Click() { Core.Reftesh1Click(); }

  // --- results actions and help ---
  // The popup's items for the selected rows (several with Ctrl or Shift, all with Ctrl+A), as
  // the core offers them; false when it offers none and the popup does not open.
  bool DelMenuPopup();
  void DelClick();
  void QuarantineClick();
  void ScanListDblClick();
  void HelpBTNClick() { Core.HelpBTNClick(); }
  void AboutBTNClick();

  // --- the quarantine page ---
  void RestoreBTNClick();
  void RestoreToBTNClick();
  void QuarantineDeleteBTNClick();

  // Opens the help page; QDesktopServices::openUrl unless a test replaces it.
  std::function<bool(const QUrl&)> OpenDocument;

  // Processes every queued scan event now (the UI timer does this in time-capped batches).
  void DrainScanEvents() { Core.DrainScanEvents(); }
  bool ScanThreadRunning() const { return Core.ScanThreadRunning(); }

  // --- widgets, named as their member ---
  QLabel* VersionLabel;
  QStackedWidget* MainPages;
  QWidget* ScanPathesTab;
  QWidget* ScanningTab;
  QWidget* ReportTab;
  QWidget* QuarantineTab;
  QTreeWidget* QuarantineList;  // name, original path, virus, date
  QPushButton* RestoreBTN;
  QPushButton* RestoreToBTN;
  QPushButton* QuarantineDeleteBTN;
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
  QAction* Quarantine;

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildWindow();
  QWidget* BuildHeader();
  QWidget* BuildNavPane();
  QWidget* BuildBottomBar();
  QWidget* BuildQuarantinePage();
  void BuildMenus();
  QMenu* BuildMenu(const char* Name, const std::vector<TMenuItem>& Items);
  // A navigation or menu item's command, to its handler.
  void Run(TCommand Command);
  void FormShow();
  // False while closing waits for a scanner to stop; the window then retries by itself.
  bool FormClose();

  // TMainView: the core's calls.
  void ResultRowsAppended(std::size_t First) override;
  void ResultRowsCleared() override;
  void ResultRowChanged(std::size_t Row) override;
  void ReportLinesAppended(std::size_t First) override;
  void ReportReplaced() override;
  void ShowStatus(const std::string& Text) override;
  void ShowProgress(const std::string& Text) override;
  void ScanStateChanged(TScanState State) override;
  void ShowPage(TPage Page) override;
  void ScanAreasChanged() override;
  bool ShowMessage(const TMessage& Message) override;
  void Beep() override;
  std::string AskResultsFileName() override;
  std::string AskBundleFileName() override;
  bool ShowDocument(const std::string& Path) override;
  bool DialogOpen() const override;
  void QuarantineRowsChanged() override;
  std::string AskRestoreFolder() override;

  // The selected row of a list; -1 for none. The selected rows of the results and the
  // quarantine lists.
  static int SelectedRow(const QListWidget* List);
  std::vector<int> SelectedResultRows() const;
  std::vector<int> SelectedQuarantineRows() const;
  void ShowQuarantineButtons();

  QTimer* TickTimer;
  // Asks to close again while the core refuses; one timer, restarted, so no retry outlives the
  // window.
  QTimer* CloseRetry;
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

}  // namespace fq::app
