/*
 * Shows one string in a read-only, scrolling memo: ShowText stores it and opens the dialog,
 * WM_INITDIALOG builds the controls around it, and OK or Esc closes it through OkBTNClick.
 */
#include "uSelInfo.h"

#include "DialogTemplates.h"
#include "uDialogHeader.h"
#include "uDialogLayout.h"

namespace fq::app {

namespace {
constexpr int FormWidth = 338;
constexpr int FormHeight = 233;
}  // namespace

TInformationForm::TInformationForm() : TDialog(IDD_INFORMATIONFORM) {}

void TInformationForm::ShowText(HWND Owner, const std::string& Shown) {
  // Stored first, because WM_INITDIALOG reads Text while ShowModal is still running.
  Text = Shown;
  ShowModal(Owner);
}

INT_PTR TInformationForm::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_INITDIALOG) {
    HWND Dialog = Handle();
    SizeDialog(Dialog, FormWidth, FormHeight);
    AddDialogHeader(Dialog, "Информация", "Просмотр информации о выбраном элементе.");
    AddControl(Dialog, WC_BUTTONW, "Ok", WS_TABSTOP | BS_DEFPUSHBUTTON, idOkBTN, FormWidth - 83,
               FormHeight - 33, 75, 25);
    // The header height cancels out: the memo ends at 233 + 8 - 49 = 192, which is 8 above the
    // button's top at 233 - 33 = 200.
    AddControl(Dialog, WC_EDITW, MemoLines(Text),
               WS_TABSTOP | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, idInfoMemo, 8,
               DialogHeaderHeight + 8, FormWidth - 16, FormHeight - DialogHeaderHeight - 49,
               WS_EX_CLIENTEDGE);
    FocusFirstControl(Dialog);
    return FALSE;
  }
  if (Message == WM_COMMAND && (LOWORD(WParam) == idOkBTN || LOWORD(WParam) == IDCANCEL)) {
    OkBTNClick();
    return TRUE;
  }
  return TDialog::HandleMessage(Message, WParam, LParam);
}

void TInformationForm::OkBTNClick() { Close(IDOK); }

}  // namespace fq::app
