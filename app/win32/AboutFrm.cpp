/*
 * Fills the about dialog with controls when it is initialised and answers the messages that give
 * some of them a special look: a title drawn in two colours, an underlined blue address with a
 * hand cursor, and a logo fetched again when the DPI changes. SetVersion only stores its text, so
 * it has to be called before the controls are created. A click on the address goes through
 * OpenLink, which the constructor points at ShellExecuteW.
 */
#include "AboutFrm.h"

#include "DialogTemplates.h"
#include "uDialogLayout.h"
#include "uImages.h"

namespace fq::app {

namespace {
constexpr int FormWidth = 340;
constexpr int FormHeight = 232;
constexpr COLORREF LinkColour = RGB(0, 0, 255);
constexpr COLORREF SecondHalfColour = RGB(208, 16, 16);

// The UI font of Window, underlined; made once per size.
HFONT UnderlinedFont(HWND Window) {
  // The font is kept in a static and shared between calls, so callers must not delete it. It is
  // made again only when the window's font height differs from the last one, as after a change of
  // DPI.
  LOGFONTW Face{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0)), sizeof Face, &Face);
  static HFONT Made = nullptr;
  static LONG MadeHeight = 0;
  if (!Made || MadeHeight != Face.lfHeight) {
    Face.lfUnderline = TRUE;
    Made = CreateFontIndirectW(&Face);
    MadeHeight = Face.lfHeight;
  }
  return Made;
}
}  // namespace

TAboutForm::TAboutForm()
    : TDialog(IDD_ABOUTFORM), OpenLink([](const std::string& Link) {
        ShellExecuteW(nullptr, L"open", Wide(Link).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      }) {}

std::string TAboutForm::ContactAddress() { return "support@ferroquill.example"; }

void TAboutForm::SetVersion(const std::string& Text) { Version = Text; }

void TAboutForm::CreateControls() {
  HWND Dialog = Handle();
  const UINT Dpi = WindowDpi(Dialog);
  SizeDialog(Dialog, FormWidth, FormHeight);
  // The right edge lies at 340 - 87 + 75 = 328, which leaves the same margin of 12 as on the left.
  AddControl(Dialog, WC_BUTTONW, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, idBitBtn1, FormWidth - 87,
             196, 75, 25);
  AddControl(Dialog, WC_STATICW, "", SS_ICON | SS_REALSIZECONTROL, idLogo, 12, 10, 48, 48);
  // Needs the idLogo control created just above, because the icon is sent to it by its id.
  SetLogo(Dpi);
  // "FerroQuill Antivirus" in large bold letters, the second word in red: drawn by the form.
  HWND Title = AddControl(Dialog, WC_STATICW, "FerroQuill Antivirus", SS_OWNERDRAW, idTitle, 70, 10,
                          FormWidth - 80, 48);
  // The form paints this control itself; the font is stored here so that DrawTitle can get it back
  // with WM_GETFONT.
  SendMessageW(Title, WM_SETFONT, reinterpret_cast<WPARAM>(NamedFont(L"Arial", 24, true, Dpi)),
               FALSE);
  AddControl(Dialog, WC_STATICW, "", SS_ETCHEDHORZ, -1, 8, 66, FormWidth - 16, 2);

  HWND VersionLabel =
      AddControl(Dialog, WC_STATICW, Version, SS_LEFT, idLabel1, 12, 74, FormWidth - 24, 18);
  SendMessageW(VersionLabel, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(Dpi, true)), FALSE);
  constexpr DWORD Sunken = SS_LEFT | SS_SUNKEN | SS_CENTERIMAGE;
  AddControl(Dialog, WC_STATICW, " Автор: команда разработчиков FerroQuill", Sunken, -1, 12, 98,
             FormWidth - 24, 20);
  AddControl(Dialog, WC_STATICW, " Дата обновления: 16.11.2008", Sunken, -1, 12, 124,
             FormWidth - 24, 20);
  AddControl(Dialog, WC_STATICW, "EMail:", SS_LEFT, -1, 12, 152, 44, 18);
  // Without SS_NOTIFY a static control sends no STN_CLICKED, and the address could not be clicked.
  HWND Link = AddControl(Dialog, WC_STATICW, ContactAddress(), SS_LEFT | SS_NOTIFY, idLabel5, 58,
                         152, 200, 18);
  SendMessageW(Link, WM_SETFONT, reinterpret_cast<WPARAM>(UnderlinedFont(Link)), FALSE);
  HWND Maker =
      AddControl(Dialog, WC_STATICW, "© FerroQuill Software, 2008", SS_LEFT, -1, 12, 200, 200, 18);
  // Disabling the label makes Windows draw its text greyed.
  EnableWindow(Maker, FALSE);
  FocusFirstControl(Dialog);
}

