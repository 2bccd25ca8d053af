// TOptionsForm: the options dialog. It shows the core's live option values and passes every
// edit and click to the dialog's model (TOptionsDialogModel), which decides what it does: a
// ticked box, a typed path, an added, edited or deleted row take effect at once; "Принять"
// runs the apply sequence (options file, scan areas, shell registration).
// The extension list shares its tab with the switch of container scanning: both say which
// files are checked. The exclusion rows are typed in place or chosen with a folder dialog; what
// the core refuses is said in a box and never shown as a row.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "OptionsDialogModel.h"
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
    idExclusionList,
    idExcludeFolderBTN,
    idSignatureSetLabel,
    idUpdateSignaturesBTN,
    idRollBackSignaturesBTN,
  };
  // The tabs in their order.
  enum TTab : int {
    TabSheet2 = 0,
    TabSheet1 = 1,
    TabSheet3 = 2,
    TabSheet4 = 3,
    TabSheet5 = 4,
    TabSheet6 = 5,  // "Базы сигнатур"
  };

  TOptionsForm();

  // What the dialog shows and what its clicks do; the main window sets the values and hooks.
  TOptionsDialogModel Model;
  // Set by the main window: the add-scan-area dialog of AddBTN on the folder tab.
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
  void AddBTNClick();
  void DelBTNClick();
  void EditBTNClick();
  void EditSaveReportBTNClick();
  void ApplyBTNClick();
  void CanselBTNClick();
  void APIListDblClick();
  void ExcludeFolderBTNClick();
  void UpdateSignaturesBTNClick();
  void RollBackSignaturesBTNClick();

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
  void CreateExclusionSheet(const RECT& Page);
  void CreateSignatureSheet(const RECT& Page);
  void ShowSignatureSets();
  HWND CreateSheetList(int Id, const RECT& Page, DWORD Style);
  void ShowSheet(TTab Tab);
  void ShowSmallButtons();
  void ShowValues();
  // Shows the model's rows of List; the exclusions keep their selection, then the refusal of
  // the last edit, if any, is said.
  void ShowRows(TOptionsList List);
  // Does what the model says a small button's click leads to.
  void Take(const TListStep& Step);
  // An in-place edit of the exclusion row Row ended; Text is null when it was cancelled.
  void ExclusionEdited(int Row, const wchar_t* Text);
  void Command(int Id, int Code);
  LRESULT Notify(const NMHDR& Header);
  int SelectedRow(int ListId) const;
  static int ListId(TOptionsList List);

  // What each tab shows: the pages of "Главное" and "Базы сигнатур", the four lists, under the extension list the
  // page of the container switch, and under the exclusion list the page of its folder button.
  std::array<HWND, 6> Sheets{};
  HWND MainSheet = nullptr;
  HWND SignatureSheet = nullptr;
  HWND FilterStrip = nullptr;
  HWND ExclusionStrip = nullptr;
  std::string PendingRefusal;                   // said once the rows show the core's entries again
  std::vector<std::pair<HWND, HWND>> Sections;  // the main page's captions and their rules
};

}  // namespace fq::app
