/*
 * Builds the options dialog in code and keeps its controls in step with Model, which holds the
 * values and decides what a click does. WM_INITDIALOG creates the controls and then fills them.
 * After that, user input arrives through Command or Notify, goes to the model, and the affected
 * rows or buttons are drawn again from what the model answers. Lists and small buttons are
 * children of the dialog itself, while check boxes, the path field and the other page controls sit
 * on child pages that forward WM_COMMAND. Layout numbers are in 96 DPI units and are scaled when
 * windows are placed.
 */
#include "uOptions.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "DialogTemplates.h"
#include "uDialogHeader.h"
#include "uDialogLayout.h"
#include "uDialogs.h"
#include "uImages.h"
#include "uPluginInfo.h"

namespace fq::app {

namespace {

constexpr int FormWidth = 369;
constexpr int FormHeight = 313;
// 313 - 32 = 281; the buttons are 25 high, so they end at 306 and leave 7 units to the lower edge.
constexpr int ButtonsTop = FormHeight - 32;
// The height of the page under the extension list that holds the container switch.
constexpr int FilterStripHeight = 26;

// The check boxes of the on-or-off options.
struct TSwitchBox {
  TOptionSwitch Switch;
  int Id;
};
// Read in both directions: ShowValues goes from switch to box, Command from box to switch. A new
// switch needs a row here and also its identifier among the cases in Command.
constexpr TSwitchBox SwitchBoxes[] = {
    {TOptionSwitch::DisplayScnFiles, TOptionsForm::idDisplayScnFiles},
    {TOptionSwitch::AutoSaveReport, TOptionsForm::idAutoSaveReport},
    {TOptionSwitch::RegisterSysMenu, TOptionsForm::idRegisterSysMenu},
    {TOptionSwitch::ScanArchives, TOptionsForm::idScanArchives}};
// Posted when an in-place edit of an exclusion row has ended: the rows are shown anew once the
// list view is done with its editor.
constexpr UINT WmExclusionEdited = WM_APP + 1;

// BM_SETCHECK raises no BN_CLICKED, so filling a box from the model does not come back as a user's
// change.
void SetChecked(HWND Box, bool On) {
  SendMessageW(Box, BM_SETCHECK, On ? BST_CHECKED : BST_UNCHECKED, 0);
}
bool Checked(HWND Box) { return SendMessageW(Box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void InsertRow(HWND List, int Row, const std::string& Text, int Image) {
  std::wstring Shown = Wide(Text);
  LVITEMW Item{};
  Item.mask = LVIF_TEXT | LVIF_IMAGE;
  Item.iItem = Row;
  Item.pszText = Shown.data();
  Item.iImage = Image;
  ListView_InsertItem(List, &Item);
}

// The pictures of a small button, one per button state (normal, hot, pressed, disabled,
// default, stylus hot): the menu image, and a pale grey copy of it for the disabled state.
// Made once per image and DPI, shared by every showing.
HIMAGELIST ButtonPictures(int Image, UINT Dpi) {
  // The lists stay in this map until the process ends, so callers must not destroy a handle they
  // get from here.
  static std::map<std::pair<int, UINT>, HIMAGELIST> Made;
  // Indexing inserts a null handle for a new image and DPI pair; a non-null one therefore means
  // the pictures are already built.
  HIMAGELIST& Pictures = Made[{Image, Dpi}];
  if (Pictures) return Pictures;
  const int Size = Scaled(16, Dpi);
  Pictures = ImageList_Create(Size, Size, ILC_COLOR32, 6, 0);
  HICON Icon = ImageList_GetIcon(MenuImages(Dpi), Image, ILD_NORMAL);
  // The disabled picture: the image drawn into a bitmap, its colours turned grey and faded.
  BITMAPINFO Info{};
  // 32 bits per pixel leave no padding at the end of a row, which lets the loop below walk Size *
  // Size pixels as one run. The negative height puts the top row first.
  Info.bmiHeader = {sizeof(BITMAPINFOHEADER), Size, -Size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* Bits = nullptr;
  HDC Screen = GetDC(nullptr);
  HBITMAP Grey = CreateDIBSection(Screen, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  HDC Memory = CreateCompatibleDC(Screen);
  const HGDIOBJ Old = SelectObject(Memory, Grey);
  DrawIconEx(Memory, 0, 0, Icon, Size, Size, 0, nullptr, DI_NORMAL);
  // GDI may batch drawing calls; without the flush the loop could read Bits before the icon has
  // been drawn into them.
  GdiFlush();
  auto* Pixel = static_cast<std::uint8_t*>(Bits);
  // Halves the alpha and sets all three colours to half their average, capped at the new alpha
  // because premultiplied colour may not exceed it. Bytes 200, 100, 60 with alpha 255 give alpha
  // 127 and grey 360 / 3 / 2 = 60; with alpha 40 the new alpha is 20 and the grey is cut from 60
  // to 20.
  for (int I = 0; I < Size * Size; ++I, Pixel += 4) {
    const auto Alpha = static_cast<std::uint8_t>(Pixel[3] / 2);
    const auto Light = static_cast<std::uint8_t>((Pixel[0] + Pixel[1] + Pixel[2]) / 3 / 2);
    Pixel[0] = Pixel[1] = Pixel[2] = static_cast<std::uint8_t>(std::min<int>(Light, Alpha));
    Pixel[3] = Alpha;
  }
  // The bitmap has to leave the device context before ImageList_Add can use it below.
  SelectObject(Memory, Old);
  DeleteDC(Memory);
  ReleaseDC(nullptr, Screen);
  // The button control picks a picture by position, so the order is fixed: index 3 is the disabled
  // state. The image list copies what it is given, which is why the bitmap and icon can be freed
  // afterwards.
  for (int State = 0; State < 6; ++State) {
    if (State == 3)
      ImageList_Add(Pictures, Grey, nullptr);
    else
      ImageList_AddIcon(Pictures, Icon);
  }
  DeleteObject(Grey);
  DestroyIcon(Icon);
  return Pictures;
}

// The small square buttons under the lists, with pictures of the menu image list.
struct TPictureButton {
  // Left is in 96 DPI units: 8, 36 and 64 put buttons 25 wide 28 apart, with gaps of 3.
  int Id, Image, Left;
};
constexpr TPictureButton PictureButtons[] = {{TOptionsForm::idAddBTN, 3, 8},
                                             {TOptionsForm::idDelBTN, 1, 36},
                                             {TOptionsForm::idEditBTN, 10, 64}};

// The button keeps the handle without owning it, so calling this again after a DPI change simply
// swaps in another shared list.
void SetButtonPictures(HWND Button, int Image, UINT Dpi) {
  BUTTON_IMAGELIST Pictures{
      ButtonPictures(Image, Dpi), {0, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_CENTER};
  Button_SetImageList(Button, &Pictures);
}

// A section caption as wide as its text in its font, and its rule from there to where it ends:
// text does not grow exactly with the DPI, so this is measured again when the DPI changes.
void FitSection(HWND Caption, HWND Rule, UINT Dpi) {
  HWND Page = GetParent(Caption);
  HDC Screen = GetDC(Page);
  // A fresh device context holds the system font, so the caption's own font must be selected or
  // the measured width would be wrong.
  const HGDIOBJ Old =
      SelectObject(Screen, reinterpret_cast<HFONT>(SendMessageW(Caption, WM_GETFONT, 0, 0)));
  // Blanks at the end of a caption are measured too; they make the gap between the words and the
  // rule.
  const std::wstring Shown = Wide(GetText(Caption));
  SIZE Extent{};
  GetTextExtentPoint32W(Screen, Shown.c_str(), static_cast<int>(Shown.size()), &Extent);
  SelectObject(Screen, Old);
  ReleaseDC(Page, Screen);
  RECT Text, Line;
  GetWindowRect(Caption, &Text);
  GetWindowRect(Rule, &Line);
  MapWindowPoints(nullptr, Page, reinterpret_cast<POINT*>(&Text), 2);
  MapWindowPoints(nullptr, Page, reinterpret_cast<POINT*>(&Line), 2);
  // With the caption at 8 and a text 60 wide, End is 8 + 60 + 2 = 70 at 96 DPI. A rule whose right
  // edge is at 300 then runs from 70 with a width of 230. The right edge is kept, so the function
  // can be repeated without the rule drifting.
  const int End = Text.left + Extent.cx + Scaled(2, Dpi);
  SetWindowPos(Caption, nullptr, 0, 0, End - Text.left, Text.bottom - Text.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(Rule, nullptr, End, Line.top, Line.right - End, Line.bottom - Line.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Narrow tab padding keeps the four captions in one row; a wider system font takes two.
void SetTabPadding(HWND Pages, UINT Dpi) {
  TabCtrl_SetPadding(Pages, Scaled(4, Dpi), Scaled(3, Dpi));
}

// A page passes its controls' commands on to the dialog.
INT_PTR CALLBACK PageProc(HWND Page, UINT Message, WPARAM WParam, LPARAM LParam) {
  // Identifiers are forwarded unchanged, so they must be unique across the dialog and its pages.
  // WM_NOTIFY is not forwarded: the lists are children of the dialog and reach Notify directly.
  if (Message != WM_COMMAND) return FALSE;
  SendMessageW(GetParent(Page), WM_COMMAND, WParam, LParam);
  return TRUE;
}

}  // namespace

TOptionsForm::TOptionsForm() : TDialog(IDD_OPTIONSFORM) {}

void TOptionsForm::CreateControls() {
  HWND Dialog = Handle();
  const UINT Dpi = WindowDpi(Dialog);
  SizeDialog(Dialog, FormWidth, FormHeight);
  AddDialogHeader(Dialog, "Настройка", "Настройка конфигурации FerroQuill Antivirus.");

  // The tab control starts 2 under the header and ends at 313 - 40 = 273 whatever the header's
  // height, 8 above the buttons at 281.
  HWND Pages = AddControl(Dialog, WC_TABCONTROLW, "", WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE,
                          idOptionsPages, 2, DialogHeaderHeight + 2, FormWidth - 4,
                          FormHeight - DialogHeaderHeight - 42);
  // Padding and captions come before TabCtrl_AdjustRect, because the height of the tab row decides
  // how much room is left for the pages.
  SetTabPadding(Pages, Dpi);
  for (int I = 0; I < OptionsTabCount; ++I) {
    std::wstring Caption = Wide(OptionsTabCaptions[I]);
    TCITEMW Tab{};
    Tab.mask = TCIF_TEXT;
    Tab.pszText = Caption.data();
    TabCtrl_InsertItem(Pages, I, &Tab);
  }
  // The page area inside the tab control, in the dialog's pixels at 96 DPI.
  RECT Page{};
  GetWindowRect(Pages, &Page);
  MapWindowPoints(nullptr, Dialog, reinterpret_cast<POINT*>(&Page), 2);
  TabCtrl_AdjustRect(Pages, FALSE, &Page);
  // CreatePage and the list creation scale their rectangles again, so the measured pixels are
  // first brought back to 96 DPI. At 144 DPI an edge at 150 becomes 100 here and 150 again when
  // placed.
  const auto At96 = [Dpi](LONG Pixels) { return MulDiv(Pixels, 96, static_cast<int>(Dpi)); };
  Page = {At96(Page.left), At96(Page.top), At96(Page.right), At96(Page.bottom)};

  CreateMainSheet(Page);
  CreateFilterSheet(Page);
  Sheets[TabSheet3] = CreateSheetList(idPathList, Page, 0);
  Sheets[TabSheet4] = CreateSheetList(idAPIList, Page, 0);
  CreateExclusionSheet(Page);
  CreateSignatureSheet(Page);
  // Needs the lists of both picture tabs to exist already.
  SetListPictures(Dpi);

  // These belong to the dialog and not to a page, since the list tabs share them; ShowSmallButtons
  // enables them to suit the tab in front.
  for (const TPictureButton& Spec : PictureButtons) {
    HWND Button = AddControl(Dialog, WC_BUTTONW, "", WS_TABSTOP | BS_PUSHBUTTON, Spec.Id, Spec.Left,
                             ButtonsTop, 25, 25);
    SetButtonPictures(Button, Spec.Image, Dpi);
  }
  AddControl(Dialog, WC_BUTTONW, "Отмена", WS_TABSTOP | BS_PUSHBUTTON, idCanselBTN, FormWidth - 166,
             ButtonsTop, 75, 25);
  AddControl(Dialog, WC_BUTTONW, "Принять", WS_TABSTOP | BS_PUSHBUTTON, idApplyBTN, FormWidth - 83,
             ButtonsTop, 75, 25);
}

HWND TOptionsForm::CreatePage(const RECT& Area) {
  struct alignas(4) TPageTemplate {
    // The three zero words must follow the frame directly, and the whole template must start on a
    // 4-byte boundary; CreateDialogIndirectParamW reads it as one block of memory.
    DLGTEMPLATE Frame;
    WORD MenuClassTitle[3];  // no menu, the standard class, no title
  } Template{};
  // Without WS_VISIBLE the page stays hidden until ShowSheet shows it.
  Template.Frame.style = WS_CHILD | DS_CONTROL;
  // Lets the Tab key move into the page's controls as if they were the dialog's own.
  Template.Frame.dwExtendedStyle = WS_EX_CONTROLPARENT;
  HWND Page =
      CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &Template.Frame, Handle(), PageProc, 0);
  const UINT Dpi = WindowDpi(Page);
  // The template gives the page no size, so it gets its place here.
  SetWindowPos(Page, nullptr, Scaled(Area.left, Dpi), Scaled(Area.top, Dpi),
               Scaled(Area.right - Area.left, Dpi), Scaled(Area.bottom - Area.top, Dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
  EnableThemeDialogTexture(Page, ETDT_ENABLETAB);
  return Page;
}

void TOptionsForm::CreateMainSheet(const RECT& Page) {
  MainSheet = CreatePage(Page);
  const UINT Dpi = WindowDpi(MainSheet);
  Sheets[TabSheet2] = MainSheet;
  // The controls are made anew on each WM_INITDIALOG; handles left from an earlier showing would
  // point at destroyed windows.
  Sections.clear();

  const int Left = 8;
  const int Width = Page.right - Page.left - 16;
  // A bold caption with a rule running from its end to the right edge.
  const auto Section = [&](const std::string& Text, int Top) {
    // Created with width 0; FitSection sets the real width once the bold font is in place, so the
    // font must be set before that call.
    HWND Caption = AddControl(MainSheet, WC_STATICW, Text, SS_LEFT, -1, Left, Top, 0, 16);
    SendMessageW(Caption, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(Dpi, true)), FALSE);
    HWND Rule = AddControl(MainSheet, WC_STATICW, "", SS_ETCHEDHORZ, -1, Left, Top + 8, Width, 2);
    Sections.push_back({Caption, Rule});
    FitSection(Caption, Rule, Dpi);
  };
  // A caption too long for one line in a wide system font wraps onto a second.
  const auto Box = [&](int Id, const std::string& Text, int Top, int Height = 20) {
    AddControl(MainSheet, WC_BUTTONW, Text, WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE | BS_TOP,
               Id, Left + 8, Top, Width - 8, Height);
  };
  int Top = 8;
  Section("Отчет   ", Top);
  Box(idDisplayScnFiles, "Отображать проверяемые файлы в отчете", Top + 22);
  Box(idAutoSaveReport, "Автоматическое сохранениие отчета", Top + 44);
  // The field ends at Left + Width - 30 and the browse button starts at Left + Width - 26, which
  // leaves a gap of 4.
  AddControl(MainSheet, WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, idReportSavePath, Left + 26,
             Top + 68, Width - 26 - 30, 22, WS_EX_CLIENTEDGE);
  AddControl(MainSheet, WC_BUTTONW, "...", WS_TABSTOP | BS_PUSHBUTTON, idEditSaveReportBTN,
             Left + Width - 26, Top + 68, 26, 22);
  // The second section starts at 8 + 106 = 114; the path field above it ends at 8 + 68 + 22 = 98.
  Top += 106;
  Section("Системное меню   ", Top);
  Box(idRegisterSysMenu, "Регистрировать FerroQuill AV в системном меню Windows", Top + 22, 36);
}

// The extension list, and under it the container switch.
void TOptionsForm::CreateFilterSheet(const RECT& Page) {
  RECT ListArea = Page;
  ListArea.bottom -= FilterStripHeight;
  Sheets[TabSheet1] = CreateSheetList(idExtList, ListArea, LVS_EDITLABELS);
  // The strip is 26 - 3 = 23 high, just enough for a box of 20 placed 3 from its top.
  FilterStrip = CreatePage({Page.left + 3, ListArea.bottom, Page.right - 3, Page.bottom - 3});
  AddControl(FilterStrip, WC_BUTTONW, "Проверять архивы, сжатые файлы и почту",
             WS_TABSTOP | BS_AUTOCHECKBOX, idScanArchives, 2, 3, Page.right - Page.left - 10, 20);
}

// The sets of signatures: the one in use and the previous one, and the buttons that change them.
void TOptionsForm::CreateSignatureSheet(const RECT& Page) {
  SignatureSheet = CreatePage(Page);
  Sheets[TabSheet6] = SignatureSheet;
  const int Left = 8;
  const int Width = Page.right - Page.left - 16;
  // Left empty here; ShowSignatureSets writes the text when the tab comes to the front.
  AddControl(SignatureSheet, WC_STATICW, "", SS_LEFT, idSignatureSetLabel, Left, 8, Width, 48);
  AddControl(SignatureSheet, WC_BUTTONW, UpdateSignaturesCaption, WS_TABSTOP | BS_PUSHBUTTON,
             idUpdateSignaturesBTN, Left, 62, 200, 25);
  AddControl(SignatureSheet, WC_BUTTONW, RollBackSignaturesCaption, WS_TABSTOP | BS_PUSHBUTTON,
             idRollBackSignaturesBTN, Left, 93, 200, 25);
}

// The exclusion list, and under it the button that adds a folder.
void TOptionsForm::CreateExclusionSheet(const RECT& Page) {
  RECT ListArea = Page;
  // 4 more than the filter strip, because the button is taller than a check box: the strip is 30 -
  // 3 = 27 high and the button ends at 2 + 24 = 26.
  ListArea.bottom -= FilterStripHeight + 4;
  Sheets[TabSheet5] = CreateSheetList(idExclusionList, ListArea, LVS_EDITLABELS);
  ExclusionStrip = CreatePage({Page.left + 3, ListArea.bottom, Page.right - 3, Page.bottom - 3});
  const int Width = 120;
  AddControl(ExclusionStrip, WC_BUTTONW, "Добавить папку...", WS_TABSTOP | BS_PUSHBUTTON,
             idExcludeFolderBTN, Page.right - Page.left - 6 - Width, 2, Width, 24);
}

void TOptionsForm::SetListPictures(UINT Dpi) {
  // The lists are created with LVS_SHAREIMAGELISTS, so they do not destroy these image lists when
  // they are destroyed themselves.
  ListView_SetImageList(Sheets[TabSheet1], ResultImages(Dpi), LVSIL_SMALL);
  ListView_SetImageList(Sheets[TabSheet3], AreaImages(Dpi), LVSIL_SMALL);
}

void TOptionsForm::DpiChanged(UINT NewDpi) {
  // Redoes what depends on the DPI other than by plain scaling: measured captions, tab padding and
  // the picture lists.
  for (const auto& [Caption, Rule] : Sections) FitSection(Caption, Rule, NewDpi);
  SetTabPadding(Item(idOptionsPages), NewDpi);
  SetListPictures(NewDpi);
  for (const TPictureButton& Spec : PictureButtons)
    SetButtonPictures(Item(Spec.Id), Spec.Image, NewDpi);
}

HWND TOptionsForm::Control(int Id) const {
  // GetDlgItem sees direct children only, so the pages are searched one after another. The result
  // is null when no window has the identifier.
  if (HWND Found = Item(Id)) return Found;
  if (HWND Found = GetDlgItem(MainSheet, Id)) return Found;
  if (HWND Found = GetDlgItem(ExclusionStrip, Id)) return Found;
  if (HWND Found = GetDlgItem(SignatureSheet, Id)) return Found;
  return GetDlgItem(FilterStrip, Id);
}

HWND TOptionsForm::CreateSheetList(int Id, const RECT& Page, DWORD Style) {
  HWND Dialog = Handle();
  // The parent is the dialog, not a page, so ShowSheet must show and hide the list itself.
  HWND List = AddControl(Dialog, WC_LISTVIEWW, "",
                         WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                             LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | Style,
                         Id, Page.left + 3, Page.top + 3, Page.right - Page.left - 6,
                         Page.bottom - Page.top - 6, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(List, LVS_EX_FULLROWSELECT);
  LVCOLUMNW Column{};
  Column.mask = LVCF_WIDTH;
  // Apart from the list with the fixed 315, the column is 22 narrower than its list: a page 360
  // wide gives a list of 354 and a column of 332.
  const int Width = Id == idAPIList ? 315 : Page.right - Page.left - 6 - 22;
  Column.cx = Scaled(Width, WindowDpi(Dialog));
  ListView_InsertColumn(List, 0, &Column);
  return List;
}

// --- the values -------------------------------------------------------------------------------

// In the order of TOptionsList.
int TOptionsForm::ListId(TOptionsList List) {
  // The 0 stands for no list control. SelectedRow answers -1 for it, so the button state can be
  // asked for on tabs without a list.
  constexpr int Ids[] = {0, idExtList, idPathList, idAPIList, idExclusionList};
  return Ids[static_cast<int>(List)];
}

void TOptionsForm::ShowValues() {
  for (const TSwitchBox& Box : SwitchBoxes) SetChecked(Control(Box.Id), Model.Switch(Box.Switch));
  // Setting the text raises EN_CHANGE, which returns through PageProc and Command and stores the
  // same path in the model again.
  SetText(Control(idReportSavePath), Model.Values->ReportSavePath);
  for (const TOptionsList List :
       {TOptionsList::Ext, TOptionsList::Paths, TOptionsList::Modules, TOptionsList::Exclusions})
    ShowRows(List);
}

void TOptionsForm::ShowRows(TOptionsList List) {
  HWND Shown = Item(ListId(List));
  // Has to be read before the rows are deleted, which also drops the selection.
  const int Selected = SelectedRow(ListId(List));
  ListView_DeleteAllItems(Shown);
  const std::vector<TOptionsRow> Rows = Model.Rows(List);
  for (std::size_t I = 0; I < Rows.size(); ++I)
    InsertRow(Shown, static_cast<int>(I), Rows[I].Text, Rows[I].Image);
  if (List != TOptionsList::Exclusions) return;
  // The old index may be gone: with row 2 of three selected and one row deleted, 2 < 2 fails and
  // nothing is selected.
  if (Selected >= 0 && Selected < ListView_GetItemCount(Shown))
    ListView_SetItemState(Shown, Selected, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
  ShowSmallButtons();
  // The text is taken out before the box opens, so another ShowRows while the box is up does not
  // say it twice.
  if (!PendingRefusal.empty()) Dialogs::ShowError(Handle(), std::exchange(PendingRefusal, {}));
}

void TOptionsForm::ExclusionEdited(int Row, const wchar_t* Text) {
  if (Text && Row >= 0)
    if (const auto Refusal =
            Model.RowEdited(TOptionsList::Exclusions, static_cast<std::size_t>(Row), Utf8(Text)))
      PendingRefusal = *Refusal;
  // Posted after a cancelled edit too: a blank row added for typing exists only in the list view
  // and disappears when the model's rows are shown again.
  PostMessageW(Handle(), WmExclusionEdited, 0, 0);
}

int TOptionsForm::SelectedRow(int ListId) const {
  // The lists allow a single selection, so the first selected row is the one; -1 means none.
  return ListId ? ListView_GetNextItem(Item(ListId), -1, LVNI_SELECTED) : -1;
}

// --- tabs -------------------------------------------------------------------------------------

TOptionsForm::TTab TOptionsForm::ShownTab() const {
  return static_cast<TTab>(TabCtrl_GetCurSel(Item(idOptionsPages)));
}

void TOptionsForm::SelectTab(int Index) {
  if (Index < TabSheet2 || Index > TabSheet6) return;
  // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so the sheet must be switched explicitly on the next
  // line.
  TabCtrl_SetCurSel(Item(idOptionsPages), Index);
  ShowSheet(static_cast<TTab>(Index));
}

// The tabs are in the model's order.
void TOptionsForm::ShowSheet(TTab Tab) {
  for (int Sheet = TabSheet2; Sheet <= TabSheet6; ++Sheet)
    ShowWindow(Sheets[Sheet], Sheet == Tab ? SW_SHOW : SW_HIDE);
  // The strips are not in Sheets and would stay visible over other tabs if they were not handled
  // here.
  ShowWindow(FilterStrip, Tab == TabSheet1 ? SW_SHOW : SW_HIDE);
  ShowWindow(ExclusionStrip, Tab == TabSheet5 ? SW_SHOW : SW_HIDE);
  // The model must learn the tab first: ShowSmallButtons asks it which list is shown. The cast
  // relies on both enumerations having the same values.
  Model.ShowTab(static_cast<TOptionsTab>(Tab));
  ShowSmallButtons();
  if (Model.Tab() == TOptionsTab::Signatures) ShowSignatureSets();
}

void TOptionsForm::ShowSmallButtons() {
  const TListButtons Buttons = Model.SmallButtons(SelectedRow(ListId(Model.ShownList())) >= 0);
  EnableWindow(Item(idAddBTN), Buttons.Add);
  EnableWindow(Item(idDelBTN), Buttons.Delete);
  EnableWindow(Item(idEditBTN), Buttons.Edit);
}

void TOptionsForm::FormShow() {
  ShowValues();
  Model.FormShow();
  // The tab is read after Model.FormShow, so whatever the model chooses there is what comes to the
  // front.
  SelectTab(static_cast<int>(Model.Tab()));
}

void TOptionsForm::ShowSignatureSets() {
  const TSignatureSetView Sets = Model.SignatureSetView();
  SetText(Control(idSignatureSetLabel), Sets.Text);
  EnableWindow(Control(idUpdateSignaturesBTN), Sets.CanUpdate);
  EnableWindow(Control(idRollBackSignaturesBTN), Sets.CanRollBack);
}

void TOptionsForm::UpdateSignaturesBTNClick() {
  Model.UpdateSignaturesClick();
  ShowSignatureSets();
}

void TOptionsForm::RollBackSignaturesBTNClick() {
  Model.RollBackSignaturesClick();
  ShowSignatureSets();
}

// --- messages ---------------------------------------------------------------------------------

INT_PTR TOptionsForm::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_INITDIALOG:
      CreateControls();
      FormShow();
      FocusFirstControl(Handle());
      // FALSE tells Windows that the focus was set by hand; TRUE would move it to the default
      // control.
      return FALSE;
    case WM_COMMAND:
      Command(LOWORD(WParam), HIWORD(WParam));
      return TRUE;
    case WmExclusionEdited:
      ShowRows(TOptionsList::Exclusions);
      return TRUE;
    case WM_NOTIFY:
      // A dialog procedure's return value only says that the message was handled. The answer
      // itself, such as whether to keep an edited label, has to go through DWLP_MSGRESULT.
      SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, Notify(*reinterpret_cast<const NMHDR*>(LParam)));
      return TRUE;
    default:
      return TDialog::HandleMessage(Message, WParam, LParam);
  }
}

void TOptionsForm::Command(int Id, int Code) {
  switch (Id) {
    case idDisplayScnFiles:
    case idAutoSaveReport:
    case idRegisterSysMenu:
    case idScanArchives:
      // An automatic check box has already toggled when its click arrives, so reading it gives the
      // new state.
      for (const TSwitchBox& Box : SwitchBoxes)
        if (Box.Id == Id) Model.SetSwitch(Box.Switch, Checked(Control(Id)));
      break;
    case idReportSavePath:
      // The edit control sends other codes as well, such as focus changes, which must not write to
      // the model.
      if (Code == EN_CHANGE) Model.SetReportSavePath(GetText(Control(Id)));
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
    case idExcludeFolderBTN:
      ExcludeFolderBTNClick();
      break;
    case idUpdateSignaturesBTN:
      UpdateSignaturesBTNClick();
      break;
    case idRollBackSignaturesBTN:
      RollBackSignaturesBTNClick();
      break;
    case idCanselBTN:
    // Escape and the close box arrive as IDCANCEL and end the dialog just as the button does.
    case IDCANCEL:
      CanselBTNClick();
      break;
    default:
      break;  // Enter (IDOK) picks no button: the dialog has no default one
  }
}

LRESULT TOptionsForm::Notify(const NMHDR& Header) {
  if (Header.idFrom == idOptionsPages && Header.code == TCN_SELCHANGE) {
    ShowSheet(ShownTab());
  } else if (Header.idFrom == idExtList && Header.code == LVN_ENDLABELEDITW) {
    const auto& Edit = reinterpret_cast<const NMLVDISPINFOW&>(Header);
    // A negative index becomes a huge unsigned number here, so the range check below rejects it as
    // well.
    const auto Row = static_cast<std::size_t>(Edit.item.iItem);
    if (!Edit.item.pszText || Row >= Model.Rows(TOptionsList::Ext).size())
      return FALSE;  // the edit was cancelled
    Model.RowEdited(TOptionsList::Ext, Row, Utf8(Edit.item.pszText));
    // TRUE makes the list view keep the typed text, so these rows need no redraw.
    return TRUE;
  } else if (Header.idFrom == idExclusionList && Header.code == LVN_ENDLABELEDITW) {
    const auto& Edit = reinterpret_cast<const NMLVDISPINFOW&>(Header);
    ExclusionEdited(Edit.item.iItem, Edit.item.pszText);
    return FALSE;  // the rows are shown anew from the core's entries
  } else if (Header.idFrom == idExclusionList && Header.code == LVN_ITEMCHANGED) {
    // Delete and Edit can depend on whether a row is selected, so the buttons follow the
    // selection. Refilling the list brings control here too.
    ShowSmallButtons();
  } else if (Header.idFrom == idAPIList && Header.code == NM_DBLCLK) {
    APIListDblClick();
  }
  return 0;
}

// --- handlers ---------------------------------------------------------------------------------

void TOptionsForm::Take(const TListStep& Step) {
  // Runs before the rows are shown, so that areas added in that dialog can appear in them. An
  // unset hook is skipped.
  if (Step.AddScanArea && ShowAddScanArea) ShowAddScanArea(Handle());
  if (Step.ShowRows) ShowRows(Step.List);
  HWND List = Item(ListId(Step.List));
  // The count is the index after the last row: with three rows the blank one becomes row 3.
  if (Step.AppendRow) InsertRow(List, ListView_GetItemCount(List), "", -1);
  if (!Step.EditRow) return;
  const int Row = static_cast<int>(*Step.EditRow);
  // Index -1 addresses all rows, which clears the old selection before the new row is selected.
  ListView_SetItemState(List, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(List, Row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // ListView_EditLabel works only when the list has the focus.
  SetFocus(List);
  ListView_EditLabel(List, Row);
}

void TOptionsForm::AddBTNClick() { Take(Model.AddClick()); }

// With nothing selected the model gets -1 and decides what the click means.
void TOptionsForm::DelBTNClick() { Take(Model.DelClick(SelectedRow(ListId(Model.ShownList())))); }

void TOptionsForm::EditBTNClick() {
  Take(Model.EditClick(SelectedRow(ListId(Model.ShownList()))));
}

void TOptionsForm::EditSaveReportBTNClick() {
  const std::string Chosen = Dialogs::AskSaveFileName(Handle(), ReportSaveDialog);
  // Only the field is set; its EN_CHANGE carries the path to the model, as typing would.
  if (!Chosen.empty()) SetText(Control(idReportSavePath), Chosen);
}

void TOptionsForm::ApplyBTNClick() {
  // An extension or exclusion still being typed counts: the editor commits when it loses the
  // focus.
  if (ListView_GetEditControl(Item(idExtList)) || ListView_GetEditControl(Item(idExclusionList)))
    SetFocus(Item(idApplyBTN));
  // Runs after the focus change above, whose label notification is handled synchronously, so the
  // model already has the typed text. On failure the dialog stays open with its values.
  if (const auto Failure = Model.ApplyBTNClick()) {
    Dialogs::ShowError(Handle(), *Failure);
    return;
  }
  Close(IDOK);
}

void TOptionsForm::CanselBTNClick() { Close(IDCANCEL); }

void TOptionsForm::ExcludeFolderBTNClick() {
  const std::string Folder = Dialogs::AskFolder(Handle(), "Исключаемая папка");
  // Stored first and then said by ShowRows, after the rows have been refreshed, the same path a
  // refused in-place edit takes.
  if (const auto Refusal = Model.FolderExcluded(Folder)) PendingRefusal = *Refusal;
  ShowRows(TOptionsList::Exclusions);
}

void TOptionsForm::APIListDblClick() {
  // A double click on the empty part of the list still arrives here, with row -1; nothing opens
  // without a module or while the form pointer is unset.
  const TModuleInfo* Module = Model.ModuleAt(SelectedRow(idAPIList));
  if (!Module || !PluginInfoForm) return;
  // The fields must be set before ShowModal, which blocks until the plug-in dialog is closed.
  PluginInfoForm->SetModule(Module->Caption(), Module->Autor, Module->Info, Module->Path);
  PluginInfoForm->ShowModal(Handle());
}

}  // namespace fq::app
