// TDialogForm: the base of the program's dialogs. A form is made once, hidden, and lives until
// the program ends; ShowModal shows it with its owner disabled until a handler closes it, and
// closing only hides it, so the values in its controls stay. Controls are placed in pixels at
// 96 dots per inch and scaled to the window's DPI.
#pragma once

#include <windows.h>

#include <string>

namespace fq::app::win32 {

class TDialogForm {
 public:
  TDialogForm() = default;
  TDialogForm(const TDialogForm&) = delete;
  TDialogForm& operator=(const TDialogForm&) = delete;
  virtual ~TDialogForm();

  // Makes the window, hidden, with a client area of Width by Height pixels (at 96 DPI),
  // centred on the desktop. Owner may be null.
  void Create(HWND Owner, const std::string& Caption, int Width, int Height);
  HWND Handle() const { return Hwnd; }

  // Shows the form modally over Owner (kept when null) and returns the result passed to
  // Close. A WM_QUIT met on the way ends the form with IDCANCEL and is posted again.
  int ShowModal(HWND Owner = nullptr);
  // Ends a modal showing with Result; a form shown without ShowModal is hidden.
  void Close(int Result);
  // Shows the form without making it modal (tests drive a form this way); FormShow runs.
  void Show();
  bool Visible() const { return Hwnd && IsWindowVisible(Hwnd); }

  // A pixel length at 96 DPI in the window's pixels.
  int Px(int Length) const;

 protected:
  // Builds the controls; called once while the window is made.
  virtual void CreateControls() = 0;
  // Runs each time the form is shown.
  virtual void FormShow() {}
  // WM_COMMAND from a control or the dialog keys (IDOK for Enter, IDCANCEL for Esc).
  virtual void Command(int Id, int Code, HWND Control);
  // WM_NOTIFY; the result is the message's answer.
  virtual LRESULT Notify(const NMHDR& Header);
  // Any other message; return true when handled, with Result as the answer.
  virtual bool Message(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);

  // A child control at Left, Top, Width, Height (pixels at 96 DPI), in the dialog font.
  // Controls made with WS_TABSTOP are visited in the order they were made.
  HWND AddControl(const wchar_t* Class, const std::string& Text, DWORD Style, int Id, int Left,
                  int Top, int Width, int Height, DWORD ExStyle = 0);
  HWND Control(int Id) const { return GetDlgItem(Hwnd, Id); }

  HWND Hwnd = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
  int ModalResult = 0;
  bool Modal = false;
};

// The text of a window (a control's caption, an edit's content) in UTF-8.
std::string WindowText(HWND Window);
void SetWindowText(HWND Window, const std::string& Utf8);
// Text for a multi-line edit: every line break becomes CR LF, which the edit shows as one.
std::string MemoLines(const std::string& Text);

}  // namespace fq::app::win32
