#include "uSelInfo.h"

#include <commctrl.h>

namespace fq::app::win32 {

namespace {
constexpr int FormWidth = 338;
constexpr int FormHeight = 233;
}  // namespace

void TInformationForm::Create(HWND Owner) {
  TDialogForm::Create(Owner, "Информация", FormWidth, FormHeight);
}

void TInformationForm::CreateControls() {
  AddDialogHeader(Hwnd, FormWidth, "Информация", "Просмотр информации о выбраном элементе.");
  AddControl(WC_BUTTONW, "Ok", WS_TABSTOP | BS_DEFPUSHBUTTON, idOkBTN, FormWidth - 83,
             FormHeight - 33, 75, 25);
  AddControl(WC_EDITW, "", WS_TABSTOP | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL,
             idInfoMemo, 8, DialogHeaderHeight + 8, FormWidth - 16,
             FormHeight - DialogHeaderHeight - 49, WS_EX_CLIENTEDGE);
}

void TInformationForm::ShowText(const std::string& Text) {
  SetWindowText(Control(idInfoMemo), MemoLines(Text));
}

void TInformationForm::Command(int Id, int /*Code*/, HWND /*Control*/) {
  if (Id == idOkBTN || Id == IDCANCEL) OkBTNClick();
}

void TInformationForm::OkBTNClick() { Close(IDOK); }

}  // namespace fq::app::win32
