#include "DialogDriver.h"

#include "fqWide.h"

namespace fq::app::win32::test {

namespace {

struct TPendingAnswer {
  TDialogForm* Form = nullptr;
  std::function<void()> Answer;
  int Ticks = 0;
  bool Ran = false;
};
TPendingAnswer Pending;

constexpr UINT TickMs = 20;
constexpr int GiveUpTicks = 5000 / TickMs;

void CALLBACK AnswerWhenShown(HWND, UINT, UINT_PTR Timer, DWORD) {
  if (!Pending.Form) return;
  if (++Pending.Ticks > GiveUpTicks) {
    KillTimer(nullptr, Timer);
    Pending.Form->Close(-1);
    Pending.Form = nullptr;
    return;
  }
  if (!Pending.Answer || !Pending.Form->Visible()) return;
  auto Answer = std::move(Pending.Answer);
  Pending.Answer = nullptr;
  Pending.Ran = true;
  Answer();
}

BOOL CALLBACK FindText(HWND Child, LPARAM Wanted) {
  if (TextOf(Child) != *reinterpret_cast<const std::string*>(Wanted)) return TRUE;
  SetLastError(0);
  return FALSE;  // found: the walk stops
}

}  // namespace

std::string TextOf(HWND Window) { return WindowText(Window); }

bool HasChildText(HWND Dialog, const std::string& Text) {
  return !EnumChildWindows(Dialog, FindText, reinterpret_cast<LPARAM>(&Text));
}

void ClickButton(HWND Dialog, int Id) { SendMessageW(GetDlgItem(Dialog, Id), BM_CLICK, 0, 0); }

void Click(HWND Control) {
  RECT Area{};
  GetClientRect(Control, &Area);
  const LPARAM At = MAKELPARAM((Area.right - Area.left) / 2, (Area.bottom - Area.top) / 2);
  SendMessageW(Control, WM_LBUTTONDOWN, MK_LBUTTON, At);
  SendMessageW(Control, WM_LBUTTONUP, 0, At);
}

void PressKey(HWND Dialog, WORD Key) {
  HWND Target = GetFocus() ? GetFocus() : Dialog;
  MSG Msg{Target, WM_KEYDOWN, Key, 1, 0, {}};
  if (!IsDialogMessageW(Dialog, &Msg)) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
  Msg.message = WM_KEYUP;
  Msg.lParam = static_cast<LPARAM>(0xC0000001u);
  if (!IsDialogMessageW(Dialog, &Msg)) DispatchMessageW(&Msg);
}

void PumpMessages() {
  MSG Msg{};
  while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
}

TModalAnswer::TModalAnswer(TDialogForm& Form, std::function<void()> Answer)
    : Timer(SetTimer(nullptr, 0, TickMs, AnswerWhenShown)) {
  Pending = {&Form, std::move(Answer), 0, false};
}

TModalAnswer::~TModalAnswer() {
  KillTimer(nullptr, Timer);
  Pending = {};
}

bool TModalAnswer::Ran() const { return Pending.Ran; }

int RunModal(TDialogForm& Form, std::function<void()> Answer, HWND Owner) {
  const TModalAnswer Answering(Form, std::move(Answer));
  return Form.ShowModal(Owner);
}

}  // namespace fq::app::win32::test
