/*
 * Fills a tree view with shell folders and passes the one the user picks to AddUserFolder. The
 * tree is built lazily: opening a branch, or walking it through Children, calls FillChildren,
 * which reads the shell folder once and adds its items with InsertFolder. An item's lParam points
 * to a TNode owned by Nodes, so Nodes has to live as long as the tree shows its items. A user's
 * selection goes through ShellTreeViewClick to Choice, which decides whether the apply button is
 * enabled and gives the caption that ApplyBTNClick hands over. When the window is destroyed the
 * selection is cloned into LastSelected, from which the next CreateControls restores it.
 */
#include "uAddPath.h"

#include <algorithm>

#include "AddArea.h"
#include "DialogTemplates.h"
#include "fqDirWalk.h"
#include "uDialogHeader.h"
#include "uDialogLayout.h"

namespace fq::app {

namespace {
constexpr int FormWidth = 360;
constexpr int FormHeight = 420;

// Whether Folder is Path or lies below it, as the system compares names.
bool IsWithin(const std::string& Folder, const std::string& Path) {
  if (Folder.empty() || Path.empty()) return false;
  return platform::ComparablePath(platform::WithTrailingDelim(Folder))
      .starts_with(platform::ComparablePath(platform::WithTrailingDelim(Path)));
}
}  // namespace

// What a tree item stands for: its absolute shell item list, owned here.
struct TAddUserPathForm::TNode {
  TPidl Pidl;
  // Set before the folder is read, so a folder that could not be read is not tried again until the
  // tree is rebuilt.
  bool Filled = false;
};

TAddUserPathForm::TAddUserPathForm() : TDialog(IDD_ADDUSERPATHFORM) {
  // The shell namespace is made of COM objects; the UI thread is a single-threaded apartment.
  ComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  // Desktop stays null on failure; CreateControls then leaves the tree empty.
  SHGetDesktopFolder(&Desktop);
}

// The interface is released while COM is still up, and CoUninitialize is called just for an
// initialisation that succeeded, as COM counts the two against each other.
TAddUserPathForm::~TAddUserPathForm() {
  if (Desktop) Desktop->Release();
  if (ComInitialized) CoUninitialize();
}

void TAddUserPathForm::CreateControls() {
  HWND Dialog = Handle();
  SizeDialog(Dialog, FormWidth, FormHeight);
  AddDialogHeader(Dialog, TxtAddAreaCaption, TxtAddAreaHeader);
  // With the header 49 high the tree starts at 57 and is 420 - 49 - 49 = 322 high, so it ends at
  // 379, 8 above the buttons at 387.
  AddControl(Dialog, WC_TREEVIEWW, "",
             WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
             idShellTreeView, 8, DialogHeaderHeight + 8, FormWidth - 16,
             FormHeight - DialogHeaderHeight - 49, WS_EX_CLIENTEDGE);
  AddControl(Dialog, WC_BUTTONW, "Принять", WS_TABSTOP | BS_DEFPUSHBUTTON, idApplyBTN,
             FormWidth - 166, FormHeight - 33, 75, 25);
  AddControl(Dialog, WC_BUTTONW, "Отмена", WS_TABSTOP | BS_PUSHBUTTON, idCanselBTN, FormWidth - 83,
             FormHeight - 33, 75, 25);
  // The system's small icons, as the shell shows its folders and drives.
  SHFILEINFOW Info{};
  // The call returns the system image list itself, and the path merely gives it something to look
  // up. The list belongs to the system and is not destroyed here.
  const auto SystemIcons = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"C:\\", 0, &Info, sizeof Info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  TreeView_SetImageList(Tree(), SystemIcons, TVSIL_NORMAL);

  // The desktop at the root, opened on this computer and its drives.
  Nodes.clear();
  // The old handle belonged to the former tree. It stays null when the desktop does not list this
  // computer, and ShowFolder then finds nothing.
  Computer = nullptr;
  PIDLIST_ABSOLUTE Root = nullptr;
  if (!Desktop || FAILED(SHGetSpecialFolderLocation(Dialog, CSIDL_DESKTOP, &Root))) return;
  // Root now belongs to the new node and must not be freed here.
  HTREEITEM DesktopItem = InsertFolder(TVI_ROOT, Root, true);
  PIDLIST_ABSOLUTE Drives = nullptr;
  SHGetSpecialFolderLocation(Dialog, CSIDL_DRIVES, &Drives);
  const TPidl DrivesOwner(Drives);
  for (HTREEITEM Child : Children(DesktopItem))
    if (Drives && ILIsEqual(NodeOf(Child)->Pidl.get(), Drives)) Computer = Child;
  TreeView_Expand(Tree(), DesktopItem, TVE_EXPAND);
  // The first expansion of an item sends TVN_ITEMEXPANDINGW, and HandleMessage fills the branch in
  // answer to it.
  if (Computer) TreeView_Expand(Tree(), Computer, TVE_EXPAND);
  if (LastSelected) SelectPidl(LastSelected.get());
}

// Takes ownership of Pidl, an absolute item list. HasChildren draws the expand button before a
// child has been inserted, which is what allows the branch to be read later.
HTREEITEM TAddUserPathForm::InsertFolder(HTREEITEM Parent, PIDLIST_ABSOLUTE Pidl,
                                         bool HasChildren) {
  auto Node = std::make_unique<TNode>();
  Node->Pidl.reset(Pidl);
  SHFILEINFOW Info{};
  SHGetFileInfoW(reinterpret_cast<LPCWSTR>(Pidl), 0, &Info, sizeof Info,
                 SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  SHFILEINFOW Open{};
  SHGetFileInfoW(reinterpret_cast<LPCWSTR>(Pidl), 0, &Open, sizeof Open,
                 SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
  TVINSERTSTRUCTW Insert{};
  Insert.hParent = Parent;
  Insert.hInsertAfter = TVI_LAST;
  Insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
  Insert.item.pszText = Info.szDisplayName;
  Insert.item.iImage = Info.iIcon;
  // Open was zeroed, so index 0 is taken as no open icon and the normal one serves for the
  // selected state too.
  Insert.item.iSelectedImage = Open.iIcon ? Open.iIcon : Info.iIcon;
  Insert.item.cChildren = HasChildren ? 1 : 0;
  // The address stays good when Nodes grows, since the vector moves the owning pointers and not
  // the nodes.
  Insert.item.lParam = reinterpret_cast<LPARAM>(Node.get());
  Nodes.push_back(std::move(Node));
  return TreeView_InsertItem(Tree(), &Insert);
}

// The node stays owned by Nodes. A null item, such as the selection of a tree with none, gives
// null.
TAddUserPathForm::TNode* TAddUserPathForm::NodeOf(HTREEITEM At) const {
  if (!At) return nullptr;
  TVITEMW Data{};
  Data.mask = TVIF_PARAM;
  Data.hItem = At;
  TreeView_GetItem(Tree(), &Data);
  return reinterpret_cast<TNode*>(Data.lParam);
}

// Lists the folders inside the item's folder (no files, no archives that the shell shows as
// folders), in the shell's own order.
void TAddUserPathForm::FillChildren(HTREEITEM At) {
  TNode* Node = NodeOf(At);
  if (!Node || Node->Filled) return;
  Node->Filled = true;
  IShellFolder* Folder = nullptr;
  // An empty item list is the desktop itself, which BindToObject cannot bind to. The added
  // reference lets both cases end in the same Release.
  if (Node->Pidl->mkid.cb == 0) {
    Folder = Desktop;
    Folder->AddRef();
  } else if (FAILED(Desktop->BindToObject(Node->Pidl.get(), nullptr, IID_IShellFolder,
                                          reinterpret_cast<void**>(&Folder)))) {
    Folder = nullptr;
  }
  std::vector<TPidl> Found;
  IEnumIDList* Items = nullptr;
  // EnumObjects can also succeed with S_FALSE and no enumerator, so success alone is not enough.
  if (Folder && Folder->EnumObjects(Handle(), SHCONTF_FOLDERS, &Items) == S_OK && Items) {
    PITEMID_CHILD Child = nullptr;
    while (Items->Next(1, &Child, nullptr) == S_OK) {
      // Owns the item at once, so one that is filtered out below is freed at the end of the pass.
      TPidl Owned(Child);
      // Goes in as the attributes asked about and comes back with those the item has. An archive
      // shown as a folder has both bits, a plain folder lacks SFGAO_STREAM.
      SFGAOF Attributes = SFGAO_FOLDER | SFGAO_STREAM;
      PCUITEMID_CHILD One = Child;
      if (SUCCEEDED(Folder->GetAttributesOf(1, &One, &Attributes)) && (Attributes & SFGAO_FOLDER) &&
          !(Attributes & SFGAO_STREAM))
        Found.push_back(std::move(Owned));
    }
    Items->Release();
  }
  if (Folder) {
    std::stable_sort(Found.begin(), Found.end(), [Folder](const TPidl& A, const TPidl& B) {
      // The order is in the low 16 bits as a signed number: 0xFFFF becomes -1, so A goes before B.
      // Without the cast it would read as 65535.
      return static_cast<short>(HRESULT_CODE(Folder->CompareIDs(0, A.get(), B.get()))) < 0;
    });
    for (const TPidl& Child : Found) {
      SFGAOF Attributes = SFGAO_HASSUBFOLDER;
      PCUITEMID_CHILD One = Child.get();
      Folder->GetAttributesOf(1, &One, &Attributes);
      // Child is relative to its folder, so a new absolute list is made for the node to own; Found
      // frees the relative ones.
      InsertFolder(At, ILCombine(Node->Pidl.get(), Child.get()),
                   (Attributes & SFGAO_HASSUBFOLDER) != 0);
    }
    Folder->Release();
  }
  if (Found.empty()) {
    // No folders inside: the branch loses its button.
    TVITEMW Data{};
    Data.mask = TVIF_CHILDREN;
    Data.hItem = At;
    Data.cChildren = 0;
    TreeView_SetItem(Tree(), &Data);
  }
}

std::vector<HTREEITEM> TAddUserPathForm::Children(HTREEITEM At) {
  FillChildren(At);
  std::vector<HTREEITEM> List;
  for (HTREEITEM Child = TreeView_GetChild(Tree(), At); Child;
       Child = TreeView_GetNextSibling(Tree(), Child))
    List.push_back(Child);
  return List;
}

std::string TAddUserPathForm::FolderPath(HTREEITEM At) const {
  const TNode* Node = NodeOf(At);
  // SHGetPathFromIDListW takes no length and expects room for MAX_PATH characters.
  wchar_t Path[MAX_PATH] = {};
  if (!Node || !SHGetPathFromIDListW(Node->Pidl.get(), Path)) return {};
  return Utf8(Path);
}

std::string TAddUserPathForm::SelectedCaption() const {
  return AreaCaption(FolderPath(TreeView_GetSelection(Tree())));
}

// Walks down from this computer, one level per pass. For C:\Data\Logs it goes through the drive
// and C:\Data to the folder itself. When no child leads on, it returns null with the selection
// unchanged, though branches opened on the way stay open.
HTREEITEM TAddUserPathForm::ShowFolder(const std::string& Target) {
  for (HTREEITEM At = Computer; At;) {
    const std::string Here = FolderPath(At);
    // Each lying within the other means the same folder, whatever the letter case or a trailing
    // delimiter.
    if (IsWithin(Here, Target) && IsWithin(Target, Here)) {
      TreeView_SelectItem(Tree(), At);
      TreeView_EnsureVisible(Tree(), At);
      // A selection made in code is not reported as mouse or keyboard, so HandleMessage would not
      // pass it to Choice.
      ShellTreeViewClick();
      return At;
    }
    HTREEITEM Next = nullptr;
    for (HTREEITEM Child : Children(At))
      if (IsWithin(Target, FolderPath(Child))) Next = Child;
    if (Next) TreeView_Expand(Tree(), At, TVE_EXPAND);
    At = Next;
  }
  return nullptr;
}

// Compares item lists instead of paths, so it can also find items that have no path, such as this
// computer. If the folder has gone, the walk ends without selecting it.
void TAddUserPathForm::SelectPidl(PCIDLIST_ABSOLUTE Pidl) {
  for (HTREEITEM At = TreeView_GetRoot(Tree()); At;) {
    if (ILIsEqual(NodeOf(At)->Pidl.get(), Pidl)) {
      TreeView_SelectItem(Tree(), At);
      TreeView_EnsureVisible(Tree(), At);
      return;
    }
    HTREEITEM Next = nullptr;
    for (HTREEITEM Child : Children(At))
      if (!Next && ILIsParent(NodeOf(Child)->Pidl.get(), Pidl, FALSE)) Next = Child;
    if (Next) TreeView_Expand(Tree(), At, TVE_EXPAND);
    At = Next;
  }
}

void TAddUserPathForm::FormShow() {
  Choice.Shown();
  EnableWindow(Item(idApplyBTN), Choice.CanApply());
}

void TAddUserPathForm::ShellTreeViewClick() {
  Choice.Choose(FolderPath(TreeView_GetSelection(Tree())));
  EnableWindow(Item(idApplyBTN), Choice.CanApply());
}

// Enter with no folder chosen does nothing.
void TAddUserPathForm::ApplyBTNClick() {
  if (!Choice.CanApply()) return;
  // The dialog stays open when the callback refuses; with no callback set it closes as accepted.
  if (!AddUserFolder || AddUserFolder(Choice.Caption())) Close(IDOK);
}

void TAddUserPathForm::CanselBTNClick() { Close(IDCANCEL); }

INT_PTR TAddUserPathForm::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_INITDIALOG:
      CreateControls();
      FormShow();
      FocusFirstControl(Handle());
      // FALSE keeps the focus just set; TRUE would let the dialog manager choose the control.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(WParam) == idApplyBTN) ApplyBTNClick();
      if (LOWORD(WParam) == idCanselBTN) CanselBTNClick();
      return TRUE;
    case WM_NOTIFY: {
      const auto& Header = *reinterpret_cast<const NMTREEVIEWW*>(LParam);
      // Up to here just the common header may be read, since other controls send other structures.
      if (Header.hdr.idFrom != idShellTreeView) break;
      if (Header.hdr.code == TVN_ITEMEXPANDINGW && (Header.action & TVE_EXPAND))
        FillChildren(Header.itemNew.hItem);
      // A choice of the user's; the tree's own first selection, when it takes the focus, is not.
      if (Header.hdr.code == TVN_SELCHANGEDW &&
          (Header.action == TVC_BYMOUSE || Header.action == TVC_BYKEYBOARD))
        ShellTreeViewClick();
      break;
    }
    case WM_DESTROY:
      // The dialog gets WM_DESTROY before its children are destroyed, so the tree can still be
      // asked. The list is cloned because the next showing clears Nodes. With nothing selected the
      // earlier choice is kept.
      if (const TNode* Selected = NodeOf(TreeView_GetSelection(Tree())))
        LastSelected.reset(ILClone(Selected->Pidl.get()));
      break;
    default:
      break;
  }
  return TDialog::HandleMessage(Message, WParam, LParam);
}

}  // namespace fq::app
