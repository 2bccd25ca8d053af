// TAddUserPathForm: the add-scan-area dialog. A tree of the shell namespace (the desktop, this
// computer, its drives and their folders, with the system's icons), filled as the user opens
// its branches, from which the user picks a file-system folder to keep as a scan area.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AddArea.h"
#include "WinUi.h"

namespace fq::app {

class TAddUserPathForm : public TDialog {
 public:
  enum : int { idApplyBTN = IDOK, idCanselBTN = IDCANCEL, idShellTreeView = 1000 };

  TAddUserPathForm();
  ~TAddUserPathForm() override;

  // Set by the main window: keeps the chosen folder (its path followed by '\') as a scan
  // area, saved and listed; false when it could not (the user was told), and the dialog stays.
  std::function<bool(const std::string& Caption)> AddUserFolder;

  // The selected folder's file-system path followed by '\', or empty when nothing is
  // selected or the selected item is no file-system folder (this computer, the network, ...).
  std::string SelectedCaption() const;
  // Opens the tree down to Target (a file-system path) and selects it as a click does; null
  // when the tree does not offer it.
  HTREEITEM ShowFolder(const std::string& Target);
  // The file-system path of a tree item; empty for an item that has none.
  std::string FolderPath(HTREEITEM Item) const;
  // The children of Item, filled in first when the branch was never opened.
  std::vector<HTREEITEM> Children(HTREEITEM Item);
  HTREEITEM ComputerItem() const { return Computer; }

  void FormShow();
  void ShellTreeViewClick();
  void ApplyBTNClick();
  void CanselBTNClick();

 protected:
  INT_PTR HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;

 private:
  struct TNode;
  struct TPidlFree {
    void operator()(ITEMIDLIST* Pidl) const { CoTaskMemFree(Pidl); }
  };
  using TPidl = std::unique_ptr<ITEMIDLIST, TPidlFree>;

  void CreateControls();
  HTREEITEM InsertFolder(HTREEITEM Parent, PIDLIST_ABSOLUTE Pidl, bool HasChildren);
  void FillChildren(HTREEITEM Item);
  TNode* NodeOf(HTREEITEM Item) const;
  HWND Tree() const { return Item(idShellTreeView); }
  // Opens the tree down to the folder Pidl stands for and selects it, without a click.
  void SelectPidl(PCIDLIST_ABSOLUTE Pidl);

  std::vector<std::unique_ptr<TNode>> Nodes;
  IShellFolder* Desktop = nullptr;
  HTREEITEM Computer = nullptr;
  // The folder selected when the dialog last closed: the next showing selects it again.
  TPidl LastSelected;
  bool ComInitialized = false;
  TAreaFolderChoice Choice;
};

}  // namespace fq::app
