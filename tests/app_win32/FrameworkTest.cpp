// The pieces every window of the program uses: the image lists with their fixed counts and
// sizes, pictures that are drawn, and the dialog header class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinUi.h"
#include "uDialogHeader.h"
#include "uImages.h"

namespace fq::app {
namespace {

TEST(ImagesTest, ListsHoldTheirImagesAtTheirSize) {
  InitUi();
  const struct {
    const char* Name;
    HIMAGELIST List;
    int Count;
  } Lists[] = {{"results", ResultImages(96), 6},
               {"scan areas", AreaImages(96), 6},
               {"menu", MenuImages(96), 13}};
  for (const auto& Case : Lists) {
    // Names the list in a failure message, since the three lists share the same checks.
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(ImageList_GetImageCount(Case.List), Case.Count);
    int Width = 0, Height = 0;
    ImageList_GetIconSize(Case.List, &Width, &Height);
    EXPECT_EQ(Width, 16);
    EXPECT_EQ(Height, 16);
  }
  int Width = 0, Height = 0;
  // The base side of 16 pixels is for 96 DPI, so 144 DPI gives 16 * 144 / 96 = 24.
  ImageList_GetIconSize(MenuImages(144), &Width, &Height);
  EXPECT_EQ(Width, 24) << "scaled with the DPI";
}

// Counts the pixels of an icon that are not fully transparent.
int DrawnPixels(HICON Icon, int Size) {
  // GetIconInfo hands out copies of the icon's two bitmaps, which the caller owns; without the
  // deletes below each call would leak both.
  ICONINFO Info{};
  EXPECT_TRUE(GetIconInfo(Icon, &Info));
  BITMAPINFO Format{};
  // At 32 bits a pixel fills one DWORD and rows need no padding, so Size * Size elements hold the
  // whole picture. The negative height asks for the rows from the top down.
  Format.bmiHeader = {sizeof(BITMAPINFOHEADER), Size, -Size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<DWORD> Pixels(static_cast<size_t>(Size) * Size);
  HDC Screen = GetDC(nullptr);
  GetDIBits(Screen, Info.hbmColor, 0, static_cast<UINT>(Size), Pixels.data(), &Format,
            DIB_RGB_COLORS);
  ReleaseDC(nullptr, Screen);
  DeleteObject(Info.hbmColor);
  DeleteObject(Info.hbmMask);
  int Drawn = 0;
  // The top byte is the alpha: 0x00FFFFFF counts as 0, 0x01000000 as 1.
  for (DWORD Pixel : Pixels) Drawn += (Pixel >> 24) != 0;
  return Drawn;
}

TEST(ImagesTest, PicturesAreDrawnWithTransparentCorners) {
  for (TButtonImage Which : {btnScan, btnStop, btnBack, btnSave, btnExit}) {
    const int Drawn = DrawnPixels(ButtonIcon(Which, 96), 16);
    // Of 256 pixels at least 31 must be drawn and at least one left fully transparent; the count
    // does not tell where that one is.
    EXPECT_GT(Drawn, 30) << Which;
    EXPECT_LT(Drawn, 16 * 16) << Which;
  }
  EXPECT_GT(DrawnPixels(LogoIcon(48), 48), 48 * 48 / 3);
}

TEST(DialogHeaderTest, TakesTheTopOfTheDialogWithItsTitleAndLine) {
  InitUi();
  // A bare popup without WS_VISIBLE serves as the parent: it never appears on screen, and having
  // no border its client area is the full 369 x 313.
  HWND Dialog = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 369, 313, nullptr, nullptr,
                                nullptr, nullptr);
  HWND Header = AddDialogHeader(Dialog, "Информация", "Просмотр информации о выбраном элементе.");
  ASSERT_NE(Header, nullptr);
  RECT Place;
  GetWindowRect(Header, &Place);
  // GetWindowRect gives screen coordinates; the rectangle is mapped as two points into the
  // dialog's client area, where the checks below expect it to start at 0.
  MapWindowPoints(nullptr, Dialog, reinterpret_cast<POINT*>(&Place), 2);
  RECT Client;
  GetClientRect(Dialog, &Client);
  EXPECT_EQ(Place.top, 0);
  EXPECT_EQ(Place.right - Place.left, Client.right);
  EXPECT_EQ(Place.bottom, Scaled(DialogHeaderHeight, WindowDpi(Dialog)));
  EXPECT_EQ(GetText(Header), "Информация\nПросмотр информации о выбраном элементе.");
  DestroyWindow(Dialog);
}

TEST(PlacementTest, AFrameIsCentredButNeverPushedAboveOrLeftOfTheWorkArea) {
  struct TCase {
    RECT Area;
    int Width, Height;
    POINT Corner;
  };
  // Half the spare room, rounded down, is added to the area's corner: (1024 - 731) / 2 = 146 and
  // (728 - 579) / 2 = 74, or 246 and 124 when the area starts at 100, 50. At a width of 1070 the
  // spare room is -46, so x stays at the area's edge, while a height of 500 is still centred at
  // 114.
  const TCase Cases[] = {
      {{0, 0, 1024, 728}, 731, 579, {146, 74}},      // fits: centred
      {{100, 50, 1124, 778}, 731, 579, {246, 124}},  // a work area that does not start at 0
      {{0, 0, 1024, 728}, 1070, 805, {0, 0}},        // 150 % on a small screen: caption shown
      {{0, 0, 1024, 728}, 1070, 500, {0, 114}},      // only too wide
  };
  for (const TCase& Case : Cases) {
    const POINT Corner = CentredIn(Case.Area, Case.Width, Case.Height);
    EXPECT_EQ(Corner.x, Case.Corner.x) << Case.Width << "x" << Case.Height;
    EXPECT_EQ(Corner.y, Case.Corner.y) << Case.Width << "x" << Case.Height;
  }
}

// A dialog of the test's own template (TestDialog.rc) that remembers its edit's text.
class TTestDialog : public TDialog {
 public:
  TTestDialog() : TDialog(900) {}
  std::string Typed;

