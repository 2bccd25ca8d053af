// TAboutForm: the About dialog.
#pragma once

#include <functional>
#include <string>

#include "WinUi.h"

namespace fq::app {

class TAboutForm : public TDialog {
 public:
  enum : int { idBitBtn1 = IDOK, idLabel1 = 1000, idLabel5, idTitle, idLogo };

  TAboutForm();

  // The mail address of Label5 ("mailto:" is put in front when it is opened).
  static std::string ContactAddress();
  // The version label of the next showing; the main window sets "v1.0.2" before each one.
  void SetVersion(const std::string& Text);

  // Opens "mailto:" + ContactAddress() with the system's mail program; the result is ignored.
  void Label5Click();
  void BitBtn1Click();
  // How a link is opened: the shell's default action, or a recorder in tests.
  std::function<void(const std::string& Link)> OpenLink;

 protected:
  INT_PTR HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;
  void DpiChanged(UINT NewDpi) override;

 private:
  void CreateControls();
  // The logo drawn for Dpi.
  void SetLogo(UINT Dpi);
  void DrawTitle(const DRAWITEMSTRUCT& Item) const;
  std::string Version = "Версия 1.0.2";
  HFONT LinkFont = nullptr;
};

}  // namespace fq::app
