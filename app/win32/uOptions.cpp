#include "uOptions.h"

#include <commctrl.h>

#include <stdexcept>

#include "fqWide.h"
#include "uPluginInfo.h"

namespace fq::app::win32 {

namespace {

constexpr int FormWidth = 369;
constexpr int FormHeight = 313;
constexpr int ButtonsTop = FormHeight - 32;

constexpr const char* TabCaptions[] = {"Главное", "Фильтр сканирования", "Пути сканирования",
                                       "Модули"};

// The file-name part of a module path: the text after the last backslash or colon.
std::string FileNamePart(const std::string& Path) {
  const auto Cut = Path.find_last_of("\\:/");
  return Cut == std::string::npos ? Path : Path.substr(Cut + 1);
}

void SetChecked(HWND Box, bool On) {
  SendMessageW(Box, BM_SETCHECK, On ? BST_CHECKED : BST_UNCHECKED, 0);
}
bool Checked(HWND Box) { return SendMessageW(Box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void InsertRow(HWND List, int Row, const std::string& Text, int Image) {
  std::wstring Wide = platform::Wide(Text);
  LVITEMW Item{};
  Item.mask = LVIF_TEXT | LVIF_IMAGE;
  Item.iItem = Row;
  Item.pszText = Wide.data();
  Item.iImage = Image;
  ListView_InsertItem(List, &Item);
}

}  // namespace

TOptionsForm::TOptionsForm(TOptionValues& Values) : Values(Values) {}

void TOptionsForm::Create(HWND Owner) {
  TDialogForm::Create(Owner, "Настройка", FormWidth, FormHeight);
}

void TOptionsForm::CreateControls() {
  AddDialogHeader(Hwnd, FormWidth, "Настройка", "Настройка конфигурации FerroQuill Antivirus.");

  HWND Pages =
      AddControl(WC_TABCONTROLW, "", WS_TABSTOP | WS_CLIPSIBLINGS, idOptionsPages, 2,
                 DialogHeaderHeight + 4, FormWidth - 4, FormHeight - DialogHeaderHeight - 44);
  for (int I = 0; I < 4; ++I) {
    std::wstring Caption = platform::Wide(TabCaptions[I]);
    TCITEMW Tab{};
    Tab.mask = TCIF_TEXT;
    Tab.pszText = Caption.data();
    TabCtrl_InsertItem(Pages, I, &Tab);
  }
  // The page area inside the tab control, in the dialog's coordinates at 96 DPI.
  RECT Page{};
  GetWindowRect(Pages, &Page);
  MapWindowPoints(nullptr, Hwnd, reinterpret_cast<POINT*>(&Page), 2);
  TabCtrl_AdjustRect(Pages, FALSE, &Page);
  const int Dpi = Px(96);
  Page = {MulDiv(Page.left, 96, Dpi), MulDiv(Page.top, 96, Dpi), MulDiv(Page.right, 96, Dpi),
          MulDiv(Page.bottom, 96, Dpi)};

  SheetControls.assign(4, {});
  CreateMainSheet(Page);
  HWND Ext = CreateSheetList(idExtList, Page, LVS_EDITLABELS);
  ListView_SetImageList(Ext, ResultImages(), LVSIL_SMALL);
  SheetControls[TabSheet1].push_back(Ext);
  HWND Path = CreateSheetList(idPathList, Page, 0);
  ListView_SetImageList(Path, AreaImages(), LVSIL_SMALL);
  SheetControls[TabSheet3].push_back(Path);
  SheetControls[TabSheet4].push_back(CreateSheetList(idAPIList, Page, 0));

  AddImageButton(Hwnd, idAddBTN, MenuImages(), 3, "Добавить", 8, ButtonsTop);
  AddImageButton(Hwnd, idDelBTN, MenuImages(), 1, "Удалить", 36, ButtonsTop);
  AddImageButton(Hwnd, idEditBTN, MenuImages(), 10, "Изменить", 64, ButtonsTop);
  AddControl(WC_BUTTONW, "Отмена", WS_TABSTOP | BS_PUSHBUTTON, idCanselBTN, FormWidth - 166,
             ButtonsTop, 75, 25);
  AddControl(WC_BUTTONW, "Принять", WS_TABSTOP | BS_PUSHBUTTON, idApplyBTN, FormWidth - 83,
             ButtonsTop, 75, 25);
  ShowSheet(TabSheet2);
  TabSheet2Show();
}

void TOptionsForm::CreateMainSheet(const RECT& Page) {
  std::vector<HWND>& Sheet = SheetControls[TabSheet2];
  const int Left = Page.left + 8;
  const int Width = Page.right - Page.left - 16;
  const auto Section = [&](const std::string& Text, int Top) {
    HWND Caption = AddControl(WC_STATICW, Text, SS_LEFT, -1, Left, Top, 0, 15);
    SetBoldFont(Caption);
    const int CaptionWidth = TextWidth(Caption) * 96 / Px(96);
    SetWindowPos(Caption, nullptr, 0, 0, Px(CaptionWidth), Px(15), SWP_NOMOVE | SWP_NOZORDER);
    Sheet.push_back(Caption);
    Sheet.push_back(AddControl(WC_STATICW, "", SS_ETCHEDHORZ, -1, Left + CaptionWidth, Top + 7,
                               Width - CaptionWidth, 2));
  };
  const auto Box = [&](int Id, const std::string& Text, int Top) {
    Sheet.push_back(AddControl(WC_BUTTONW, Text, WS_TABSTOP | BS_AUTOCHECKBOX, Id, Left + 8, Top,
                               Width - 8, 19));
  };
  int Top = Page.top + 8;
  Section("Отчет   ", Top);
  Box(idDisplayScnFiles, "Отображать проверяемые файлы в отчете", Top + 20);
  Box(idAutoSaveReport, "Автоматическое сохранениие отчета", Top + 42);
  Sheet.push_back(AddControl(WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, idReportSavePath, Left + 26,
                             Top + 66, Width - 26 - 30, 21, WS_EX_CLIENTEDGE));
  Sheet.push_back(AddControl(WC_BUTTONW, "...", WS_TABSTOP | BS_PUSHBUTTON, idEditSaveReportBTN,
                             Left + Width - 26, Top + 66, 26, 21));
  Top += 104;
  Section("Системное меню   ", Top);
  Box(idRegisterSysMenu, "Регистрировать FerroQuill AV в системном меню Windows", Top + 20);
}

HWND TOptionsForm::CreateSheetList(int Id, const RECT& Page, DWORD Style) {
  HWND List = AddControl(
      WC_LISTVIEWW, "",
      WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | Style, Id,
      Page.left + 3, Page.top + 3, Page.right - Page.left - 6, Page.bottom - Page.top - 6,
      WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(List, LVS_EX_FULLROWSELECT);
  LVCOLUMNW Column{};
  Column.mask = LVCF_WIDTH;
  Column.cx = Id == idAPIList ? Px(315) : Px(Page.right - Page.left - 6 - 24);
  ListView_InsertColumn(List, 0, &Column);
  return List;
}

// --- showing the values ---------------------------------------------------------------------

void TOptionsForm::ShowValues() {
  SetChecked(Control(idDisplayScnFiles), Values.DisplayScnFiles);
  SetChecked(Control(idAutoSaveReport), Values.AutoSaveReport);
  SetChecked(Control(idRegisterSysMenu), Values.RegisterSysMenu);
  SetWindowText(Control(idReportSavePath), Values.ReportSavePath);
  FillExtList();
  FillPathList();
}

void TOptionsForm::FillExtList() {
  HWND List = Control(idExtList);
  ListView_DeleteAllItems(List);
  for (std::size_t I = 0; I < Values.Ext.size(); ++I)
    InsertRow(List, static_cast<int>(I), Values.Ext[I], ImgExtEntry);
}

void TOptionsForm::FillPathList() {
  HWND List = Control(idPathList);
  ListView_DeleteAllItems(List);
  for (std::size_t I = 0; I < Values.Path.size(); ++I)
    InsertRow(List, static_cast<int>(I), Values.Path[I].Caption, Values.Path[I].Image);
}

void TOptionsForm::FillModuleList(const std::vector<TModuleInfo>& Loaded) {
  Modules = Loaded;
  HWND List = Control(idAPIList);
  ListView_DeleteAllItems(List);
  for (std::size_t I = 0; I < Modules.size(); ++I)
    InsertRow(List, static_cast<int>(I),
              Modules[I].Name + " (" + FileNamePart(Modules[I].Path) + ")", -1);
}

int TOptionsForm::SelectedRow(int ListId) const {
  return ListView_GetNextItem(Control(ListId), -1, LVNI_SELECTED);
}

// --- tabs -------------------------------------------------------------------------------------

TOptionsForm::TTab TOptionsForm::ShownTab() const {
  return static_cast<TTab>(TabCtrl_GetCurSel(Control(idOptionsPages)));
}

void TOptionsForm::SelectTab(TTab Tab) {
  TabCtrl_SetCurSel(Control(idOptionsPages), Tab);
  ShowSheet(Tab);
}

void TOptionsForm::ShowSheet(TTab Tab) {
  for (std::size_t I = 0; I < SheetControls.size(); ++I)
    for (HWND Item : SheetControls[I])
      ShowWindow(Item, static_cast<int>(I) == Tab ? SW_SHOW : SW_HIDE);
  switch (Tab) {
    case TabSheet2:
      TabSheet2Show();
      break;
    case TabSheet1:
      TabSheet1Show();
      break;
    case TabSheet3:
      TabSheet3Show();
      break;
    case TabSheet4:
      TabSheet4Show();
      break;
  }
}

void TOptionsForm::SetSmallButtons(bool Add, bool Del, bool Edit) {
  EnableWindow(Control(idAddBTN), Add);
  EnableWindow(Control(idDelBTN), Del);
  EnableWindow(Control(idEditBTN), Edit);
}

void TOptionsForm::FormShow() {
  ShowValues();
  SelectTab(TabSheet2);
}

void TOptionsForm::TabSheet2Show() { SetSmallButtons(false, false, false); }
void TOptionsForm::TabSheet1Show() { SetSmallButtons(true, true, true); }
void TOptionsForm::TabSheet3Show() { SetSmallButtons(true, true, false); }
void TOptionsForm::TabSheet4Show() { SetSmallButtons(false, false, false); }

// --- handlers ---------------------------------------------------------------------------------

void TOptionsForm::Command(int Id, int Code, HWND /*Control*/) {
  switch (Id) {
    case idDisplayScnFiles:
      Values.DisplayScnFiles = Checked(Control(Id));
      break;
    case idAutoSaveReport:
      Values.AutoSaveReport = Checked(Control(Id));
      break;
    case idRegisterSysMenu:
      Values.RegisterSysMenu = Checked(Control(Id));
      break;
    case idReportSavePath:
      if (Code == EN_CHANGE) Values.ReportSavePath = WindowText(Control(Id));
      break;
    case idEditSaveReportBTN:
      EditSaveReportBTNClick();
      break;
    case idAddBTN:
      AddBTNClick();
      break;
    case idDelBTN:
      DelBTNClick();
      break;
    case idEditBTN:
      EditBTNClick();
      break;
    case idApplyBTN:
      ApplyBTNClick();
      break;
    case idCanselBTN:
    case IDCANCEL:
      CanselBTNClick();
      break;
    default:
      break;
  }
}

LRESULT TOptionsForm::Notify(const NMHDR& Header) {
  if (Header.idFrom == idOptionsPages && Header.code == TCN_SELCHANGE) {
    ShowSheet(ShownTab());
  } else if (Header.idFrom == idExtList && Header.code == LVN_ENDLABELEDITW) {
    const auto& Edit = reinterpret_cast<const NMLVDISPINFOW&>(Header);
    const auto Row = static_cast<std::size_t>(Edit.item.iItem);
    if (!Edit.item.pszText || Row >= Values.Ext.size()) return FALSE;  // the edit was cancelled
    Values.Ext[Row] = platform::Utf8(Edit.item.pszText);
    return TRUE;
  } else if (Header.idFrom == idAPIList && Header.code == NM_DBLCLK) {
    APIListDblClick();
  }
  return 0;
}

void TOptionsForm::AddBTNClick() {
  if (ShownTab() == TabSheet1) {
    HWND List = Control(idExtList);
    Values.Ext.emplace_back();
    const int Row = static_cast<int>(Values.Ext.size()) - 1;
    InsertRow(List, Row, "", ImgExtEntry);
    ListView_SetItemState(List, Row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(List);
    ListView_EditLabel(List, Row);
  } else if (ShownTab() == TabSheet3 && ShowAddScanArea) {
    ShowAddScanArea();
    FillPathList();
  }
}

void TOptionsForm::DelBTNClick() {
  const TTab Tab = ShownTab();
  if (Tab != TabSheet1 && Tab != TabSheet3) return;
  const int ListId = Tab == TabSheet1 ? idExtList : idPathList;
  const int Row = SelectedRow(ListId);
  if (Row < 0) return;
  if (Tab == TabSheet1)
    Values.Ext.erase(Values.Ext.begin() + Row);
  else
    Values.Path.erase(Values.Path.begin() + Row);
  ListView_DeleteItem(Control(ListId), Row);
}

void TOptionsForm::EditBTNClick() {
  const int Row = SelectedRow(idExtList);
  if (ShownTab() != TabSheet1 || Row < 0) return;
  SetFocus(Control(idExtList));
  ListView_EditLabel(Control(idExtList), Row);
}

void TOptionsForm::EditSaveReportBTNClick() {
  const std::string Chosen =
      AskSaveFileName(Hwnd, "FQA Report", "FerroQuill AV отчет", "*.log", "log");
  if (!Chosen.empty()) SetWindowText(Control(idReportSavePath), Chosen);
}

void TOptionsForm::ApplyBTNClick() {
  // An extension still being typed counts: the editor commits when it loses the focus.
  if (ListView_GetEditControl(Control(idExtList))) SetFocus(Control(idApplyBTN));
  try {
    if (SaveOptions) SaveOptions();
  } catch (const std::exception& Error) {
    ShowError(Hwnd, Error.what());
    return;
  }
  if (RebuildScanAreas) RebuildScanAreas();
  if (ApplyShellRegistration) ApplyShellRegistration();
  Close(IDOK);
}

void TOptionsForm::CanselBTNClick() { Close(IDCANCEL); }

void TOptionsForm::APIListDblClick() {
  const int Row = SelectedRow(idAPIList);
  if (Row < 0 || !PluginInfoForm || static_cast<std::size_t>(Row) >= Modules.size()) return;
  const TModuleInfo& Module = Modules[static_cast<std::size_t>(Row)];
  PluginInfoForm->ShowModule(Module.Name + " (" + FileNamePart(Module.Path) + ")", Module.Autor,
                             Module.Info, Module.Path);
  PluginInfoForm->ShowModal(Hwnd);
}

}  // namespace fq::app::win32
