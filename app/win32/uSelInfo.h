// TInformationForm: the whole caption of a results row, for reading and copying.
#pragma once

#include <string>

#include "WinUi.h"

namespace fq::app {

class TInformationForm : public TDialog {
 public:
  enum : int { idOkBTN = IDOK, idInfoMemo = 1000 };

  TInformationForm();
  // Shows Text in InfoMemo, modally over Owner.
  void ShowText(HWND Owner, const std::string& Text);
  void OkBTNClick();

 protected:
  INT_PTR HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;

 private:
  std::string Text;
};

}  // namespace fq::app
