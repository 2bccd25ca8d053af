/*
 * Sizes dialogs, creates their controls and prepares text for them. Measures are scaled with the
 * DPI the dialog has at the time of the call, so a later DPI change does not move or resize
 * anything by itself.
 */
#include "uDialogLayout.h"

namespace fq::app {

void SizeDialog(HWND Dialog, int Width, int Height) {
  const UINT Dpi = WindowDpi(Dialog);
  RECT Frame{0, 0, Scaled(Width, Dpi), Scaled(Height, Dpi)};
  // Grows the client size by the caption and borders that the window's styles ask for; left and
  // top can turn negative, so the size below is taken as a difference.
  AdjustWindowRectEx(&Frame, static_cast<DWORD>(GetWindowLongPtrW(Dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(Dialog, GWL_EXSTYLE)));
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof Monitor;
  GetMonitorInfoW(MonitorFromWindow(Dialog, MONITOR_DEFAULTTOPRIMARY), &Monitor);
  const RECT& Work = Monitor.rcWork;
  const int FrameWidth = Frame.right - Frame.left;
  const int FrameHeight = Frame.bottom - Frame.top;
  SetWindowPos(Dialog, nullptr, Work.left + (Work.right - Work.left - FrameWidth) / 2,
               Work.top + (Work.bottom - Work.top - FrameHeight) / 2, FrameWidth, FrameHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND AddControl(HWND Dialog, const wchar_t* Class, const std::string& Text, DWORD Style, int Id,
                int Left, int Top, int Width, int Height, DWORD ExStyle) {
  const UINT Dpi = WindowDpi(Dialog);
  HWND Made = CreateWindowExW(
      ExStyle, Class, Wide(Text).c_str(), WS_CHILD | WS_VISIBLE | Style, Scaled(Left, Dpi),
      Scaled(Top, Dpi), Scaled(Width, Dpi), Scaled(Height, Dpi), Dialog,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(Made, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(Dpi)), FALSE);
  return Made;
}

void FocusFirstControl(HWND Dialog) {
  // WM_NEXTDLGCTL, unlike SetFocus, also lets the dialog manager update the default button.
  if (HWND First = GetNextDlgTabItem(Dialog, nullptr, FALSE))
    SendMessageW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(First), TRUE);
}

std::string MemoLines(const std::string& Text) {
  std::string Lines;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    // "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is.
    if (Text[I] == '\n' && (I == 0 || Text[I - 1] != '\r')) Lines += '\r';
    Lines += Text[I];
  }
  return Lines;
}

}  // namespace fq::app
