// The pictures as the core describes them, drawn on a painter that records what it is asked.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ImageIndex.h"
#include "Pictures.h"

namespace fq::app {
namespace {

// Records the shapes drawn, the colours they are filled with (a gradient's plain colour) and
// every point and box corner handed over.
class TRecordingPainter final : public TPainter {
 public:
  int Shapes = 0;
  std::vector<TColour> Fills;
  std::vector<TPoint> Points;

  // Pen colours are not recorded, so the colour checks see fills only.
  void Pen(TColour, double, TLineEnd) override {}
  void NoPen() override {}
  void Brush(TColour Colour) override { Fill = Colour; }
  void Brush(const TGradient& Shade) override { Fill = Shade.Plain; }
  void NoBrush() override { Fill.reset(); }

  void Ellipse(TRect Box) override { Filled(Box); }
  void RoundedRect(TRect Box, double) override { Filled(Box); }
  void Polygon(const std::vector<TPoint>& Corners) override { Filled(Corners); }
  void Line(TPoint From, TPoint To) override { Stroked({From, To}); }
  // The corners of the whole box are recorded, even for an arc that covers only part of it, so the
  // grid check is stricter than the visible line needs.
  void Arc(TRect Box, double, double) override { Stroked({{Box.X, Box.Y}, Far(Box)}); }
  void CurvedShape(TPoint Start, const std::vector<TPoint>& Curves) override {
    Filled(Curves);
    // The start point is added directly, because another call to Stroked would count the shape
    // twice.
    Points.push_back(Start);
  }
  void Text(TRect Box, std::string_view, double, TColour) override {
    Stroked({{Box.X, Box.Y}, Far(Box)});
  }

 private:
  static TPoint Far(TRect Box) { return {Box.X + Box.Width, Box.Y + Box.Height}; }
  // Two opposite corners are enough to bound a box: one at 2,3 with width 10 and height 8 gives
  // 2,3 and 12,11.
  void Filled(TRect Box) { Filled({{Box.X, Box.Y}, Far(Box)}); }
  void Filled(const std::vector<TPoint>& Corners) {
    // A shape drawn without a brush still counts and leaves its points, but adds no colour.
    if (Fill) Fills.push_back(*Fill);
    Stroked(Corners);
  }
  void Stroked(const std::vector<TPoint>& Corners) {
    ++Shapes;
    Points.insert(Points.end(), Corners.begin(), Corners.end());
  }
  std::optional<TColour> Fill;
};

struct TListCase {
  const char* Name;
  // A pointer to the function, so the list is fetched when the test runs and not when the cases
  // are registered.
  const std::vector<TPicture>& (*List)();
  std::size_t Size;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TListCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TListCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PictureListTest : public testing::TestWithParam<TListCase> {};

TEST_P(PictureListTest, HasAPictureForEveryIndexDrawnInsideTheGrid) {
  const TListCase& Case = GetParam();
  // Fatal, since the loop indexes up to Size. Size is the last image index plus one, so the list
  // and the enumeration have to grow together.
  ASSERT_EQ(Case.List().size(), Case.Size);
  for (std::size_t Index = 0; Index < Case.Size; ++Index) {
    SCOPED_TRACE(Index);
    // A new painter for each picture keeps the shapes of an earlier one from hiding an empty
    // picture.
    TRecordingPainter Painter;
    Case.List()[Index](Painter);
    EXPECT_GT(Painter.Shapes, 0);
    for (TPoint Point : Painter.Points) {
      // The edges 0 and 16 are allowed. Only the recorded points are checked, so the width of a
      // pen is not counted.
      EXPECT_TRUE(Point.X >= 0 && Point.X <= 16 && Point.Y >= 0 && Point.Y <= 16)
          << Point.X << "," << Point.Y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, PictureListTest,
                         testing::Values(TListCase{"Results", ResultPictures, imgQuarantined + 1},
                                         TListCase{"Areas", AreaPictures, imgUserFolderMissing + 1},
                                         TListCase{"Menu", MenuPictures, mnuQuarantine + 1}),
                         [](const testing::TestParamInfo<TListCase>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST(PicturesTest, ButtonsAndLogoDrawSomething) {
  for (TButtonImage Which : {btnScan, btnStop, btnBack, btnSave, btnExit}) {
    TRecordingPainter Painter;
    ButtonPicture(Which)(Painter);
    EXPECT_GT(Painter.Shapes, 0) << Which;
  }
  TRecordingPainter Painter;
  LogoPicture()(Painter);
  EXPECT_GT(Painter.Shapes, 0);
}

TEST(PicturesTest, OnlyTheInfectedResultIsRed) {
  // The limits on green and blue keep warm colours out: an orange of 230,160,20 has enough red but
  // too much green.
  auto IsRed = [](TColour C) { return C.R > 150 && C.G < 80 && C.B < 80; };
  for (int Index = imgInfo; Index <= imgQuarantined; ++Index) {
    TRecordingPainter Painter;
    ResultPictures()[static_cast<std::size_t>(Index)](Painter);
    bool Red = false;
    for (TColour Fill : Painter.Fills) Red = Red || IsRed(Fill);
    // Equality checks both directions: the infected picture needs at least one red fill, and the
    // others may have none.
    EXPECT_EQ(Red, Index == imgInfected) << Index;
  }
}

// Within one step of what QColor::lighter() and darker() give (they round through HSV).
testing::AssertionResult Near(TColour Got, TColour Expected) {
  auto Close = [](int A, int B) { return A - B <= 1 && B - A <= 1; };
  if (Close(Got.R, Expected.R) && Close(Got.G, Expected.G) && Close(Got.B, Expected.B))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << int(Got.R) << "," << int(Got.G) << "," << int(Got.B);
}

TEST(PicturesTest, LighterAndDarkerKeepTheHue) {
  struct {
    // The number is a percentage. Darker(160) divides by 1.6, so 120 becomes 75, and Lighter(150)
    // multiplies by 1.5, so 120 becomes 180. In the first row 210 would become 315: the brightest
    // channel stops at 255 and the excess is taken from the saturation, which lifts 40 to 109
    // instead of 60.
    TColour Colour, Lighter150, Lighter140, Darker160;
  } const Cases[] = {
      {{40, 110, 210}, {109, 169, 255}, {88, 157, 255}, {25, 69, 131}},
      {{230, 160, 20}, {255, 207, 112}, {255, 200, 89}, {144, 100, 13}},
      {{120, 130, 145}, {180, 195, 217}, {168, 182, 203}, {75, 81, 91}},
      {{60, 150, 80}, {90, 225, 120}, {84, 210, 112}, {37, 94, 50}},
  };
  for (const auto& Case : Cases) {
    EXPECT_TRUE(Near(Case.Colour.Lighter(150), Case.Lighter150));
    EXPECT_TRUE(Near(Case.Colour.Lighter(140), Case.Lighter140));
    EXPECT_TRUE(Near(Case.Colour.Darker(160), Case.Darker160));
  }
}

}  // namespace
}  // namespace fq::app
