#include "uMain.h"

#include "NavPane.h"
#include "WinApi.h"
#include "uDialogs.h"
#include "uImages.h"

namespace fq::app {

TMainForm::TMainForm(std::string ProgramDir) : ProgramFolder(std::move(ProgramDir)) {
  InitUi();
  BuildWindow();
}

TMainForm::~TMainForm() {
  if (PathMenu) DestroyMenu(PathMenu);
  if (DelMenu) DestroyMenu(DelMenu);
}

void TMainForm::Show(int ShowCommand) {
  ShowWindow(Handle(), ShowCommand);
  UpdateWindow(Handle());
}

bool TMainForm::PreTranslate(MSG& Message) {
  if (Message.message == WM_KEYDOWN && Message.wParam == VK_RETURN && Message.hwnd == PathList) {
    ScanBTNClick();
    return true;
  }
  return IsDialogMessageW(Handle(), &Message);
}

// --- what the window shows ---

void TMainForm::ShowPage(TPage Shown) {
  Page = Shown;
  const int Scans = Page == TPage::ScanPathesTab ? SW_SHOW : SW_HIDE;
  const int Scanning = Page == TPage::ScanningTab ? SW_SHOW : SW_HIDE;
  ShowWindow(PathList, Scans);
  ShowWindow(ScanList, Scanning);
  ShowWindow(ScanFile, Scanning);
  ShowWindow(ScanProgress, Scanning);
  ShowWindow(ReportMemo, Page == TPage::ReportTab ? SW_SHOW : SW_HIDE);
}

void TMainForm::SetScanButton(TScanButtonFace Face) {
  ScanFace = Face;
  static const struct {
    const char* Caption;
    TButtonImage Image;
  } Faces[] = {{"Сканировать", btnScan}, {"Остановить", btnStop}, {"Назад", btnBack}};
  const auto& Chosen = Faces[static_cast<int>(Face)];
  SetText(ScanBTN, Chosen.Caption);
  SendMessageW(ScanBTN, BM_SETIMAGE, IMAGE_ICON,
               reinterpret_cast<LPARAM>(ButtonIcon(Chosen.Image, Dpi)));
}

void TMainForm::SetPathRows(const std::vector<std::pair<std::string, int>>& Rows) {
  SendMessageW(PathList, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(PathList);
  for (const auto& [Caption, Image] : Rows) {
    std::wstring Text = Wide(Caption);
    LVITEMW Item{};
    Item.mask = LVIF_TEXT | LVIF_IMAGE;
    Item.iItem = ListView_GetItemCount(PathList);
    Item.pszText = Text.data();
    Item.iImage = Image;
    ListView_InsertItem(PathList, &Item);
  }
  SendMessageW(PathList, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(PathList, nullptr, TRUE);
}

int TMainForm::SelectedPathRow() const { return ListView_GetNextItem(PathList, -1, LVNI_SELECTED); }

void TMainForm::AddResultRows(std::vector<TResultRow> Rows) {
  if (Rows.empty()) return;
  for (TResultRow& Row : Rows) Results.push_back(std::move(Row));
  // A virtual list: only the count changes; rows are asked for when drawn.
  ListView_SetItemCountEx(ScanList, static_cast<int>(Results.size()),
                          LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  ListView_EnsureVisible(ScanList, static_cast<int>(Results.size()) - 1, FALSE);
}

void TMainForm::ClearResults() {
  Results.clear();
  ListView_SetItemCountEx(ScanList, 0, 0);
}

void TMainForm::SetResultImage(int Row, int Image) {
  if (Row < 0 || Row >= static_cast<int>(Results.size())) return;
  Results[static_cast<size_t>(Row)].Image = Image;
  ListView_RedrawItems(ScanList, Row, Row);
}

int TMainForm::SelectedResultRow() const {
  return ListView_GetNextItem(ScanList, -1, LVNI_SELECTED);
}

void TMainForm::AppendReportLines(const std::vector<std::string>& Lines) {
  if (Lines.empty()) return;
  std::wstring Text;
  const bool Empty = GetWindowTextLengthW(ReportMemo) == 0;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (I > 0 || !Empty) Text += L"\r\n";
    Text += Wide(Lines[I]);
  }
  const LRESULT End = GetWindowTextLengthW(ReportMemo);
  SendMessageW(ReportMemo, EM_SETSEL, static_cast<WPARAM>(End), End);
  SendMessageW(ReportMemo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Text.c_str()));
}

void TMainForm::SetStatus(const std::string& Text) { SetText(ScanFile, Text); }

void TMainForm::SetProgress(const std::string& Text) { SetText(ScanProgress, Text); }

// --- handlers ---

void TMainForm::ScanBTNClick() {}

void TMainForm::SaveBTNClick() {}

void TMainForm::ExitBTNClick() { PostMessageW(Handle(), WM_CLOSE, 0, 0); }

void TMainForm::ScanShowBTNClick() { ShowPage(TPage::ScanPathesTab); }

void TMainForm::ReportShowBTNClick() { ShowPage(TPage::ReportTab); }

void TMainForm::OptionsShowBTNClick() {}

void TMainForm::Addfolder1Click() {}

void TMainForm::Delete1Click() {}

void TMainForm::Reftesh1Click() {}

void TMainForm::DelMenuPopup() {
  const int Row = SelectedResultRow();
  DelVisible = Row >= 0 && Results[static_cast<size_t>(Row)].Image == imgInfected;
}

void TMainForm::DelClick() {}

void TMainForm::ScanListDblClick() {}

void TMainForm::HelpBTNClick() {
  const std::wstring Help = Wide(ProgramFolder + "Help.htm");
  if (GetFileAttributesW(Help.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Dialogs::ShowError(Handle(), "Файл помощи не найден!");
    return;
  }
  ShellExecuteW(Handle(), nullptr, Help.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TMainForm::AboutBTNClick() {}

void TMainForm::FormShow() {
  SetText(VersionLabel, "v1.0.2");
  ShowPage(TPage::ScanPathesTab);
}

bool TMainForm::FormClose() { return true; }

// --- messages ---

void TMainForm::Command(int Id) {
  switch (Id) {
    case cmdScan:
      ScanBTNClick();
      break;
    case cmdSave:
      SaveBTNClick();
      break;
    case cmdExit:
      ExitBTNClick();
      break;
    case cmdAddFolder:
      Addfolder1Click();
      break;
    case cmdDeleteArea:
      Delete1Click();
      break;
    case cmdRefresh:
      Reftesh1Click();
      break;
    case cmdScanShow:
      ScanShowBTNClick();
      break;
    case cmdReportShow:
      ReportShowBTNClick();
      break;
    case cmdOptionsShow:
      OptionsShowBTNClick();
      break;
    case cmdHelp:
      HelpBTNClick();
      break;
    case cmdAbout:
      AboutBTNClick();
      break;
    case cmdDelFile:
      DelClick();
      break;
  }
}

LRESULT TMainForm::Notify(NMHDR* Header) {
  if (Header->hwndFrom == ScanList && Header->code == LVN_GETDISPINFOW) {
    auto* Info = reinterpret_cast<NMLVDISPINFOW*>(Header);
    const int Row = Info->item.iItem;
    if (Row < 0 || Row >= static_cast<int>(Results.size())) return 0;
    const TResultRow& Result = Results[static_cast<size_t>(Row)];
    if (Info->item.mask & LVIF_TEXT) {
      DisplayText = Wide(Result.Caption);
      lstrcpynW(Info->item.pszText, DisplayText.c_str(), Info->item.cchTextMax);
    }
    if (Info->item.mask & LVIF_IMAGE) Info->item.iImage = Result.Image;
    return 0;
  }
  if (Header->code == NM_DBLCLK) {
    if (Header->hwndFrom == PathList) ScanBTNClick();
    if (Header->hwndFrom == ScanList) ScanListDblClick();
  }
  return 0;
}

void TMainForm::ContextMenu(HWND List, POINT At) {
  if (At.x == -1 && At.y == -1) {  // from the keyboard: under the selected row
    RECT Row{};
    const int Selected = ListView_GetNextItem(List, -1, LVNI_SELECTED);
    if (Selected >= 0) ListView_GetItemRect(List, Selected, &Row, LVIR_LABEL);
    At = {Row.left, Row.bottom};
    ClientToScreen(List, &At);
  }
  HMENU Menu = nullptr;
  if (List == PathList) Menu = PathMenu;
  if (List == ScanList) {
    DelMenuPopup();
    if (DelVisible) Menu = DelMenu;
  }
  if (Menu) TrackPopupMenu(Menu, TPM_RIGHTBUTTON, At.x, At.y, 0, Handle(), nullptr);
}

LRESULT TMainForm::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_COMMAND:
      Command(LOWORD(WParam));
      return 0;
    case WM_NOTIFY:
      return Notify(reinterpret_cast<NMHDR*>(LParam));
    case WM_CONTEXTMENU:
      ContextMenu(reinterpret_cast<HWND>(WParam),
                  {static_cast<short>(LOWORD(LParam)), static_cast<short>(HIWORD(LParam))});
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT Paint;
      HDC Dc = BeginPaint(Handle(), &Paint);
      PaintHeader(Dc, {0, 0});
      EndPaint(Handle(), &Paint);
      return 0;
    }
    case WM_DRAWITEM: {
      auto* Item = reinterpret_cast<DRAWITEMSTRUCT*>(LParam);
      if (Item->hwndItem != VersionLabel) break;
      // The label is a window of the header band: the band behind it, then its text.
      RECT Place;
      GetWindowRect(VersionLabel, &Place);
      MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&Place), 2);
      const int Saved = SaveDC(Item->hDC);
      PaintHeader(Item->hDC, {Place.left, Place.top});
      RestoreDC(Item->hDC, Saved);
      SetBkMode(Item->hDC, TRANSPARENT);
      SetTextColor(Item->hDC, RGB(255, 255, 255));
      SelectObject(Item->hDC, NamedFont(L"Arial", 10, false, Dpi));
      std::wstring Text = Wide(GetText(VersionLabel));
      DrawTextW(Item->hDC, Text.c_str(), -1, &Item->rcItem, DT_SINGLELINE | DT_NOPREFIX);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      // The read-only report stays white, as the lists.
      if (reinterpret_cast<HWND>(LParam) == ReportMemo) {
        SetBkColor(reinterpret_cast<HDC>(WParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_SHOWWINDOW:
      if (WParam && !Shown) {
        Shown = true;
        FormShow();
      }
      break;
    case WM_CLOSE:
      if (FormClose()) DestroyWindow(Handle());
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      const RECT* Suggested = reinterpret_cast<RECT*>(LParam);
      SetWindowPos(Handle(), nullptr, Suggested->left, Suggested->top,
                   Suggested->right - Suggested->left, Suggested->bottom - Suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
  }
  return TWindow::HandleMessage(Message, WParam, LParam);
}

}  // namespace fq::app
