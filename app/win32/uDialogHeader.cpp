/*
 * Paints a child window that shows a gradient band, two lines of white text and an etched rule
 * along the bottom. The window text is the one store for both lines: AddDialogHeader joins them
 * with a line break, and Paint splits them again at the first one. The class must be registered
 * before a header is created by code or by a dialog template. PlaceDialogHeader takes the width
 * from the dialog as it is at that moment, so a resized dialog needs another call.
 */
#include "uDialogHeader.h"

#include <algorithm>

#include "WinUi.h"

namespace fq::app {

namespace {

void PaintBand(HDC Dc, const RECT& Band) {
  // A deep blue band that lightens to the right, with a few soft rings for texture.
  TRIVERTEX Ends[2] = {{Band.left, Band.top, 12 << 8, 36 << 8, 88 << 8, 0},
                       {Band.right, Band.bottom, 70 << 8, 130 << 8, 200 << 8, 0}};
  // The mesh runs from vertex 0, the upper left corner, to vertex 1, the lower right. Vertex
  // colours have 16 bits per channel, hence the shift by 8.
  GRADIENT_RECT Whole{0, 1};
  GradientFill(Dc, Ends, 2, &Whole, 1, GRADIENT_FILL_RECT_H);
  const int Height = Band.bottom - Band.top;
  HPEN Ring = CreatePen(PS_SOLID, std::max(1, Height / 8), RGB(80, 130, 200));
  HGDIOBJ OldPen = SelectObject(Dc, Ring);
  HGDIOBJ OldBrush = SelectObject(Dc, GetStockObject(NULL_BRUSH));
  const int Cx = Band.right - Height / 2, Cy = Band.top + Height / 5;
  for (int I = 0; I < 4; ++I) {
    // At a height of 47 the radii are 30, 52, 74 and 96, so the rings reach below the band; Paint
    // covers that part when it fills the rule.
    const int R = Height * (30 + 22 * I) / 47;
    Ellipse(Dc, Cx - R, Cy - R, Cx + R, Cy + R);
  }
  // The pen has to leave the device context before DeleteObject can free it.
  SelectObject(Dc, OldBrush);
  SelectObject(Dc, OldPen);
  DeleteObject(Ring);
}

void Paint(HWND Header) {
  PAINTSTRUCT Paint;
  HDC Dc = BeginPaint(Header, &Paint);
  RECT Client;
  GetClientRect(Header, &Client);
  const UINT Dpi = WindowDpi(Header);
  const int Bevel = Scaled(2, Dpi);
  RECT Band = Client;
  Band.bottom -= Bevel;
  PaintBand(Dc, Band);
  // The etched rule is two lines; at a higher DPI the rows under it are the dialog's face, not
  // what the rings left there.
  RECT Rule{Client.left, Band.bottom, Client.right, Client.bottom};
  FillRect(Dc, &Rule, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(Dc, &Rule, EDGE_ETCHED, BF_TOP);

  // The text is "title\nline".
  std::wstring Text(static_cast<size_t>(GetWindowTextLengthW(Header)) + 1, L'\0');
  Text.resize(
      static_cast<size_t>(GetWindowTextW(Header, Text.data(), static_cast<int>(Text.size()))));
  const auto Break = Text.find(L'\n');
  // Without a line break Break is npos, and substr then yields the whole text as the title.
  const std::wstring Title = Text.substr(0, Break);
  const std::wstring Line = Break == std::wstring::npos ? L"" : Text.substr(Break + 1);
  SetBkMode(Dc, TRANSPARENT);
  SetTextColor(Dc, RGB(255, 255, 255));
  HGDIOBJ OldFont = SelectObject(Dc, NamedFont(L"Arial", 11, true, Dpi));
  RECT TitleBox{Scaled(16, Dpi), Scaled(8, Dpi), Band.right, Scaled(24, Dpi)};
  DrawTextW(Dc, Title.c_str(), -1, &TitleBox, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(Dc, NamedFont(L"Arial", 11, false, Dpi));
  RECT LineBox{Scaled(16, Dpi), Scaled(24, Dpi), Band.right, Scaled(40, Dpi)};
  DrawTextW(Dc, Line.c_str(), -1, &LineBox, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(Dc, OldFont);
  EndPaint(Header, &Paint);
}

LRESULT CALLBACK HeaderProc(HWND Header, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_PAINT:
      Paint(Header);
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so erasing first would just add flicker.
      return 1;
    case WM_SETTEXT: {
      const LRESULT Result = DefWindowProcW(Header, Message, WParam, LParam);
      InvalidateRect(Header, nullptr, FALSE);
      return Result;
    }
    case WM_NCHITTEST:
      // Mouse input falls through to the dialog beneath, as if the header were not there.
      return HTTRANSPARENT;
  }
  return DefWindowProcW(Header, Message, WParam, LParam);
}

}  // namespace

void RegisterDialogHeaderClass() {
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof(Class);
  Class.lpfnWndProc = HeaderProc;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  Class.lpszClassName = DialogHeaderClass;
  RegisterClassExW(&Class);
}

void PlaceDialogHeader(HWND Dialog, HWND Header) {
  RECT Client;
  GetClientRect(Dialog, &Client);
  SetWindowPos(Header, HWND_BOTTOM, 0, 0, Client.right,
               Scaled(DialogHeaderHeight, WindowDpi(Dialog)), SWP_NOACTIVATE);
}

HWND AddDialogHeader(HWND Dialog, const std::string& Title, const std::string& Line, int Id) {
  const std::wstring Text = Wide(Title + "\n" + Line);
  HWND Header = CreateWindowExW(0, DialogHeaderClass, Text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 0,
                                0, Dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                                GetModuleHandleW(nullptr), nullptr);
  PlaceDialogHeader(Dialog, Header);
  return Header;
}

}  // namespace fq::app
