// The decisions both faces take from the core: the popup menus, the scan button's faces, the
// add-scan-area dialog's "Принять" and the report's save box.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "AddArea.h"
#include "FileDialogs.h"
#include "Menus.h"
#include "Navigation.h"
#include "TempDir.h"
#include "fqDirWalk.h"

namespace fq::app {
namespace {

using test::TempDir;

struct TItem {
  int Image;
  std::string Text;  // empty: a separator
  TCommand Command;
  bool Default;
  friend bool operator==(const TItem&, const TItem&) = default;
};
void PrintTo(const TItem& Item, std::ostream* Out) {
  *Out << (Item.Text.empty() ? "separator" : Item.Text) << " (" << Item.Image << ")";
}

std::vector<TItem> Shown(const std::vector<TMenuItem>& Items) {
  std::vector<TItem> List;
  for (const TMenuItem& Item : Items)
    List.push_back(Item.Text ? TItem{Item.Image, Item.Text, Item.Command, Item.Default}
                             : TItem{0, "", TCommand::Scan, false});
  return List;
}

TEST(PopupMenus, HoldTheItemsOfBothListsInTheirOrder) {
  using enum TCommand;
  const TItem Separator{0, "", Scan, false};
  EXPECT_EQ(Shown(PathMenuItems()),
            (std::vector<TItem>{{11, "Сканировать", Scan, true},
                                Separator,
                                {3, "Добавить область сканирования", AddArea, false},
                                {1, "Удалить область сканирования", DeleteArea, false},
                                Separator,
                                {2, "Обновить список", RefreshAreas, false}}));
  EXPECT_EQ(Shown(DelMenuItems()),
            (std::vector<TItem>{{0, "Удалить файл", DeleteFile, false},
                                {mnuQuarantine, "Поместить в карантин", QuarantineFile, false}}));
}

// The faces find items by name and map every command to a handler: names are unique, and every
// command is reached from the navigation pane or a menu.
TEST(PopupMenus, NamesAreUniqueAndEveryCommandHasAPlace) {
  std::set<std::string> Names;
  std::set<TCommand> Commands;
  for (const auto* Menu : {&PathMenuItems(), &DelMenuItems()})
    for (const TMenuItem& Item : *Menu) {
      if (!Item.Text) continue;
      EXPECT_TRUE(Names.insert(Item.Name).second) << Item.Name;
      Commands.insert(Item.Command);
    }
  for (const TNavSection& Section : NavigationSections())
    for (const TNavItem& Item : Section.Items) {
      EXPECT_TRUE(Names.insert(Item.Name).second) << Item.Name;
      Commands.insert(Item.Command);
    }
  EXPECT_EQ(Commands.size(), static_cast<std::size_t>(TCommand::QuarantineFile) + 1);
}

TEST(ScanButton, ShowsTheCaptionAndPictureOfEachState) {
  const struct {
    TScanState State;
    std::string Caption;
    TButtonImage Image;
  } Cases[] = {
      {TScanState::Areas, "Сканировать", btnScan},
      {TScanState::Scanning, "Остановить", btnStop},
      {TScanState::Finished, "Назад", btnBack},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ScanButtonCaption(Case.State), Case.Caption);
    EXPECT_EQ(ScanButtonImage(Case.State), Case.Image) << Case.Caption;
  }
}

// "Принять" takes an existing folder only, as its path followed by the separator; showing the
// dialog again forgets the last choice.
TEST(AreaFolderChoice, AcceptsAnExistingFolderWithItsSeparator) {
  TempDir Dir;
  Dir.Write("sub" + std::string(1, platform::PathDelim) + "file.txt", "x");
  const std::string Folder = Dir.Path() + "sub";
  const std::string Caption = Folder + platform::PathDelim;
  const struct {
    const char* What;
    std::string Chosen;
    std::string Caption;  // empty: "Принять" stays disabled
  } Cases[] = {
      {"a folder", Folder, Caption},
      {"a folder with its separator", Caption, Caption},
      {"nothing, or an item that is no folder", "", ""},
      {"a file", Caption + "file.txt", ""},
      {"a folder that does not exist", Dir.Path() + "gone", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TAreaFolderChoice Choice;
    Choice.Choose(Case.Chosen);
    EXPECT_EQ(Choice.CanApply(), !Case.Caption.empty());
    EXPECT_EQ(Choice.Caption(), Case.Caption);
  }
  // The caption of whatever the tree selects, shown or not.
  EXPECT_EQ(AreaCaption(Dir.Path() + "gone"), Dir.Path() + "gone" + platform::PathDelim);
  EXPECT_EQ(AreaCaption(""), "");

  TAreaFolderChoice Choice;
  Choice.Choose(Folder);
  Choice.Choose(Dir.Path() + "gone");
  EXPECT_FALSE(Choice.CanApply()) << "a later choice replaces the earlier one";
  Choice.Choose(Folder);
  Choice.Shown();
  EXPECT_FALSE(Choice.CanApply());
  EXPECT_EQ(Choice.Caption(), "");
}

TEST(FileDialogs, TheReportBoxProposesItsNameAndType) {
  EXPECT_STREQ(ReportSaveDialog.ProposedName, "FQA Report");
  EXPECT_STREQ(ReportSaveDialog.Type.Name, "FerroQuill AV отчет");
  EXPECT_STREQ(ReportSaveDialog.Type.Pattern, "*.log");
  EXPECT_EQ(DefaultExtension(ReportSaveDialog.Type), "log");
  EXPECT_EQ(DefaultExtension(BundleFileType), "fqb");
}

}  // namespace
}  // namespace fq::app
