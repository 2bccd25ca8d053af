// The small dialogs as a user meets them: their texts, the mail link, the plug-in fields and
// their tab order, and the buttons and keys that close them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AboutFrm.h"
#include "DialogDriver.h"
#include "uPluginInfo.h"
#include "uSelInfo.h"

namespace fq::app {
namespace {

using test::ClickButton;
using test::HasChildText;

struct SmallDialogsTest : ::testing::Test {
  SmallDialogsTest() { InitUi(); }
};

TEST_F(SmallDialogsTest, AboutShowsItsTextsAndOpensTheMailLink) {
  TAboutForm Form;
  std::vector<std::string> Opened;
  Form.OpenLink = [&](const std::string& Link) { Opened.push_back(Link); };
  Form.SetVersion("v1.0.2");
  const INT_PTR Result = test::RunModal(Form, [&] {
    HWND Dialog = Form.Handle();
    EXPECT_EQ(GetText(Dialog), "О программе");
    EXPECT_EQ(GetText(Form.Item(TAboutForm::idLabel1)), "v1.0.2");
    EXPECT_EQ(GetText(Form.Item(TAboutForm::idTitle)), "FerroQuill Antivirus");
    EXPECT_TRUE(HasChildText(Dialog, " Дата обновления: 16.11.2008"));
    EXPECT_EQ(GetText(Form.Item(TAboutForm::idLabel5)), TAboutForm::ContactAddress());
    EXPECT_EQ(GetText(Form.Item(TAboutForm::idBitBtn1)), "OK");
    test::Click(Form.Item(TAboutForm::idLabel5));
    ClickButton(Dialog, TAboutForm::idBitBtn1);
  });
  EXPECT_EQ(Result, IDOK);
  EXPECT_EQ(Opened, std::vector<std::string>{"mailto:" + TAboutForm::ContactAddress()});
}

TEST_F(SmallDialogsTest, PluginInformationShowsTheFieldsInTheirTabOrder) {
  TPluginAPIForm Form;
  Form.SetModule("Test (t.dll)", "Автор", "строка 1\nстрока 2", "C:\\Prog\\ModulesAPI\\sub\\t.dll");
  std::vector<int> Chain;
  const INT_PTR Result = test::RunModal(Form, [&] {
    HWND Dialog = Form.Handle();
    EXPECT_EQ(GetText(Dialog), "Информация о модуле");
    for (const char* Label :
         {"Имя плагина:", "Автор плагина:", "Дополнительная информация:", "Размещение:"})
      EXPECT_TRUE(HasChildText(Dialog, Label)) << Label;
    EXPECT_FALSE(IsWindowVisible(Form.Item(TPluginAPIForm::idLoadUploadBTN)));
    EXPECT_EQ(GetText(Form.Item(TPluginAPIForm::idNameEdit)), "Test (t.dll)");
    EXPECT_EQ(GetText(Form.Item(TPluginAPIForm::idAutorEdit)), "Автор");
    EXPECT_EQ(GetText(Form.Item(TPluginAPIForm::idPathEdit)), "C:\\Prog\\ModulesAPI\\sub\\t.dll");
    EXPECT_EQ(SendMessageW(Form.Item(TPluginAPIForm::idOtherMemo), EM_GETLINECOUNT, 0, 0), 2);
    HWND At = GetFocus();
    for (int I = 0; I < 5; ++I, At = GetNextDlgTabItem(Dialog, At, FALSE))
      Chain.push_back(GetDlgCtrlID(At));
    ClickButton(Dialog, TPluginAPIForm::idOkBTN);
  });
  EXPECT_EQ(Result, IDOK);
  EXPECT_EQ(Chain, (std::vector<int>{TPluginAPIForm::idOkBTN, TPluginAPIForm::idPathEdit,
                                     TPluginAPIForm::idNameEdit, TPluginAPIForm::idAutorEdit,
                                     TPluginAPIForm::idOtherMemo}));
}

TEST_F(SmallDialogsTest, InformationShowsTheRowAndClosesWithEnter) {
  TInformationForm Form;
  std::string Shown;
  const test::TModalAnswers Answer([&](TDialog&) {
    EXPECT_EQ(GetText(Form.Handle()), "Информация");
    EXPECT_TRUE(
        HasChildText(Form.Handle(), "Информация\nПросмотр информации о выбраном элементе."));
    Shown = GetText(Form.Item(TInformationForm::idInfoMemo));
    test::PressKey(Form.Handle(), VK_RETURN);
  });
  Form.ShowText(nullptr, "[12:00:00] C:\\a.exe >> Virus");
  EXPECT_EQ(Answer.Count(), 1);
  EXPECT_EQ(Shown, "[12:00:00] C:\\a.exe >> Virus");
}

}  // namespace
}  // namespace fq::app
