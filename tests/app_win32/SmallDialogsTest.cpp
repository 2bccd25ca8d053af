// The small dialogs as a user meets them: their texts, the mail link, the plug-in fields and
// their tab order, and the buttons that close them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "AboutFrm.h"
#include "DialogDriver.h"
#include "uPluginInfo.h"
#include "uSelInfo.h"

namespace fq::app::win32 {
namespace {

using test::ClickButton;
using test::TextOf;

TEST(SmallDialogsTest, AboutShowsItsTextsAndOpensTheMailLink) {
  TAboutForm Form;
  std::vector<std::string> Opened;
  Form.OpenLink = [&](const std::string& Link) { Opened.push_back(Link); };
  Form.Create(nullptr);
  EXPECT_EQ(TextOf(Form.Handle()), "О программе");
  EXPECT_EQ(TextOf(GetDlgItem(Form.Handle(), TAboutForm::idLabel1)), "Версия 1.0.2");
  EXPECT_TRUE(test::HasChildText(Form.Handle(), "Дата обновления: 16.11.2008"));
  EXPECT_EQ(TextOf(GetDlgItem(Form.Handle(), TAboutForm::idLabel5)), TAboutForm::ContactAddress());
  EXPECT_EQ(TextOf(GetDlgItem(Form.Handle(), TAboutForm::idBitBtn1)), "OK");

  Form.SetVersionText("v1.0.2");
  const int Result = test::RunModal(Form, [&] {
    test::Click(GetDlgItem(Form.Handle(), TAboutForm::idLabel5));
    ClickButton(Form.Handle(), TAboutForm::idBitBtn1);
  });
  EXPECT_EQ(Result, IDOK);
  EXPECT_EQ(TextOf(GetDlgItem(Form.Handle(), TAboutForm::idLabel1)), "v1.0.2");
  EXPECT_EQ(Opened, std::vector<std::string>{"mailto:" + TAboutForm::ContactAddress()});
}

TEST(SmallDialogsTest, PluginInformationShowsTheFieldsInTheirTabOrder) {
  TPluginAPIForm Form;
  Form.Create(nullptr);
  HWND Dialog = Form.Handle();
  EXPECT_EQ(TextOf(Dialog), "Информация о модуле");
  for (const char* Label : {"Имя плагина:", "Автор плагина:", "Дополнительная информация:",
                            "Размещение:", "Информация", "Просмотр информации о выбраном модуле."})
    EXPECT_TRUE(test::HasChildText(Dialog, Label)) << Label;
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(Dialog, TPluginAPIForm::idLoadUploadBTN)));

  Form.ShowModule("Test (t.dll)", "Автор", "строка 1\nстрока 2",
                  "C:\\Prog\\ModulesAPI\\sub\\t.dll");
  EXPECT_EQ(TextOf(GetDlgItem(Dialog, TPluginAPIForm::idNameEdit)), "Test (t.dll)");
  EXPECT_EQ(TextOf(GetDlgItem(Dialog, TPluginAPIForm::idPathEdit)),
            "C:\\Prog\\ModulesAPI\\sub\\t.dll");
  EXPECT_EQ(SendMessageW(GetDlgItem(Dialog, TPluginAPIForm::idOtherMemo), EM_GETLINECOUNT, 0, 0),
            2);

  std::vector<int> Chain;
  const int Result = test::RunModal(Form, [&] {
    HWND At = GetDlgItem(Dialog, TPluginAPIForm::idOkBTN);
    for (int I = 0; I < 5; ++I, At = GetNextDlgTabItem(Dialog, At, FALSE))
      Chain.push_back(GetDlgCtrlID(At));
    ClickButton(Dialog, TPluginAPIForm::idOkBTN);
  });
  EXPECT_EQ(Result, IDOK);
  EXPECT_EQ(Chain, (std::vector<int>{TPluginAPIForm::idOkBTN, TPluginAPIForm::idPathEdit,
                                     TPluginAPIForm::idNameEdit, TPluginAPIForm::idAutorEdit,
                                     TPluginAPIForm::idOtherMemo}));
}

TEST(SmallDialogsTest, InformationShowsTheRowAndClosesWithEnter) {
  TInformationForm Form;
  Form.Create(nullptr);
  EXPECT_EQ(TextOf(Form.Handle()), "Информация");
  EXPECT_TRUE(test::HasChildText(Form.Handle(), "Просмотр информации о выбраном элементе."));
  Form.ShowText("[12:00:00] C:\\a.exe >> Virus");
  EXPECT_EQ(TextOf(GetDlgItem(Form.Handle(), TInformationForm::idInfoMemo)),
            "[12:00:00] C:\\a.exe >> Virus");
  const int Result = test::RunModal(Form, [&] { test::PressKey(Form.Handle(), VK_RETURN); });
  EXPECT_EQ(Result, IDOK);
  EXPECT_FALSE(IsWindowVisible(Form.Handle()));
}

}  // namespace
}  // namespace fq::app::win32
