/*
 * Runs a modeless Win32 dialog, built from an empty template in memory, with a modal loop of its
 * own. Create has to come first: during it DialogProc ties the window to the object, and later
 * messages go to the virtual Command, Notify and Message. ShowModal pumps messages until Close
 * stores a result other than 0 in ModalResult, then hides the window and keeps it for the next
 * showing. The free functions at the end convert control texts between UTF-8 and UTF-16 and line
 * breaks for edits.
 */
#include "uDialogForm.h"

#include <commctrl.h>

#include <array>

#include "fqWide.h"

namespace fq::app::win32 {

namespace {

// An empty dialog template: the frame only; the controls are made in code.
struct alignas(4) TEmptyTemplate {
  // Windows wants the template aligned to 4 bytes and the menu, class and title right behind it; a
  // zero word stands for each one left out.
  DLGTEMPLATE Frame;
  std::array<WORD, 3> MenuClassTitle;  // no menu, the standard class, no title
};

}  // namespace

TDialogForm::~TDialogForm() {
  if (Hwnd) {
    // Cleared first, so messages sent during destruction no longer reach an object whose derived
    // part is already gone.
    SetWindowLongPtrW(Hwnd, DWLP_USER, 0);
    DestroyWindow(Hwnd);
  }
}

void TDialogForm::Create(HWND Owner, const std::string& Caption, int Width, int Height) {
  TEmptyTemplate Template{};
  Template.Frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  Template.Frame.dwExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  // WM_INITDIALOG arrives before this call returns, and DialogProc sets Hwnd there; the lines
  // below rely on it.
  CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &Template.Frame, Owner, DialogProc,
                             reinterpret_cast<LPARAM>(this));
  SetWindowText(Hwnd, Caption);

  // The frame around a client area of the asked size, centred on the work area.
  RECT Frame{0, 0, Px(Width), Px(Height)};
  AdjustWindowRectEx(&Frame, static_cast<DWORD>(GetWindowLongPtrW(Hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(Hwnd, GWL_EXSTYLE)));
  RECT Work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
  // AdjustWindowRectEx grows the rectangle outwards, so left and top turn negative and the size
  // has to be taken as a difference.
  const int FrameWidth = Frame.right - Frame.left;
  const int FrameHeight = Frame.bottom - Frame.top;
  // For example, a frame 400 wide in a work area of 0 to 1920 starts at (1920 - 400) / 2 = 760.
  SetWindowPos(Hwnd, nullptr, Work.left + (Work.right - Work.left - FrameWidth) / 2,
               Work.top + (Work.bottom - Work.top - FrameHeight) / 2, FrameWidth, FrameHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // A virtual call, so Create must run on a fully built derived object and not from this class's
  // constructor.
  CreateControls();
}

INT_PTR CALLBACK TDialogForm::DialogProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_INITDIALOG) {
    auto* Form = reinterpret_cast<TDialogForm*>(LParam);
    Form->Hwnd = Window;
    SetWindowLongPtrW(Window, DWLP_USER, LParam);
    return FALSE;  // no focus yet: the controls come after
  }
  auto* Form = reinterpret_cast<TDialogForm*>(GetWindowLongPtrW(Window, DWLP_USER));
  // Holds for messages before WM_INITDIALOG and after the destructor has cleared the pointer; they
  // get the default handling.
  if (!Form) return FALSE;
  switch (Msg) {
    case WM_COMMAND:
      Form->Command(LOWORD(WParam), HIWORD(WParam), reinterpret_cast<HWND>(LParam));
      return TRUE;
    case WM_NOTIFY:
      // A dialog procedure's return value only says whether the message was handled, so the answer
      // itself goes into DWLP_MSGRESULT.
      SetWindowLongPtrW(Window, DWLP_MSGRESULT,
                        Form->Notify(*reinterpret_cast<const NMHDR*>(LParam)));
      return TRUE;
    case WM_CLOSE:
      Form->Close(IDCANCEL);
      return TRUE;
    default: {
      LRESULT Result = 0;
      if (!Form->Message(Msg, WParam, LParam, Result)) return FALSE;
      // Colour messages answer with a brush, the others through DWLP_MSGRESULT.
      if ((Msg >= WM_CTLCOLORMSGBOX && Msg <= WM_CTLCOLORSTATIC) || Msg == WM_ERASEBKGND)
        return static_cast<INT_PTR>(Result);
      SetWindowLongPtrW(Window, DWLP_MSGRESULT, Result);
      return TRUE;
    }
  }
}

