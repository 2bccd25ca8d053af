// The small dialogs as a user meets them: their texts, the mail link, the plug-in fields and
// their tab order, and the buttons and keys that close them; Esc closing every dialog.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "AboutFrm.h"
#include "DialogDriver.h"
#include "Options.h"
#include "uAddPath.h"
#include "uOptions.h"
#include "uPluginInfo.h"
#include "uSelInfo.h"

namespace fq::app {
namespace {

using test::ClickButton;
using test::HasChildText;

// GoogleTest builds a new fixture object for each test, so InitUi runs again before each body and
// has to bear being called more than once in one process.
struct SmallDialogsTest : ::testing::Test {
  SmallDialogsTest() { InitUi(); }
};

TEST_F(SmallDialogsTest, AboutShowsItsTextsAndOpensTheMailLink) {
  TAboutForm Form;
  std::vector<std::string> Opened;
  // Takes the place of whatever would open the link, so the click below is only recorded and no
  // mail program starts.
  Form.OpenLink = [&](const std::string& Link) { Opened.push_back(Link); };
  Form.SetVersion("v1.0.2");
  // The lambda runs while the dialog is open, the time when Handle and Item have windows to
  // return. Its last action closes the dialog, and the code it closes with comes back as Result.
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
  // Comparing the whole list checks the count too: a click that opened nothing, or the link twice,
  // fails here as a wrong address does.
  EXPECT_EQ(Opened, std::vector<std::string>{"mailto:" + TAboutForm::ContactAddress()});
}

// What a change of DPI scales in a dialog: its frame, its controls' places, sizes and fonts
// (each font keeping its face and look).
struct TDialogLook {
  RECT Frame, Ok;  // the OK button in the client area
  LOGFONTW OkFont, TitleFont, LinkFont;
};

// Takes one snapshot of an open form. The DPI test takes three of them (before, enlarged, back
// again) and compares them field by field.
TDialogLook LookOf(const TAboutForm& Form) {
  TDialogLook Look{};
  GetWindowRect(Form.Handle(), &Look.Frame);
  HWND Ok = Form.Item(TAboutForm::idBitBtn1);
  GetWindowRect(Ok, &Look.Ok);
  // Maps the RECT as two points, its top left and bottom right corners, from the screen (nullptr)
  // to the client area. Without this the button's place would also change when the frame moves,
  // and could not be compared as a plain scaling.
  MapWindowPoints(nullptr, Form.Handle(), reinterpret_cast<POINT*>(&Look.Ok), 2);
  Look.OkFont = test::FontOf(Ok);
  Look.TitleFont = test::FontOf(Form.Item(TAboutForm::idTitle));
  Look.LinkFont = test::FontOf(Form.Item(TAboutForm::idLabel5));
  return Look;
}

// The side of the icon a static control shows.
int IconSide(HWND Static) {
  // GetIconInfo hands out new copies of the icon's bitmaps, which the caller must delete. With no
  // icon to ask about it fails, and the side of 0 then fails the comparison in the test.
  ICONINFO Info{};
  if (!GetIconInfo(reinterpret_cast<HICON>(SendMessageW(Static, STM_GETICON, 0, 0)), &Info))
    return 0;
  BITMAP Bitmap{};
  // A monochrome icon has no colour bitmap, only a mask that holds two images one above the other.
  // The width is right in both cases, the height would not be, so the width is what is returned.
  GetObjectW(Info.hbmColor ? Info.hbmColor : Info.hbmMask, sizeof Bitmap, &Bitmap);
  if (Info.hbmColor) DeleteObject(Info.hbmColor);
  DeleteObject(Info.hbmMask);
  return Bitmap.bmWidth;
}

TEST_F(SmallDialogsTest, DialogFollowsAChangeOfDpiAndBack) {
  TAboutForm Form;
  test::RunModal(Form, [&] {
    HWND Dialog = Form.Handle();
    // The factors below rest on this start: 144 / 96 is 3 / 2. On a desktop with another DPI the
    // expected sizes would be wrong, and this line tells why.
    EXPECT_EQ(WindowDpi(Dialog), 96u);
    const TDialogLook Before = LookOf(Form);
    const LONG Width = Before.Frame.right - Before.Frame.left;
    const LONG Height = Before.Frame.bottom - Before.Frame.top;
    // Stands for the rectangle Windows suggests along with a new DPI. The dialog must take it
    // exactly, so the frame is compared without a tolerance.
    const RECT Larger{0, 0, Width * 3 / 2, Height * 3 / 2};
    test::SendDpiChanged(Dialog, 144, Larger);
    const TDialogLook After = LookOf(Form);
    EXPECT_TRUE(EqualRect(&After.Frame, &Larger));
    const LONG Scaled[] = {After.Ok.left,   After.Ok.top,          After.Ok.right,
                           After.Ok.bottom, After.OkFont.lfHeight, After.TitleFont.lfHeight};
    const LONG Original[] = {Before.Ok.left,   Before.Ok.top,          Before.Ok.right,
                             Before.Ok.bottom, Before.OkFont.lfHeight, Before.TitleFont.lfHeight};
    // One unit of difference is allowed for rounding. A font height of -11 gives -33 / 2 = -16
    // here, as C++ cuts towards zero, while code that rounds gets -17; both pass.
    for (size_t I = 0; I < std::size(Scaled); ++I)
      EXPECT_NEAR(Scaled[I], Original[I] * 3 / 2, 1) << I;
    // The scaled fonts are new ones, so the face, weight and underline are checked to show that
    // more than the height was carried over.
    EXPECT_EQ(std::wstring(After.TitleFont.lfFaceName), L"Arial");
    EXPECT_EQ(After.TitleFont.lfWeight, FW_BOLD);
    EXPECT_TRUE(After.LinkFont.lfUnderline);
    // The icon starts with a side of 48, and 48 * 3 / 2 = 72.
    EXPECT_EQ(IconSide(Form.Item(TAboutForm::idLogo)), 72);

    // The way back is compared exactly, so sizes must not drift. Scaling the already cut value
    // would do that: 11 becomes 16, and 16 * 2 / 3 becomes 10 instead of 11.
    test::SendDpiChanged(Dialog, 96, Before.Frame);
    const TDialogLook Again = LookOf(Form);
    EXPECT_TRUE(EqualRect(&Again.Frame, &Before.Frame));
    EXPECT_TRUE(EqualRect(&Again.Ok, &Before.Ok));
    EXPECT_EQ(Again.OkFont.lfHeight, Before.OkFont.lfHeight);
    EXPECT_EQ(Again.TitleFont.lfHeight, Before.TitleFont.lfHeight);
    EXPECT_EQ(IconSide(Form.Item(TAboutForm::idLogo)), 48);
    Form.Close();
  });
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
    // The line break in the text given to SetModule must be a real one in the memo. A count of 1
    // would mean that the two lines ran together.
    EXPECT_EQ(SendMessageW(Form.Item(TPluginAPIForm::idOtherMemo), EM_GETLINECOUNT, 0, 0), 2);
    // The focus is the dialog's only while no other test's window has taken it (they share
    // one desktop under Wine); the order of the fields is the dialog's own either way.
    if (GetForegroundWindow() == Dialog)
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), TPluginAPIForm::idOkBTN);
    // Starting from nullptr gives the first control of the tab order, and each further call the
    // one after it. Hidden controls are passed over, so idLoadUploadBTN is not met. The search
    // wraps round at the end, hence the fixed count of five instead of a wait for null.
    HWND At = GetNextDlgTabItem(Dialog, nullptr, FALSE);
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
  // ShowText runs the dialog itself and returns after it has closed, so the answer must be in
  // place before that call. The text is copied into Shown while the memo still exists.
  const test::TModalAnswers Answer([&](TDialog&) {
    EXPECT_EQ(GetText(Form.Handle()), "Информация");
    EXPECT_TRUE(
        HasChildText(Form.Handle(), "Информация\nПросмотр информации о выбраном элементе."));
    Shown = GetText(Form.Item(TInformationForm::idInfoMemo));
    test::PressKey(Form.Handle(), VK_RETURN);
  });
  Form.ShowText(nullptr, "[12:00:00] C:\\a.exe >> Virus");
  // Exactly one dialog was answered; with none, the checks inside the lambda would never have run.
  EXPECT_EQ(Answer.Count(), 1);
  EXPECT_EQ(Shown, "[12:00:00] C:\\a.exe >> Virus");
}

