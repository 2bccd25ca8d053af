// TInformationForm: the whole caption of a results row, for reading and copying.
#pragma once

#include <string>

#include "uDialogForm.h"

namespace fq::app::win32 {

class TInformationForm : public TDialogForm {
 public:
  enum : int { idOkBTN = IDOK, idInfoMemo = 100 };

  void Create(HWND Owner);
  // The text of InfoMemo.
  void ShowText(const std::string& Text);
  void OkBTNClick();

 protected:
  void CreateControls() override;
  void Command(int Id, int Code, HWND Control) override;
};

}  // namespace fq::app::win32
