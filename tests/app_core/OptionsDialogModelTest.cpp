// The options dialog's decisions, as both faces show them: the small buttons of each tab and
// selection, what add, delete and edit do to each list, the rows, the switches, and what apply
// writes and refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageIndex.h"
#include "OptionsDialogModel.h"
#include "Registry.h"
#include "TempDir.h"

namespace fq::app {
namespace {

using test::TempDir;

constexpr TOptionsTab AllTabs[] = {TOptionsTab::Main,    TOptionsTab::Filter,
                                   TOptionsTab::Paths,   TOptionsTab::Modules,
                                   TOptionsTab::Exclusions, TOptionsTab::Signatures};

TEST(OptionsDialogModelTest, TabsInTheirOrderWithTheirLists) {
  const std::vector<std::string> Captions(std::begin(OptionsTabCaptions),
                                          std::end(OptionsTabCaptions));
  EXPECT_EQ(Captions, (std::vector<std::string>{"Главное", "Фильтр сканирования",
                                                "Пути сканирования", "Модули", "Исключения",
                                                "Базы сигнатур"}));
  // Expected list for the tab at the same index of AllTabs. The first and last tabs show no list,
  // so they expect None.
  const TOptionsList Lists[] = {TOptionsList::None,    TOptionsList::Ext,
                                TOptionsList::Paths,   TOptionsList::Modules,
                                TOptionsList::Exclusions, TOptionsList::None};
  TOptions Values;
  TOptionsDialogModel Model(&Values);
  EXPECT_EQ(Model.Tab(), TOptionsTab::Main);
  // OptionsTabCount bounds the index into AllTabs, Lists and Captions alike, so a new tab needs an
  // entry in each of them.
  for (int I = 0; I < OptionsTabCount; ++I) {
    Model.ShowTab(AllTabs[I]);
    EXPECT_EQ(Model.ShownList(), Lists[I]) << Captions[I];
  }
  // The loop leaves the last tab in front, so this check cannot pass merely because the model
  // starts on Main.
  Model.FormShow();  // every showing brings "Главное" to the front
  EXPECT_EQ(Model.Tab(), TOptionsTab::Main);
}

TEST(OptionsDialogModelTest, SmallButtonsFollowTheTabAndTheSelection) {
  // Buttons holds the enabled state of add, delete and edit, in that order: Paths has no edit, and
  // Exclusions without a selection keeps add alone.
  struct TCase {
    TOptionsTab Tab;
    bool Selected;
    TListButtons Buttons;
  };
  // Only Exclusions reacts to the selection. Filter and Paths keep delete enabled with no row
  // selected, so the click handlers themselves have to cope with row -1, which the next test
  // covers.
  const TCase Cases[] = {
      {TOptionsTab::Main, false, {false, false, false}},
      {TOptionsTab::Main, true, {false, false, false}},
      {TOptionsTab::Filter, false, {true, true, true}},
      {TOptionsTab::Filter, true, {true, true, true}},
      {TOptionsTab::Paths, false, {true, true, false}},
      {TOptionsTab::Paths, true, {true, true, false}},
      {TOptionsTab::Modules, true, {false, false, false}},
      {TOptionsTab::Exclusions, false, {true, false, false}},
      {TOptionsTab::Exclusions, true, {true, true, true}},
      {TOptionsTab::Signatures, true, {false, false, false}},
  };
  TOptions Values;
  TOptionsDialogModel Model(&Values);
  for (const TCase& Case : Cases) {
    Model.ShowTab(Case.Tab);
    EXPECT_EQ(Model.SmallButtons(Case.Selected), Case.Buttons)
        << OptionsTabCaptions[static_cast<int>(Case.Tab)] << ", selected " << Case.Selected;
  }
}

// Each tab's small buttons over the same values: the step the face takes and the lists after.
TEST(OptionsDialogModelTest, SmallButtonClicksChangeTheirList) {
  enum TButton { Add, Del, Edit };
  // One click and its full outcome. Selected is the row index, with -1 for no selection; it has no
  // effect in the Add cases, because AddClick takes no row. The three lists at the end are what
  // the values must hold afterwards.
  struct TCase {
    const char* What;
    TOptionsTab Tab;
    TButton Button;
    int Selected;
    TListStep Step;
    std::vector<std::string> Ext, Paths, Exclusions;
  };
  // Starting values for each case. Every list has two rows, so 0 and 1 are valid rows, 2 is the
  // first one past the end, and an appended row gets index 2.
  const std::vector<std::string> Ext{"*.exe", "*.dll"}, Paths{"/one/", "/two/"},
      Exclusions{"*.iso", "/vm"};
  // A default step tells the face to do nothing. It is expected wherever the tab has no such
  // action or the row is not valid.
  const TListStep None;
  const auto Shows = [](TOptionsList List) { return TListStep{.List = List, .ShowRows = true}; };
  // The rows are shown again and then one is opened for editing. After an extension is added to
  // the two existing ones, that row is 2.
  const auto Edits = [](TOptionsList List, std::size_t Row) {
    return TListStep{.List = List, .ShowRows = true, .EditRow = Row};
  };
  // The three kinds of add differ. An extension goes into the values at once as an empty row,
  // giving "*.exe", "*.dll", "". A folder changes nothing yet and asks for a dialog. An exclusion
  // also leaves the values alone, and the face appends a temporary row at index 2, so an abandoned
  // edit leaves no empty exclusion behind.
  const TCase Cases[] = {
      {"extension added empty, then edited",
       TOptionsTab::Filter, Add, -1, Edits(TOptionsList::Ext, 2),
       {"*.exe", "*.dll", ""}, Paths, Exclusions},
      {"extension deleted", TOptionsTab::Filter, Del, 0, Shows(TOptionsList::Ext),
       {"*.dll"}, Paths, Exclusions},
      {"extension delete without a selection", TOptionsTab::Filter, Del, -1, None, Ext, Paths,
       Exclusions},
      {"extension delete past the rows", TOptionsTab::Filter, Del, 2, None, Ext, Paths, Exclusions},
      {"extension edited", TOptionsTab::Filter, Edit, 1, Edits(TOptionsList::Ext, 1), Ext,
       Paths, Exclusions},
      {"extension edit without a selection", TOptionsTab::Filter, Edit, -1, None, Ext, Paths,
       Exclusions},
      {"folder added through the add-scan-area dialog",
       TOptionsTab::Paths, Add, 0, {.List = TOptionsList::Paths, .AddScanArea = true, .ShowRows = true}, Ext, Paths,
       Exclusions},
      {"folder deleted", TOptionsTab::Paths, Del, 1, Shows(TOptionsList::Paths), Ext,
       {"/one/"}, Exclusions},
      {"folder delete without a selection", TOptionsTab::Paths, Del, -1, None, Ext, Paths,
       Exclusions},
      {"folders are never edited in place", TOptionsTab::Paths, Edit, 0, None, Ext, Paths,
       Exclusions},
      {"exclusion added: a row of the face's own until typed",
       TOptionsTab::Exclusions, Add, -1, {.List = TOptionsList::Exclusions, .AppendRow = true, .EditRow = 2}, Ext,
       Paths, Exclusions},
      {"exclusion deleted", TOptionsTab::Exclusions, Del, 0, Shows(TOptionsList::Exclusions), Ext, Paths, {"/vm"}},
      {"exclusion delete without a selection", TOptionsTab::Exclusions, Del, -1, None, Ext, Paths,
       Exclusions},
      {"exclusion edited", TOptionsTab::Exclusions, Edit, 0, Edits(TOptionsList::Exclusions, 0), Ext, Paths, Exclusions},
      {"main tab: nothing", TOptionsTab::Main, Add, 0, None, Ext, Paths, Exclusions},
      {"modules: nothing deleted", TOptionsTab::Modules, Del, 0, None, Ext, Paths, Exclusions},
      {"signatures: nothing edited", TOptionsTab::Signatures, Edit, 0, None, Ext, Paths,
       Exclusions},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    // Values and model are built anew for each case, so a deletion in one case cannot shift the
    // rows of the next.
    TOptions Values;
    Values.Ext = Ext;
    // Paths are stored with an image index, while the cases list bare paths; the check below
    // therefore reads them back through UserFolders().
    for (const std::string& Path : Paths) Values.Paths.push_back({Path, imgUserFolderMissing});
    Values.Exclusions = Exclusions;
    TOptionsDialogModel Model(&Values);
    Model.ShowTab(Case.Tab);
    // The clicks name no list: the tab shown just before decides it. Deleting row 0 removes
    // "*.exe" on Filter but "*.iso" on Exclusions.
    const TListStep Step = Case.Button == Add   ? Model.AddClick()
                           : Case.Button == Del ? Model.DelClick(Case.Selected)
                                                : Model.EditClick(Case.Selected);
    // The step is compared as well as the lists, since a click that does nothing must leave the
    // values alone and also give the face nothing to do.
    EXPECT_EQ(Step, Case.Step);
    EXPECT_EQ(Values.Ext, Case.Ext);
    EXPECT_EQ(Values.UserFolders(), Case.Paths);
    EXPECT_EQ(Values.Exclusions, Case.Exclusions);
  }
}

// An in-place edit: extensions take any text, an empty one included; exclusions go through the
// core, which removes an emptied row and refuses what the options file cannot hold.
TEST(OptionsDialogModelTest, EditedRowsReachTheValues) {
  TOptions Values;
  Values.Ext = {"*.exe"};
  TOptionsDialogModel Model(&Values);
  // An empty result means there is no message to show. It covers both an accepted edit and one
  // that is ignored.
  EXPECT_FALSE(Model.RowEdited(TOptionsList::Ext, 0, ""));
  // Row 5 is past the single extension, so the edit is dropped without a message and the list does
  // not grow.
  EXPECT_FALSE(Model.RowEdited(TOptionsList::Ext, 5, "*.past"));
  EXPECT_EQ(Values.Ext, std::vector<std::string>{""});

  // The exclusions are empty here, so row 0 is one past the end and the text is appended. This is
  // how the temporary row made by AddClick reaches the values once something is typed.
  EXPECT_FALSE(Model.RowEdited(TOptionsList::Exclusions, 0, "*.iso"));
  EXPECT_FALSE(Model.FolderExcluded("/srv/vm"));
  EXPECT_FALSE(Model.FolderExcluded(""));  // the folder dialog was cancelled
  EXPECT_EQ(Values.Exclusions, (std::vector<std::string>{"*.iso", "/srv/vm"}));
  // Row 2 is again one past the two existing exclusions, so without the refusal this text would be
  // appended. These characters have no place in Windows-1251.
  const auto Refusal = Model.RowEdited(TOptionsList::Exclusions, 2, "*.日本");
  ASSERT_TRUE(Refusal);
  EXPECT_NE(Refusal->find("Windows-1251"), std::string::npos) << *Refusal;
  // A line feed inside a value would end its line in the options file, and the rest would then
  // stand there as a PATH entry of its own.
  EXPECT_TRUE(Model.FolderExcluded("/a\nPATH=/b"));
  EXPECT_FALSE(Model.RowEdited(TOptionsList::Exclusions, 0, "*/node_modules/*"));
  // Emptying row 1 removes "/srv/vm". The single row left also shows that neither refused text was
  // stored.
  EXPECT_FALSE(Model.RowEdited(TOptionsList::Exclusions, 1, ""));
  EXPECT_EQ(Values.Exclusions, std::vector<std::string>{"*/node_modules/*"});
  // An image index of -1 marks a row without a picture, as for the modules in the next test.
  const std::vector<TOptionsRow> Rows{{"*/node_modules/*", -1}};
  EXPECT_EQ(Model.Rows(TOptionsList::Exclusions), Rows);
}

TEST(OptionsDialogModelTest, RowsSwitchesAndModules) {
  TOptions Values;
  Values.Ext = {"*.exe", ""};
  Values.Paths = {{"/here/", imgUserFolder}, {"/gone/", imgUserFolderMissing}};
  // A module row shows its name and, in brackets, the file name without folders:
  // "/prog/ModulesAPI/sub/t.so" becomes "Test (t.so)".
  Values.Modules = {{"Test", "/prog/ModulesAPI/sub/t.so", "Автор", "строка"},
                    {"Пустой", "/prog/ModulesAPI/e.so", "", ""}};
  TOptionsDialogModel Model(&Values);
  EXPECT_EQ(Model.Rows(TOptionsList::Ext),
            (std::vector<TOptionsRow>{{"*.exe", imgExtEntry}, {"", imgExtEntry}}));
  EXPECT_EQ(Model.Rows(TOptionsList::Paths),
            (std::vector<TOptionsRow>{{"/here/", imgUserFolder}, {"/gone/", imgUserFolderMissing}}));
  EXPECT_EQ(Model.Rows(TOptionsList::Modules),
            (std::vector<TOptionsRow>{{"Test (t.so)", -1}, {"Пустой (e.so)", -1}}));
  EXPECT_TRUE(Model.Rows(TOptionsList::None).empty());
  // This has to stop the test on failure, because the next line dereferences the pointer.
  ASSERT_NE(Model.ModuleAt(1), nullptr);
  EXPECT_EQ(Model.ModuleAt(1)->Path, "/prog/ModulesAPI/e.so");
  // Both -1, for no selection, and 2, one past the two modules, give null, so a caller has to test
  // the result before using it.
  EXPECT_EQ(Model.ModuleAt(-1), nullptr);
  EXPECT_EQ(Model.ModuleAt(2), nullptr);

  // Each switch is its own option value.
  bool TOptions::*const Fields[] = {&TOptions::DisplayScnFiles, &TOptions::AutoSaveReport,
                                    &TOptions::RegisterSysMenu};
  // Fields follows the order of OptionSwitches for the first three. The fourth, index 3, lives in
  // the nested Containers and cannot be reached by a pointer to a member of TOptions, so it is
  // checked separately.
  for (std::size_t I = 0; I < std::size(OptionSwitches); ++I) {
    const TOptions Before;
    TOptions Changed;
    TOptionsDialogModel On(&Changed);
    // The switch is flipped from its current value, not set to true, so the test holds whatever
    // the default is. Exactly one value may then differ from Before: for I = 3 none of the three
    // fields changes, only Containers.Enabled.
    On.SetSwitch(OptionSwitches[I], !On.Switch(OptionSwitches[I]));
    for (std::size_t J = 0; J < std::size(Fields); ++J)
      EXPECT_EQ(Changed.*Fields[J] != Before.*Fields[J], I == J) << I << " " << J;
    EXPECT_EQ(Changed.Containers.Enabled != Before.Containers.Enabled, I == 3) << I;
  }
  Model.SetReportSavePath("/r/FQA Report.log");
  EXPECT_EQ(Values.ReportSavePath, "/r/FQA Report.log");
}

TEST(OptionsDialogModelTest, SignatureTabAsksTheMainWindow) {
  TOptions Values;
  TOptionsDialogModel Model(&Values);
  // With no callback set, the view is a default one. Once SignatureSets is assigned, the same call
  // returns what the callback gives.
  EXPECT_EQ(Model.SignatureSetView(), TSignatureSetView{});
  Model.UpdateSignaturesClick();  // no main window: nothing to do
  std::vector<std::string> Calls;
  Model.SignatureSets = [] { return TSignatureSetView{"в работе", true, false}; };
  Model.UpdateSignatures = [&] { Calls.push_back("update"); };
  Model.RollBackSignatures = [&] { Calls.push_back("roll back"); };
  EXPECT_EQ(Model.SignatureSetView(), (TSignatureSetView{"в работе", true, false}));
  Model.UpdateSignaturesClick();
  Model.RollBackSignaturesClick();
  // One entry per click, in click order, shows that each button reaches its own callback and no
  // other.
  EXPECT_EQ(Calls, (std::vector<std::string>{"update", "roll back"}));
}

// Apply writes the file, then rebuilds the scan areas and applies the shell entries; a file it
// cannot or must not write stops it before either, and the old file stays as it was.
TEST(OptionsDialogModelTest, ApplyWritesOrSaysWhatFailed) {
  struct TCase {
    const char* What;
    std::string Relative;     // the options file below the folder
    std::string Ext;          // an extension row added
    bool OptionsRead;         // TOptions::OptionsRead
    bool Applied;
  };
  // Each refused case differs from the written one in a single respect, so a failure points at one
  // check. The path cases fail on where the file lies, the next two on a row's text, and the last
  // on OptionsRead alone.
  const TCase Cases[] = {
      {"written", "Options.ini", "*.txt", true, true},
      {"folder missing", "gone/Options.ini", "*.txt", true, false},
      {"parent is a file", "plain/Options.ini", "*.txt", true, false},
      {"line feed in a row", "Options.ini", "*.a\nPATH=/etc/", true, false},
      {"character outside Windows-1251", "Options.ini", "*.日本", true, false},
      {"options never read at start-up", "Options.ini", "*.txt", false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const TempDir Dir;
    // A regular file named "plain" makes "plain/Options.ini" impossible to create, since its
    // parent is not a folder.
    Dir.Write("plain", "x");
    // This content differs from what apply would write for these values, so an overwritten file
    // can be told from an untouched one.
    const std::string Old = "EXT=*.keep\r\n";
    const std::string File = Dir.Path() + Case.Relative;
    if (Case.Relative == "Options.ini") Dir.Write("Options.ini", Old);
    // The registry is kept in memory, so the shell entries can be checked by key without touching
    // those of the machine.
    TMemoryRegistry Reg;
    TOptions Values;
    Values.ExecutablePath = Dir.Path() + "ferroquill";
    Values.FileManagerDataHome = Dir.Path() + "data";
    Values.ShellRegistry = &Reg;
    // The switch has to be on for a successful apply to create the shell key; the check for that
    // key below relies on it.
    Values.RegisterSysMenu = true;
    Values.OptionsRead = Case.OptionsRead;
    Values.Ext.push_back(Case.Ext);
    int Rebuilds = 0;
    TOptionsDialogModel Model(&Values);
    Model.OptionsFileName = File;
    Model.RebuildScanAreas = [&] { ++Rebuilds; };
    const auto Failure = Model.ApplyBTNClick();
    // An empty result means success; otherwise it holds the text that says what failed.
    EXPECT_EQ(!Failure, Case.Applied);
    // The rebuild count and the shell key are checked in the refused cases too, which proves that
    // neither step ran after the failed write.
    EXPECT_EQ(Rebuilds, Case.Applied ? 1 : 0);
    EXPECT_EQ(Reg.KeyExists("Drive\\Shell\\ZIZO.Scan"), Case.Applied);
    if (Case.Applied) {
      // The added extension follows the default ones, the last of which is "*.bat", so only the
      // end of the file is compared. Lines end in a carriage return and a line feed.
      EXPECT_TRUE(test::ReadWholeFile(File).ends_with("EXT=*.bat\r\nEXT=*.txt\r\n"));
    } else {
      ASSERT_TRUE(Failure);
      if (Case.Relative == "Options.ini") {
        EXPECT_EQ(test::ReadWholeFile(File), Old);
      } else {
        // When the path itself is at fault, there is no old file to compare, and the message must
        // name the full path that could not be written.
        EXPECT_NE(Failure->find(File), std::string::npos) << *Failure;
      }
    }
  }
}

}  // namespace
}  // namespace fq::app
