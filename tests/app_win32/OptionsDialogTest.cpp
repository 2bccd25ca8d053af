// The options dialog driven as a user drives it: tabs and the small list buttons, the in-place
// editor of the extension rows, the folder rows, apply and cancel, and the module list.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DialogDriver.h"
#include "fqWide.h"
#include "uOptions.h"
#include "uPluginInfo.h"

namespace fq::app::win32 {
namespace {

using test::ClickButton;
using test::TextOf;

std::vector<std::string> Rows(HWND List) {
  std::vector<std::string> Texts;
  const int Count = ListView_GetItemCount(List);
  for (int Row = 0; Row < Count; ++Row) {
    wchar_t Text[512] = {};
    ListView_GetItemText(List, Row, 0, Text, 512);
    Texts.push_back(platform::Utf8(Text));
  }
  return Texts;
}

void SelectRow(HWND List, int Row) {
  ListView_SetItemState(List, -1, 0, LVIS_SELECTED);
  if (Row >= 0)
    ListView_SetItemState(List, Row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

struct TOptionsFixture : ::testing::Test {
  TOptionValues Values;
  TOptionsForm Form{Values};
  std::vector<std::string> Calls;

  TOptionsFixture() {
    Form.SaveOptions = [this] { Calls.push_back("save"); };
    Form.RebuildScanAreas = [this] { Calls.push_back("rebuild"); };
    Form.ApplyShellRegistration = [this] { Calls.push_back("register"); };
    Form.ShowAddScanArea = [this] {
      Calls.push_back("add area");
      Values.Path.push_back({"C:\\added\\", 5});
    };
    Form.Create(nullptr);
  }
  HWND Item(int Id) const { return GetDlgItem(Form.Handle(), Id); }
  // A click on a tab, as the tab control reports it.
  void ClickTab(TOptionsForm::TTab Tab) {
    TabCtrl_SetCurFocus(Item(TOptionsForm::idOptionsPages), Tab);
  }
  bool Enabled(int Id) const { return IsWindowEnabled(Item(Id)); }
};

TEST_F(TOptionsFixture, ShowsTheValuesOnTheMainTab) {
  Values.AutoSaveReport = true;
  Values.ReportSavePath = "D:\\Отчеты\\fq.log";
  Values.Ext = {"*.exe", "*.txt"};
  Values.Path = {{"C:\\one\\", 4}};
  Form.Show();
  EXPECT_EQ(TextOf(Form.Handle()), "Настройка");
  HWND Pages = Item(TOptionsForm::idOptionsPages);
  const char* Captions[] = {"Главное", "Фильтр сканирования", "Пути сканирования", "Модули"};
  ASSERT_EQ(TabCtrl_GetItemCount(Pages), 4);
  for (int Tab = 0; Tab < 4; ++Tab) {
    wchar_t Text[64] = {};
    TCITEMW Data{};
    Data.mask = TCIF_TEXT;
    Data.pszText = Text;
    Data.cchTextMax = 64;
    TabCtrl_GetItem(Pages, Tab, &Data);
    EXPECT_EQ(platform::Utf8(Text), Captions[Tab]);
  }
  EXPECT_EQ(Form.ShownTab(), TOptionsForm::TabSheet2);
  EXPECT_EQ(SendMessageW(Item(TOptionsForm::idAutoSaveReport), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Item(TOptionsForm::idDisplayScnFiles), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(TextOf(Item(TOptionsForm::idReportSavePath)), "D:\\Отчеты\\fq.log");
  EXPECT_EQ(TextOf(Item(TOptionsForm::idRegisterSysMenu)),
            "Регистрировать FerroQuill AV в системном меню Windows");
  EXPECT_EQ(Rows(Item(TOptionsForm::idExtList)), (std::vector<std::string>{"*.exe", "*.txt"}));
  EXPECT_EQ(Rows(Item(TOptionsForm::idPathList)), std::vector<std::string>{"C:\\one\\"});
  EXPECT_EQ(TextOf(Item(TOptionsForm::idApplyBTN)), "Принять");
  EXPECT_EQ(TextOf(Item(TOptionsForm::idCanselBTN)), "Отмена");
}

TEST_F(TOptionsFixture, SmallButtonsFollowTheTabAndShowingAgainBringsTheMainTab) {
  struct TCase {
    TOptionsForm::TTab Tab;
    bool Add, Del, Edit;
  };
  const TCase Cases[] = {{TOptionsForm::TabSheet1, true, true, true},
                         {TOptionsForm::TabSheet3, true, true, false},
                         {TOptionsForm::TabSheet4, false, false, false},
                         {TOptionsForm::TabSheet2, false, false, false}};
  Form.Show();
  for (const TCase& Case : Cases) {
    ClickTab(Case.Tab);
    EXPECT_EQ(Form.ShownTab(), Case.Tab);
    EXPECT_EQ(Enabled(TOptionsForm::idAddBTN), Case.Add) << Case.Tab;
    EXPECT_EQ(Enabled(TOptionsForm::idDelBTN), Case.Del) << Case.Tab;
    EXPECT_EQ(Enabled(TOptionsForm::idEditBTN), Case.Edit) << Case.Tab;
    EXPECT_EQ(IsWindowVisible(Item(TOptionsForm::idExtList)), Case.Tab == TOptionsForm::TabSheet1);
  }
  ClickTab(TOptionsForm::TabSheet1);
  ClickButton(Form.Handle(), TOptionsForm::idCanselBTN);
  EXPECT_FALSE(Form.Visible());
  Form.Show();
  EXPECT_EQ(Form.ShownTab(), TOptionsForm::TabSheet2);
  EXPECT_FALSE(Enabled(TOptionsForm::idAddBTN));
  EXPECT_TRUE(IsWindowVisible(Item(TOptionsForm::idRegisterSysMenu)));
}

TEST_F(TOptionsFixture, ExtensionRowsAreAddedEditedAndDeleted) {
  Form.Show();
  ClickTab(TOptionsForm::TabSheet1);
  HWND List = Item(TOptionsForm::idExtList);

  SelectRow(List, -1);
  ClickButton(Form.Handle(), TOptionsForm::idDelBTN);
  EXPECT_EQ(Values.Ext.size(), 5u);
  SelectRow(List, 1);
  ClickButton(Form.Handle(), TOptionsForm::idDelBTN);
  EXPECT_EQ(Values.Ext, (std::vector<std::string>{"*.exe", "*.com", "*.scr", "*.bat"}));

  // A new row opens its editor; what is typed is taken when the editor loses the focus.
  ClickButton(Form.Handle(), TOptionsForm::idAddBTN);
  HWND Editor = ListView_GetEditControl(List);
  ASSERT_NE(Editor, nullptr);
  SetWindowTextW(Editor, L"*.txt");
  SetFocus(Item(TOptionsForm::idApplyBTN));
  EXPECT_EQ(ListView_GetEditControl(List), nullptr);
  EXPECT_EQ(Values.Ext.back(), "*.txt");
  EXPECT_EQ(Rows(List).back(), "*.txt");

  SelectRow(List, 0);
  ClickButton(Form.Handle(), TOptionsForm::idEditBTN);
  Editor = ListView_GetEditControl(List);
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(TextOf(Editor), "*.exe");
  SetWindowTextW(Editor, L"*.cmd");
  test::PressKey(Form.Handle(), VK_RETURN);
  EXPECT_EQ(Values.Ext.front(), "*.cmd");
  EXPECT_TRUE(Form.Visible());  // Enter ended the edit, not the dialog
}

TEST_F(TOptionsFixture, EmptyNewRowIsAppliedAsItIs) {
  Form.Show();
  ClickTab(TOptionsForm::TabSheet1);
  ClickButton(Form.Handle(), TOptionsForm::idAddBTN);
  ASSERT_NE(ListView_GetEditControl(Item(TOptionsForm::idExtList)), nullptr);
  ClickButton(Form.Handle(), TOptionsForm::idApplyBTN);
  EXPECT_FALSE(Form.Visible());
  EXPECT_EQ(Values.Ext.size(), 6u);
  EXPECT_EQ(Values.Ext.back(), "");
  EXPECT_EQ(Calls, (std::vector<std::string>{"save", "rebuild", "register"}));
}

TEST_F(TOptionsFixture, FolderTabAddsThroughTheAreaDialogAndDeletes) {
  Values.Path = {{"C:\\one\\", 5}, {"C:\\two\\", 5}};
  Form.Show();
  ClickTab(TOptionsForm::TabSheet3);
  ClickButton(Form.Handle(), TOptionsForm::idAddBTN);
  EXPECT_EQ(Calls, std::vector<std::string>{"add area"});
  EXPECT_EQ(Rows(Item(TOptionsForm::idPathList)),
            (std::vector<std::string>{"C:\\one\\", "C:\\two\\", "C:\\added\\"}));

  SelectRow(Item(TOptionsForm::idPathList), 1);
  ClickButton(Form.Handle(), TOptionsForm::idDelBTN);
  ASSERT_EQ(Values.Path.size(), 2u);
  EXPECT_EQ(Values.Path[0].Caption, "C:\\one\\");
  EXPECT_EQ(Values.Path[1].Caption, "C:\\added\\");
  EXPECT_EQ(Values.Ext.size(), 5u);
}

TEST_F(TOptionsFixture, CancelKeepsTheLiveValuesAndWritesNothing) {
  Form.Show();
  ClickButton(Form.Handle(), TOptionsForm::idAutoSaveReport);
  EXPECT_TRUE(Values.AutoSaveReport);
  ClickButton(Form.Handle(), TOptionsForm::idCanselBTN);
  EXPECT_FALSE(Form.Visible());
  EXPECT_TRUE(Values.AutoSaveReport);
  EXPECT_TRUE(Calls.empty());
}

TEST_F(TOptionsFixture, ModuleListOpensThePluginInformation) {
  TPluginAPIForm Info;
  Info.Create(nullptr);
  Form.PluginInfoForm = &Info;
  Form.FillModuleList({{"Test", "C:\\Prog\\ModulesAPI\\sub\\t.dll", "Автор", "строка 1\nстрока 2"},
                       {"Пустой", "C:\\Prog\\ModulesAPI\\e.dll", "", ""}});
  HWND List = Item(TOptionsForm::idAPIList);
  EXPECT_EQ(Rows(List), (std::vector<std::string>{"Test (t.dll)", "Пустой (e.dll)"}));
  Form.Show();
  ClickTab(TOptionsForm::TabSheet4);

  const auto Open = [&](int Row) {
    SelectRow(List, Row);
    std::vector<std::string> Seen;
    const test::TModalAnswer Answer(Info, [&] {
      for (int Id : {TPluginAPIForm::idNameEdit, TPluginAPIForm::idAutorEdit,
                     TPluginAPIForm::idOtherMemo, TPluginAPIForm::idPathEdit})
        Seen.push_back(TextOf(GetDlgItem(Info.Handle(), Id)));
      ClickButton(Info.Handle(), TPluginAPIForm::idOkBTN);
    });
    Form.APIListDblClick();
    return Seen;
  };
  EXPECT_EQ(Open(0), (std::vector<std::string>{"Test (t.dll)", "Автор", "строка 1\r\nстрока 2",
                                               "C:\\Prog\\ModulesAPI\\sub\\t.dll"}));
  EXPECT_FALSE(Info.Visible());
  EXPECT_EQ(Open(1),
            (std::vector<std::string>{"Пустой (e.dll)", "", "", "C:\\Prog\\ModulesAPI\\e.dll"}));
  EXPECT_EQ(Open(-1), std::vector<std::string>{});  // no row selected: nothing opens
}

}  // namespace
}  // namespace fq::app::win32
