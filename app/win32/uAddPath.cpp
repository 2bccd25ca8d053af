#include "uAddPath.h"

#include <shellapi.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>

#include "fqFile.h"
#include "fqWide.h"

namespace fq::app::win32 {

namespace {
constexpr int FormWidth = 360;
constexpr int FormHeight = 420;

// Frees a shell item list when it goes out of scope.
struct TPidlFree {
  void operator()(ITEMIDLIST* Pidl) const { CoTaskMemFree(Pidl); }
};
using TPidl = std::unique_ptr<ITEMIDLIST, TPidlFree>;

std::string WithBackslash(std::string Path) {
  if (!Path.empty() && Path.back() != '\\') Path += '\\';
  return Path;
}

// Whether Folder is Path or lies below it; paths compared without regard to case.
bool IsWithin(std::wstring Folder, std::wstring Path) {
  if (Path.empty()) return false;
  for (auto* Text : {&Folder, &Path})
    std::transform(Text->begin(), Text->end(), Text->begin(),
                   [](wchar_t C) { return static_cast<wchar_t>(std::towlower(C)); });
  if (Path.back() != L'\\') Path += L'\\';
  if (Folder.back() != L'\\') Folder += L'\\';
  return Folder.starts_with(Path);
}
}  // namespace

// What a tree item stands for: its absolute shell item list, owned here.
struct TAddUserPathForm::TNode {
  TPidl Pidl;
  bool Filled = false;
};

TAddUserPathForm::TAddUserPathForm() = default;

TAddUserPathForm::~TAddUserPathForm() {
  if (Desktop) Desktop->Release();
  if (ComInitialized) CoUninitialize();
}

void TAddUserPathForm::Create(HWND Owner) {
  // The shell namespace is made of COM objects; the UI thread is a single-threaded apartment.
  ComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  SHGetDesktopFolder(&Desktop);
  TDialogForm::Create(Owner, "Область сканирования", FormWidth, FormHeight);
}

void TAddUserPathForm::CreateControls() {
  AddDialogHeader(Hwnd, FormWidth, "Область сканирования",
                  "Добавление новой области сканирования.");
  HWND Tree =
      AddControl(WC_TREEVIEWW, "",
                 WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                 idShellTreeView, 8, DialogHeaderHeight + 8, FormWidth - 16,
                 FormHeight - DialogHeaderHeight - 49, WS_EX_CLIENTEDGE);
  SHFILEINFOW Info{};
  const auto SystemIcons = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"C:\\", 0, &Info, sizeof Info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  TreeView_SetImageList(Tree, SystemIcons, TVSIL_NORMAL);
  AddControl(WC_BUTTONW, "Принять", WS_TABSTOP | BS_DEFPUSHBUTTON, idApplyBTN, FormWidth - 166,
             FormHeight - 33, 75, 25);
  AddControl(WC_BUTTONW, "Отмена", WS_TABSTOP | BS_PUSHBUTTON, idCanselBTN, FormWidth - 83,
             FormHeight - 33, 75, 25);

  // The desktop at the root, opened on this computer and its drives.
  PIDLIST_ABSOLUTE Root = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(Hwnd, CSIDL_DESKTOP, &Root))) return;
  HTREEITEM DesktopItem = InsertFolder(TVI_ROOT, Root, true);
  PIDLIST_ABSOLUTE Drives = nullptr;
  SHGetSpecialFolderLocation(Hwnd, CSIDL_DRIVES, &Drives);
  const TPidl DrivesOwner(Drives);
  for (HTREEITEM Item : Children(DesktopItem))
    if (Drives && ILIsEqual(NodeOf(Item)->Pidl.get(), Drives)) Computer = Item;
  TreeView_Expand(Tree, DesktopItem, TVE_EXPAND);
  if (Computer) TreeView_Expand(Tree, Computer, TVE_EXPAND);
}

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
  Insert.item.iSelectedImage = Open.iIcon ? Open.iIcon : Info.iIcon;
  Insert.item.cChildren = HasChildren ? 1 : 0;
  Insert.item.lParam = reinterpret_cast<LPARAM>(Node.get());
  Nodes.push_back(std::move(Node));
  return TreeView_InsertItem(Control(idShellTreeView), &Insert);
}

TAddUserPathForm::TNode* TAddUserPathForm::NodeOf(HTREEITEM Item) const {
  if (!Item) return nullptr;
  TVITEMW Data{};
  Data.mask = TVIF_PARAM;
  Data.hItem = Item;
  TreeView_GetItem(Control(idShellTreeView), &Data);
  return reinterpret_cast<TNode*>(Data.lParam);
}

