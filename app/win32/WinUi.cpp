/*
 * Routes Win32 messages to C++ window and dialog objects, and supplies the font, DPI, text, timer
 * and message loop helpers around them. Each window carries a pointer to its object, stored by the
 * first message that brings it and used to find the object for later ones. Fonts come from one
 * cache that owns the handles, so windows can share and swap them freely. When a dialog's DPI
 * changes, its frame is resized, then its children are rescaled, and then the derived class is
 * told. The font cache and timer map have no lock, so use them from the one UI thread.
 */
#include "WinUi.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "WinApi.h"
#include "uDialogHeader.h"

namespace fq::app {

namespace {

// Posted by a dialog to itself from WM_INITDIALOG: it arrives once the dialog is on screen.
constexpr UINT WM_DIALOG_SHOWN = WM_APP + 0x3F0;

using TGetDpiForWindow = UINT(WINAPI*)(HWND);

// Looked up at run time, because a missing import would keep the program from starting. The result
// may be null, so callers have to test it.
TGetDpiForWindow DpiForWindowFunction() {
  // Windows 10 1607 and later; older systems and Wine versions without it use the screen's.
  static const auto Function = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return Function;
}

UINT SystemDpi() {
  HDC Screen = GetDC(nullptr);
  const int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  // Callers divide by this value, so it must not be 0.
  return Dpi > 0 ? static_cast<UINT>(Dpi) : 96;
}

// Returns one shared handle for each combination in Key. Callers must not delete it: windows may
// still use it, and the map would go on handing it out.
HFONT CachedFont(const LOGFONTW& Font) {
  static std::map<std::tuple<std::wstring, LONG, LONG, BYTE, BYTE>, HFONT> Fonts;
  const auto Key = std::make_tuple(std::wstring(Font.lfFaceName), Font.lfHeight, Font.lfWeight,
                                   Font.lfItalic, Font.lfUnderline);
  auto Found = Fonts.find(Key);
  if (Found != Fonts.end()) return Found->second;
  HFONT Made = CreateFontIndirectW(&Font);
  Fonts.emplace(Key, Made);
  return Made;
}

// Class names are compared without regard to case, as Windows does. If the name cannot be read, it
// stays empty and does not match.
bool IsOfClass(HWND Window, const wchar_t* ClassName) {
  wchar_t Name[64] = L"";
  GetClassNameW(Window, Name, 64);
  return lstrcmpiW(Name, ClassName) == 0;
}

// Moves and sizes the windows placed in Parent from OldDpi to NewDpi, with fonts and list
// columns of the new size. The inner windows of a control (a list's header) are left to the
// control; a page that is a dialog of its own is walked too.
void RescaleChildren(HWND Parent, UINT OldDpi, UINT NewDpi) {
  // MulDiv rounds to the nearest value. From 96 to 120 DPI, edges at 13 and 26 go to 16 and 33, so
  // the control between them becomes 17 wide; its width of 13 scaled alone would give 16 and leave
  // a gap.
  const auto Scale = [&](int Value) {
    return MulDiv(Value, static_cast<int>(NewDpi), static_cast<int>(OldDpi));
  };
  for (HWND Child = GetWindow(Parent, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
    RECT Box;
    GetWindowRect(Child, &Box);
    // SetWindowPos expects a child's position in its parent's client coordinates, while
    // GetWindowRect gives screen coordinates.
    MapWindowPoints(nullptr, Parent, reinterpret_cast<POINT*>(&Box), 2);
    // Each edge is scaled, so controls that touched still touch.
    SetWindowPos(Child, nullptr, Scale(Box.left), Scale(Box.top),
                 Scale(Box.right) - Scale(Box.left), Scale(Box.bottom) - Scale(Box.top),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // A null font means the control uses the system font, so there is nothing to rescale.
    if (const auto Font = reinterpret_cast<HFONT>(SendMessageW(Child, WM_GETFONT, 0, 0)))
      SendMessageW(Child, WM_SETFONT, reinterpret_cast<WPARAM>(RescaledFont(Font, OldDpi, NewDpi)),
                   FALSE);
    if (IsOfClass(Child, WC_LISTVIEWW)) {
      const int Columns = Header_GetItemCount(ListView_GetHeader(Child));
      for (int Column = 0; Column < Columns; ++Column)
        ListView_SetColumnWidth(Child, Column, Scale(ListView_GetColumnWidth(Child, Column)));
    }
    if (IsOfClass(Child, L"#32770")) RescaleChildren(Child, OldDpi, NewDpi);
  }
}

// Windows rescales a dialog made from a template by itself, from the template's dialog
// units; these dialogs place their controls in code and rescale them in TDialog.
void LeaveDpiChangesToTheDialog(HWND Dialog) {
  using TSetBehavior =
      BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
  // Windows 10 1703 and later; where it is missing, the dialog manager does no rescaling.
  static const auto SetBehavior = reinterpret_cast<TSetBehavior>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetDialogDpiChangeBehavior")));
  if (SetBehavior) SetBehavior(Dialog, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
}

}  // namespace

void InitUi() {
  // Makes repeated calls harmless: only the first one does the work.
  static bool Done = false;
  if (Done) return;
  Done = true;
  INITCOMMONCONTROLSEX Controls{sizeof(Controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Controls);
  RegisterDialogHeaderClass();
}

int MetricForDpi(int Index, UINT Dpi) {
  // Windows 10 1607 and later; elsewhere the metric at the system's DPI is scaled.
  using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
  static const auto Function = reinterpret_cast<TGetSystemMetricsForDpi>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
  if (Function) return Function(Index, Dpi);
  // For example, a metric of 17 at a system DPI of 96 becomes 26 at 144 (25.5, rounded).
  return MulDiv(GetSystemMetrics(Index), static_cast<int>(Dpi), static_cast<int>(SystemDpi()));
}

// A box larger than Area is put at its top left corner, so its beginning stays in view: 600 wide
// in an area from 100 to 900 starts at 200, but 1000 wide starts at 100, not at 0.
POINT CentredIn(const RECT& Area, int Width, int Height) {
  return {Area.left + std::max<LONG>(0, (Area.right - Area.left - Width) / 2),
          Area.top + std::max<LONG>(0, (Area.bottom - Area.top - Height) / 2)};
}

// A null Window, a missing function or an answer of 0 falls back to the system's DPI.
UINT WindowDpi(HWND Window) {
  if (Window && DpiForWindowFunction()) {
    const UINT Dpi = DpiForWindowFunction()(Window);
    if (Dpi) return Dpi;
  }
  return SystemDpi();
}

HFONT UiFont(UINT Dpi, bool Bold) {
  NONCLIENTMETRICSW Metrics{};
  // The call fails without the size. Metrics then stays zeroed, and the fallbacks below for face
  // and height still give a usable font.
  Metrics.cbSize = sizeof(Metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0);
  LOGFONTW Font = Metrics.lfMessageFont;
  if (Font.lfFaceName[0] == 0) lstrcpyW(Font.lfFaceName, L"Segoe UI");
  // The metrics come at the system's DPI; the window may sit on a monitor of another.
  Font.lfHeight = MulDiv(Font.lfHeight ? Font.lfHeight : -12, static_cast<int>(Dpi),
                         static_cast<int>(SystemDpi()));
  if (Bold) Font.lfWeight = FW_BOLD;
  return CachedFont(Font);
}

HFONT NamedFont(const wchar_t* Face, int PixelHeight, bool Bold, UINT Dpi) {
  LOGFONTW Font{};
  // A negative height asks for the height of the characters; a positive one would mean the whole
  // cell with its internal leading.
  Font.lfHeight = -Scaled(PixelHeight, Dpi);
  Font.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
  Font.lfCharSet = DEFAULT_CHARSET;
  Font.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(Font.lfFaceName, Face, LF_FACESIZE);
  return CachedFont(Font);
}

HFONT RescaledFont(HFONT Font, UINT OldDpi, UINT NewDpi) {
  LOGFONTW Face{};
  // A handle that cannot be read as a font is returned unchanged.
  if (!GetObjectW(Font, sizeof Face, &Face)) return Font;
  Face.lfHeight = MulDiv(Face.lfHeight, static_cast<int>(NewDpi), static_cast<int>(OldDpi));
  return CachedFont(Face);
}

void SetFontTree(HWND Parent, HFONT Font) {
  SendMessageW(Parent, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  // Reaches windows at all depths below Parent, not just its direct children. The lambda captures
  // nothing, as a Win32 callback requires, so the font travels in the LPARAM.
  EnumChildWindows(
      Parent,
      [](HWND Child, LPARAM Font) -> BOOL {
        SendMessageW(Child, WM_SETFONT, static_cast<WPARAM>(Font), FALSE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(Font));
}

std::string GetText(HWND Window) {
  // The reported length may exceed the real one, so the string is cut to the number of characters
  // copied. The extra one holds the terminator.
  std::wstring Text(static_cast<size_t>(GetWindowTextLengthW(Window)) + 1, L'\0');
  Text.resize(
      static_cast<size_t>(GetWindowTextW(Window, Text.data(), static_cast<int>(Text.size()))));
  return Utf8(Text);
}

void SetText(HWND Window, std::string_view Text) { SetWindowTextW(Window, Wide(Text).c_str()); }

// Measures with the window's own font, since a fresh DC has the system font selected. DT_CALCRECT
// draws nothing; it extends Box.bottom to the height the text needs when wrapped at Width.
int WrappedTextHeight(HWND Window, int Width) {
  const std::wstring Text = Wide(GetText(Window));
  HDC Dc = GetDC(Window);
  const HGDIOBJ Before =
      SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Window, WM_GETFONT, 0, 0)));
  RECT Box{0, 0, Width, 0};
  DrawTextW(Dc, Text.c_str(), -1, &Box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(Dc, Before);
  ReleaseDC(Window, Dc);
  return Box.bottom;
}

// --- TWindow ---

TWindow::~TWindow() {
  if (Hwnd) {
    // The derived part of the object is already gone here. Clearing the pointer first sends the
    // messages of DestroyWindow to DefWindowProcW instead of HandleMessage.
    SetWindowLongPtrW(Hwnd, GWLP_USERDATA, 0);
    DestroyWindow(Hwnd);
  }
}

void TWindow::RegisterClassFor(const wchar_t* ClassName, HBRUSH Background, UINT Style) {
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof(Class);
  // Registering a name twice fails, so an existing class is kept, with the background and style of
  // its first registration.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), ClassName, &Class)) return;
  Class.style = Style;
  Class.lpfnWndProc = WindowProc;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  Class.hbrBackground = Background;
  Class.lpszClassName = ClassName;
  RegisterClassExW(&Class);
}

HWND TWindow::Create(const wchar_t* ClassName, DWORD ExStyle, DWORD Style, const wchar_t* Title,
                     int X, int Y, int Width, int Height, HWND Parent, HMENU Menu) {
  // The last argument comes back in WM_NCCREATE, where WindowProc sets Hwnd. HandleMessage can
  // therefore use the handle before this call returns.
  return CreateWindowExW(ExStyle, ClassName, Title, Style, X, Y, Width, Height, Parent, Menu,
                         GetModuleHandleW(nullptr), this);
}

LRESULT TWindow::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  return DefWindowProcW(Hwnd, Message, WParam, LParam);
}

LRESULT CALLBACK TWindow::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto* Self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (Message == WM_NCCREATE) {
    Self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    Self->Hwnd = Window;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Self));
  }
  // Some windows get messages such as WM_GETMINMAXINFO before WM_NCCREATE, when no object is
  // attached yet.
  if (!Self) return DefWindowProcW(Window, Message, WParam, LParam);
  if (Message == WM_NCDESTROY) {
    // WM_NCDESTROY is the last message. Hwnd stays set until HandleMessage is done, since the
    // default handling needs it, and is then cleared so that the destructor does not destroy the
    // window again.
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    const LRESULT Result = Self->HandleMessage(Message, WParam, LParam);
    Self->Hwnd = nullptr;
    return Result;
  }
  return Self->HandleMessage(Message, WParam, LParam);
}

// --- TDialog ---

std::function<void(TDialog&)> TDialog::OnShown;

// Returns only when the dialog has ended. The object outlives its window, so it can be shown
// again.
INT_PTR TDialog::ShowModal(HWND Owner) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(Template), Owner, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR TDialog::HandleMessage(UINT Message, WPARAM WParam, LPARAM) {
  // Esc and the close box arrive as IDCANCEL too, even when the dialog has no such button.
  if (Message == WM_COMMAND && (LOWORD(WParam) == IDOK || LOWORD(WParam) == IDCANCEL)) {
    Close(LOWORD(WParam));
    return TRUE;
  }
  // TRUE for WM_INITDIALOG lets the dialog manager set the first focus.
  return Message == WM_INITDIALOG;
}

INT_PTR CALLBACK TDialog::DialogProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto* Self = reinterpret_cast<TDialog*>(GetWindowLongPtrW(Window, DWLP_USER));
  if (Message == WM_INITDIALOG) {
    Self = reinterpret_cast<TDialog*>(LParam);
    Self->Hwnd = Window;
    // Set before HandleMessage sees WM_INITDIALOG, so the derived class can already scale the
    // controls it makes there.
    Self->Dpi = WindowDpi(Window);
    SetWindowLongPtrW(Window, DWLP_USER, LParam);
    LeaveDpiChangesToTheDialog(Window);
    PostMessageW(Window, WM_DIALOG_SHOWN, 0, 0);
  }
  // A dialog gets messages such as WM_SETFONT before WM_INITDIALOG brings the object.
  if (!Self) return FALSE;
  if (Message == WM_DPICHANGED) {
    Self->FollowDpi(LOWORD(WParam), *reinterpret_cast<const RECT*>(LParam));
    return TRUE;
  }
  if (Message == WM_DIALOG_SHOWN) {
    // The dialog manager shows a modal dialog once its queue is empty; a hook may look now.
    ShowWindow(Window, SW_SHOW);
    UpdateWindow(Window);
    if (OnShown) OnShown(*Self);
    return TRUE;
  }
  const INT_PTR Result = Self->HandleMessage(Message, WParam, LParam);
  if (Message == WM_NCDESTROY) Self->Hwnd = nullptr;
  return Result;
}

void TDialog::FollowDpi(UINT NewDpi, const RECT& Suggested) {
  SetWindowPos(Hwnd, nullptr, Suggested.left, Suggested.top, Suggested.right - Suggested.left,
               Suggested.bottom - Suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // With the same DPI there is nothing to rescale, and 0 would shrink every control to nothing.
  if (NewDpi == Dpi || NewDpi == 0) return;
  // Needs the old value in Dpi, so Dpi is updated afterwards. DpiChanged comes last and finds the
  // controls already at their new size.
  RescaleChildren(Hwnd, Dpi, NewDpi);
  Dpi = NewDpi;
  DpiChanged(NewDpi);
  RedrawWindow(Hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// --- TUiTimer ---

namespace {
// Created on first use, so it does not depend on the order in which static objects are
// initialised.
std::map<UINT_PTR, TUiTimer*>& Timers() {
  static std::map<UINT_PTR, TUiTimer*> Map;
  return Map;
}
}  // namespace

void TUiTimer::Start(UINT Interval) {
  // An object has at most one timer; without this, the old one would keep running with its id
  // lost.
  Stop();
  // A timer without a window gets its id from the system, and TimerProc receives only that id; the
  // map leads back to the object.
  Id = SetTimer(nullptr, 0, Interval, TimerProc);
  if (Id) Timers()[Id] = this;
}

void TUiTimer::Stop() {
  if (!Id) return;
  KillTimer(nullptr, Id);
  // KillTimer does not remove a WM_TIMER already in the queue. TimerProc no longer finds its id
  // and ignores it.
  Timers().erase(Id);
  Id = 0;
}

void CALLBACK TUiTimer::TimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
  auto Found = Timers().find(Id);
  if (Found != Timers().end()) Found->second->Callback();
}

bool PumpMessagesUntil(const std::function<bool()>& Done, DWORD TimeoutMs) {
  const ULONGLONG Until = GetTickCount64() + TimeoutMs;
  // Done is asked before the clock, so a condition that already holds succeeds even with a timeout
  // of 0.
  while (!Done()) {
    if (GetTickCount64() >= Until) return false;
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&Message);
      DispatchMessageW(&Message);
      // Checked after each message, so that later messages stay in the queue once the condition
      // holds.
      if (Done()) return true;
    }
    // Sleeps until input arrives, but no longer than 10 ms, so a condition that changes without a
    // message is noticed too.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

}  // namespace fq::app