 protected:
  INT_PTR HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override {
    if (Message == WM_INITDIALOG) PlaceDialogHeader(Handle(), Item(901));
    // The edit is read before the base class gets the command, because its text is gone once the
    // dialog is closed.
    if (Message == WM_COMMAND && LOWORD(WParam) == IDOK) Typed = GetText(Item(902));
    return TDialog::HandleMessage(Message, WParam, LParam);
  }
};

TEST(DialogTest, ATestDrivesTheShownDialogThroughItsHook) {
  InitUi();
  TTestDialog Dialog;
  std::string HeaderText;
  bool Visible = false;
  // The hook is static, so it is called for whichever TDialog is shown, and it captures this
  // test's locals by reference: it must be reset before they go out of scope.
  TDialog::OnShown = [&](TDialog& Shown) {
    Visible = IsWindowVisible(Shown.Handle());
    HeaderText = GetText(Shown.Item(901));
    SetText(Shown.Item(902), "Сканировать");
    // SendMessageW returns only after the click was handled, so the text has to be set before it.
    SendMessageW(Shown.Item(IDOK), BM_CLICK, 0, 0);
  };
  // Blocks in the modal loop until the hook's click on IDOK ends it.
  EXPECT_EQ(Dialog.ShowModal(nullptr), IDOK);
  TDialog::OnShown = nullptr;
  EXPECT_TRUE(Visible);
  EXPECT_EQ(HeaderText, "Заголовок\nСтрока пояснения.");
  EXPECT_EQ(Dialog.Typed, "Сканировать");
  EXPECT_EQ(Dialog.Handle(), nullptr) << "closed";
}

TEST(UiTimerTest, TicksFromTheMessageLoopUntilStopped) {
  int Ticks = 0;
  TUiTimer Timer([&] { ++Ticks; });
  Timer.Start(10);
  // Three ticks need about 30 ms; the 5000 ms is only a limit for a slow machine.
  EXPECT_TRUE(PumpMessagesUntil([&] { return Ticks >= 3; }, 5000));
  Timer.Stop();
  const int Stopped = Ticks;
  // The condition is never true, so messages are pumped for the full 100 ms, about ten periods in
  // which a timer still running would raise the count.
  PumpMessagesUntil([] { return false; }, 100);
  EXPECT_EQ(Ticks, Stopped);
}

}  // namespace
}  // namespace fq::app