void TAboutForm::DrawTitle(const DRAWITEMSTRUCT& Item) const {
  FillRect(Item.hDC, &Item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const std::wstring First = L"FerroQuill ";
  const std::wstring Second = L"Antivirus";
  // A system without Arial substitutes a wider face: the title then shrinks to its room.
  const HFONT Font = reinterpret_cast<HFONT>(SendMessageW(Item.hwndItem, WM_GETFONT, 0, 0));
  const HGDIOBJ Old = SelectObject(Item.hDC, Font);
  SIZE Whole{};
  GetTextExtentPoint32W(Item.hDC, (First + Second).c_str(),
                        static_cast<int>(First.size() + Second.size()), &Whole);
  const LONG Room = Item.rcItem.right - Item.rcItem.left;
  HFONT Narrowed = nullptr;
  if (Whole.cx > Room) {
    LOGFONTW Face{};
    GetObjectW(Font, sizeof Face, &Face);
    // Scales the height by the ratio of room to width: a height of -32 with 260 available and 325
    // needed becomes -26. The sign survives, so it still means character height.
    Face.lfHeight = MulDiv(Face.lfHeight, Room, Whole.cx);
    Narrowed = CreateFontIndirectW(&Face);
    SelectObject(Item.hDC, Narrowed);
  }
  SetBkMode(Item.hDC, TRANSPARENT);
  RECT Place = Item.rcItem;
  constexpr UINT Format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  SetTextColor(Item.hDC, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(Item.hDC, First.c_str(), static_cast<int>(First.size()), &Place, Format);
  SIZE FirstSize{};
  // Measured with whichever font is selected now, narrowed or not, so the second word starts right
  // where the first ends. The blank at the end of First makes the gap.
  GetTextExtentPoint32W(Item.hDC, First.c_str(), static_cast<int>(First.size()), &FirstSize);
  Place.left += FirstSize.cx;
  SetTextColor(Item.hDC, SecondHalfColour);
  DrawTextW(Item.hDC, Second.c_str(), static_cast<int>(Second.size()), &Place, Format);
  // A font must not be deleted while it is selected into a device context, so the old one goes
  // back first. Only the narrowed copy belongs to this method.
  SelectObject(Item.hDC, Old);
  if (Narrowed) DeleteObject(Narrowed);
}

void TAboutForm::SetLogo(UINT Dpi) {
  SendMessageW(Item(idLogo), STM_SETICON, reinterpret_cast<WPARAM>(LogoIcon(Scaled(48, Dpi))), 0);
}

void TAboutForm::DpiChanged(UINT NewDpi) { SetLogo(NewDpi); }

INT_PTR TAboutForm::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_INITDIALOG:
      CreateControls();
      // FALSE tells the dialog manager to leave the focus where CreateControls put it.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(WParam) == idLabel5 && HIWORD(WParam) == STN_CLICKED) Label5Click();
      // Esc and the window's close button arrive as IDCANCEL and close the dialog just as OK does.
      if (LOWORD(WParam) == idBitBtn1 || LOWORD(WParam) == IDCANCEL) BitBtn1Click();
      return TRUE;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(LParam) != Item(idLabel5)) break;
      SetTextColor(reinterpret_cast<HDC>(WParam), LinkColour);
      SetBkMode(reinterpret_cast<HDC>(WParam), TRANSPARENT);
      // For this message a dialog procedure returns the background brush directly. It is a system
      // brush, so nobody has to free it.
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(WParam) != Item(idLabel5)) break;
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      // Here the result has to go through DWLP_MSGRESULT, as the return value only says that the
      // message was handled. TRUE stops further processing, which could set the arrow cursor
      // again.
      SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_DRAWITEM:
      if (WParam != idTitle) break;
      DrawTitle(*reinterpret_cast<const DRAWITEMSTRUCT*>(LParam));
      return TRUE;
    default:
      break;
  }
  return TDialog::HandleMessage(Message, WParam, LParam);
}

void TAboutForm::Label5Click() { OpenLink("mailto:" + ContactAddress()); }

void TAboutForm::BitBtn1Click() { Close(IDOK); }

}  // namespace fq::app
