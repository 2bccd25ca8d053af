// TOptionsForm: the options dialog. It shows the option values of the core and changes them as
// the user edits: a ticked box, a typed path, an added, edited or deleted row take effect at
// once, and "Принять" writes them to the options file and applies the shell registration.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "uDialogForm.h"
#include "uOptionValues.h"

namespace fq::app::win32 {

class TPluginAPIForm;

class TOptionsForm : public TDialogForm {
 public:
  // Control identifiers; tests reach the controls through them.
  enum : int {
    idOptionsPages = 100,
    idDisplayScnFiles,
    idAutoSaveReport,
    idReportSavePath,
    idEditSaveReportBTN,
    idRegisterSysMenu,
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

  explicit TOptionsForm(TOptionValues& Values);
  // Makes the (hidden) dialog over Owner; the values are shown when it is shown.
  void Create(HWND Owner);

  // Set by the main window: apply step 1 (raises std::runtime_error with the message for the
  // user), the rebuild of the main scan-area list (step 2), the shell registration (step 3),
  // and the add-scan-area dialog of AddBTN on the folder tab.
  std::function<void()> SaveOptions;
  std::function<void()> RebuildScanAreas;
  std::function<void()> ApplyShellRegistration;
  std::function<void()> ShowAddScanArea;
  // The plug-in information dialog of a double click in APIList.
  TPluginAPIForm* PluginInfoForm = nullptr;

  // The module list: one row "Name (file)" per loaded plug-in, in load order.
  void FillModuleList(const std::vector<TModuleInfo>& Modules);
  // Shows the option values again (after the file was read, or a folder was added).
  void ShowValues();
  // The tab in front.
  TTab ShownTab() const;
  void SelectTab(TTab Tab);

  // Handlers named after their control and event.
  void FormShow() override;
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
  void CreateControls() override;
  void Command(int Id, int Code, HWND Control) override;
  LRESULT Notify(const NMHDR& Header) override;

 private:
  void CreateMainSheet(const RECT& Page);
  HWND CreateSheetList(int Id, const RECT& Page, DWORD Style);
  void ShowSheet(TTab Tab);
  void SetSmallButtons(bool Add, bool Del, bool Edit);
  void FillExtList();
  void FillPathList();
  int SelectedRow(int ListId) const;

  TOptionValues& Values;
  std::vector<TModuleInfo> Modules;
  std::vector<std::vector<HWND>> SheetControls;
};

}  // namespace fq::app::win32
