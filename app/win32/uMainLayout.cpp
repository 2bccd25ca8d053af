// The main window's look: the header band, the pages, the navigation pane, the bottom bar and
// the popup menus, each control bound to its handler. Sizes are at 96 dots per inch.
#include <algorithm>
#include <map>

#include "NavPane.h"
#include "Navigation.h"
#include "WinApi.h"
#include "resource.h"
#include "uImages.h"
#include "uMain.h"

namespace fq::app {

namespace {

constexpr const wchar_t* MainClass = L"FQMainForm";
constexpr int ClientWidth = 709, ClientHeight = 514;
constexpr int HeaderHeight = 47, PagesTop = 49, PagesWidth = 504, PagesHeight = 426;
constexpr int BarTop = PagesTop + PagesHeight;
// The width of the quarantine list's column (QuarantineColumns: name, original path, virus,
// date) at 96 dots per inch.
int QuarantineColumnWidth(int Column) {
  constexpr int Widths[] = {100, 155, 90, 125};
  return Widths[std::clamp(Column, 0, static_cast<int>(std::size(Widths)) - 1)];
}

// Makes a child control of this program's module. The id travels in the menu parameter, which for
// a child window means its control id. WS_VISIBLE is left to the caller, so controls made without
// it stay hidden until they are shown. Callers pass an empty Box, and LayOut gives the control its
// size.
HWND Child(const wchar_t* Class, const wchar_t* Text, DWORD Style, RECT Box, HWND Parent, int Id,
           DWORD ExStyle = 0) {
  return CreateWindowExW(ExStyle, Class, Text, WS_CHILD | Style, Box.left, Box.top,
                         Box.right - Box.left, Box.bottom - Box.top, Parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                         GetModuleHandleW(nullptr), nullptr);
}

// A list of one column without a header; Extra adds styles (LVS_SINGLESEL, LVS_OWNERDATA).
HWND MakeList(HWND Parent, int Id, DWORD Extra) {
  HWND List = Child(WC_LISTVIEWW, L"",
                    WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS |
                        LVS_SHAREIMAGELISTS | Extra,
                    {}, Parent, Id, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(List, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  SetWindowTheme(List, L"Explorer", nullptr);
  LVCOLUMNW Column{};
  Column.mask = LVCF_WIDTH;
  ListView_InsertColumn(List, 0, &Column);
  return List;
}

// Box holds edges, not a width and height. Stacking order and activation are left as they are, so
// laying out again does not disturb them.
void Place(HWND Window, RECT Box) {
  SetWindowPos(Window, nullptr, Box.left, Box.top, Box.right - Box.left, Box.bottom - Box.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// A list takes Box; its one column is as wide as the list, leaving room for the vertical
// scroll bar (whose width the system gives at its own DPI).
void PlaceList(HWND List, RECT Box, UINT Dpi) {
  Place(List, Box);
  RECT Client;
  GetClientRect(List, &Client);
  // The system's scroll bar width is rescaled to the window's DPI: a 17-pixel bar on a 96 DPI
  // system counts as 34 in a window at 192.
  const int ScrollBar = MulDiv(GetSystemMetrics(SM_CXVSCROLL), static_cast<int>(Dpi),
                               static_cast<int>(WindowDpi(nullptr)));
  ListView_SetColumnWidth(List, 0, Client.right - ScrollBar);
}

// The program's icon at Size pixels, from the resources (drawn when they lack it); made once
// per size and kept until the process ends.
HICON ProgramIcon(int Size) {
  static std::map<int, HICON> Made;
  auto [Found, Fresh] = Made.try_emplace(Size, nullptr);
  if (Fresh) {
    Found->second =
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_FERROQUILL),
                                      IMAGE_ICON, Size, Size, LR_DEFAULTCOLOR));
    if (!Found->second) Found->second = LogoIcon(Size);
  }
  return Found->second;
}

void SetButtonIcon(HWND Button, TButtonImage Image, UINT Dpi) {
  SendMessageW(Button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(ButtonIcon(Image, Dpi)));
}

// The window's command id for each command of the navigation pane and the menus.
int CommandId(TCommand Command) {
  switch (Command) {
    case TCommand::Scan:
      return cmdScan;
    case TCommand::AddArea:
      return cmdAddFolder;
    case TCommand::DeleteArea:
      return cmdDeleteArea;
    case TCommand::RefreshAreas:
      return cmdRefresh;
    case TCommand::ShowScanAreas:
      return cmdScanShow;
    case TCommand::ShowReport:
      return cmdReportShow;
    case TCommand::ShowQuarantine:
      return cmdQuarantineShow;
    case TCommand::ShowOptions:
      return cmdOptionsShow;
    case TCommand::Help:
      return cmdHelp;
    case TCommand::About:
      return cmdAbout;
    case TCommand::DeleteFile:
      return cmdDelFile;
    case TCommand::QuarantineFile:
      return cmdQuarantineFile;
  }
  return 0;
}

}  // namespace

void TMainForm::BuildWindow() {
  RegisterClassFor(MainClass, GetSysColorBrush(COLOR_BTNFACE));
  Dpi = WindowDpi(nullptr);
  const DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT Frame{0, 0, S(ClientWidth), S(ClientHeight)};
  AdjustWindowRectEx(&Frame, Style, FALSE, WS_EX_CONTROLPARENT);
  const int Width = Frame.right - Frame.left, Height = Frame.bottom - Frame.top;
  RECT Work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
  const POINT Corner = CentredIn(Work, Width, Height);
  Create(MainClass, WS_EX_CONTROLPARENT, Style, L"FerroQuill Antivirus", Corner.x, Corner.y, Width,
         Height, nullptr);
  Dpi = WindowDpi(Handle());

  // The version label sits on the header band and is drawn with it.
  VersionLabel =
      Child(L"STATIC", L"v0.0.0.0", WS_VISIBLE | SS_OWNERDRAW, {}, Handle(), idVersionLabel);

  // The pages: controls of all of them live on the window; ShowPage shows one page's.
  PathList = MakeList(Handle(), idPathList, LVS_SINGLESEL);
  // Several results rows may be selected (Ctrl and Shift clicks, Ctrl+A): the actions of the
  // popup take every selected row.
  ScanList = MakeList(Handle(), idScanList, LVS_OWNERDATA);
  ScanFile = Child(L"STATIC", L">> Scanning in progress...", SS_LEFT | SS_NOPREFIX, {}, Handle(),
                   idScanFile);
  ScanProgress =
      Child(L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX, {}, Handle(), idScanProgress);
  ReportMemo = Child(L"EDIT", L"",
                     WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                         ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                     {}, Handle(), idReportMemo, WS_EX_CLIENTEDGE);
  // The report of a long run outgrows the default 32 K characters.
  SendMessageW(ReportMemo, EM_SETLIMITTEXT, 0, 0);

  BuildQuarantinePage();
  BuildNavPane();
  BuildBottomBar();
  BuildMenus();
  SetFontTree(Handle(), UiFont(Dpi));
  SetPictures();
  LayOut();
  ShowPage(TPage::ScanAreas);
}

int TMainForm::StatusLineHeight() const {
  // The page's width less the padding on both sides, as in LayOut: 504 - 8 = 496 at 96 DPI. A text
  // 30 high gets 30, one of 60 is cut to 48.
  const int Width = S(PagesWidth) - 2 * S(4);
  return std::clamp(WrappedTextHeight(ScanFile, Width), S(16), S(3 * 16));
}

void TMainForm::LayOut() {
  Place(VersionLabel, {S(174), S(10), S(240), S(24)});

  const int Pad = S(4);
  const RECT Page{Pad, S(PagesTop) + Pad, S(PagesWidth) - Pad, S(BarTop) - Pad};
  PlaceList(PathList, Page, Dpi);
  RECT Results = Page;
  const int StatusHeight = StatusLineHeight();
  Results.bottom -= S(8 + 2 + 16) + StatusHeight;
  PlaceList(ScanList, Results, Dpi);
  Place(ScanFile,
        {Page.left, Results.bottom + S(8), Page.right, Results.bottom + S(8) + StatusHeight});
  Place(ScanProgress, {Page.left, Page.bottom - S(16), Page.right, Page.bottom});
  Place(ReportMemo, Page);

  // The quarantine page: its entries over a row of buttons.
  RECT Entries = Page;
  Entries.bottom -= S(8 + 25);
  Place(QuarantineList, Entries);
  for (int Column = 0; Column < static_cast<int>(QuarantineColumns().size()); ++Column)
    ListView_SetColumnWidth(QuarantineList, Column, S(QuarantineColumnWidth(Column)));
  int Left = Page.left;
  for (const auto& [Button, Width] :
       {std::pair{RestoreBTN, 105}, {RestoreToBTN, 130}, {DeleteEntryBTN, 90}}) {
    Place(Button, {Left, Page.bottom - S(25), Left + S(Width), Page.bottom});
    Left += S(Width + 7);
  }

  Place(NavPane->Handle(), {S(PagesWidth), S(PagesTop), S(ClientWidth), S(BarTop)});

  const auto BarButton = [&](HWND Button, int Left, int Width) {
    Place(Button, {S(Left), S(BarTop + 8), S(Left + Width), S(BarTop + 8 + 25)});
  };
  BarButton(ScanBTN, 16, 105);
  BarButton(SaveBTN, 128, 121);
  BarButton(ExitBTN, 624, 75);
}

void TMainForm::SetPictures() {
  SendMessageW(Handle(), WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(ProgramIcon(MetricForDpi(SM_CXICON, Dpi))));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(ProgramIcon(MetricForDpi(SM_CXSMICON, Dpi))));
  ListView_SetImageList(PathList, AreaImages(Dpi), LVSIL_SMALL);
  ListView_SetImageList(ScanList, ResultImages(Dpi), LVSIL_SMALL);
  ListView_SetImageList(QuarantineList, ResultImages(Dpi), LVSIL_SMALL);
  SetButtonIcon(ScanBTN, Core.ScanButtonImage(), Dpi);
  SetButtonIcon(SaveBTN, btnSave, Dpi);
  SetButtonIcon(ExitBTN, btnExit, Dpi);
}

void TMainForm::DpiChanged(UINT NewDpi, const RECT& Suggested) {
  Dpi = NewDpi;
  Place(Handle(), Suggested);
  SetFontTree(Handle(), UiFont(Dpi));
  NavPane->SetDpi(Dpi);
  SetPictures();
  // The menus' pictures are bitmaps of one DPI: the menus are made anew.
  DestroyMenu(PathMenu);
  BuildMenus();
  LayOut();
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TMainForm::BuildQuarantinePage() {
  QuarantineList =
      Child(WC_LISTVIEWW, L"",
            WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_SHAREIMAGELISTS,
            {}, Handle(), idQuarantineList, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(QuarantineList, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  SetWindowTheme(QuarantineList, L"Explorer", nullptr);
  const std::vector<std::string>& Captions = QuarantineColumns();
  for (int Column = 0; Column < static_cast<int>(Captions.size()); ++Column) {
    std::wstring Caption = Wide(Captions[static_cast<size_t>(Column)]);
    LVCOLUMNW Item{};
    Item.mask = LVCF_TEXT | LVCF_WIDTH;
    Item.pszText = Caption.data();
    Item.cx = S(QuarantineColumnWidth(Column));
    ListView_InsertColumn(QuarantineList, Column, &Item);
  }
  auto Button = [&](const char* Text, int Id) {
    return Child(L"BUTTON", Wide(Text).c_str(), WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, {},
                 Handle(), Id);
  };
  RestoreBTN = Button(TxtRestoreButton, cmdRestore);
  RestoreToBTN = Button(TxtRestoreToButton, cmdRestoreTo);
  DeleteEntryBTN = Button(TxtQuarantineDeleteButton, cmdDeleteEntry);
}

void TMainForm::BuildNavPane() {
  NavPane = std::make_unique<TNavPane>(Handle(), NavigationTitle,
                                       RECT{PagesWidth, PagesTop, ClientWidth, BarTop}, idNavPane);
  for (const TNavSection& Section : NavigationSections()) {
    const int Group = NavPane->AddGroup(Section.Title);
    for (const TNavItem& Item : Section.Items)
      NavPane->AddItem(Group, Item.Image, Item.Text, CommandId(Item.Command));
  }
}

void TMainForm::BuildBottomBar() {
  // LayOut places the buttons.
  auto Button = [&](const wchar_t* Text, int Id) {
    return Child(L"BUTTON", Text, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, {}, Handle(), Id);
  };
  ScanBTN = Button(Wide(Core.ScanButtonCaption()).c_str(), cmdScan);
  SaveBTN = Button(L"Сохранить отчет", cmdSave);
  ExitBTN = Button(L"Выход", cmdExit);
}

// A popup menu of the core's items with their pictures at the window's DPI; Offered, when
// given, keeps only the items of those commands.
HMENU TMainForm::BuildMenu(const std::vector<TMenuItem>& Items,
                           const std::vector<TCommand>* Offered) const {
  HMENU Menu = CreatePopupMenu();
  for (const TMenuItem& Entry : Items) {
    if (!Entry.Text) {
      AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    if (Offered && std::find(Offered->begin(), Offered->end(), Entry.Command) == Offered->end())
      continue;
    std::wstring Text = Wide(Entry.Text);
    MENUITEMINFOW Item{};
    Item.cbSize = sizeof(Item);
    Item.fMask = MIIM_ID | MIIM_STRING | MIIM_BITMAP;
    Item.wID = static_cast<UINT>(CommandId(Entry.Command));
    Item.dwTypeData = Text.data();
    Item.hbmpItem = MenuBitmap(Entry.Image, Dpi);
    InsertMenuItemW(Menu, GetMenuItemCount(Menu), TRUE, &Item);
    if (Entry.Default) SetMenuDefaultItem(Menu, Item.wID, FALSE);
  }
  return Menu;
}

void TMainForm::BuildMenus() { PathMenu = BuildMenu(PathMenuItems()); }

void TMainForm::PaintHeader(HDC Dc, POINT Origin) {
  // Drawn in window coordinates; Origin is where the target DC's (0, 0) lies in them.
  SetViewportOrgEx(Dc, -Origin.x, -Origin.y, nullptr);
  const RECT Band{0, 0, S(ClientWidth), S(HeaderHeight)};
  TRIVERTEX Ends[2] = {{Band.left, Band.top, 18 << 8, 40 << 8, 72 << 8, 0},
                       {Band.right, Band.bottom, 22 << 8, 104 << 8, 96 << 8, 0}};
  GRADIENT_RECT Whole{0, 1};
  GradientFill(Dc, Ends, 2, &Whole, 1, GRADIENT_FILL_RECT_H);
  HPEN Stripe = CreatePen(PS_SOLID, 1, RGB(50, 90, 120));
  HGDIOBJ OldPen = SelectObject(Dc, Stripe);
  for (int X = -Band.bottom; X < Band.right; X += S(9)) {
    MoveToEx(Dc, X, Band.bottom, nullptr);
    LineTo(Dc, X + Band.bottom, 0);
  }
  SelectObject(Dc, OldPen);
  DeleteObject(Stripe);

  SetBkMode(Dc, TRANSPARENT);
  HGDIOBJ OldFont = SelectObject(Dc, NamedFont(L"Arial", 21, true, Dpi));
  int X = S(10);
  const struct {
    const wchar_t* Text;
    COLORREF Color;
  } Parts[] = {
      {L"F", RGB(255, 255, 255)}, {L"Q", RGB(50, 205, 50)}, {L" Antivirus", RGB(255, 255, 255)}};
  for (const auto& Part : Parts) {
    SetTextColor(Dc, Part.Color);
    TextOutW(Dc, X, S(3), Part.Text, lstrlenW(Part.Text));
    SIZE Extent;
    GetTextExtentPoint32W(Dc, Part.Text, lstrlenW(Part.Text), &Extent);
    X += Extent.cx;
  }
  SelectObject(Dc, NamedFont(L"Arial", 10, false, Dpi));
  SetTextColor(Dc, RGB(255, 255, 255));
  const wchar_t Maker[] = L"© 2008-2027 FerroQuill Software";
  TextOutW(Dc, S(12), S(30), Maker, lstrlenW(Maker));
  SelectObject(Dc, OldFont);

  const int Logo = S(38);
  DrawIconEx(Dc, Band.right - S(43) + (S(43) - Logo) / 2, (Band.bottom - Logo) / 2, LogoIcon(Logo),
             Logo, Logo, 0, nullptr, DI_NORMAL);

  // Two one-pixel rules under the band.
  RECT Dark{0, Band.bottom, Band.right, Band.bottom + 1};
  RECT Light{0, Band.bottom + 1, Band.right, Band.bottom + 2};
  HBRUSH DarkBrush = CreateSolidBrush(RGB(0x0b, 0x1a, 0x2e));
  HBRUSH LightBrush = CreateSolidBrush(RGB(0x8f, 0xa6, 0xbf));
  FillRect(Dc, &Dark, DarkBrush);
  FillRect(Dc, &Light, LightBrush);
  DeleteObject(DarkBrush);
  DeleteObject(LightBrush);
  // The rule at the top of the bottom bar.
  RECT BarDark{0, S(BarTop), Band.right, S(BarTop) + 1};
  RECT BarLight{0, S(BarTop) + 1, Band.right, S(BarTop) + 2};
  FillRect(Dc, &BarDark, GetSysColorBrush(COLOR_BTNSHADOW));
  FillRect(Dc, &BarLight, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  SetViewportOrgEx(Dc, 0, 0, nullptr);
}

}  // namespace fq::app
