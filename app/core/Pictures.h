// The program's pictures, described once on a 16 by 16 grid and drawn by each face through a
// small painter interface: the three image lists (their indices in ImageIndex.h), the
// bottom-bar button images and the logo. The repository holds no image files.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "ImageIndex.h"

namespace fq::app {

struct TColour {
  std::uint8_t R = 0, G = 0, B = 0, A = 255;
  friend bool operator==(const TColour&, const TColour&) = default;

  // The value (HSV) times Percent / 100, hue and saturation kept; a colour whose value would
  // pass the top loses saturation instead, as Qt's QColor::lighter() does.
  TColour Lighter(int Percent) const;
  // The value divided by Percent / 100, as QColor::darker().
  TColour Darker(int Percent) const;
};

struct TPoint {
  double X = 0, Y = 0;
};

struct TRect {
  double X = 0, Y = 0, Width = 0, Height = 0;
};

// A shaded fill. Plain is the colour a face that cannot draw gradients fills with.
struct TGradient {
  enum class TKind {
    Linear,  // along the line From -> To
    Radial,  // from From outwards over Radius
    Conical  // around From, starting at Angle degrees counter-clockwise from three o'clock
  };
  struct TStop {
    double At;
    TColour Colour;
  };
  TKind Kind = TKind::Linear;
  TPoint From, To;
  double Radius = 0, Angle = 0;
  std::vector<TStop> Stops;
  TColour Plain;
};

// How the ends of an open line look; Square reaches half the pen's width past the end point.
enum class TLineEnd { Flat, Square, Round };

// What the pictures draw with, in units of the 16 by 16 grid (the face scales to the size).
// A shape is outlined with the pen and filled with the brush; either may be none.
class TPainter {
 public:
  virtual ~TPainter() = default;

  virtual void Pen(TColour Colour, double Width, TLineEnd Ends = TLineEnd::Square) = 0;
  virtual void NoPen() = 0;
  virtual void Brush(TColour Colour) = 0;
  virtual void Brush(const TGradient& Shade) = 0;
  virtual void NoBrush() = 0;

  virtual void Ellipse(TRect Box) = 0;
  virtual void RoundedRect(TRect Box, double Radius) = 0;
  virtual void Polygon(const std::vector<TPoint>& Corners) = 0;
  virtual void Line(TPoint From, TPoint To) = 0;
  // An arc of the ellipse in Box from Start degrees counter-clockwise over Span degrees (0 at
  // three o'clock); the pen only.
  virtual void Arc(TRect Box, double Start, double Span) = 0;
  // A closed outline of cubic Bézier curves from Start: each three points are the two control
  // points and the end of one curve.
  virtual void CurvedShape(TPoint Start, const std::vector<TPoint>& Curves) = 0;
  // Bold text (UTF-8) centred in Box, PixelHeight units high; the pen and brush stay.
  virtual void Text(TRect Box, std::string_view Utf8, double PixelHeight, TColour Colour) = 0;
};

using TPicture = std::function<void(TPainter&)>;

// The image lists, indexed as ImageIndex.h says; the menu list has 13 pictures.
const std::vector<TPicture>& ResultPictures();
const std::vector<TPicture>& AreaPictures();
const std::vector<TPicture>& MenuPictures();

const TPicture& ButtonPicture(TButtonImage Which);
const TPicture& LogoPicture();

}  // namespace fq::app
