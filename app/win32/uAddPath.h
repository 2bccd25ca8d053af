// TAddUserPathForm: the add-scan-area dialog. A tree of the shell namespace (the desktop, this
// computer, its drives and their folders, with the system's icons), filled as the user opens
// its branches, from which the user picks a file-system folder to keep as a scan area.
#pragma once

#include <commctrl.h>
#include <shlobj.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uDialogForm.h"

namespace fq::app::win32 {

class TAddUserPathForm : public TDialogForm {
 public:
  enum : int { idApplyBTN = IDOK, idCanselBTN = IDCANCEL, idShellTreeView = 100 };

  TAddUserPathForm();
  ~TAddUserPathForm() override;
  void Create(HWND Owner);

  // Set by the main window: where the new entry goes (false, adding nothing, for a folder the
  // options file cannot hold), how the options file is written (raises std::runtime_error
  // with a message for the user) and the rebuild of the scan-area list.
  std::function<bool(const std::string& Caption)> AddPathEntry;
  std::function<void()> SaveOptions;
  std::function<void()> RebuildScanAreas;

  // The selected folder's file-system path followed by '\', or empty when nothing is
  // selected or the selected item is no file-system folder (this computer, the network, ...).
  std::string SelectedCaption() const;
  // Opens the tree down to Folder (a file-system path) and selects it; null when the tree
  // does not offer it.
  HTREEITEM ShowFolder(const std::string& Folder);
  // The file-system path of a tree item; empty for an item that has none.
  std::string FolderPath(HTREEITEM Item) const;
  // The children of Item, filled in first when the branch was never opened.
  std::vector<HTREEITEM> Children(HTREEITEM Item);
  HTREEITEM ComputerItem() const { return Computer; }

  void FormShow() override;
  void ShellTreeViewClick();
  void ApplyBTNClick();
  void CanselBTNClick();

 protected:
  void CreateControls() override;
  void Command(int Id, int Code, HWND Control) override;
  LRESULT Notify(const NMHDR& Header) override;

 private:
  struct TNode;
  HTREEITEM InsertFolder(HTREEITEM Parent, PIDLIST_ABSOLUTE Pidl, bool HasChildren);
  void FillChildren(HTREEITEM Item);
  TNode* NodeOf(HTREEITEM Item) const;

  std::vector<std::unique_ptr<TNode>> Nodes;
  IShellFolder* Desktop = nullptr;
  HTREEITEM Computer = nullptr;
  bool ComInitialized = false;
};

}  // namespace fq::app::win32
