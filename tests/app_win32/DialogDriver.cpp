#include "DialogDriver.h"

#include <map>

namespace fq::app::test {

namespace {

constexpr UINT GiveUpMs = 5000;
constexpr UINT_PTR GiveUpTimer = 0x7E57;
constexpr UINT_PTR AnswerTimer = 0x7E58;

// Dialogs that came up and wait to be on screen before they are answered.
struct TWaiting {
  TDialog* Dialog;
  std::function<void(TDialog&)> Answer;
};
std::map<HWND, TWaiting>& Waiting() {
  static std::map<HWND, TWaiting> Dialogs;
  return Dialogs;
}

void CALLBACK AnswerWhenVisible(HWND Dialog, UINT, UINT_PTR Timer, DWORD) {
  auto Found = Waiting().find(Dialog);
  if (Found == Waiting().end()) {
    KillTimer(Dialog, Timer);
    return;
  }
  if (!IsWindowVisible(Dialog)) return;
  // Timer and entry go before the answer runs: an answer may pump messages, and a further tick
  // would otherwise answer the same dialog twice.
  KillTimer(Dialog, Timer);
  const TWaiting Shown = std::move(Found->second);
  Waiting().erase(Found);
  Shown.Answer(*Shown.Dialog);
}

void CALLBACK GiveUp(HWND Dialog, UINT, UINT_PTR Timer, DWORD) {
  KillTimer(Dialog, Timer);
  // Answering does not stop this timer, so a dialog that its answer left open is ended too.
  if (IsWindow(Dialog)) EndDialog(Dialog, -1);
}

// The popup menu being driven by DrivePopupMenu; its timer has no other way to reach it.
struct TPopupDrive {
  std::string Choose;
  std::function<void(HWND)> WhileOpen;
  std::vector<std::string> Offered;
  UINT_PTR Timer = 0;
};
TPopupDrive* Driven = nullptr;

// The popup menu on screen that this thread opened (other test processes may show theirs).
HWND OpenMenuOfThisThread() {
  HWND Found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Window, LPARAM Result) {
        wchar_t Class[16] = L"";
        GetClassNameW(Window, Class, 16);
        // "#32768": the class of popup menu windows.
        if (lstrcmpW(Class, L"#32768") != 0 || !IsWindowVisible(Window)) return TRUE;
        *reinterpret_cast<HWND*>(Result) = Window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&Found));
  return Found;
}

void CALLBACK DriveOpenMenu(HWND, UINT, UINT_PTR, DWORD) {
  HWND Menu = OpenMenuOfThisThread();
  if (!Driven || !Menu) return;
  KillTimer(nullptr, Driven->Timer);
  const auto Items = reinterpret_cast<HMENU>(SendMessageW(Menu, MN_GETHMENU, 0, 0));
  size_t Downs = 0;  // to the chosen item from none highlighted; the keys pass separators by
  for (int Item = 0; Item < GetMenuItemCount(Items); ++Item) {
    wchar_t Text[512] = L"";
    if (GetMenuStringW(Items, static_cast<UINT>(Item), Text, 512, MF_BYPOSITION) <= 0) continue;
    Driven->Offered.push_back(Utf8(Text));
    if (Downs == 0 && Driven->Offered.back() == Driven->Choose) Downs = Driven->Offered.size();
  }
  if (Driven->WhileOpen) Driven->WhileOpen(Menu);
  if (Downs == 0) {
    EndMenu();
    return;
  }
  // The menu's loop reads the keys of the thread's queue.
  for (size_t Down = 0; Down < Downs; ++Down) PostMessageW(Menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(Menu, WM_KEYDOWN, VK_RETURN, 0);
}

BOOL CALLBACK FindText(HWND Child, LPARAM Wanted) {
  return GetText(Child) != *reinterpret_cast<const std::string*>(Wanted);  // FALSE stops
}

}  // namespace

SIZE WindowSize(HWND Window) {
  RECT Box{};
  GetWindowRect(Window, &Box);
  return {Box.right - Box.left, Box.bottom - Box.top};
}

LOGFONTW FontOf(HWND Window) {
  LOGFONTW Font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0)), sizeof Font, &Font);
  return Font;
}

void SendDpiChanged(HWND Window, UINT Dpi, RECT Suggested) {
  SendMessageW(Window, WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), reinterpret_cast<LPARAM>(&Suggested));
}

bool HasChildText(HWND Dialog, const std::string& Text) {
  // The walk yields FALSE when FindText stopped it on a match, hence the negation.
  return !EnumChildWindows(Dialog, FindText, reinterpret_cast<LPARAM>(&Text));
}

void ClickButton(HWND Dialog, int Id) { SendMessageW(GetDlgItem(Dialog, Id), BM_CLICK, 0, 0); }

void Click(HWND Control) {
  RECT Area{};
  GetClientRect(Control, &Area);
  const LPARAM At = MAKELPARAM(Area.right / 2, Area.bottom / 2);
  SendMessageW(Control, WM_LBUTTONDOWN, MK_LBUTTON, At);
  SendMessageW(Control, WM_LBUTTONUP, 0, At);
}

void PressKey(HWND Dialog, WORD Key) {
  // Chosen once, so the release goes where the press went even if the press moved the focus.
  HWND Target = GetFocus() ? GetFocus() : Dialog;
  MSG Down{Target, WM_KEYDOWN, Key, 1, 0, {}};
  if (!IsDialogMessageW(Dialog, &Down)) {
    TranslateMessage(&Down);
    DispatchMessageW(&Down);
  }
  MSG Up{Target, WM_KEYUP, Key, static_cast<LPARAM>(0xC0000001u), 0, {}};
  if (!IsDialogMessageW(Dialog, &Up)) DispatchMessageW(&Up);
}

TModalAnswers::TModalAnswers(std::function<void(TDialog&)> Answer) {
  TDialog::OnShown = [this, Answer = std::move(Answer)](TDialog& Dialog) {
    ++Shown;
    SetTimer(Dialog.Handle(), GiveUpTimer, GiveUpMs, GiveUp);
    // The dialog is on screen once its loop has run dry: it is answered from then on.
    Waiting()[Dialog.Handle()] = {&Dialog, Answer};
    SetTimer(Dialog.Handle(), AnswerTimer, 10, AnswerWhenVisible);
  };
}

TModalAnswers::~TModalAnswers() {
  TDialog::OnShown = nullptr;
  Waiting().clear();
}

std::vector<std::string> DrivePopupMenu(const std::function<void()>& Open,
                                        const std::string& Choose,
                                        const std::function<void(HWND Menu)>& WhileOpen) {
  TPopupDrive Drive{Choose, WhileOpen, {}, 0};
  Driven = &Drive;
  Drive.Timer = SetTimer(nullptr, 0, 20, DriveOpenMenu);
  Open();
  KillTimer(nullptr, Drive.Timer);
  Driven = nullptr;
  // The chosen item's command was posted to the menu's owner: it is handled before returning.
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  return Drive.Offered;
}

INT_PTR RunModal(TDialog& Dialog, const std::function<void()>& Answer) {
  const TModalAnswers Answering([&](TDialog& Shown) {
    // The hook fires for other dialogs too; those get no answer here and stay open until closed
    // otherwise or ended by GiveUp.
    if (&Shown == &Dialog) Answer();
  });
  return Dialog.ShowModal(nullptr);
}

}  // namespace fq::app::test