// Esc in the control that has the focus closes every dialog: as Cancel does, or as OK in the
// dialogs that have only that button.
TEST_F(SmallDialogsTest, EscapeClosesEveryDialog) {
  TInformationForm Information;
  TPluginAPIForm Plugin;
  TAboutForm About;
  TOptions Options;
  TOptionsForm OptionsForm;
  // The form keeps only a pointer to the options. Options is declared before OptionsForm and so is
  // destroyed after it, an order to keep.
  OptionsForm.Model.Values = &Options;
  TAddUserPathForm AddPath;
  const struct {
    const char* Name;
    TDialog* Dialog;
    INT_PTR Closed;
  } Dialogs[] = {{"Информация", &Information, IDOK},
                 {"Информация о модуле", &Plugin, IDOK},
                 {"О программе", &About, IDOK},
                 {"Настройка", &OptionsForm, IDCANCEL},
                 {"Область сканирования", &AddPath, IDCANCEL}};
  for (const auto& [Name, Dialog, Closed] : Dialogs) {
    const INT_PTR Result =
        test::RunModal(*Dialog, [&] { test::PressKey(Dialog->Handle(), VK_ESCAPE); });
    EXPECT_EQ(Result, Closed) << Name;
  }
}

}  // namespace
}  // namespace fq::app