// Lists the folders inside the item's folder (no files, no archives the shell shows as
// folders) in the shell's own order.
void TAddUserPathForm::FillChildren(HTREEITEM Item) {
  TNode* Node = NodeOf(Item);
  if (!Node || Node->Filled || !Desktop) return;
  Node->Filled = true;
  IShellFolder* Folder = nullptr;
  if (Node->Pidl->mkid.cb == 0) {
    Folder = Desktop;
    Folder->AddRef();
  } else if (FAILED(Desktop->BindToObject(Node->Pidl.get(), nullptr, IID_IShellFolder,
                                          reinterpret_cast<void**>(&Folder)))) {
    Folder = nullptr;
  }
  std::vector<TPidl> Found;
  IEnumIDList* Items = nullptr;
  if (Folder && Folder->EnumObjects(Hwnd, SHCONTF_FOLDERS, &Items) == S_OK && Items) {
    PITEMID_CHILD Child = nullptr;
    while (Items->Next(1, &Child, nullptr) == S_OK) {
      TPidl Owned(Child);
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
      return static_cast<short>(HRESULT_CODE(Folder->CompareIDs(0, A.get(), B.get()))) < 0;
    });
  }
  for (const TPidl& Child : Found) {
    SFGAOF Attributes = SFGAO_HASSUBFOLDER;
    PCUITEMID_CHILD One = Child.get();
    Folder->GetAttributesOf(1, &One, &Attributes);
    InsertFolder(Item, ILCombine(Node->Pidl.get(), Child.get()),
                 (Attributes & SFGAO_HASSUBFOLDER) != 0);
  }
  if (Folder) Folder->Release();
  if (Found.empty()) {
    // No folders inside: the branch loses its button.
    TVITEMW Data{};
    Data.mask = TVIF_CHILDREN;
    Data.hItem = Item;
    Data.cChildren = 0;
    TreeView_SetItem(Control(idShellTreeView), &Data);
  }
}

std::vector<HTREEITEM> TAddUserPathForm::Children(HTREEITEM Item) {
  FillChildren(Item);
  std::vector<HTREEITEM> List;
  HWND Tree = Control(idShellTreeView);
  for (HTREEITEM Child = TreeView_GetChild(Tree, Item); Child;
       Child = TreeView_GetNextSibling(Tree, Child))
    List.push_back(Child);
  return List;
}

std::string TAddUserPathForm::FolderPath(HTREEITEM Item) const {
  const TNode* Node = NodeOf(Item);
  wchar_t Path[MAX_PATH] = {};
  if (!Node || !SHGetPathFromIDListW(Node->Pidl.get(), Path)) return {};
  return platform::Utf8(Path);
}

std::string TAddUserPathForm::SelectedCaption() const {
  return WithBackslash(FolderPath(TreeView_GetSelection(Control(idShellTreeView))));
}

HTREEITEM TAddUserPathForm::ShowFolder(const std::string& Folder) {
  const std::wstring Target = platform::Wide(Folder);
  HWND Tree = Control(idShellTreeView);
  HTREEITEM At = Computer;
  while (At) {
    std::wstring Here = platform::Wide(FolderPath(At));
    if (!Here.empty() && IsWithin(Here, Target) && IsWithin(Target, Here)) {
      TreeView_SelectItem(Tree, At);
      TreeView_EnsureVisible(Tree, At);
      ShellTreeViewClick();
      return At;
    }
    HTREEITEM Next = nullptr;
    for (HTREEITEM Child : Children(At))
      if (IsWithin(Target, platform::Wide(FolderPath(Child)))) Next = Child;
    if (Next) TreeView_Expand(Tree, At, TVE_EXPAND);
    At = Next;
  }
  return nullptr;
}

void TAddUserPathForm::FormShow() {
  // "Принять" waits for a click even when a folder is still selected from last time.
  EnableWindow(Control(idApplyBTN), FALSE);
}

void TAddUserPathForm::ShellTreeViewClick() {
  const std::string Caption = SelectedCaption();
  EnableWindow(Control(idApplyBTN), !Caption.empty() && platform::DirectoryExists(Caption));
}

void TAddUserPathForm::ApplyBTNClick() {
  if (!IsWindowEnabled(Control(idApplyBTN))) return;  // Enter with no folder chosen
  if (!AddPathEntry(SelectedCaption())) {
    ShowError(Hwnd,
              "Эту папку нельзя добавить: её путь содержит перевод строки или символы, "
              "которые нельзя сохранить в файле настроек.");
    return;
  }
  try {
    SaveOptions();
  } catch (const std::exception& Error) {
    ShowError(Hwnd, Error.what());
    return;  // the entry stays in the option values; the dialog stays open
  }
  RebuildScanAreas();
  Close(IDOK);
}

void TAddUserPathForm::CanselBTNClick() { Close(IDCANCEL); }

void TAddUserPathForm::Command(int Id, int /*Code*/, HWND /*Control*/) {
  if (Id == idApplyBTN) ApplyBTNClick();
  if (Id == idCanselBTN) CanselBTNClick();
}

LRESULT TAddUserPathForm::Notify(const NMHDR& Header) {
  if (Header.idFrom != idShellTreeView) return 0;
  if (Header.code == TVN_ITEMEXPANDINGW) {
    const auto& Change = reinterpret_cast<const NMTREEVIEWW&>(Header);
    if (Change.action & TVE_EXPAND) FillChildren(Change.itemNew.hItem);
  } else if (Header.code == TVN_SELCHANGEDW) {
    // A choice of the user's; the tree's own first selection, when it takes the focus, is not.
    const auto& Change = reinterpret_cast<const NMTREEVIEWW&>(Header);
    if (Change.action == TVC_BYMOUSE || Change.action == TVC_BYKEYBOARD) ShellTreeViewClick();
  }
  return 0;
}

}  // namespace fq::app::win32
