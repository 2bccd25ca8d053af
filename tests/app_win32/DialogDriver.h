// Driving the dialogs from a test as a user would: clicks, keys and texts through window
// messages, and a modal showing answered from inside its own message loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "WinUi.h"

namespace fq::app::test {

// Whether a child of Dialog shows Text.
bool HasChildText(HWND Dialog, const std::string& Text);
// A click on the button Id of Dialog (BM_CLICK, as the mouse gives it).
void ClickButton(HWND Dialog, int Id);
// A left click in the middle of Control (press and release).
void Click(HWND Control);
// A key pressed and released in the control that has the focus in Dialog, as the dialog's
// message loop sees it.
void PressKey(HWND Dialog, WORD Key);

// The outer size of Window, and the font it was given.
SIZE WindowSize(HWND Window);
LOGFONTW FontOf(HWND Window);
// What Windows sends a top-level window that moved to a monitor of Dpi: the new DPI and the
// frame it suggests.
void SendDpiChanged(HWND Window, UINT Dpi, RECT Suggested);

// While it lives, every modal dialog of the program that comes up runs Answer(dialog) inside
// its modal loop once it is on screen; a dialog still open a few seconds after it came up is closed
// with -1, so that a test fails rather than hangs.
class TModalAnswers {
 public:
  explicit TModalAnswers(std::function<void(TDialog&)> Answer);
  ~TModalAnswers();
  TModalAnswers(const TModalAnswers&) = delete;
  TModalAnswers& operator=(const TModalAnswers&) = delete;
  int Count() const { return Shown; }

 private:
  int Shown = 0;
};
// Opens a popup menu with Open (which returns once the menu's loop has ended) and, from inside
// that loop once the menu is on screen, runs WhileOpen with the menu's window, then chooses the
// item Choose with the keyboard (empty: closes the menu without a choice); the chosen item's
// command has been handled when it returns. Returns the texts of the items the menu offered
// (separators left out); none when no menu opened.
std::vector<std::string> DrivePopupMenu(const std::function<void()>& Open,
                                        const std::string& Choose,
                                        const std::function<void(HWND Menu)>& WhileOpen = {});

// Shows Dialog modally and answers it with Answer.
INT_PTR RunModal(TDialog& Dialog, const std::function<void()>& Answer);

}  // namespace fq::app::test
