// Driving the dialogs from a test as a user would: clicks, keys and texts through window
// messages, and a modal showing answered from inside its own message loop.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "uDialogForm.h"

namespace fq::app::win32::test {

// The caption or content of a window, in UTF-8.
std::string TextOf(HWND Window);
// Whether a child of Dialog shows Text.
bool HasChildText(HWND Dialog, const std::string& Text);
// A click on the button Id of Dialog (BM_CLICK, as the mouse gives it).
void ClickButton(HWND Dialog, int Id);
// A left click in the middle of Control (press and release).
void Click(HWND Control);
// A key pressed and released in the control that has the focus in Dialog, as the dialog's
// message loop sees it.
void PressKey(HWND Dialog, WORD Key);
// Handles the messages waiting for this thread.
void PumpMessages();
// While it lives: the next time Form is on screen, Answer runs inside its modal loop. A form
// still open a few seconds later is closed with -1, so that a test fails rather than hangs.
class TModalAnswer {
 public:
  TModalAnswer(TDialogForm& Form, std::function<void()> Answer);
  ~TModalAnswer();
  TModalAnswer(const TModalAnswer&) = delete;
  TModalAnswer& operator=(const TModalAnswer&) = delete;
  bool Ran() const;

 private:
  UINT_PTR Timer;
};
// Shows Form modally and answers it with Answer.
int RunModal(TDialogForm& Form, std::function<void()> Answer, HWND Owner = nullptr);

}  // namespace fq::app::win32::test
