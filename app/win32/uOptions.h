// TOptionsForm: the options dialog. It shows the core's live option values and changes them as
// the user edits: a ticked box, a typed path, an added, edited or deleted row take effect at
// once; "Принять" runs the apply sequence (options file, scan areas, shell registration).
// The extension list shares its tab with the switch of container scanning: both say which
// files are checked.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "Options.h"
#include "WinUi.h"

namespace fq::app {

class TPluginAPIForm;

class TOptionsForm : public TDialog {
 public:
  // Control identifiers; tests reach the controls through them.
  enum : int {
    idOptionsPages = 1000,
    idDisplayScnFiles,
    idAutoSaveReport,
    idReportSavePath,
    idEditSaveReportBTN,
    idRegisterSysMenu,
    idScanArchives,
    idExtList,
    idPathList,
    idAPIList,
    idAddBTN,
    idDelBTN,
    idEditBTN,
    idCanselBTN,
    idApplyBTN,
  };
  // The tabs in their order.
  enum TTab : int { TabSheet2 = 0, TabSheet1 = 1, TabSheet3 = 2, TabSheet4 = 3 };

  TOptionsForm();

  // Set by the main window: the values shown and edited; the apply sequence, true when it
  // succeeded and the dialog may close; the add-scan-area dialog of AddBTN on the folder tab.
  TOptions* Options = nullptr;
  std::function<bool()> ApplyOptions;
  std::function<void(HWND Owner)> ShowAddScanArea;
  // The plug-in information dialog of a double click in APIList.
  TPluginAPIForm* PluginInfoForm = nullptr;

  // A control of the dialog or of one of its pages.
  HWND Control(int Id) const;
  // The tab in front; SelectTab brings one to the front as a click on it does.
  TTab ShownTab() const;
  void SelectTab(int Index);

  // Handlers named after their control and event.
  void FormShow();
  void TabSheet1Show();
  void TabSheet2Show();
  void TabSheet3Show();
  void TabSheet4Show();
  void AddBTNClick();
  void DelBTNClick();
  void EditBTNClick();
  void EditSaveReportBTNClick();
  void ApplyBTNClick();
  void CanselBTNClick();
  void APIListDblClick();

 protected:
  INT_PTR HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;
  void DpiChanged(UINT NewDpi) override;

 private:
  void CreateControls();
  // The pictures of the extension and folder lists.
  void SetListPictures(UINT Dpi);
  // A page inside the tab over Area: a dialog of its own, so its controls take the tab's
  // background; it passes their commands on to the dialog.
  HWND CreatePage(const RECT& Area);
  void CreateMainSheet(const RECT& Page);
  void CreateFilterSheet(const RECT& Page);
  HWND CreateSheetList(int Id, const RECT& Page, DWORD Style);
  void ShowSheet(TTab Tab);
  void SetSmallButtons(bool Add, bool Del, bool Edit);
  void ShowValues();
  void FillPathList();
  void Command(int Id, int Code);
  LRESULT Notify(const NMHDR& Header);
  int SelectedRow(int ListId) const;

  // What each tab shows: the page of "Главное", the three lists, and under the extension
  // list the page of the container switch.
  std::array<HWND, 4> Sheets{};
  HWND MainSheet = nullptr;
  HWND FilterStrip = nullptr;
  std::vector<std::pair<HWND, HWND>> Sections;  // the main page's captions and their rules
};

}  // namespace fq::app
