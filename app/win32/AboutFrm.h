// TAboutForm: the About dialog.
#pragma once

#include <functional>
#include <string>

#include "uDialogForm.h"

namespace fq::app::win32 {

class TAboutForm : public TDialogForm {
 public:
  enum : int { idBitBtn1 = IDOK, idLabel1 = 100, idLabel5, idTitle, idLogo };

  TAboutForm();
  ~TAboutForm() override;
  void Create(HWND Owner);

  // The mail address of Label5 ("mailto:" is put in front when it is opened).
  static std::string ContactAddress();
  // The version label; the main window sets it to "v1.0.2" before each showing.
  void SetVersionText(const std::string& Text);

  // Opens "mailto:" + ContactAddress() with the system's mail program; the result is ignored.
  void Label5Click();
  void BitBtn1Click();
  // How a link is opened: the shell's default action (ShellExecuteW), or a recorder in tests.
  std::function<void(const std::string& Link)> OpenLink;

 protected:
  void CreateControls() override;
  void Command(int Id, int Code, HWND Control) override;
  bool Message(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

 private:
  HFONT TitleFont = nullptr;
  HFONT LinkFont = nullptr;
};

}  // namespace fq::app::win32
