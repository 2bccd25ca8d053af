// TPluginAPIForm: the name, author, description and location of one loaded plug-in.
#pragma once

#include <string>

#include "WinUi.h"

namespace fq::app {

class TPluginAPIForm : public TDialog {
 public:
  enum : int {
    idOkBTN = IDOK,
    idNameEdit = 1000,
    idAutorEdit,
    idOtherMemo,
    idPathEdit,
    idLoadUploadBTN
  };

  TPluginAPIForm();
  // The four fields of the next showing; a description's line breaks show as memo lines.
  void SetModule(const std::string& Caption, const std::string& Autor, const std::string& Info,
                 const std::string& Path);
  void OkBTNClick();

 protected:
  INT_PTR HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;

 private:
  std::string Caption, Autor, Info, Path;
};

}  // namespace fq::app
