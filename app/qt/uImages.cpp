// The core's pictures painted with QPainter, anti-aliased.
#include "uImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <vector>

#include "Pictures.h"

namespace fq::app {

namespace {

QColor ToQt(TColour Colour) { return QColor(Colour.R, Colour.G, Colour.B, Colour.A); }
QPointF ToQt(TPoint Point) { return {Point.X, Point.Y}; }
QRectF ToQt(TRect Box) { return {Box.X, Box.Y, Box.Width, Box.Height}; }

// Turns a gradient description into a brush: the kind picks the Qt gradient, and WithStops adds
// the colour stops to it. QBrush copies the gradient, so passing a temporary is fine.
QBrush ToQt(const TGradient& Shade) {
  auto WithStops = [&](QGradient&& Gradient) {
    for (const TGradient::TStop& Stop : Shade.Stops)
      Gradient.setColorAt(Stop.At, ToQt(Stop.Colour));
    return QBrush(Gradient);
  };
  switch (Shade.Kind) {
    case TGradient::TKind::Radial:
      return WithStops(QRadialGradient(ToQt(Shade.From), Shade.Radius));
    case TGradient::TKind::Conical:
      return WithStops(QConicalGradient(ToQt(Shade.From), Shade.Angle));
    case TGradient::TKind::Linear:
      // Linear leaves the switch for the return below, which also ends the function for any other
      // value.
      break;
  }
  return WithStops(QLinearGradient(ToQt(Shade.From), ToQt(Shade.To)));
}

// Carries the drawing calls of a picture over to a QPainter, which it only refers to and which
// must outlive it. Pen and brush stay set from one shape to the next until changed.
class TQtPainter final : public TPainter {
 public:
  explicit TQtPainter(QPainter& P) : P(P) {}

  void Pen(TColour Colour, double Width, TLineEnd Ends) override {
    // Indexed by the numeric value of Ends, so the order must match that of TLineEnd, and a new
    // enumerator needs an entry here.
    static constexpr Qt::PenCapStyle Caps[] = {Qt::FlatCap, Qt::SquareCap, Qt::RoundCap};
    P.setPen(QPen(ToQt(Colour), Width, Qt::SolidLine, Caps[static_cast<int>(Ends)]));
  }
  void NoPen() override { P.setPen(Qt::NoPen); }
  void Brush(TColour Colour) override { P.setBrush(ToQt(Colour)); }
  void Brush(const TGradient& Shade) override { P.setBrush(ToQt(Shade)); }
  void NoBrush() override { P.setBrush(Qt::NoBrush); }

  void Ellipse(TRect Box) override { P.drawEllipse(ToQt(Box)); }
  void RoundedRect(TRect Box, double Radius) override {
    P.drawRoundedRect(ToQt(Box), Radius, Radius);
  }
  void Polygon(const std::vector<TPoint>& Corners) override {
    QPolygonF Shape;
    for (TPoint Corner : Corners) Shape << ToQt(Corner);
    P.drawPolygon(Shape);
  }
  void Line(TPoint From, TPoint To) override { P.drawLine(ToQt(From), ToQt(To)); }
  void Arc(TRect Box, double Start, double Span) override {
    // Qt counts angles in sixteenths of a degree: 90 degrees become 1440.
    P.drawArc(ToQt(Box), static_cast<int>(std::lround(Start * 16)),
              static_cast<int>(std::lround(Span * 16)));
  }
  void CurvedShape(TPoint Start, const std::vector<TPoint>& Curves) override {
    QPainterPath Outline(ToQt(Start));
    // Each curve takes three points, two controls and an end, and starts where the last one ended.
    // Seven points give two curves and the seventh is ignored. Writing the test as I + 2 avoids
    // the unsigned wrap that size() - 2 would have with an empty list.
    for (std::size_t I = 0; I + 2 < Curves.size(); I += 3)
      Outline.cubicTo(ToQt(Curves[I]), ToQt(Curves[I + 1]), ToQt(Curves[I + 2]));
    Outline.closeSubpath();
    P.drawPath(Outline);
  }
  void Text(TRect Box, std::string_view Utf8, double PixelHeight, TColour Colour) override {
    QFont Font("DejaVu Sans");
    Font.setBold(true);
    Font.setPixelSize(static_cast<int>(std::lround(PixelHeight)));
    // The font and pen set for the text must not leak into the shapes drawn after it.
    P.save();
    P.setFont(Font);
    P.setPen(ToQt(Colour));
    P.drawText(ToQt(Box), Qt::AlignCenter,
               QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size())));
    P.restore();
  }

 private:
  QPainter& P;
};

QPixmap Render(const TPicture& Picture, int Size) {
  QPixmap Pixmap(Size, Size);
  // A new pixmap has undefined content, so it is cleared before anything is drawn.
  Pixmap.fill(Qt::transparent);
  QPainter Painter(&Pixmap);
  Painter.setRenderHint(QPainter::Antialiasing);
  // Pictures are drawn in a 16 by 16 grid. At Size 48 the factor is 3, and the point 8, 8 lands on
  // 24, 24; the shapes are scaled before they are painted, so larger sizes stay sharp.
  Painter.scale(Size / 16.0, Size / 16.0);
  TQtPainter Adapter(Painter);
  Picture(Adapter);
  return Pixmap;
}

std::vector<QIcon> Icons(const std::vector<TPicture>& Pictures) {
  std::vector<QIcon> List;
  for (const TPicture& Picture : Pictures) List.emplace_back(Render(Picture, 16));
  return List;
}

QIcon FromList(const std::vector<QIcon>& List, int Index) {
  // An index outside the list, such as -1, gives a null icon instead of a read out of bounds.
  if (Index < 0 || Index >= static_cast<int>(List.size())) return {};
  return List[static_cast<std::size_t>(Index)];
}

}  // namespace

QIcon ResultImage(int Index) {
  // Painted at the first call and kept for later ones. Pixmaps need the application object, so the
  // first call must come after it is created; the two functions below work the same way.
  static const std::vector<QIcon> List = Icons(ResultPictures());
  return FromList(List, Index);
}

QIcon AreaImage(int Index) {
  static const std::vector<QIcon> List = Icons(AreaPictures());
  return FromList(List, Index);
}

QIcon MenuImage(int Index) {
  static const std::vector<QIcon> List = Icons(MenuPictures());
  return FromList(List, Index);
}

// Painted anew at each call, unlike the lists above, so a caller that needs it often should keep
// the icon.
QIcon ButtonImage(TButtonImage Which) { return QIcon(Render(ButtonPicture(Which), 16)); }

QPixmap LogoPixmap(int Size) { return Render(LogoPicture(), Size); }

}  // namespace fq::app
