/*
 * Connects the main window to Core: buttons, menus, keys and list events become calls on Core, and
 * Core calls back through the view methods to change the controls. Results are not copied into the
 * list view, which asks for the text of a row when it draws it, while areas, quarantine entries
 * and the report are written into their controls. HandleMessage is the entry for window messages
 * and sends commands to Command and notifications to Notify. Ticker drives Core.Tick until the
 * window is destroyed. Closing goes through WM_CLOSE, which is repeated by CloseRetry until
 * Core.FormClose agrees.
 */
#include "uMain.h"

#include "FileDialogs.h"
#include "InstanceChannel.h"
#include "NavPane.h"
#include "WinApi.h"
#include "avReport.h"
#include "uDialogs.h"

namespace fq::app {

namespace {

// Posted to itself for each later start's argument kept in SecondStarts.
constexpr UINT WM_SECOND_START = WM_APP + 0x101;

}  // namespace

TMainForm::TMainForm(std::string ProgramDir)
    : Core(*this, std::move(ProgramDir)), Ticker([this] { Core.Tick(); }), CloseRetry([this] {
        // Stopped first, so one start of the timer posts one WM_CLOSE; a further refusal there
        // starts it again.
        CloseRetry.Stop();
        PostMessageW(Handle(), WM_CLOSE, 0, 0);
      }) {
  InitUi();
  OpenDocument = [this](const std::string& Path) {
    const auto Result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(Handle(), nullptr, Wide(Path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success by a value above 32; lower values are error codes.
    return Result > 32;
  };
  BuildWindow();
  // Started once the controls exist, because a tick runs Core, which may call back into the view
  // methods.
  Ticker.Start(static_cast<UINT>(TMainCore::TickInterval.count()));
}

TMainForm::~TMainForm() {
  Ticker.Stop();
  CloseRetry.Stop();
  // A popup menu that is not attached to a window is not destroyed with it.
  if (PathMenu) DestroyMenu(PathMenu);
}

void TMainForm::Show(int ShowCommand) {
  ShowWindow(Handle(), ShowCommand);
  UpdateWindow(Handle());
}

// Needs the finished window, as its handle is what the channel publishes. A channel that does not
// listen is reported to Core and the program goes on.
void TMainForm::TakeSecondStarts(TInstanceChannel& Channel) {
  Channel.Publish(Handle());
  if (!Channel.Listening()) Core.SecondStartChannelFailed();
}

// The window (or the dialog open over it) comes to the front, restored if minimised.
void TMainForm::SecondStart(const std::string& Argument) {
  // Restoring is limited to a minimised window, because SW_RESTORE would also shrink a maximised
  // one.
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  // While a modal dialog is open the main window is disabled; the last active popup is then that
  // dialog, otherwise the window itself.
  SetForegroundWindow(GetLastActivePopup(Handle()));
  Core.SecondStart(Argument);
}

bool TMainForm::PreTranslate(MSG& Message) {
  // Must come before IsDialogMessageW, which would take Enter for the dialog's default button.
  // Returning true tells the message loop to skip its own dispatch.
  if (Message.message == WM_KEYDOWN && Message.wParam == VK_RETURN && Message.hwnd == PathList) {
    ScanBTNClick();
    return true;
  }
  return IsDialogMessageW(Handle(), &Message);
}

int TMainForm::SelectedPathRow() const { return ListView_GetNextItem(PathList, -1, LVNI_SELECTED); }

int TMainForm::SelectedResultRow() const {
  return ListView_GetNextItem(ScanList, -1, LVNI_SELECTED);
}

// The row numbers in ascending order, empty for no selection. Each search starts after the row
// found last: with rows 2 and 5 selected it goes from -1 to 2, then 5, then -1, which ends it.
std::vector<int> TMainForm::SelectedRows(HWND List) {
  std::vector<int> Rows;
  for (int Row = ListView_GetNextItem(List, -1, LVNI_SELECTED); Row >= 0;
       Row = ListView_GetNextItem(List, Row, LVNI_SELECTED))
    Rows.push_back(Row);
  return Rows;
}

// --- handlers ---

void TMainForm::ScanBTNClick() { Core.ScanBTNClick(SelectedPathRow()); }

void TMainForm::SaveBTNClick() { Core.SaveBTNClick(); }

// Posted rather than closed directly, so the button takes the same way out as the window's close
// box, including the wait for a running scan.
void TMainForm::ExitBTNClick() { PostMessageW(Handle(), WM_CLOSE, 0, 0); }

void TMainForm::ScanShowBTNClick() { Core.ScanShowBTNClick(); }

void TMainForm::ReportShowBTNClick() { Core.ReportShowBTNClick(); }

void TMainForm::OptionsShowBTNClick() {
  // Core is asked first, even with no dialog installed, and its refusal keeps the dialog shut.
  if (Core.OptionsShowBTNClick() && ShowOptionsDialog) ShowOptionsDialog();
}

void TMainForm::Addfolder1Click() {
  if (ShowAddFolderDialog) ShowAddFolderDialog();
}

void TMainForm::Delete1Click() { Core.Delete1Click(SelectedPathRow()); }

void TMainForm::Reftesh1Click() { Core.Reftesh1Click(); }

// Keeps the offer in DelOffer, from which ContextMenu builds the popup right after this call.
void TMainForm::DelMenuPopup() { DelOffer = Core.DelMenuOffer(SelectedRows(ScanList)); }

void TMainForm::DelClick() { Core.DelClick(SelectedRows(ScanList)); }

void TMainForm::QuarantineClick() { Core.QuarantineClick(SelectedRows(ScanList)); }

void TMainForm::QuarantineShowBTNClick() { Core.QuarantineShowBTNClick(); }

void TMainForm::RestoreBTNClick() { Core.RestoreClick(SelectedRows(QuarantineList)); }

void TMainForm::RestoreToBTNClick() { Core.RestoreToClick(SelectedRows(QuarantineList)); }

void TMainForm::DeleteEntryBTNClick() { Core.QuarantineDeleteClick(SelectedRows(QuarantineList)); }

void TMainForm::ScanListDblClick() {
  const auto Text = Core.RowDetail(SelectedResultRow());
  // No text for the row, or no dialog installed, means that the double click does nothing.
  if (Text && ShowInformationDialog) ShowInformationDialog(*Text);
}

void TMainForm::HelpBTNClick() { Core.HelpBTNClick(); }

void TMainForm::AboutBTNClick() {
  if (ShowAboutDialog) ShowAboutDialog();
}

void TMainForm::FormShow() {
  SetText(VersionLabel, ProgramVersion);
  // The label is drawn in WM_DRAWITEM from its window text, so it has to be told to draw again
  // after the text changes.
  InvalidateRect(VersionLabel, nullptr, FALSE);
  Core.FormShow();
}

// --- TMainView ---

void TMainForm::ResultRowsAppended(std::size_t) {
  // A virtual list: only the count changes; rows are asked for when drawn.
  const int Count = static_cast<int>(Core.ResultRows().size());
  // The flags keep the list from redrawing rows that did not change and from moving by itself; the
  // next line then scrolls to the newest row.
  ListView_SetItemCountEx(ScanList, Count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  if (Count > 0) ListView_EnsureVisible(ScanList, Count - 1, FALSE);
}

// Without flags the list repaints fully, which removes the old rows from the screen.
void TMainForm::ResultRowsCleared() { ListView_SetItemCountEx(ScanList, 0, 0); }

void TMainForm::ResultRowChanged(std::size_t Row) {
  // The list holds no text for the row, so redrawing it makes it ask Notify for the new content.
  ListView_RedrawItems(ScanList, static_cast<int>(Row), static_cast<int>(Row));
}

// Adds the lines from index First to the end of the memo. ReportReplaced uses it with 0 after
// emptying the memo.
void TMainForm::AppendReportText(std::size_t First) {
  const TReportLines& Report = Core.Report();
  if (First >= Report.Count()) return;
  std::string Text;
  for (std::size_t I = First; I < Report.Count(); ++I) {
    if (I > 0) Text += "\r\n";
    Text += Report.Line(I);
  }
  const std::wstring Wide16 = Wide(Text);
  const LRESULT End = GetWindowTextLengthW(ReportMemo);
  // An empty selection at the end turns the replacement below into an insertion there. End counts
  // UTF-16 units, as the edit control does, not the bytes of the UTF-8 text.
  SendMessageW(ReportMemo, EM_SETSEL, static_cast<WPARAM>(End), End);
  SendMessageW(ReportMemo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide16.c_str()));
  // The caret to the start of the last line: the memo shows the newest lines from their
  // beginning, not scrolled to the end of a long one.
  const LRESULT LastLine = SendMessageW(ReportMemo, EM_GETLINECOUNT, 0, 0) - 1;
  const LRESULT LastStart =
      SendMessageW(ReportMemo, EM_LINEINDEX, static_cast<WPARAM>(LastLine), 0);
  SendMessageW(ReportMemo, EM_SETSEL, static_cast<WPARAM>(LastStart), LastStart);
  SendMessageW(ReportMemo, EM_SCROLLCARET, 0, 0);
}

void TMainForm::ReportLinesAppended(std::size_t First) { AppendReportText(First); }

void TMainForm::ReportReplaced() {
  SetWindowTextW(ReportMemo, L"");
  AppendReportText(0);
}

void TMainForm::ShowStatus(const std::string& Text) {
  SetText(ScanFile, Text);
  RECT Shown;
  GetClientRect(ScanFile, &Shown);
  // Laying out is costly for a text that changes often, so it runs just when the height the text
  // needs differs from the present one. A client rectangle starts at 0, so its bottom is the
  // height.
  if (StatusLineHeight() != Shown.bottom) LayOut();  // the results list gives way
}

void TMainForm::ShowProgress(const std::string& Text) { SetText(ScanProgress, Text); }

// The state passed in is not used: caption, picture and the save button are read back from Core,
// which must have changed its state before it calls this.
void TMainForm::ScanStateChanged(TScanState) {
  SetText(ScanBTN, Core.ScanButtonCaption());
  SendMessageW(ScanBTN, BM_SETIMAGE, IMAGE_ICON,
               reinterpret_cast<LPARAM>(ButtonIcon(Core.ScanButtonImage(), Dpi)));
  EnableWindow(SaveBTN, Core.SaveEnabled());
}

void TMainForm::ShowPage(TPage Shown) {
  // Kept in the member as well, since the choice outlives this call; the visibility of the
  // controls below follows from it.
  Page = Shown;
  const int Areas = Page == TPage::ScanAreas ? SW_SHOW : SW_HIDE;
  const int Scanning = Page == TPage::Scanning ? SW_SHOW : SW_HIDE;
  ShowWindow(PathList, Areas);
  ShowWindow(ScanList, Scanning);
  ShowWindow(ScanFile, Scanning);
  ShowWindow(ScanProgress, Scanning);
  ShowWindow(ReportMemo, Page == TPage::Report ? SW_SHOW : SW_HIDE);
  const int Quarantine = Page == TPage::Quarantine ? SW_SHOW : SW_HIDE;
  for (HWND Control : {QuarantineList, RestoreBTN, RestoreToBTN, DeleteEntryBTN})
    ShowWindow(Control, Quarantine);
}

void TMainForm::ScanAreasChanged() {
  // Drawing is off while the rows are replaced, to avoid flicker. Turning it on again does not
  // repaint what changed, so the list is invalidated afterwards.
  SendMessageW(PathList, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(PathList);
  for (const TAreaRow& Row : Core.ScanAreas()) {
    std::wstring Text = Wide(Row.Caption);
    LVITEMW Item{};
    Item.mask = LVIF_TEXT | LVIF_IMAGE;
    // The current count puts the row at the end, so rows keep the order of Core.ScanAreas(). Core
    // is later given the selected area by its row number.
    Item.iItem = ListView_GetItemCount(PathList);
    Item.pszText = Text.data();
    Item.iImage = Row.Image;
    ListView_InsertItem(PathList, &Item);
  }
  SendMessageW(PathList, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(PathList, nullptr, TRUE);
}

// For errors and warnings the result is true once the box is closed; for a question it is the
// answer, true for Yes.
bool TMainForm::ShowMessage(const TMessage& Message) {
  switch (Message.Kind) {
    case TMessage::TKind::Error:
      Dialogs::ShowError(Handle(), Message.Text);
      return true;
    case TMessage::TKind::Warning:
      Dialogs::ShowWarning(Handle(), Message.Text);
      return true;
    case TMessage::TKind::Question:
      return Dialogs::AskYesCancel(Handle(), Message.Text);
  }
  return false;
}

void TMainForm::Beep() { MessageBeep(MB_ICONASTERISK); }

std::string TMainForm::AskResultsFileName() {
  return Dialogs::AskSaveFileName(Handle(), ReportSaveDialog);
}

// Over the options dialog, whose button asks for it.
std::string TMainForm::AskBundleFileName() {
  return Dialogs::AskOpenFileName(GetLastActivePopup(Handle()), BundleFileType);
}

bool TMainForm::ShowDocument(const std::string& Path) { return OpenDocument(Path); }

void TMainForm::QuarantineRowsChanged() {
  SendMessageW(QuarantineList, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(QuarantineList);
  for (const TQuarantineRow& Row : Core.QuarantineRows()) {
    LVITEMW Item{};
    Item.mask = LVIF_TEXT | LVIF_IMAGE;
    Item.iItem = ListView_GetItemCount(QuarantineList);
    Item.iImage = Row.Image;
    int Column = 0;
    for (const std::string* Text : {&Row.Name, &Row.OriginalPath, &Row.Virus, &Row.Date}) {
      std::wstring Shown = Wide(*Text);
      // The first column creates the row. The others can just be set on a row that exists, so Name
      // has to come first in the list above.
      if (Column == 0) {
        Item.pszText = Shown.data();
        ListView_InsertItem(QuarantineList, &Item);
      } else {
        ListView_SetItemText(QuarantineList, Item.iItem, Column, Shown.data());
      }
      ++Column;
    }
  }
  SendMessageW(QuarantineList, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(QuarantineList, nullptr, TRUE);
  // Deleting the rows also removed the selection, so the buttons have to be worked out again.
  SetQuarantineButtons();
}

// Runs after a refill and on item changes in the list, so the buttons follow the selection without
// a state of their own.
void TMainForm::SetQuarantineButtons() {
  const TQuarantineButtons Enabled = Core.QuarantineButtons(SelectedRows(QuarantineList));
  EnableWindow(RestoreBTN, Enabled.Restore);
  EnableWindow(RestoreToBTN, Enabled.RestoreTo);
  EnableWindow(DeleteEntryBTN, Enabled.Delete);
}

std::string TMainForm::AskRestoreFolder() {
  return Dialogs::AskFolder(Handle(), TxtRestoreFolderTitle);
}

// A modal dialog or box owned by the window disables it while it is open.
bool TMainForm::DialogOpen() const { return !IsWindowEnabled(Handle()); }

// --- messages ---

void TMainForm::Command(int Id) {
  // Menu items and buttons share these identifiers, so one action has one handler wherever it was
  // chosen. An identifier not listed here does nothing.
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
    case cmdQuarantineFile:
      QuarantineClick();
      break;
    case cmdQuarantineShow:
      QuarantineShowBTNClick();
      break;
    case cmdRestore:
      RestoreBTNClick();
      break;
    case cmdRestoreTo:
      RestoreToBTNClick();
      break;
    case cmdDeleteEntry:
      DeleteEntryBTNClick();
      break;
  }
}

LRESULT TMainForm::Notify(NMHDR* Header) {
  if (Header->hwndFrom == ScanList && Header->code == LVN_GETDISPINFOW) {
    auto* Info = reinterpret_cast<NMLVDISPINFOW*>(Header);
    const auto& Rows = Core.ResultRows();
    const int Row = Info->item.iItem;
    // The row comes from the list's own count, which can differ from Core's rows for a moment, so
    // it is checked before indexing.
    if (Row < 0 || Row >= static_cast<int>(Rows.size())) return 0;
    const TResultRow& Result = Rows[static_cast<size_t>(Row)];
    if (Info->item.mask & LVIF_TEXT) {
      DisplayText = Wide(Result.Text);
      // Copies at most cchTextMax characters including the terminator, so a long text is cut to
      // fit the list's buffer.
      lstrcpynW(Info->item.pszText, DisplayText.c_str(), Info->item.cchTextMax);
    }
    // The mask says what the list wants this time; other fields are left alone.
    if (Info->item.mask & LVIF_IMAGE) Info->item.iImage = Result.Image;
    return 0;
  }
  if (Header->hwndFrom == QuarantineList && Header->code == LVN_ITEMCHANGED) {
    // A selection change arrives as an item change too. With several rows selected at once this
    // can run once per row, with the last run giving the final state.
    SetQuarantineButtons();
    return 0;
  }
  // Ctrl+A selects every row of a list that takes several (the list view itself does not).
  if (Header->code == LVN_KEYDOWN && reinterpret_cast<NMLVKEYDOWN*>(Header)->wVKey == 'A' &&
      GetKeyState(VK_CONTROL) < 0 &&
      !(GetWindowLongW(Header->hwndFrom, GWL_STYLE) & LVS_SINGLESEL)) {
    // Index -1 applies the state to the whole list in one message.
    ListView_SetItemState(Header->hwndFrom, -1, LVIS_SELECTED, LVIS_SELECTED);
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
    // With no row selected the rectangle stays zero and the menu opens at the list's top left
    // corner.
    if (Selected >= 0) ListView_GetItemRect(List, Selected, &Row, LVIR_LABEL);
    At = {Row.left, Row.bottom};
    // Row positions are relative to the list, while TrackPopupMenu wants screen coordinates, as a
    // mouse click already gives.
    ClientToScreen(List, &At);
  }
  // The chosen item comes back as WM_COMMAND to the window and is handled in Command.
  if (List == PathList) TrackPopupMenu(PathMenu, TPM_RIGHTBUTTON, At.x, At.y, 0, Handle(), nullptr);
  if (List == ScanList) {
    // The results popup holds the items offered for this selection, or does not open.
    DelMenuPopup();
    if (DelOffer.empty()) return;
    // Built anew because the offer depends on the selected rows, and destroyed once the popup
    // closes. The choice has been posted as a command by then, so it does not need the menu.
    HMENU Menu = BuildMenu(DelMenuItems(), &DelOffer);
    TrackPopupMenu(Menu, TPM_RIGHTBUTTON, At.x, At.y, 0, Handle(), nullptr);
    DestroyMenu(Menu);
  }
}

LRESULT TMainForm::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_COMMAND:
      Command(LOWORD(WParam));
      return 0;
    case WM_NOTIFY:
      return Notify(reinterpret_cast<NMHDR*>(LParam));
    case WM_CONTEXTMENU:
      // The casts keep the sign: a monitor left of the main one has negative positions, and 0xFFFF
      // from the keyboard must become -1 for the test in ContextMenu.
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
      // Converts from screen to window coordinates; the count of 2 treats the rectangle as its two
      // corner points.
      MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&Place), 2);
      // Drawing the band may leave other settings in the device context; they are undone before
      // the text is drawn.
      const int Saved = SaveDC(Item->hDC);
      // The label's own place in the window is passed where WM_PAINT passes 0, 0, so that the part
      // of the band behind the label continues the rest.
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
        // The brush fills the control, but text is drawn on the background colour, so both have to
        // be set to the same one. The system brush is shared and must not be deleted.
        SetBkColor(reinterpret_cast<HDC>(WParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_SHOWWINDOW:
      // WParam is nonzero when the window is being shown. The flag limits the start-up work in
      // FormShow to the first showing, as hiding and showing again also sends this message.
      if (WParam && !Shown) {
        Shown = true;
        FormShow();
      }
      break;
    case WM_COPYDATA:
      // The sending start waits for the answer: the argument is acted on once it has it.
      if (auto Argument = TInstanceChannel::Received(*reinterpret_cast<COPYDATASTRUCT*>(LParam))) {
        SecondStarts.push_back(std::move(*Argument));
        // The message carries no data; it stands for one entry of the queue, so arguments are
        // handled in the order they came.
        PostMessageW(Handle(), WM_SECOND_START, 0, 0);
        return TRUE;
      }
      break;
    case WM_SECOND_START:
      if (!SecondStarts.empty()) {
        const std::string Argument = std::move(SecondStarts.front());
        // Removed before it is acted on: should the handling run a message loop of its own, the
        // next posted message finds the next argument and not this one again.
        SecondStarts.pop_front();
        SecondStart(Argument);
      }
      return 0;
    case WM_CLOSE:
      // A running scan is stopped first; while it winds down the window asks again shortly.
      if (Core.FormClose())
        DestroyWindow(Handle());
      else
        CloseRetry.Start(static_cast<UINT>(TMainCore::CloseRetryInterval.count()));
      // Handled here in both cases, because the default handling would destroy the window even
      // when Core has asked to wait.
      return 0;
    case WM_DESTROY:
      // Stops the ticks before the child controls go, which happens after this message.
      Ticker.Stop();
      // Ends the message loop in wWinMain; the 0 becomes the exit code of the program.
      PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED:
      // The low word holds the new DPI, and LParam points to the window rectangle that Windows
      // proposes for it.
      DpiChanged(LOWORD(WParam), *reinterpret_cast<const RECT*>(LParam));
      return 0;
  }
  // Reached by messages not listed above and by those cases that break, which leaves them their
  // default handling.
  return TWindow::HandleMessage(Message, WParam, LParam);
}

}  // namespace fq::app