// Enter (IDOK) does nothing here. An override has to handle IDCANCEL itself or pass it on, or Esc
// stops closing the form.
void TDialogForm::Command(int Id, int /*Code*/, HWND /*Control*/) {
  if (Id == IDCANCEL) Close(IDCANCEL);
}

LRESULT TDialogForm::Notify(const NMHDR& /*Header*/) { return 0; }

bool TDialogForm::Message(UINT /*Msg*/, WPARAM /*WParam*/, LPARAM /*LParam*/, LRESULT& /*Result*/) {
  return false;
}

int TDialogForm::Px(int Length) const {
  // With no window or no DPI reported, lengths stay as they are; at 144 DPI, Px(100) gives 150.
  const UINT Dpi = Hwnd ? GetDpiForWindow(Hwnd) : 96;
  return MulDiv(Length, static_cast<int>(Dpi ? Dpi : 96), 96);
}

HWND TDialogForm::AddControl(const wchar_t* Class, const std::string& Text, DWORD Style, int Id,
                             int Left, int Top, int Width, int Height, DWORD ExStyle) {
  // For a child window the menu argument carries the control's identifier, by which Control finds
  // it again.
  HWND Made = CreateWindowExW(ExStyle, Class, platform::Wide(Text).c_str(),
                              WS_CHILD | WS_VISIBLE | Style, Px(Left), Px(Top), Px(Width),
                              Px(Height), Hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                              GetModuleHandleW(nullptr), nullptr);
  SendMessageW(Made, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  return Made;
}

int TDialogForm::ShowModal(HWND Owner) {
  // For a top-level window this sets the owner, not a parent. It lasts, so a later call with null
  // uses the same owner.
  if (Owner) SetWindowLongPtrW(Hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Owner));
  Owner = GetWindow(Hwnd, GW_OWNER);
  // Only an owner that this call disabled is enabled again; one already disabled, say by an outer
  // modal form, stays so.
  const bool OwnerWasEnabled = Owner && IsWindowEnabled(Owner);
  if (OwnerWasEnabled) EnableWindow(Owner, FALSE);
  Modal = true;
  // 0 means "still open", so Close(0) would not end the loop. Both fields are set before Show, so
  // a Close from within FormShow counts and the loop is skipped.
  ModalResult = 0;
  Show();
  MSG Msg{};
  while (ModalResult == 0) {
    const BOOL Got = GetMessageW(&Msg, nullptr, 0, 0);
    if (Got <= 0) {
      // 0 is WM_QUIT and -1 an error. Only the quit is posted again, with its exit code, so that
      // the outer message loop ends too.
      if (Got == 0) PostQuitMessage(static_cast<int>(Msg.wParam));
      ModalResult = IDCANCEL;
      break;
    }
    // Handles Tab, Enter and Esc for the form; a message it has processed must not be dispatched a
    // second time.
    if (!IsDialogMessageW(Hwnd, &Msg)) {
      TranslateMessage(&Msg);
      DispatchMessageW(&Msg);
    }
  }
  // The owner is enabled before the form hides, so that it takes the activation back.
  if (OwnerWasEnabled) EnableWindow(Owner, TRUE);
  ShowWindow(Hwnd, SW_HIDE);
  Modal = false;
  return ModalResult;
}

void TDialogForm::Show() {
  // Before the window appears, so the values set here are in place when it is first drawn.
  FormShow();
  ShowWindow(Hwnd, SW_SHOW);
}

// In a modal showing this only records the result; ShowModal hides the form once the owner is
// enabled.
void TDialogForm::Close(int Result) {
  ModalResult = Result;
  if (Modal)
    PostMessageW(Hwnd, WM_NULL, 0, 0);  // wakes the modal loop to see the result
  else
    ShowWindow(Hwnd, SW_HIDE);
}

std::string WindowText(HWND Window) {
  // One more than the reported length, for the terminating null; the resize then cuts the text to
  // the characters really copied.
  std::wstring Text(static_cast<std::size_t>(GetWindowTextLengthW(Window)) + 1, L'\0');
  Text.resize(
      static_cast<std::size_t>(GetWindowTextW(Window, Text.data(), static_cast<int>(Text.size()))));
  return platform::Utf8(Text);
}

void SetWindowText(HWND Window, const std::string& Utf8) {
  SetWindowTextW(Window, platform::Wide(Utf8).c_str());
}

std::string MemoLines(const std::string& Text) {
  std::string Lines;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    // "a\nb" becomes "a\r\nb", while an existing "\r\n" is kept and not doubled. A lone '\r'
    // passes through unchanged.
    if (Text[I] == '\n' && (I == 0 || Text[I - 1] != '\r')) Lines += '\r';
    Lines += Text[I];
  }
  return Lines;
}

}  // namespace fq::app::win32
