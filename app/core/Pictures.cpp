/*
 * Builds the program's small pictures as drawing recipes: each helper returns a function that
 * paints on a TPainter when it is called. Shapes share a square of about 16 by 16 units, so
 * recipes can be laid over one another with Both. The colour functions at the top derive outlines
 * and shades from one base colour through saturation and value. The public functions build their
 * lists and pictures once, on first use, and return references to them; the position in a list is
 * the image number used elsewhere, so the order matters.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fq::app {

namespace {

// The colour with the same hue and the given saturation and value (HSV, 0 to 255): each
// component keeps its place between the smallest and the largest.
TColour WithSaturationAndValue(TColour Colour, int Saturation, int Value) {
  // The largest component becomes Value and the smallest NewBottom; one in between keeps its
  // relative place. With Saturation 51 and Value 200, NewBottom is 200 * 204 / 255 = 160, so the
  // result spans 160 to 200.
  const int Top = std::max({Colour.R, Colour.G, Colour.B});
  const int Bottom = std::min({Colour.R, Colour.G, Colour.B});
  const double NewBottom = Value * (255.0 - Saturation) / 255.0;
  auto Place = [&](int Component) {
    // A grey has no span to divide by. A share of 1 sets all three components to Value, so a grey
    // stays grey whatever saturation is asked for.
    const double Share = Top > Bottom ? double(Component - Bottom) / (Top - Bottom) : 1.0;
    return static_cast<std::uint8_t>(std::lround(NewBottom + Share * (Value - NewBottom)));
  };
  return {Place(Colour.R), Place(Colour.G), Place(Colour.B), Colour.A};
}

int Saturation(TColour Colour) {
  const int Top = std::max({Colour.R, Colour.G, Colour.B});
  // Black would divide by zero, so it counts as unsaturated. For {205, 30, 30} the result is 175 *
  // 255 / 205 = 217, rounded down.
  return Top ? (Top - std::min({Colour.R, Colour.G, Colour.B})) * 255 / Top : 0;
}

int Value(TColour Colour) { return std::max({Colour.R, Colour.G, Colour.B}); }

constexpr TColour White{255, 255, 255};

// A round badge with a glyph: information, help, warnings.
TPicture Badge(TColour Fill, std::string_view Glyph) {
  // The capture copies the view and not the characters, so the text behind Glyph must outlive the
  // picture. The string literals passed below do.
  return [=](TPainter& P) {
    const TRect Box{1.5, 1.5, 13, 13};
    // The shade is set at {6, 5}, up and left of the badge's middle at {8, 8}, which gives the
    // disc an off-centre highlight.
    TGradient Shade{TGradient::TKind::Radial, {6, 5}, {}, 10, 0, {}, Fill};
    Shade.Stops = {{0, Fill.Lighter(150)}, {1, Fill}};
    P.Pen(Fill.Darker(160), 1);
    P.Brush(Shade);
    P.Ellipse(Box);
    P.Text(Box, Glyph, 10, White);
  };
}

TPicture Cross(TColour Colour, TRect Box) {
  return [=](TPainter& P) {
    // The box is given by corner and size: {5, 5, 6.5, 7} draws the strokes between the corners
    // {5, 5} and {11.5, 12}.
    const double Right = Box.X + Box.Width, Bottom = Box.Y + Box.Height;
    P.Pen(Colour, 2.2, TLineEnd::Round);
    P.Line({Box.X, Box.Y}, {Right, Bottom});
    P.Line({Right, Box.Y}, {Box.X, Bottom});
  };
}

TPicture Document(TColour Paper = {250, 250, 250}, bool Lines = true) {
  return [=](TPainter& P) {
    P.Pen({110, 115, 125}, 1);
    P.Brush(Paper);
    P.Polygon({{3.5, 1.5}, {10, 1.5}, {13.5, 5}, {13.5, 14.5}, {3.5, 14.5}});
    // The deleted-file picture asks for blank paper, so text lines don't run behind its cross.
    if (!Lines) return;
    P.Pen({120, 150, 200}, 1);
    for (double Y : {6.0, 8.5, 11.0}) P.Line({5.5, Y}, {11.5, Y});
  };
}

TPicture Folder(TColour Colour = {240, 196, 70}) {
  return [=](TPainter& P) {
    P.Pen(Colour.Darker(170), 1);
    // The tab is painted before the body, which covers its lower half: the tab reaches from 3 to 6
    // and the body starts at 4.5.
    P.Brush(Colour.Darker(115));
    P.RoundedRect({1.5, 3, 6, 3}, 1);
    P.Brush(Colour);
    P.RoundedRect({1.5, 4.5, 13, 9.5}, 1);
  };
}

TPicture Drive(TColour Body, TColour Light) {
  return [=](TPainter& P) {
    TGradient Shade{TGradient::TKind::Linear, {0, 5}, {0, 12}, 0, 0, {}, Body};
    Shade.Stops = {{0, Body.Lighter(140)}, {1, Body}};
    P.Pen(Body.Darker(180), 1);
    P.Brush(Shade);
    P.RoundedRect({1.5, 5.5, 13, 6.5}, 1.5);
    // The light is a plain dot; without this it would get the outline of the case.
    P.NoPen();
    P.Brush(Light);
    P.Ellipse({11, 8, 2, 2});
  };
}

TPicture Disc() {
  return [](TPainter& P) {
    TGradient Shine{TGradient::TKind::Conical, {8, 8}, {}, 0, 30, {}, {200, 215, 240}};
    // The first and last stops have the same colour, so the sweep closes without a visible seam.
    Shine.Stops = {{0, {230, 230, 240}},
                   {0.25, {170, 200, 240}},
                   {0.5, {240, 220, 200}},
                   {0.75, {180, 230, 200}},
                   {1, {230, 230, 240}}};
    P.Pen({120, 120, 130}, 1);
    P.Brush(Shine);
    P.Ellipse({1.5, 1.5, 13, 13});
    P.Brush(White);
    P.Ellipse({6, 6, 4, 4});
  };
}

TPicture Network() {
  return [](TPainter& P) {
    // The drive's recipe runs on the same painter and leaves it without a pen, so a pen must be
    // set again before the cable lines.
    Drive({120, 130, 145}, {90, 230, 90})(P);
    P.Pen({60, 90, 160}, 1.4);
    P.Line({8, 12}, {8, 15});
    P.Line({3, 15}, {13, 15});
  };
}

TPicture Stick() {
  return [](TPainter& P) {
    P.Pen({40, 70, 120}, 1);
    P.Brush({70, 120, 200});
    P.RoundedRect({2.5, 5.5, 9, 6}, 1.5);
    P.Brush({200, 200, 205});
    P.Polygon({{11.5, 6.5}, {14.5, 6.5}, {14.5, 10.5}, {11.5, 10.5}});
  };
}

TPicture Magnifier(TColour Glass = {170, 215, 250}) {
  return [=](TPainter& P) {
    P.Pen({60, 60, 70}, 2.4, TLineEnd::Round);
    // The handle comes first, because its round end reaches under the rim and the glass is then
    // painted over it.
    P.Line({10, 10}, {14.5, 14.5});
    P.Pen({50, 70, 110}, 1.5);
    P.Brush(Glass);
    P.Ellipse({1.5, 1.5, 9.5, 9.5});
  };
}

// A plus sign, or a minus sign without the upright.
TPicture Sign(TColour Colour, TPoint Centre, bool Upright) {
  return [=](TPainter& P) {
    const double Half = 3.5;
    P.Pen(Colour, 2.2, TLineEnd::Flat);
    // The strokes extend 3.5 to either side of Centre: at {10.5, 10} the bar runs from 7 to 14.
    P.Line({Centre.X - Half, Centre.Y}, {Centre.X + Half, Centre.Y});
    if (Upright) P.Line({Centre.X, Centre.Y - Half}, {Centre.X, Centre.Y + Half});
  };
}

TPicture Refresh() {
  return [](TPainter& P) {
    const TColour Green{40, 140, 60};
    P.Pen(Green, 2, TLineEnd::Round);
    // The painter may still hold the brush of a picture drawn before, so it is cleared here and
    // the arc stays an open stroke.
    P.NoBrush();
    P.Arc({2.5, 2.5, 11, 11}, 60, 270);
    P.NoPen();
    P.Brush(Green);
    P.Polygon({{9, 0.5}, {14, 3.5}, {9, 6.5}});
  };
}

TPicture Gear() {
  return [](TPainter& P) {
    const TColour Iron{80, 85, 95};
    P.Pen(Iron, 2.4, TLineEnd::Flat);
    for (int Spoke = 0; Spoke < 4; ++Spoke) {  // four spokes through the centre: eight teeth
      const double Angle = Spoke * std::numbers::pi / 4;
      // Each line reaches 7 units both ways from the middle. Spoke 1 lies at 45 degrees, where
      // both offsets are about 4.95, so it runs from about {3.05, 3.05} to {12.95, 12.95}.
      const double Dx = 7 * std::cos(Angle), Dy = 7 * std::sin(Angle);
      P.Line({8 - Dx, 8 - Dy}, {8 + Dx, 8 + Dy});
    }
    // The disc has radius 5 and is painted over the spokes, leaving about 2 units of each end
    // visible as a tooth.
    P.Pen(Iron, 1);
    P.Brush({170, 175, 185});
    P.Ellipse({3, 3, 10, 10});
    P.Brush({245, 245, 245});
    P.Ellipse({6, 6, 4, 4});
  };
}

TPicture Arrow(TColour Colour, bool Left) {
  return [=](TPainter& P) {
    std::vector<TPoint> Shape{{1.5, 8},     {8, 2},    {8, 5.5}, {14.5, 5.5},
                              {14.5, 10.5}, {8, 10.5}, {8, 14}};
    if (!Left) {
      // Mirrors the arrow about x = 8, moving the tip from 1.5 to 14.5. Shape is built anew at
      // each painting, so repeated calls don't flip it back.
      for (TPoint& Corner : Shape) Corner.X = 16 - Corner.X;
    }
    P.Pen(Colour.Darker(150), 1);
    P.Brush(Colour);
    P.Polygon(Shape);
  };
}

TPicture StopSign() {
  return [](TPainter& P) {
    P.Pen({120, 20, 20}, 1);
    P.Brush({215, 45, 45});
    P.RoundedRect({2.5, 2.5, 11, 11}, 2);
  };
}

// A closed crate with its lid: a file put away in the quarantine.
TPicture Crate(TColour Wood = {196, 150, 90}) {
  return [=](TPainter& P) {
    P.Pen(Wood.Darker(180), 1);
    P.Brush(Wood);
    P.RoundedRect({2.5, 6, 11, 8.5}, 1);
    P.Brush(Wood.Lighter(125));
    // The lid is painted last: it overlaps the top of the box by half a unit and stands out by one
    // unit on either side.
    P.RoundedRect({1.5, 3, 13, 3.5}, 1);
    P.Pen(Wood.Darker(220), 1.4, TLineEnd::Round);
    P.Line({6, 9}, {10, 9});
  };
}

TPicture Both(TPicture First, TPicture Second) {
  // Both recipes are copied into the new one. Second is painted over First, so a cross or sign
  // must be the second argument.
  return [=](TPainter& P) {
    First(P);
    Second(P);
  };
}

// The shield with the letters FQ.
TPicture Logo() {
  return [](TPainter& P) {
    TGradient Shade{TGradient::TKind::Linear, {0, 0}, {16, 16}, 0, 0, {}, {80, 170, 50}};
    Shade.Stops = {{0, {150, 230, 60}}, {1, {30, 120, 40}}};
    P.Pen({20, 70, 30}, 0.9);
    P.Brush(Shade);
    // The outline returns to its starting point, and the two sides mirror each other about x = 8:
    // 14.6 matches 1.4 and 11 matches 5. Moving a point on one side needs the same move on the
    // other.
    P.CurvedShape({8, 0.8}, {{11, 2.3},
                             {13.5, 2.5},
                             {14.6, 2.5},
                             {14.6, 9.5},
                             {12, 13},
                             {8, 15.3},
                             {4, 13},
                             {1.4, 9.5},
                             {1.4, 2.5},
                             {2.5, 2.5},
                             {5, 2.3},
                             {8, 0.8}});
    P.Text({1.4, 2, 13.2, 10}, "FQ", 8, White);
  };
}

constexpr TColour Red{205, 30, 30};

}  // namespace

TColour TColour::Lighter(int Percent) const {
  int NewSaturation = Saturation(*this), NewValue = Value(*this) * Percent / 100;
  if (NewValue > 255) {
    // Brightness beyond 255 is taken from the saturation, so the colour goes on towards white.
    // {40, 110, 210} at 150 percent has value 315 and saturation 206; the excess of 60 leaves 255
    // and 146, giving {109, 169, 255}.
    NewSaturation = std::max(0, NewSaturation - (NewValue - 255));
    NewValue = 255;
  }
  return WithSaturationAndValue(*this, NewSaturation, NewValue);
}

TColour TColour::Darker(int Percent) const {
  // Percent divides, so a larger number is darker: a value of 240 at 170 becomes 141. It must not
  // be zero, and from 100 upwards the value stays within 255.
  return WithSaturationAndValue(*this, Saturation(*this), Value(*this) * 100 / Percent);
}

const std::vector<TPicture>& ResultPictures() {
  // Extension rows use image 3 of this list, so a new picture belongs at the end, where it shifts
  // no existing number.
  static const std::vector<TPicture> List = {
      Badge({40, 110, 210}, "i"),  // information
      Badge({230, 160, 20}, "!"),  // skipped file
      Badge(Red, "\u2715"),        // infected
      Document({255, 250, 225}),   // extension
      Both(Document({225, 225, 225}, false), Cross({120, 120, 120}, {5, 5, 6.5, 7})),  // deleted
      Crate(),  // in the quarantine
  };
  return List;
}

const std::vector<TPicture>& AreaPictures() {
  // Positions 4 and 5 are the present and missing user folder that PathEntry chooses between.
  static const std::vector<TPicture> List = {
      Network(),                                                          // network drive
      Disc(),                                                             // CD-ROM
      Stick(),                                                            // removable
      Drive({150, 155, 165}, {90, 230, 90}),                              // fixed drive
      Folder(),                                                           // user's folder
      Both(Folder({200, 200, 200}), Cross({200, 30, 30}, {7, 7, 6, 6})),  // folder missing
  };
  return List;
}

const std::vector<TPicture>& MenuPictures() {
  // Navigation items refer to this list by position, and ButtonPicture takes entries 4, 7 and 11
  // by number; reordering it means changing those too.
  static const std::vector<TPicture> List = {
      Both(Document(), Cross(Red, {6, 7, 7, 7})),             // delete file
      Both(Folder(), Sign(Red, {10.5, 10}, false)),           // remove area
      Refresh(),                                              // refresh
      Both(Folder(), Sign({30, 150, 50}, {10.5, 10}, true)),  // add area
      Document({235, 245, 255}),                              // save
      Document(),                                             // report
      Both(Folder(), Magnifier()),                            // scan areas
      Arrow({210, 70, 60}, false),                            // exit
      Badge({40, 110, 210}, "?"),                             // help
      Badge({60, 150, 80}, "i"),                              // about
      Gear(),                                                 // options
      Magnifier(),                                            // scan
      Crate(),                                                // quarantine (mnuQuarantine)
  };
  return List;
}

const TPicture& ButtonPicture(TButtonImage Which) {
  static const TPicture Stop = StopSign(), Back = Arrow({60, 140, 220}, true);
  switch (Which) {
    case btnStop:
      return Stop;
    case btnBack:
      return Back;
    case btnSave:
      // Buttons share the menu's pictures here. The reference stays valid because the static list
      // isn't changed after it is built.
      return MenuPictures()[4];
    case btnExit:
      return MenuPictures()[7];
    case btnScan:
      break;
  }
  // The scan button leaves the switch and gets the magnifier; a value outside the enum would end
  // here too.
  return MenuPictures()[11];
}

const TPicture& LogoPicture() {
  static const TPicture Shield = Logo();
  return Shield;
}

}  // namespace fq::app
