// The dialogs lay out their controls in code, in pixels at 96 dots per inch scaled to the
// dialog's DPI, in the UI font; their templates give only the frame and the caption.
#pragma once

#include <string>

#include "WinUi.h"

namespace fq::app {

// Gives Dialog a client area of Width by Height pixels and centres it on its monitor's work area.
void SizeDialog(HWND Dialog, int Width, int Height);
// A child control of Dialog at Left, Top, Width, Height. Controls made with WS_TABSTOP are
// visited in the order they were made.
HWND AddControl(HWND Dialog, const wchar_t* Class, const std::string& Text, DWORD Style, int Id,
                int Left, int Top, int Width, int Height, DWORD ExStyle = 0);
// Gives the focus to the first control of the tab order (made after the dialog manager chose one).
void FocusFirstControl(HWND Dialog);
// Text for a multi-line edit: every line break becomes CR LF, which the edit shows as one.
std::string MemoLines(const std::string& Text);

}  // namespace fq::app
