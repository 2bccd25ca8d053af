// The small Win32 framework of the desktop program: text conversion, DPI scaling, the UI font,
// a window base class that routes messages to members, modal dialogs with a test hook, and UI
// timers that call a function.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "WinApi.h"
#include "fqWide.h"

namespace fq::app {

using fq::platform::Utf8;
using fq::platform::Wide;

// Registers the window classes of the program and loads the common controls; call once
// before the first window is made (the program entry and the tests do).
void InitUi();

// --- DPI ---
// The dots per inch of the monitor a window is on (96 at 100 %); 0 or no window: the system's.
UINT WindowDpi(HWND Window);
// Pixels given at 96 dots per inch, scaled to Dpi.
inline int Scaled(int Pixels, UINT Dpi) { return MulDiv(Pixels, static_cast<int>(Dpi), 96); }
// A system metric (GetSystemMetrics' Index) at Dpi.
int MetricForDpi(int Index, UINT Dpi);
// The top-left corner of a Width x Height frame centred in Area. A frame larger than Area (a
// small screen at a high scale) keeps that corner, and so its caption, inside Area.
POINT CentredIn(const RECT& Area, int Width, int Height);

// --- fonts; each is made once per size and lives until the process ends ---
// The system's message font (Segoe UI on current Windows), scaled to Dpi.
HFONT UiFont(UINT Dpi, bool Bold = false);
// A font of the given face and pixel height at 96 dots per inch, scaled to Dpi.
HFONT NamedFont(const wchar_t* Face, int PixelHeight, bool Bold, UINT Dpi);
// The font like Font with its height scaled from OldDpi to NewDpi.
HFONT RescaledFont(HFONT Font, UINT OldDpi, UINT NewDpi);
// Sends WM_SETFONT with Font to Parent and every window below it.
void SetFontTree(HWND Parent, HFONT Font);

// --- window texts in UTF-8 ---
std::string GetText(HWND Window);
void SetText(HWND Window, std::string_view Text);
// The height of Window's text in its font, wrapped at words to Width as a static control wraps it.
int WrappedTextHeight(HWND Window, int Width);

// Base of the program's windows: the object lives as long as its window and gets every
// message in HandleMessage. Create makes the window of a class that InitUi registered with
// WindowProc (RegisterClassFor does that for a new class).
class TWindow {
 public:
  TWindow() = default;
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;
  virtual ~TWindow();

  HWND Handle() const { return Hwnd; }
  // Registers ClassName with the shared window procedure (once; later calls do nothing).
  static void RegisterClassFor(const wchar_t* ClassName, HBRUSH Background = nullptr,
                               UINT Style = CS_DBLCLKS);

 protected:
  HWND Create(const wchar_t* ClassName, DWORD ExStyle, DWORD Style, const wchar_t* Title, int X,
              int Y, int Width, int Height, HWND Parent, HMENU Menu = nullptr);
  // The default: DefWindowProcW.
  virtual LRESULT HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam);

 private:
  static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  HWND Hwnd = nullptr;
};

// Base of the modal dialogs made from a DIALOGEX template of the resources. ShowModal runs
// the dialog until EndDialog; HandleMessage gets every message (WM_INITDIALOG included) and
// answers as a dialog procedure does (TRUE when handled).
//
// When the dialog moves to a monitor of another DPI (WM_DPICHANGED) the base takes the
// suggested frame and scales every control's place, size, font and list columns by new / old
// DPI; then DpiChanged lets the dialog swap what the base cannot scale (pictures of one DPI).
class TDialog {
 public:
  explicit TDialog(int TemplateId) : Template(TemplateId) {}
  TDialog(const TDialog&) = delete;
  TDialog& operator=(const TDialog&) = delete;
  virtual ~TDialog() = default;

  INT_PTR ShowModal(HWND Owner);
  HWND Handle() const { return Hwnd; }  // while shown
  HWND Item(int Id) const { return GetDlgItem(Hwnd, Id); }
  void Close(INT_PTR Result = IDCANCEL) { EndDialog(Hwnd, Result); }

  // Called with every modal dialog of the program once it is shown and before the user can
  // act; tests set it to drive the dialog (send clicks, read texts, close it).
  static std::function<void(TDialog&)> OnShown;

 protected:
  virtual INT_PTR HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam);
  // Called once the controls have been rescaled to NewDpi.
  virtual void DpiChanged(UINT /*NewDpi*/) {}

 private:
  static INT_PTR CALLBACK DialogProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  void FollowDpi(UINT NewDpi, const RECT& Suggested);
  int Template;
  HWND Hwnd = nullptr;
  UINT Dpi = 96;  // the DPI the controls are laid out at
};

// A timer of the UI thread that calls Tick every Interval milliseconds while started; its
// calls come from the message loop, like every other window message.
class TUiTimer {
 public:
  explicit TUiTimer(std::function<void()> Tick) : Callback(std::move(Tick)) {}
  TUiTimer(const TUiTimer&) = delete;
  TUiTimer& operator=(const TUiTimer&) = delete;
  ~TUiTimer() { Stop(); }

  void Start(UINT Interval);
  void Stop();
  bool Active() const { return Id != 0; }

 private:
  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR Id, DWORD);
  std::function<void()> Callback;
  UINT_PTR Id = 0;
};

// Runs the message loop until Done holds or TimeoutMs has passed; true when Done held. For
// tests and for waits that must keep the window alive.
bool PumpMessagesUntil(const std::function<bool()>& Done, DWORD TimeoutMs);

}  // namespace fq::app
