/*
 * Builds and runs a read-only dialog out of four stored strings. SetModule only stores them; the
 * controls are made and filled when WM_INITDIALOG arrives, so it has to be called before the
 * dialog is shown, and a call while the dialog is open changes nothing on screen. Both closing
 * commands meet in OkBTNClick, and the remaining messages go on to TDialog.
 */
#include "uPluginInfo.h"

#include "DialogTemplates.h"
#include "uDialogHeader.h"
#include "uDialogLayout.h"

namespace fq::app {

namespace {
constexpr int FormWidth = 338;
constexpr int FormHeight = 297;
}  // namespace

TPluginAPIForm::TPluginAPIForm() : TDialog(IDD_PLUGINAPIFORM) {}

void TPluginAPIForm::SetModule(const std::string& NewCaption, const std::string& NewAutor,
                               const std::string& NewInfo, const std::string& NewPath) {
  Caption = NewCaption;
  Autor = NewAutor;
  Info = NewInfo;
  Path = NewPath;
}

INT_PTR TPluginAPIForm::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_INITDIALOG) {
    HWND Dialog = Handle();
    SizeDialog(Dialog, FormWidth, FormHeight);
    AddDialogHeader(Dialog, "Информация", "Просмотр информации о выбраном модуле.");
    // Made in the tab order: OkBTN, PathEdit, NameEdit, AutorEdit, OtherMemo, LoadUploadBTN.
    AddControl(Dialog, WC_BUTTONW, "Ok", WS_TABSTOP | BS_DEFPUSHBUTTON, idOkBTN, 248, 264, 75, 25);
    // Read-only rather than disabled, so the text can still be selected and copied; ES_AUTOHSCROLL
    // lets a path wider than the box be scrolled.
    constexpr DWORD Field = WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL;
    AddControl(Dialog, WC_EDITW, Path, Field, idPathEdit, 8, 232, 321, 21, WS_EX_CLIENTEDGE);
    AddControl(Dialog, WC_EDITW, Caption, Field, idNameEdit, 8, 72, 321, 21, WS_EX_CLIENTEDGE);
    AddControl(Dialog, WC_EDITW, Autor, Field, idAutorEdit, 8, 112, 321, 21, WS_EX_CLIENTEDGE);
    AddControl(Dialog, WC_EDITW, MemoLines(Info),
               WS_TABSTOP | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, idOtherMemo,
               8, 152, 321, 57, WS_EX_CLIENTEDGE);
    HWND LoadUpload = AddControl(Dialog, WC_BUTTONW, "Загрузить \\ Выгрузить",
                                 WS_TABSTOP | BS_PUSHBUTTON, idLoadUploadBTN, 16, 264, 145, 25);
    ShowWindow(LoadUpload, SW_HIDE);  // it has no action
    AddControl(Dialog, WC_STATICW, "Имя плагина:", SS_LEFT, -1, 8, 56, 200, 15);
    AddControl(Dialog, WC_STATICW, "Автор плагина:", SS_LEFT, -1, 8, 96, 200, 15);
    AddControl(Dialog, WC_STATICW, "Дополнительная информация:", SS_LEFT, -1, 8, 136, 250, 15);
    AddControl(Dialog, WC_STATICW, "Размещение:", SS_LEFT, -1, 8, 216, 200, 15);
    FocusFirstControl(Dialog);
    // FALSE keeps the focus set just above; TRUE would let Windows give it to the default control.
    return FALSE;
  }
  // Esc arrives as IDCANCEL and takes the same way as the button, so it too closes with IDOK.
  if (Message == WM_COMMAND && (LOWORD(WParam) == idOkBTN || LOWORD(WParam) == IDCANCEL)) {
    OkBTNClick();
    return TRUE;
  }
  return TDialog::HandleMessage(Message, WParam, LParam);
}

void TPluginAPIForm::OkBTNClick() { Close(IDOK); }

}  // namespace fq::app
