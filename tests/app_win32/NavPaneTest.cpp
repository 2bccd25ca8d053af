// The navigation pane: items reach the parent as commands, by mouse and by keyboard, and
// groups fold independently.
#include <gtest/gtest.h>

#include <vector>

#include "NavPane.h"
#include "WinApi.h"

namespace fq::app {
namespace {

// A window that keeps the commands its children send.
class TParent : public TWindow {
 public:
  TParent() {
    RegisterClassFor(L"FQTestParent");
    Create(L"FQTestParent", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"", 0, 0, 400, 500, nullptr);
  }
  std::vector<int> Commands;

 protected:
  LRESULT HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override {
    if (Message == WM_COMMAND) Commands.push_back(LOWORD(WParam));
    return TWindow::HandleMessage(Message, WParam, LParam);
  }
};

LPARAM At(RECT Box) { return MAKELPARAM((Box.left + Box.right) / 2, (Box.top + Box.bottom) / 2); }

TEST(NavPaneTest, ItemsSendTheirCommandsAndGroupsFoldIndependently) {
  InitUi();
  TParent Parent;
  TNavPane Pane(Parent.Handle(), "Операции", {0, 0, 205, 426}, 77);
  const int Areas = Pane.AddGroup("Область сканирования");
  Pane.AddItem(Areas, 3, "Добавить область...", 501);
  Pane.AddItem(Areas, 1, "Удалить область", 502);
  const int Help = Pane.AddGroup("Справка");
  Pane.AddItem(Help, 8, "Помощь", 601);

  // A click on an item: its command, once.
  SendMessageW(Pane.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(Pane.ItemRect(502)));
  SendMessageW(Pane.Handle(), WM_LBUTTONUP, 0, At(Pane.ItemRect(502)));
  EXPECT_EQ(Parent.Commands, std::vector<int>{502});

  // A click on a header folds its group only; the items below move up.
  const RECT HelpItemBefore = Pane.ItemRect(601);
  SendMessageW(Pane.Handle(), WM_LBUTTONUP, 0, At(Pane.HeaderRect(Areas)));
  EXPECT_FALSE(Pane.IsOpen(Areas));
  EXPECT_TRUE(Pane.IsOpen(Help));
  const RECT Hidden = Pane.ItemRect(501);
  EXPECT_TRUE(IsRectEmpty(&Hidden));
  EXPECT_LT(Pane.ItemRect(601).top, HelpItemBefore.top);
  SendMessageW(Pane.Handle(), WM_LBUTTONUP, 0, At(Pane.HeaderRect(Areas)));
  EXPECT_TRUE(Pane.IsOpen(Areas));
  EXPECT_EQ(Pane.ItemRect(601).top, HelpItemBefore.top);

  // Keyboard: from a clicked item, Down reaches the next one and Enter activates it.
  SetFocus(Pane.Handle());
  Parent.Commands.clear();
  SendMessageW(Pane.Handle(), WM_LBUTTONUP, 0, At(Pane.ItemRect(501)));
  SendMessageW(Pane.Handle(), WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(Pane.Handle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(Parent.Commands, (std::vector<int>{501, 502}));
  EXPECT_EQ(Pane.ItemText(601), "Помощь");
}

}  // namespace
}  // namespace fq::app
