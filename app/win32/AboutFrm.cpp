#include "AboutFrm.h"

#include <commctrl.h>
#include <shellapi.h>

#include "fqWide.h"

namespace fq::app::win32 {

namespace {
constexpr int FormWidth = 340;
constexpr int FormHeight = 232;
constexpr COLORREF LinkColour = RGB(0, 0, 255);
constexpr COLORREF SecondHalfColour = RGB(208, 16, 16);
}  // namespace

TAboutForm::TAboutForm()
    : OpenLink([](const std::string& Link) {
        ShellExecuteW(nullptr, L"open", platform::Wide(Link).c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
      }) {}

TAboutForm::~TAboutForm() {
  if (TitleFont) DeleteObject(TitleFont);
  if (LinkFont) DeleteObject(LinkFont);
}

void TAboutForm::Create(HWND Owner) {
  TDialogForm::Create(Owner, "О программе", FormWidth, FormHeight);
}

std::string TAboutForm::ContactAddress() { return "support@ferroquill.example"; }

void TAboutForm::CreateControls() {
  AddControl(WC_BUTTONW, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, idBitBtn1, FormWidth - 87, 196, 75,
             25);
  HWND Logo = AddControl(WC_STATICW, "", SS_ICON | SS_REALSIZECONTROL, idLogo, 12, 10, 48, 48);
  SendMessageW(Logo, STM_SETICON, reinterpret_cast<WPARAM>(LogoIcon(Px(48))), 0);
  // "FerroQuill Antivirus" in large bold letters, the second word in red: drawn by the form.
  HWND Title = AddControl(WC_STATICW, "FerroQuill Antivirus", SS_OWNERDRAW, idTitle, 70, 10,
                          FormWidth - 80, 48);
  TitleFont = ScaledFont(Hwnd, "Arial", 18, FW_BOLD, false);
  SendMessageW(Title, WM_SETFONT, reinterpret_cast<WPARAM>(TitleFont), FALSE);
  AddControl(WC_STATICW, "", SS_ETCHEDHORZ, -1, 8, 66, FormWidth - 16, 2);

  HWND Version =
      AddControl(WC_STATICW, "Версия 1.0.2", SS_LEFT, idLabel1, 12, 74, FormWidth - 24, 18);
  SetBoldFont(Version);
  AddControl(WC_STATICW, "Автор: команда разработчиков FerroQuill",
             SS_LEFT | SS_SUNKEN | SS_CENTERIMAGE, -1, 12, 98, FormWidth - 24, 20);
  AddControl(WC_STATICW, "Дата обновления: 16.11.2008", SS_LEFT | SS_SUNKEN | SS_CENTERIMAGE, -1,
             12, 124, FormWidth - 24, 20);
  AddControl(WC_STATICW, "EMail:", SS_LEFT, -1, 12, 152, 44, 18);
  HWND Link =
      AddControl(WC_STATICW, ContactAddress(), SS_LEFT | SS_NOTIFY, idLabel5, 58, 152, 200, 18);
  LOGFONTW Face{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Link, WM_GETFONT, 0, 0)), sizeof Face, &Face);
  Face.lfUnderline = TRUE;
  LinkFont = CreateFontIndirectW(&Face);
  SendMessageW(Link, WM_SETFONT, reinterpret_cast<WPARAM>(LinkFont), FALSE);
  HWND Maker = AddControl(WC_STATICW, "© FerroQuill Software, 2008", SS_LEFT, -1, 12, 200, 200, 18);
  EnableWindow(Maker, FALSE);
}

void TAboutForm::SetVersionText(const std::string& Text) { SetWindowText(Control(idLabel1), Text); }

void TAboutForm::Command(int Id, int Code, HWND /*Control*/) {
  if (Id == idBitBtn1 || Id == IDCANCEL) BitBtn1Click();
  if (Id == idLabel5 && Code == STN_CLICKED) Label5Click();
}

bool TAboutForm::Message(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
  if (Msg == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(LParam) == Control(idLabel5)) {
    const auto Dc = reinterpret_cast<HDC>(WParam);
    SetTextColor(Dc, LinkColour);
    SetBkMode(Dc, TRANSPARENT);
    Result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    return true;
  }
  if (Msg == WM_SETCURSOR && reinterpret_cast<HWND>(WParam) == Control(idLabel5)) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    Result = TRUE;
    return true;
  }
  if (Msg == WM_DRAWITEM && WParam == idTitle) {
    const auto& Item = *reinterpret_cast<const DRAWITEMSTRUCT*>(LParam);
    FillRect(Item.hDC, &Item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ Old = SelectObject(Item.hDC, TitleFont);
    SetBkMode(Item.hDC, TRANSPARENT);
    RECT Place = Item.rcItem;
    const std::wstring First = L"FerroQuill ";
    const std::wstring Second = L"Antivirus";
    SetTextColor(Item.hDC, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(Item.hDC, First.c_str(), static_cast<int>(First.size()), &Place,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SIZE FirstSize{};
    GetTextExtentPoint32W(Item.hDC, First.c_str(), static_cast<int>(First.size()), &FirstSize);
    Place.left += FirstSize.cx;
    SetTextColor(Item.hDC, SecondHalfColour);
    DrawTextW(Item.hDC, Second.c_str(), static_cast<int>(Second.size()), &Place,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(Item.hDC, Old);
    Result = TRUE;
    return true;
  }
  return false;
}

void TAboutForm::Label5Click() { OpenLink("mailto:" + ContactAddress()); }

void TAboutForm::BitBtn1Click() { Close(IDOK); }

}  // namespace fq::app::win32
