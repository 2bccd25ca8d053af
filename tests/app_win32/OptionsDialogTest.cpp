// The options dialog driven as a user drives it: tabs and the small list buttons, the in-place
// editor of the extension rows, the folder rows, apply and cancel, and the module list.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "MainCore.h"
#include "Registry.h"
#include "ShellMenu.h"
#include "TempDir.h"
#include "fqFile.h"
#include "fqProgramDir.h"
#include "uDialogs.h"
#include "uOptions.h"
#include "uPluginInfo.h"

namespace fq::app {
namespace {

using test::ClickButton;

// Reads the first column of each row as UTF-8, from the top down, so a test can compare a whole
// list with one vector. The buffer holds 511 characters and a terminator; longer text would come
// back cut. It starts zeroed, so a row whose text can't be read gives an empty string.
std::vector<std::string> Rows(HWND List) {
  std::vector<std::string> Texts;
  const int Count = ListView_GetItemCount(List);
  for (int Row = 0; Row < Count; ++Row) {
    wchar_t Text[512] = {};
    ListView_GetItemText(List, Row, 0, Text, 512);
    Texts.push_back(Utf8(Text));
  }
  return Texts;
}

// An item index of -1 makes the list view apply the state to all its rows, which clears the old
// selection first. A negative Row therefore leaves nothing selected. Only LVIS_SELECTED is
// cleared: the focus mark stays where it was until another row takes it.
void SelectRow(HWND List, int Row) {
  ListView_SetItemState(List, -1, 0, LVIS_SELECTED);
  if (Row >= 0)
    ListView_SetItemState(List, Row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Only BST_CHECKED counts, so a box in the indeterminate state would read as not checked.
bool IsChecked(HWND Box) { return SendMessageW(Box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Holds the form together with the values it edits; gtest builds a new one for each test, so
// changes to Options and Calls don't carry over. Form is declared after Dir, Reg and Options and
// is therefore destroyed before them, while the pointers in its model still lead to live objects.
struct OptionsDialogTest : ::testing::Test {
  const fq::test::TempDir Dir;
  TMemoryRegistry Reg;
  TOptions Options;
  TOptionsForm Form;
  std::vector<std::string> Calls;

  OptionsDialogTest() {
    InitUi();
    // These tests give the options a registry object of their own. TCoreDialog further down sets
    // none, and its tests look for the entries below HKEY_CLASSES_ROOT.
    Options.ShellRegistry = &Reg;
    Form.Model.Values = &Options;
    // The name is appended without a separator, so the path from TempDir has to end with one.
    Form.Model.OptionsFileName = Dir.Path() + "Options.ini";
    // The rebuild of the scan areas: the step of the apply sequence after the file is written.
    Form.Model.RebuildScanAreas = [this] { Calls.push_back("apply"); };
    // Takes the place of the area dialog: it adds one folder at once, without asking. A wrong
    // owner is recorded as a different text, so the comparison of Calls in the folder test fails
    // on it.
    Form.ShowAddScanArea = [this](HWND Owner) {
      Calls.push_back(Owner == Form.Handle() ? "add area" : "add area, wrong owner");
      Options.Paths.push_back({"C:\\added\\", 5});
    };
  }
  // Used for what lies on the dialog itself: tabs, lists and buttons. Controls on a tab's page are
  // fetched with Form.Control instead.
  HWND Item(int Id) const { return Form.Item(Id); }
  // A click on a tab, as the tab control reports it.
  void ClickTab(int Tab) { TabCtrl_SetCurFocus(Item(TOptionsForm::idOptionsPages), Tab); }
  bool Enabled(int Id) const { return IsWindowEnabled(Item(Id)); }
  // Answer acts on the open dialog and has to end it, by Close or by a button that does; the modal
  // result comes back, such as IDOK after a successful apply.
  INT_PTR Run(const std::function<void()>& Answer) { return test::RunModal(Form, Answer); }
};

// The values are set before Run, because the dialog fills its controls from them when it is shown.
// The check that idDisplayScnFiles is off relies on the default in TOptions.
TEST_F(OptionsDialogTest, ShowsTheValuesOnTheMainTab) {
  Options.AutoSaveReport = true;
  Options.ReportSavePath = "D:\\Отчеты\\fq.log";
  Options.Ext = {"*.exe", "*.txt"};
  Options.Paths = {{"C:\\one\\", 4}};
  Run([&] {
    EXPECT_EQ(GetText(Form.Handle()), "Настройка");
    HWND Pages = Item(TOptionsForm::idOptionsPages);
    const char* Captions[] = {"Главное",    "Фильтр сканирования", "Пути сканирования",
                              "Модули",     "Исключения",          "Базы сигнатур"};
    ASSERT_EQ(TabCtrl_GetItemCount(Pages), 6);
    for (int Tab = 0; Tab < 6; ++Tab) {
      wchar_t Text[64] = {};
      TCITEMW Data{};
      // The tab control fills Text only when the mask asks for it and both the buffer and its
      // capacity are given.
      Data.mask = TCIF_TEXT;
      Data.pszText = Text;
      Data.cchTextMax = 64;
      TabCtrl_GetItem(Pages, Tab, &Data);
      EXPECT_EQ(Utf8(Text), Captions[Tab]);
    }
    // The main tab is TabSheet2, not TabSheet1. ClickTab passes these constants straight to the
    // tab control, so they have to equal its tab indexes.
    EXPECT_EQ(Form.ShownTab(), TOptionsForm::TabSheet2);
    EXPECT_TRUE(IsChecked(Form.Control(TOptionsForm::idAutoSaveReport)));
    EXPECT_FALSE(IsChecked(Form.Control(TOptionsForm::idDisplayScnFiles)));
    EXPECT_EQ(GetText(Form.Control(TOptionsForm::idReportSavePath)), "D:\\Отчеты\\fq.log");
    EXPECT_EQ(GetText(Form.Control(TOptionsForm::idRegisterSysMenu)),
              "Регистрировать FerroQuill AV в системном меню Windows");
    EXPECT_EQ(Rows(Item(TOptionsForm::idExtList)), (std::vector<std::string>{"*.exe", "*.txt"}));
    EXPECT_EQ(Rows(Item(TOptionsForm::idPathList)), std::vector<std::string>{"C:\\one\\"});
    EXPECT_EQ(GetText(Item(TOptionsForm::idApplyBTN)), "Принять");
    EXPECT_EQ(GetText(Item(TOptionsForm::idCanselBTN)), "Отмена");
    // Tab runs from the tabs through the page into the buttons.
    std::vector<int> Chain;
    // The walk notes the current control and then asks for the next one, so the chain starts with
    // the tabs themselves. GetNextDlgTabItem goes into a child window only when that window has
    // WS_EX_CONTROLPARENT; without it on the page, the five controls there would be missing from
    // the chain.
    HWND At = Pages;
    for (int I = 0; I < 8; ++I, At = GetNextDlgTabItem(Form.Handle(), At, FALSE))
      Chain.push_back(GetDlgCtrlID(At));
    EXPECT_EQ(Chain,
              (std::vector<int>{TOptionsForm::idOptionsPages, TOptionsForm::idDisplayScnFiles,
                                TOptionsForm::idAutoSaveReport, TOptionsForm::idReportSavePath,
                                TOptionsForm::idEditSaveReportBTN, TOptionsForm::idRegisterSysMenu,
                                TOptionsForm::idCanselBTN, TOptionsForm::idApplyBTN}));
    Form.Close();
  });
}

TEST_F(OptionsDialogTest, PicturesFollowAChangeOfDpi) {
  // Width starts at 0, so a failed query can't pass for the expected 24.
  const auto Side = [](HIMAGELIST Images) {
    int Width = 0, Height = 0;
    ImageList_GetIconSize(Images, &Width, &Height);
    return Width;
  };
  const auto ButtonSide = [&](int Id) {
    BUTTON_IMAGELIST Pictures{};
    Button_GetImageList(Item(Id), &Pictures);
    return Side(Pictures.himl);
  };
  Run([&] {
    RECT Frame;
    GetWindowRect(Form.Handle(), &Frame);
    // 144 DPI is one and a half times 96, and the suggested frame grows by the same 3/2: a width
    // of 600 becomes 900. The pictures are expected at 24 pixels, which is 16 * 144 / 96.
    test::SendDpiChanged(
        Form.Handle(), 144,
        {0, 0, (Frame.right - Frame.left) * 3 / 2, (Frame.bottom - Frame.top) * 3 / 2});
    EXPECT_EQ(Side(ListView_GetImageList(Item(TOptionsForm::idExtList), LVSIL_SMALL)), 24);
    EXPECT_EQ(Side(ListView_GetImageList(Item(TOptionsForm::idPathList), LVSIL_SMALL)), 24);
    for (int Id : {TOptionsForm::idAddBTN, TOptionsForm::idDelBTN, TOptionsForm::idEditBTN})
      EXPECT_EQ(ButtonSide(Id), 24) << Id;
    // The page of the main tab is a dialog of its own: its controls are scaled too.
    EXPECT_EQ(test::FontOf(Form.Control(TOptionsForm::idAutoSaveReport)).lfHeight,
              test::FontOf(Item(TOptionsForm::idApplyBTN)).lfHeight);
    // Text does not grow exactly by the DPI: the section captions are measured again.
    HWND Page = GetParent(Form.Control(TOptionsForm::idAutoSaveReport));
    // Counts the captions that were found. Without the final check for 2, a renamed caption would
    // be skipped by the loop and its width never tested.
    int Captions = 0;
    for (HWND Child = GetWindow(Page, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
      const std::wstring Text = Wide(GetText(Child));
      // The three trailing spaces belong to the caption and are measured with it, so they must
      // match the text of the control exactly.
      if (Text != L"Отчет   " && Text != L"Системное меню   ") continue;
      ++Captions;
      HDC Screen = GetDC(Child);
      // A DC from GetDC starts with the system font. The control's own font has to be selected
      // first, or the extent would be measured for the wrong letters.
      SelectObject(Screen, reinterpret_cast<HFONT>(SendMessageW(Child, WM_GETFONT, 0, 0)));
      SIZE Extent{};
      GetTextExtentPoint32W(Screen, Text.c_str(), static_cast<int>(Text.size()), &Extent);
      ReleaseDC(Child, Screen);
      RECT Client;
      GetClientRect(Child, &Client);
      EXPECT_GE(Client.right, Extent.cx) << Utf8(Text);
    }
    EXPECT_EQ(Captions, 2);
    Form.Close();
  });
}

TEST_F(OptionsDialogTest, SmallButtonsFollowTheTabAndShowingAgainBringsTheMainTab) {
  struct TCase {
    int Tab;
    bool Add, Del, Edit;
  };
  // TabSheet1 comes first and last, so the buttons are also seen to come back after tabs that
  // disable them. TabSheet5 allows only Add here because no exclusion row is selected; the
  // exclusions test sees Del and Edit turn on with a selection.
  const TCase Cases[] = {{TOptionsForm::TabSheet1, true, true, true},
                         {TOptionsForm::TabSheet3, true, true, false},
                         {TOptionsForm::TabSheet4, false, false, false},
                         {TOptionsForm::TabSheet2, false, false, false},
                         {TOptionsForm::TabSheet5, true, false, false},
                         {TOptionsForm::TabSheet6, false, false, false},
                         {TOptionsForm::TabSheet1, true, true, true}};
  Run([&] {
    for (const TCase& Case : Cases) {
      ClickTab(Case.Tab);
      EXPECT_EQ(Form.ShownTab(), Case.Tab);
      EXPECT_EQ(Enabled(TOptionsForm::idAddBTN), Case.Add) << Case.Tab;
      EXPECT_EQ(Enabled(TOptionsForm::idDelBTN), Case.Del) << Case.Tab;
      EXPECT_EQ(Enabled(TOptionsForm::idEditBTN), Case.Edit) << Case.Tab;
      // IsWindowVisible also takes the parents into account, so a control on a hidden page counts
      // as not visible even if its own style says otherwise. Comparing with 0 turns the BOOL into
      // a bool for EXPECT_EQ.
      EXPECT_EQ(IsWindowVisible(Item(TOptionsForm::idExtList)) != 0,
                Case.Tab == TOptionsForm::TabSheet1);
      EXPECT_EQ(IsWindowVisible(Form.Control(TOptionsForm::idScanArchives)) != 0,
                Case.Tab == TOptionsForm::TabSheet1);
      EXPECT_EQ(IsWindowVisible(Form.Control(TOptionsForm::idUpdateSignaturesBTN)) != 0,
                Case.Tab == TOptionsForm::TabSheet6);
    }
    ClickButton(Form.Handle(), TOptionsForm::idCanselBTN);
  });
  // The same form object is shown a second time. The first run ended on TabSheet1, so only a reset
  // on showing can bring back TabSheet2 and the disabled Add button.
  Run([&] {
    EXPECT_EQ(Form.ShownTab(), TOptionsForm::TabSheet2);
    EXPECT_FALSE(Enabled(TOptionsForm::idAddBTN));
    EXPECT_TRUE(IsWindowVisible(Form.Control(TOptionsForm::idRegisterSysMenu)));
    Form.Close();
  });
}

TEST_F(OptionsDialogTest, ExtensionRowsAreAddedEditedAndDeleted) {
  Run([&] {
    ClickTab(TOptionsForm::TabSheet1);
    HWND List = Item(TOptionsForm::idExtList);

    // On this tab Del is enabled even without a selection, so the click does reach its handler; it
    // must leave the five default extensions alone.
    SelectRow(List, -1);
    ClickButton(Form.Handle(), TOptionsForm::idDelBTN);
    EXPECT_EQ(Options.Ext.size(), 5u);
    SelectRow(List, 1);
    ClickButton(Form.Handle(), TOptionsForm::idDelBTN);
    // Options.Ext changes as soon as the button is clicked, with no apply: the dialog edits the
    // live values through Model.Values.
    EXPECT_EQ(Options.Ext, (std::vector<std::string>{"*.exe", "*.com", "*.scr", "*.bat"}));

    // A new row opens its editor; what is typed is taken when the editor loses the focus.
    ClickButton(Form.Handle(), TOptionsForm::idAddBTN);
    HWND Editor = ListView_GetEditControl(List);
    ASSERT_NE(Editor, nullptr);
    SetText(Editor, "*.txt");
    // Moving the focus to the button ends the edit without clicking the button, so the text is
    // taken and nothing is applied.
    SetFocus(Item(TOptionsForm::idApplyBTN));
    EXPECT_EQ(ListView_GetEditControl(List), nullptr);
    EXPECT_EQ(Options.Ext.back(), "*.txt");
    EXPECT_EQ(Rows(List).back(), "*.txt");

    // The edit button opens the editor on the selected row; Enter and Esc end the edit, not the
    // dialog.
    SelectRow(List, 0);
    ClickButton(Form.Handle(), TOptionsForm::idEditBTN);
    Editor = ListView_GetEditControl(List);
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(GetText(Editor), "*.exe");
    SetText(Editor, "*.cmd");
    // In a dialog Enter normally presses the default button and Esc cancels. While the editor is
    // open both keys must reach the editor instead, which is why the window is checked for being
    // visible after each.
    test::PressKey(Form.Handle(), VK_RETURN);
    EXPECT_EQ(Options.Ext.front(), "*.cmd");
    EXPECT_TRUE(IsWindowVisible(Form.Handle()));

    // Esc drops what was typed and leaves the dialog open.
    ClickButton(Form.Handle(), TOptionsForm::idEditBTN);
    // Row 0 is still selected after the previous edit, so the button opens the editor on it again.
    Editor = ListView_GetEditControl(List);
    ASSERT_NE(Editor, nullptr);
    SetText(Editor, "*.xyz");
    test::PressKey(Form.Handle(), VK_ESCAPE);
    EXPECT_EQ(ListView_GetEditControl(List), nullptr);
    EXPECT_EQ(Options.Ext.front(), "*.cmd");
    EXPECT_TRUE(IsWindowVisible(Form.Handle()));
    Form.Close();
  });
  // Closing the dialog is not an apply: the rows changed in memory, but the scan areas were not
  // rebuilt.
  EXPECT_TRUE(Calls.empty());
}

// Apply is clicked while the editor of the new row is still open and empty. The row is kept, so
// the five defaults become six, and the last line written is EXT= with nothing after it.
TEST_F(OptionsDialogTest, NewRowLeftEmptyIsAppliedAsItIs) {
  const INT_PTR Result = Run([&] {
    ClickTab(TOptionsForm::TabSheet1);
    ClickButton(Form.Handle(), TOptionsForm::idAddBTN);
    ASSERT_NE(ListView_GetEditControl(Item(TOptionsForm::idExtList)), nullptr);
    ClickButton(Form.Handle(), TOptionsForm::idApplyBTN);
  });
  EXPECT_EQ(Result, IDOK);
  EXPECT_EQ(Options.Ext.size(), 6u);
  EXPECT_EQ(Options.Ext.back(), "");
  EXPECT_EQ(Calls, std::vector<std::string>{"apply"});
  EXPECT_TRUE(fq::test::ReadWholeFile(Form.Model.OptionsFileName).ends_with("\r\nEXT=\r\n"));
}

TEST_F(OptionsDialogTest, FailedApplyKeepsTheDialogOpen) {
  // The folder "missing" does not exist below the temporary one, so the options file can't be
  // created.
  Form.Model.OptionsFileName = Dir.Path() + "missing\\Options.ini";
  std::vector<std::string> Boxes;
  // The seam is shared by the whole program and this handler refers to the local Boxes. It is
  // reset right after Run and before the first ASSERT, which could leave the test early and keep
  // the reference in place.
  Dialogs::Seam().Message = [&](UINT, const std::string& Text) { Boxes.push_back(Text); };
  bool StillOpen = false;
  Run([&] {
    ClickButton(Form.Handle(), TOptionsForm::idApplyBTN);
    StillOpen = IsWindowVisible(Form.Handle());
    Form.Close();
  });
  Dialogs::Seam() = {};
  EXPECT_TRUE(StillOpen);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find(Form.Model.OptionsFileName), std::string::npos) << Boxes[0];
  // The rebuild follows the writing of the file in the apply sequence, so a failed write must stop
  // before it.
  EXPECT_TRUE(Calls.empty());
}

TEST_F(OptionsDialogTest, FolderTabAddsThroughTheAreaDialogAndDeletes) {
  Options.Paths = {{"C:\\one\\", 5}, {"C:\\two\\", 5}};
  Run([&] {
    ClickTab(TOptionsForm::TabSheet3);
    ClickButton(Form.Handle(), TOptionsForm::idAddBTN);
    EXPECT_EQ(Calls, std::vector<std::string>{"add area"});
    EXPECT_EQ(Rows(Item(TOptionsForm::idPathList)),
              (std::vector<std::string>{"C:\\one\\", "C:\\two\\", "C:\\added\\"}));
    SelectRow(Item(TOptionsForm::idPathList), 1);
    ClickButton(Form.Handle(), TOptionsForm::idDelBTN);
    Form.Close();
  });
  ASSERT_EQ(Options.Paths.size(), 2u);
  EXPECT_EQ(Options.Paths[0].Caption, "C:\\one\\");
  EXPECT_EQ(Options.Paths[1].Caption, "C:\\added\\");
  // Add and Del act on the list of the shown tab; the extensions must not change when a folder row
  // is deleted.
  EXPECT_EQ(Options.Ext.size(), 5u);
}

// The controls write into the live options as they change, and Cancel does not roll this back. One
// click turns AutoSaveReport from its default of off to on, and it stays on; what Cancel leaves
// out is the apply sequence.
TEST_F(OptionsDialogTest, CancelKeepsTheLiveValuesAndAppliesNothing) {
  const INT_PTR Result = Run([&] {
    SendMessageW(Form.Control(TOptionsForm::idAutoSaveReport), BM_CLICK, 0, 0);
    SetText(Form.Control(TOptionsForm::idReportSavePath), "E:\\r.log");
    ClickButton(Form.Handle(), TOptionsForm::idCanselBTN);
  });
  EXPECT_EQ(Result, IDCANCEL);
  EXPECT_TRUE(Options.AutoSaveReport);
  EXPECT_EQ(Options.ReportSavePath, "E:\\r.log");
  EXPECT_TRUE(Calls.empty());
}

TEST_F(OptionsDialogTest, ModuleListOpensThePluginInformation) {
  TPluginAPIForm Info;
  Form.PluginInfoForm = &Info;
  Options.Modules = {{"Test", "C:\\Prog\\ModulesAPI\\sub\\t.dll", "Автор", "строка 1\nстрока 2"},
                     {"Пустой", "C:\\Prog\\ModulesAPI\\e.dll", "", ""}};
  std::vector<std::vector<std::string>> Seen;
  std::vector<std::string> Listed;
  // One handler answers both dialogs, since the information form opens on top of the options form
  // while the options answer is still running. The address of the shown dialog tells them apart.
  // Answers has to live until ShowModal returns.
  const test::TModalAnswers Answers([&](TDialog& Shown) {
    if (&Shown == &Info) {
      std::vector<std::string> Fields;
      for (int Id : {TPluginAPIForm::idNameEdit, TPluginAPIForm::idAutorEdit,
                     TPluginAPIForm::idOtherMemo, TPluginAPIForm::idPathEdit})
        Fields.push_back(GetText(Info.Item(Id)));
      Seen.push_back(Fields);
      ClickButton(Info.Handle(), TPluginAPIForm::idOkBTN);
      return;
    }
    ClickTab(TOptionsForm::TabSheet4);
    HWND List = Item(TOptionsForm::idAPIList);
    Listed = Rows(List);
    // Three double clicks, but only rows 0 and 1 have a module, so Seen ends with two entries.
    for (int Row : {0, 1, -1}) {
      SelectRow(List, Row);
      Form.APIListDblClick();  // no row selected: nothing opens
    }
    Form.Close();
  });
  Form.ShowModal(nullptr);
  EXPECT_EQ(Listed, (std::vector<std::string>{"Test (t.dll)", "Пустой (e.dll)"}));
  // The caption is the module's name with the bare file name in brackets, so the "sub" folder
  // shows only in the path field. The line feed in the description comes back as CR LF, the line
  // break that a multi-line edit control needs.
  EXPECT_EQ(
      Seen,
      (std::vector<std::vector<std::string>>{
          {"Test (t.dll)", "Автор", "строка 1\r\nстрока 2", "C:\\Prog\\ModulesAPI\\sub\\t.dll"},
          {"Пустой (e.dll)", "", "", "C:\\Prog\\ModulesAPI\\e.dll"}}));
}

// The main window's side of the dialog: a core whose boxes are recorded.
struct TQuietView : TMainView {
  // Messages that the core sends to its view. TCoreDialog::Boxes is separate and holds those that
  // go through the Dialogs seam, so a test can tell which way a message took.
  std::vector<std::string> Boxes;
  void ResultRowsAppended(std::size_t) override {}
  void ResultRowsCleared() override {}
  void ResultRowChanged(std::size_t) override {}
  void ReportLinesAppended(std::size_t) override {}
  void ReportReplaced() override {}
  void ShowStatus(const std::string&) override {}
  void ShowProgress(const std::string&) override {}
  void ScanStateChanged(TScanState) override {}
  void ShowPage(TPage) override {}
  void ScanAreasChanged() override {}
  bool ShowMessage(const TMessage& Message) override {
    Boxes.push_back(Message.Text);
    return true;
  }
  void Beep() override {}
  std::string AskResultsFileName() override { return {}; }
  std::string AskBundleFileName() override { return {}; }
  bool ShowDocument(const std::string&) override { return false; }
  bool DialogOpen() const override { return false; }
};

// The default value of a key below HKEY_CLASSES_ROOT, or nothing when the key is missing.
std::optional<std::wstring> ClassesRootValue(const std::wstring& Key) {
  HKEY Open = nullptr;
  // A key that can't be opened gives nullopt. A key that opens but has no REG_SZ default value
  // gives the marker text below, so a half-written entry can't be mistaken for a missing one.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Key.c_str(), 0, KEY_READ, &Open) != ERROR_SUCCESS)
    return std::nullopt;
  wchar_t Value[1024] = {};
  DWORD Type = 0;
  // One character of the zeroed buffer is held back, 2046 of 2048 bytes on offer, so the text is
  // terminated even if the registry stores it without a zero.
  DWORD Size = sizeof Value - sizeof(wchar_t);
  const LONG Read =
      RegQueryValueExW(Open, nullptr, nullptr, &Type, reinterpret_cast<BYTE*>(Value), &Size);
  RegCloseKey(Open);
  if (Read != ERROR_SUCCESS || Type != REG_SZ) return std::wstring(L"<no string value>");
  return std::wstring(Value);
}

// The dialog on a core whose options file lies in Folder, as the main window shows it; its
// boxes are recorded.
struct TCoreDialog {
  // The tests unpack this struct as [View, Core, Form, Boxes], so adding or reordering members
  // breaks them. The order also serves lifetime: Core is built on View, and Form, which points
  // into Core.Options, is destroyed before Core.
  TQuietView View;
  TMainCore Core;
  TOptionsForm Form;
  std::vector<std::string> Boxes;
  explicit TCoreDialog(const std::string& Folder) : Core(View, Folder) {
    InitUi();
    Form.Model.Values = &Core.Options;
    Form.Model.OptionsFileName = Core.OptionsFileName();
    Form.Model.RebuildScanAreas = [this] { Core.CreateDrivesList(); };
    // The handler holds this, so the object must stay where it was built.
    Dialogs::Seam().Message = [this](UINT, const std::string& Text) { Boxes.push_back(Text); };
  }
  // Clears the whole seam, including the Folder answer that the exclusions test sets.
  ~TCoreDialog() { Dialogs::Seam() = {}; }
};

// Apply with the check box on registers the context-menu entry for every file, folder and
// drive in the system registry; with it off the entry is gone again. Cancel changes nothing.
TEST(OptionsDialogApplyTest, RegistersAndRemovesTheShellEntry) {
  const fq::test::TempDir Dir;
  TCoreDialog Shown(Dir.Path());
  auto& [View, Core, Form, Boxes] = Shown;
  const std::wstring Command = L"\"" + Wide(platform::ExecutablePath()) + L"\" \"%1\"";
  // Gives six values: for each of the three classes the caption of the verb, then its command
  // line. A missing key shows as nullopt in its place.
  const auto Entries = [] {
    std::vector<std::optional<std::wstring>> Values;
    for (const wchar_t* Class : {L"*", L"Directory", L"Drive"}) {
      const std::wstring Verb = std::wstring(Class) + L"\\Shell\\ZIZO.Scan";
      Values.push_back(ClassesRootValue(Verb));
      Values.push_back(ClassesRootValue(Verb + L"\\Command"));
    }
    return Values;
  };

  for (const bool On : {true, false}) {
    const INT_PTR Result = test::RunModal(Form, [&] {
      // Clicks only when the box differs from the wanted state, so the test does not depend on how
      // the box starts.
      if (IsChecked(Form.Control(TOptionsForm::idRegisterSysMenu)) != On)
        SendMessageW(Form.Control(TOptionsForm::idRegisterSysMenu), BM_CLICK, 0, 0);
      ClickButton(Form.Handle(), TOptionsForm::idApplyBTN);
    });
    EXPECT_EQ(Result, IDOK);
    const std::optional<std::wstring> Caption = L"Сканировать в FerroQuill...";
    const std::vector<std::optional<std::wstring>> Registered{Caption, Command, Caption,
                                                              Command, Caption, Command};
    // A vector of six empty optionals means that all six keys are gone, not merely that their
    // values are empty.
    EXPECT_EQ(Entries(), On ? Registered : std::vector<std::optional<std::wstring>>(6)) << On;
    EXPECT_NE(fq::test::ReadWholeFile(Core.OptionsFileName())
                  .find(On ? "REGISTERSYSMENU=ON\r\n" : "REGISTERSYSMENU=OFF\r\n"),
              std::string::npos);
  }

  // Cancel writes nothing and registers nothing, whatever was ticked.
  std::filesystem::remove(fq::test::FsPath(Core.OptionsFileName()));
  // The loop ended with the switch off, so this click turns the live value on. The options file
  // was removed beforehand, so finding it again would prove that Cancel wrote it.
  test::RunModal(Form, [&] {
    SendMessageW(Form.Control(TOptionsForm::idRegisterSysMenu), BM_CLICK, 0, 0);
    ClickButton(Form.Handle(), TOptionsForm::idCanselBTN);
  });
  EXPECT_TRUE(Core.Options.RegisterSysMenu);
  EXPECT_FALSE(platform::FileExists(Core.OptionsFileName()));
  EXPECT_EQ(Entries(), std::vector<std::optional<std::wstring>>(6));
  EXPECT_TRUE(View.Boxes.empty());
  EXPECT_TRUE(Boxes.empty());
}

// The container switch under the extension list: unticked and applied it is stored as
// SCANARCHIVES=OFF; shown again once the options file is read it is unticked, and ticked again
// and applied the line is gone (the default).
TEST(OptionsDialogApplyTest, ContainerSwitchIsAppliedAndReadBack) {
  const fq::test::TempDir Dir;
  TCoreDialog Shown(Dir.Path());
  auto& [View, Core, Form, Boxes] = Shown;
  // First pass: the box starts ticked, the click unticks it, and the file ends with the OFF line.
  // Second pass: Enabled is forced to true and the file is read, so an unticked box can only come
  // from that line; the click ticks it again and the line disappears.
  for (const bool Tick : {false, true}) {
    if (Tick) {
      Core.Options.Containers.Enabled = true;  // only the file can say otherwise
      ASSERT_TRUE(Core.OptionsShowBTNClick());
    }
    const INT_PTR Result = test::RunModal(Form, [&] {
      TabCtrl_SetCurFocus(Form.Item(TOptionsForm::idOptionsPages), TOptionsForm::TabSheet1);
      HWND Box = Form.Control(TOptionsForm::idScanArchives);
      EXPECT_EQ(GetText(Box), "Проверять архивы, сжатые файлы и почту");
      EXPECT_EQ(IsChecked(Box), !Tick);
      // Inside the tab's page, under the list.
      RECT Shown, List, Page;
      GetWindowRect(Box, &Shown);
      GetWindowRect(Form.Item(TOptionsForm::idExtList), &List);
      GetWindowRect(Form.Item(TOptionsForm::idOptionsPages), &Page);
      // With FALSE the tab control shrinks its window rectangle to the display area below the
      // tabs. The result stays in screen coordinates, like the two rectangles it is compared with.
      TabCtrl_AdjustRect(Form.Item(TOptionsForm::idOptionsPages), FALSE, &Page);
      EXPECT_GE(Shown.top, List.bottom);
      EXPECT_LE(Shown.bottom, Page.bottom);
      SendMessageW(Box, BM_CLICK, 0, 0);
      ClickButton(Form.Handle(), TOptionsForm::idApplyBTN);
    });
    EXPECT_EQ(Result, IDOK);
    EXPECT_EQ(Core.Options.Containers.Enabled, Tick);
    const std::string Written = fq::test::ReadWholeFile(Core.OptionsFileName());
    EXPECT_EQ(Written.ends_with("\r\nSCANARCHIVES=OFF\r\n"), !Tick) << Written;
    EXPECT_EQ(Written.find("SCANARCHIVES") == std::string::npos, Tick) << Written;
  }
}

// The exclusions tab: an entry typed in place, a folder chosen in the folder dialog, a refused
// entry said in a box and never shown, an edit and a delete of the selected row; apply writes
// the EXCLUDE lines, which are read back.
TEST(OptionsDialogApplyTest, ExclusionRowsAreEditedAppliedAndReadBack) {
  const fq::test::TempDir Dir;
  TCoreDialog Shown(Dir.Path());
  auto& [View, Core, Form, Boxes] = Shown;
  Dialogs::Seam().Folder = [](const std::string&) { return std::string("C:\\vm"); };
  const auto Enabled = [&](int Id) { return IsWindowEnabled(Form.Item(Id)) != 0; };
  const INT_PTR Result = test::RunModal(Form, [&] {
    TabCtrl_SetCurFocus(Form.Item(TOptionsForm::idOptionsPages), TOptionsForm::TabSheet5);
    HWND List = Form.Item(TOptionsForm::idExclusionList);
    EXPECT_TRUE(IsWindowVisible(List));
    EXPECT_FALSE(IsWindowVisible(Form.Item(TOptionsForm::idExtList)));
    EXPECT_TRUE(Enabled(TOptionsForm::idAddBTN));
    EXPECT_FALSE(Enabled(TOptionsForm::idDelBTN));
    EXPECT_FALSE(Enabled(TOptionsForm::idEditBTN));
    // Types Text into the editor the button Id opens and ends the edit with Enter.
    const auto TypeAfter = [&](int Id, const std::string& Text) {
      ClickButton(Form.Handle(), Id);
      HWND Editor = ListView_GetEditControl(List);
      ASSERT_NE(Editor, nullptr);
      SetText(Editor, Text);
      test::PressKey(Form.Handle(), VK_RETURN);
      // The condition never holds, so messages are pumped for the full 50 ms. Without this the
      // rows could be read before the list has been refilled.
      PumpMessagesUntil([] { return false; }, 50);  // the rows are shown anew when idle
    };

    TypeAfter(TOptionsForm::idAddBTN, "*.iso");
    SendMessageW(Form.Control(TOptionsForm::idExcludeFolderBTN), BM_CLICK, 0, 0);
    EXPECT_EQ(Rows(List), (std::vector<std::string>{"*.iso", "C:\\vm"}));
    // The refused entry must leave exactly one box and no row, so the list reads the same as
    // before.
    TypeAfter(TOptionsForm::idAddBTN, "*.日本");
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Rows(List), (std::vector<std::string>{"*.iso", "C:\\vm"}));

    SelectRow(List, 0);
    EXPECT_TRUE(Enabled(TOptionsForm::idDelBTN));
    EXPECT_TRUE(Enabled(TOptionsForm::idEditBTN));
    TypeAfter(TOptionsForm::idEditBTN, "*\\node_modules\\*");
    // The edit kept its row in place, so row 1 is still the folder; deleting it leaves the edited
    // pattern alone.
    SelectRow(List, 1);
    ClickButton(Form.Handle(), TOptionsForm::idDelBTN);
    EXPECT_EQ(Rows(List), std::vector<std::string>{"*\\node_modules\\*"});
    ClickButton(Form.Handle(), TOptionsForm::idApplyBTN);
  });
  EXPECT_EQ(Result, IDOK);
  const std::string Written = fq::test::ReadWholeFile(Core.OptionsFileName());
  EXPECT_TRUE(Written.ends_with("\r\nEXCLUDE=*\\node_modules\\*\r\n")) << Written;
  // Emptied first, so that whatever is found after loading can only come from the file.
  Core.Options.Exclusions.clear();
  Core.Options.LoadOptions(Core.OptionsFileName());
  EXPECT_EQ(Core.Options.Exclusions, std::vector<std::string>{"*\\node_modules\\*"});
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(View.Boxes.empty());
}

// An options file that cannot be written: the box says so, the dialog stays open, and nothing
// is registered.
TEST(OptionsDialogApplyTest, UnwritableOptionsFileKeepsTheDialogOpen) {
  const fq::test::TempDir Dir;
  TCoreDialog Shown(Dir.Path() + "missing\\");
  auto& [View, Core, Form, Boxes] = Shown;
  bool StillOpen = false;
  const INT_PTR Result = test::RunModal(Form, [&] {
    SendMessageW(Form.Control(TOptionsForm::idRegisterSysMenu), BM_CLICK, 0, 0);
    ClickButton(Form.Handle(), TOptionsForm::idApplyBTN);
    StillOpen = IsWindowVisible(Form.Handle());
    // Cancel has to work after the failed apply. Its IDCANCEL is the result of the run, which
    // shows that the apply did not end the dialog with IDOK.
    ClickButton(Form.Handle(), TOptionsForm::idCanselBTN);
  });
  EXPECT_TRUE(StillOpen);
  EXPECT_EQ(Result, IDCANCEL);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find(Core.OptionsFileName()), std::string::npos) << Boxes[0];
  EXPECT_TRUE(View.Boxes.empty());
  // The box was ticked, yet no key may exist: registration must not happen when the options file
  // could not be written.
  EXPECT_EQ(ClassesRootValue(L"*\\Shell\\ZIZO.Scan"), std::nullopt);
}

}  // namespace
}  // namespace fq::app
