// TMainForm: the main window of the Win32 face: the header band, the pages (scan areas,
// scanning, report, quarantine), the navigation pane, the bottom bar and the popup menus, each
// control bound to its handler. It draws what the toolkit-free core (TMainCore) tells it through
// TMainView and passes every user action on to the core.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainCore.h"
#include "MainView.h"
#include "WinUi.h"
#include "uImages.h"

namespace fq::app {

class TInstanceChannel;
class TNavPane;

// Command ids: the menu items, the navigation items and the bottom-bar buttons. A button
// and a menu item with the same handler share an id.
enum TMainCommand : int {
  cmdScan = 1001,       // ScanBTN, PathMenu's default item, Enter or double click on PathList
  cmdSave = 1002,       // SaveBTN
  cmdExit = 1003,       // ExitBTN
  cmdAddFolder = 1010,  // PathMenu and the navigation pane
  cmdDeleteArea = 1011,
  cmdRefresh = 1012,
  cmdScanShow = 1020,  // the navigation pane's service group
  cmdReportShow = 1021,
  cmdOptionsShow = 1022,
  cmdQuarantineShow = 1023,
  cmdHelp = 1030,  // the navigation pane's help group
  cmdAbout = 1031,
  cmdDelFile = 1040,  // the results popup's items
  cmdQuarantineFile = 1041,
  cmdRestore = 1050,  // the quarantine page's buttons
  cmdRestoreTo = 1051,
  cmdDeleteEntry = 1052,
};

// Control ids of the pages and labels.
enum TMainControl : int {
  idPathList = 1101,
  idScanList = 1102,
  idScanFile = 1103,
  idScanProgress = 1104,
  idReportMemo = 1105,
  idVersionLabel = 1106,
  idNavPane = 1107,
  idQuarantineList = 1108,
};

class TMainForm : public TWindow, public TMainView {
 public:
  // ProgramDir: the folder of the signatures, plug-ins, options and help file, ending with '\'.
  explicit TMainForm(std::string ProgramDir);
  ~TMainForm() override;

  // Everything that is not drawing: start-up, scans, report, areas, options.
  TMainCore Core;

  // The dialogs the window opens, set by the program (CreateForms) and by tests; an unset
  // one opens nothing.
  std::function<void()> ShowOptionsDialog;
  std::function<void()> ShowAddFolderDialog;
  std::function<void()> ShowAboutDialog;
  std::function<void(const std::string& Text)> ShowInformationDialog;
  // Opens a document with the shell's default action (ShellExecuteW unless a test replaces it).
  std::function<bool(const std::string& Path)> OpenDocument;

  // Shows the window (FormShow runs) and activates it.
  void Show(int ShowCommand = SW_SHOWNORMAL);
  // Later starts of the program from this folder send their argument to this window through
  // Channel (after start-up: a channel that does not listen gets its report line).
  void TakeSecondStarts(TInstanceChannel& Channel);
  // A later start's argument (empty: none): the window comes to the front, and the core scans
  // the argument or says in the report why not.
  void SecondStart(const std::string& Argument);
  // Keyboard handling before a message is dispatched (Enter on the scan-area list scans, Tab
  // moves between controls); true when the message was used. The message loop calls it.
  bool PreTranslate(MSG& Message);

  // --- handlers, as the Qt face names them ---
  void ScanBTNClick();
  void SaveBTNClick();
  void ExitBTNClick();
  void ScanShowBTNClick();
  void ReportShowBTNClick();
  void OptionsShowBTNClick();
  void Addfolder1Click();
  void Delete1Click();
  void Reftesh1Click();
  void DelMenuPopup();
  void DelClick();
  void QuarantineClick();
  void QuarantineShowBTNClick();
  void RestoreBTNClick();
  void RestoreToBTNClick();
  void DeleteEntryBTNClick();
  void ScanListDblClick();
  void HelpBTNClick();
  void AboutBTNClick();

  TPage ActivePage() const { return Page; }
  int SelectedPathRow() const;    // -1 for none
  int SelectedResultRow() const;  // -1 for none
  // Every selected row of a list, in their order.
  static std::vector<int> SelectedRows(HWND List);
  // Whether DelMenuPopup found items of the results popup to offer.
  bool DelOffered() const { return !DelOffer.empty(); }

  // --- controls, named as their members ---
  HWND VersionLabel = nullptr;
  HWND PathList = nullptr;
  HWND ScanList = nullptr;  // a virtual list view over Core.ResultRows()
  HWND ScanFile = nullptr;
  HWND ScanProgress = nullptr;
  HWND ReportMemo = nullptr;
  HWND QuarantineList = nullptr;  // the quarantine page: its entries and their actions
  HWND RestoreBTN = nullptr;
  HWND RestoreToBTN = nullptr;
  HWND DeleteEntryBTN = nullptr;
  HWND ScanBTN = nullptr;
  HWND SaveBTN = nullptr;
  HWND ExitBTN = nullptr;
  HMENU PathMenu = nullptr;  // the results popup is made when it opens, of the offered items
  std::unique_ptr<TNavPane> NavPane;

  // --- TMainView ---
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
  void QuarantineRowsChanged() override;
  std::string AskRestoreFolder() override;
  bool DialogOpen() const override;

 protected:
  LRESULT HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;

 private:
  void BuildWindow();
  void BuildNavPane();
  void BuildBottomBar();
  void BuildMenus();
  HMENU BuildMenu(const std::vector<TMenuItem>& Items,
                  const std::vector<TCommand>* Offered = nullptr) const;
  void BuildQuarantinePage();
  // Places every control at the window's DPI; run when made and when the DPI changes.
  void LayOut();
  // Gives the lists, buttons and menus their pictures at the window's DPI.
  void SetPictures();
  // The window moved to a monitor of NewDpi: it takes the Suggested frame, and its fonts,
  // pictures and layout follow.
  void DpiChanged(UINT NewDpi, const RECT& Suggested);
  void PaintHeader(HDC Dc, POINT Origin);
  void Command(int Id);
  LRESULT Notify(NMHDR* Header);
  void ContextMenu(HWND List, POINT At);
  void AppendReportText(std::size_t First);
  // The quarantine page's buttons, as the core enables them for its selection.
  void SetQuarantineButtons();
  // The height the status line needs for its text at the page's width: one line, or the lines
  // of a notice that wraps (the closing notice), at most three.
  int StatusLineHeight() const;
  void FormShow();
  int S(int Pixels) const { return Scaled(Pixels, Dpi); }

  UINT Dpi = 96;
  TPage Page = TPage::ScanAreas;
  std::wstring DisplayText;        // the text a results row hands the list view
  std::vector<TCommand> DelOffer;  // what the results popup offers for the selection
  bool Shown = false;
  TUiTimer Ticker;      // drains the core's scan events
  TUiTimer CloseRetry;  // asks to close again while a stopped scan winds down
  // Arguments of later starts, taken from WM_COPYDATA (whose sender waits) and handed to the
  // core from a posted message.
  std::deque<std::string> SecondStarts;
};

}  // namespace fq::app
