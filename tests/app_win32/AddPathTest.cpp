// The add-scan-area dialog over the real shell namespace: this computer lists the drives, a
// folder opened down from its drive is offered, and accepting it hands its path on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "TempDir.h"
#include "fqDrives.h"
#include "uAddPath.h"

namespace fq::app {
namespace {

using test::ClickButton;

struct AddPathTest : ::testing::Test {
  TAddUserPathForm Form;
  std::vector<std::string> Added;
  bool Accept = true;

  AddPathTest() {
    InitUi();
    Form.AddUserFolder = [this](const std::string& Caption) {
      Added.push_back(Caption);
      return Accept;
    };
  }
  bool ApplyEnabled() const { return IsWindowEnabled(Form.Item(IDOK)); }
};

TEST_F(AddPathTest, ThisComputerListsTheDrives) {
  std::vector<std::string> Shown;
  test::RunModal(Form, [&] {
    EXPECT_EQ(GetText(Form.Handle()), "Область сканирования");
    EXPECT_FALSE(ApplyEnabled());
    ASSERT_NE(Form.ComputerItem(), nullptr);
    for (HTREEITEM Item : Form.Children(Form.ComputerItem()))
      Shown.push_back(Form.FolderPath(Item));
    Form.Close();
  });
  for (const platform::Drive& Drive : platform::LogicalDrives()) {
    if (Drive.Type == platform::DriveType::Fixed) {
      EXPECT_NE(std::find(Shown.begin(), Shown.end(), Drive.Root), Shown.end()) << Drive.Root;
    }
  }
}

// A folder chosen in the tree is handed on with one trailing backslash, a drive's root too.
TEST_F(AddPathTest, ChosenFolderIsHandedOnAndSelectedAgainNextTime) {
  const fq::test::TempDir Dir;
  const std::string Folder = Dir.MakeDir("Новая папка");
  const std::string Drive = Folder.substr(0, 3);
  for (const std::string& Chosen : {Folder, Drive}) {
    const INT_PTR Result = test::RunModal(Form, [&] {
      EXPECT_FALSE(ApplyEnabled());
      ASSERT_NE(Form.ShowFolder(Chosen), nullptr) << Chosen;
      EXPECT_TRUE(ApplyEnabled());
      ClickButton(Form.Handle(), IDOK);
    });
    EXPECT_EQ(Result, IDOK);
  }
  EXPECT_EQ(Added, (std::vector<std::string>{Folder, Drive}));

  // Shown again, the last folder is still selected but waits for a click.
  test::RunModal(Form, [&] {
    EXPECT_EQ(Form.SelectedCaption(), Drive);
    EXPECT_FALSE(ApplyEnabled());
    Form.Close();
  });
}

TEST_F(AddPathTest, RefusedFolderKeepsTheDialogOpen) {
  const fq::test::TempDir Dir;
  Accept = false;
  int StillOpen = 0;
  test::RunModal(Form, [&] {
    ASSERT_NE(Form.ShowFolder(Dir.Path()), nullptr);
    ClickButton(Form.Handle(), IDOK);
    StillOpen = IsWindowVisible(Form.Handle());
    Form.Close();
  });
  EXPECT_EQ(Added.size(), 1u);
  EXPECT_TRUE(StillOpen);
}

TEST_F(AddPathTest, ItemWithoutAFolderCannotBeAccepted) {
  test::RunModal(Form, [&] {
    TreeView_SelectItem(Form.Item(TAddUserPathForm::idShellTreeView), Form.ComputerItem());
    Form.ShellTreeViewClick();
    EXPECT_EQ(Form.SelectedCaption(), "");
    EXPECT_FALSE(ApplyEnabled());
    test::PressKey(Form.Handle(), VK_RETURN);
    EXPECT_TRUE(IsWindowVisible(Form.Handle()));
    Form.Close();
  });
  EXPECT_TRUE(Added.empty());
}

}  // namespace
}  // namespace fq::app
