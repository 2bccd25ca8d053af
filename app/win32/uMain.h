// TMainForm: the main window of the Win32 face: the header band, the pages (scan areas,
// scanning, report), the navigation pane, the bottom bar and the popup menus, each control
// bound to its handler. The window shows; the toolkit-free core decides.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "WinUi.h"

namespace fq::app {

class TNavPane;

// Command ids: the menu items, the navigation items and the bottom-bar buttons. A button
// and a menu item with the same handler share an id.
enum TMainCommand : int {
  cmdScan = 1001,       // ScanBTN, PathMenu "Сканировать", double click on PathList
  cmdSave = 1002,       // SaveBTN
  cmdExit = 1003,       // ExitBTN
  cmdAddFolder = 1010,  // PathMenu and navigation "Добавить область..."
  cmdDeleteArea = 1011,
  cmdRefresh = 1012,
  cmdScanShow = 1020,  // navigation "Сервис"
  cmdReportShow = 1021,
  cmdOptionsShow = 1022,
  cmdHelp = 1030,  // navigation "Справка"
  cmdAbout = 1031,
  cmdDelFile = 1040,  // DelMenu "Удалить файл"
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
};

// The pages of MainPages, one shown at a time.
enum class TPage { ScanPathesTab, ScanningTab, ReportTab };

// The three faces of the scan button.
enum class TScanButtonFace { Scan, Stop, Back };

// One row of the results list: caption, image (-1 none) and an infected file's path.
struct TResultRow {
  std::string Caption;
  int Image = -1;
  std::string KeptPath;
};

class TMainForm : public TWindow {
 public:
  // ProgramDir: the folder of the signatures, plug-ins, options and help file, ending with '\'.
  explicit TMainForm(std::string ProgramDir);
  ~TMainForm() override;

  // Shows the window (FormShow runs) and activates it.
  void Show(int ShowCommand = SW_SHOWNORMAL);
  // Keyboard handling of the window before the message is dispatched (Enter on the scan-area
  // list scans, Tab moves between controls); true when the message was used. The program's
  // message loop calls it for every message.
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
  void ScanListDblClick();
  void HelpBTNClick();
  void AboutBTNClick();

  // --- what the window shows ---
  void ShowPage(TPage Page);
  TPage ActivePage() const { return Page; }
  void SetScanButton(TScanButtonFace Face);
  TScanButtonFace ScanButtonFace() const { return ScanFace; }

  // The scan-area list: rows of caption and image.
  void SetPathRows(const std::vector<std::pair<std::string, int>>& Rows);
  int SelectedPathRow() const;  // -1 for none

  // The results list (a virtual list view: rows live here, the list asks for them).
  void AddResultRows(std::vector<TResultRow> Rows);
  void ClearResults();
  void SetResultImage(int Row, int Image);
  const std::vector<TResultRow>& ResultRows() const { return Results; }
  int SelectedResultRow() const;  // -1 for none

  // The report memo: lines appended at its end in one step.
  void AppendReportLines(const std::vector<std::string>& Lines);
  void SetStatus(const std::string& Text);
  void SetProgress(const std::string& Text);

  // Whether DelMenuPopup left "Удалить файл" offered.
  bool DelOffered() const { return DelVisible; }

  const std::string& ProgramDir() const { return ProgramFolder; }

  // --- controls, named as their members ---
  HWND VersionLabel = nullptr;
  HWND PathList = nullptr;
  HWND ScanList = nullptr;
  HWND ScanFile = nullptr;
  HWND ScanProgress = nullptr;
  HWND ReportMemo = nullptr;
  HWND ScanBTN = nullptr;
  HWND SaveBTN = nullptr;
  HWND ExitBTN = nullptr;
  HMENU PathMenu = nullptr;
  HMENU DelMenu = nullptr;
  std::unique_ptr<TNavPane> NavPane;

 protected:
  LRESULT HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;

 private:
  void BuildWindow();
  void BuildNavPane();
  void BuildBottomBar();
  void BuildMenus();
  void PaintHeader(HDC Dc, POINT Origin);
  void Command(int Id);
  LRESULT Notify(NMHDR* Header);
  void ContextMenu(HWND List, POINT At);
  void FormShow();
  bool FormClose();
  int S(int Pixels) const { return Scaled(Pixels, Dpi); }

  std::string ProgramFolder;
  UINT Dpi = 96;
  TPage Page = TPage::ScanPathesTab;
  TScanButtonFace ScanFace = TScanButtonFace::Scan;
  std::vector<TResultRow> Results;
  std::wstring DisplayText;  // the text a results row hands the list view
  bool DelVisible = false;
  bool Shown = false;
};

}  // namespace fq::app
