#include "uPluginInfo.h"

#include <commctrl.h>

namespace fq::app::win32 {

namespace {
constexpr int FormWidth = 338;
constexpr int FormHeight = 297;
}  // namespace

void TPluginAPIForm::Create(HWND Owner) {
  TDialogForm::Create(Owner, "Информация о модуле", FormWidth, FormHeight);
}

void TPluginAPIForm::CreateControls() {
  AddDialogHeader(Hwnd, FormWidth, "Информация", "Просмотр информации о выбраном модуле.");
  // Made in the tab order: OkBTN, PathEdit, NameEdit, AutorEdit, OtherMemo, LoadUploadBTN.
  AddControl(WC_BUTTONW, "Ok", WS_TABSTOP | BS_DEFPUSHBUTTON, idOkBTN, 248, 264, 75, 25);
  constexpr DWORD Field = WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL;
  AddControl(WC_EDITW, "", Field, idPathEdit, 8, 232, 321, 21, WS_EX_CLIENTEDGE);
  AddControl(WC_EDITW, "", Field, idNameEdit, 8, 72, 321, 21, WS_EX_CLIENTEDGE);
  AddControl(WC_EDITW, "", Field, idAutorEdit, 8, 112, 321, 21, WS_EX_CLIENTEDGE);
  AddControl(WC_EDITW, "", WS_TABSTOP | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL,
             idOtherMemo, 8, 152, 321, 57, WS_EX_CLIENTEDGE);
  HWND LoadUpload = AddControl(WC_BUTTONW, "Загрузить \\ Выгрузить", WS_TABSTOP | BS_PUSHBUTTON,
                               idLoadUploadBTN, 16, 264, 145, 25);
  ShowWindow(LoadUpload, SW_HIDE);

  AddControl(WC_STATICW, "Имя плагина:", SS_LEFT, -1, 8, 56, 200, 15);
  AddControl(WC_STATICW, "Автор плагина:", SS_LEFT, -1, 8, 96, 200, 15);
  AddControl(WC_STATICW, "Дополнительная информация:", SS_LEFT, -1, 8, 136, 250, 15);
  AddControl(WC_STATICW, "Размещение:", SS_LEFT, -1, 8, 216, 200, 15);
}

void TPluginAPIForm::ShowModule(const std::string& Caption, const std::string& Autor,
                                const std::string& Info, const std::string& Path) {
  SetWindowText(Control(idNameEdit), Caption);
  SetWindowText(Control(idAutorEdit), Autor);
  SetWindowText(Control(idOtherMemo), MemoLines(Info));
  SetWindowText(Control(idPathEdit), Path);
}

void TPluginAPIForm::Command(int Id, int /*Code*/, HWND /*Control*/) {
  if (Id == idOkBTN || Id == IDCANCEL) OkBTNClick();
}

void TPluginAPIForm::OkBTNClick() { Close(IDOK); }

}  // namespace fq::app::win32
