// The add-scan-area dialog over the real shell namespace: this computer lists the drives, a
// folder opened down from its drive is offered, and accepting it hands its path on.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "TempDir.h"
#include "fqDrives.h"
#include "uAddPath.h"

namespace fq::app::win32 {
namespace {

using test::ClickButton;

struct TAddPathFixture : ::testing::Test {
  TAddUserPathForm Form;
  std::vector<std::string> Added;
  std::vector<std::string> Calls;

  TAddPathFixture() {
    Form.AddPathEntry = [this](const std::string& Caption) {
      Added.push_back(Caption);
      Calls.push_back("add");
      return true;
    };
    Form.SaveOptions = [this] { Calls.push_back("save"); };
    Form.RebuildScanAreas = [this] { Calls.push_back("rebuild"); };
    Form.Create(nullptr);
  }
  bool ApplyEnabled() const { return IsWindowEnabled(GetDlgItem(Form.Handle(), IDOK)); }
};

TEST_F(TAddPathFixture, ThisComputerListsEveryDrive) {
  ASSERT_NE(Form.ComputerItem(), nullptr);
  std::vector<std::string> Shown;
  for (HTREEITEM Item : Form.Children(Form.ComputerItem())) Shown.push_back(Form.FolderPath(Item));
  for (const platform::Drive& Drive : platform::LogicalDrives())
    if (Drive.Type == platform::DriveType::Fixed) {
      EXPECT_NE(std::find(Shown.begin(), Shown.end(), Drive.Root), Shown.end()) << Drive.Root;
    }
}

TEST_F(TAddPathFixture, ChosenFolderIsAddedSavedAndListed) {
  const fq::test::TempDir Dir;
  const std::string Folder = Dir.MakeDir("Новая папка");
  Form.Show();
  EXPECT_FALSE(ApplyEnabled());
  ASSERT_NE(Form.ShowFolder(Folder), nullptr);
  EXPECT_TRUE(ApplyEnabled());
  EXPECT_EQ(Form.SelectedCaption(), Folder);

  ClickButton(Form.Handle(), IDOK);
  EXPECT_FALSE(IsWindowVisible(Form.Handle()));
  EXPECT_EQ(Added, std::vector<std::string>{Folder});
  EXPECT_EQ(Calls, (std::vector<std::string>{"add", "save", "rebuild"}));

  // Shown again, the folder is still selected but waits for a new click.
  Form.Show();
  EXPECT_EQ(Form.SelectedCaption(), Folder);
  EXPECT_FALSE(ApplyEnabled());
}

TEST_F(TAddPathFixture, ItemWithoutAFolderCannotBeAccepted) {
  Form.Show();
  TreeView_SelectItem(GetDlgItem(Form.Handle(), TAddUserPathForm::idShellTreeView),
                      Form.ComputerItem());
  EXPECT_EQ(Form.SelectedCaption(), "");
  EXPECT_FALSE(ApplyEnabled());
  test::PressKey(Form.Handle(), VK_RETURN);
  EXPECT_TRUE(Added.empty());
}

}  // namespace
}  // namespace fq::app::win32
