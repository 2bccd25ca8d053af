// TPluginAPIForm: the name, author, description and location of one loaded plug-in.
#pragma once

#include <string>

#include "uDialogForm.h"

namespace fq::app::win32 {

class TPluginAPIForm : public TDialogForm {
 public:
  enum : int {
    idOkBTN = IDOK,
    idNameEdit = 100,
    idAutorEdit,
    idOtherMemo,
    idPathEdit,
    idLoadUploadBTN
  };

  void Create(HWND Owner);
  // Fills the four fields; a description's line breaks show as lines of the memo.
  void ShowModule(const std::string& Caption, const std::string& Autor, const std::string& Info,
                  const std::string& Path);
  void OkBTNClick();

 protected:
  void CreateControls() override;
  void Command(int Id, int Code, HWND Control) override;
};

}  // namespace fq::app::win32
