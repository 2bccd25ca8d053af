// The header band that every dialog of the program carries: a blue picture band with a bold
// white title and a white line of explanation, over a sunken separator. It is a window class
// of its own ("FQDialogHeader"), so a dialog template can hold it as a CONTROL whose text is
// the title and the line separated by "\n"; or AddDialogHeader makes one in code.
#pragma once

#include <string>

#include "WinApi.h"

namespace fq::app {

inline constexpr const wchar_t* DialogHeaderClass = L"FQDialogHeader";
// The height the band and its separator take, at 96 dots per inch.
inline constexpr int DialogHeaderHeight = 49;

// Called by InitUi.
void RegisterDialogHeaderClass();

// Puts the header across the top of Dialog's client area, DialogHeaderHeight high (scaled to
// the dialog's DPI). Header is the header control (from the template or AddDialogHeader).
void PlaceDialogHeader(HWND Dialog, HWND Header);
// Makes a header on Dialog with Title and Line (UTF-8) and places it; returns it.
HWND AddDialogHeader(HWND Dialog, const std::string& Title, const std::string& Line, int Id = -1);

}  // namespace fq::app
