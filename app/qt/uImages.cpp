// The program's pictures, drawn at run time so that the repository holds no image files.
#include "uImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <vector>

namespace fq::app {

namespace {

using TDraw = std::function<void(QPainter&)>;

QIcon Draw(const TDraw& Paint, int Size = 16) {
  QPixmap Pixmap(Size, Size);
  Pixmap.fill(Qt::transparent);
  QPainter Painter(&Pixmap);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.scale(Size / 16.0, Size / 16.0);
  Paint(Painter);
  return QIcon(Pixmap);
}

// A round badge with a one- or two-letter glyph: information, help, warnings.
TDraw Badge(QColor Fill, const QString& Glyph) {
  return [=](QPainter& P) {
    QRadialGradient Shade(QPointF(6, 5), 10);
    Shade.setColorAt(0, Fill.lighter(150));
    Shade.setColorAt(1, Fill);
    P.setPen(QPen(Fill.darker(160), 1));
    P.setBrush(Shade);
    P.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont Font("DejaVu Sans");
    Font.setBold(true);
    Font.setPixelSize(10);
    P.setFont(Font);
    P.setPen(Qt::white);
    P.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, Glyph);
  };
}

TDraw Cross(QColor Color, QRectF Box, qreal Width = 2.2) {
  return [=](QPainter& P) {
    P.setPen(QPen(Color, Width, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(Box.topLeft(), Box.bottomRight());
    P.drawLine(Box.topRight(), Box.bottomLeft());
  };
}

TDraw Document(QColor Paper = QColor(250, 250, 250), bool Lines = true) {
  return [=](QPainter& P) {
    QPainterPath Sheet;
    Sheet.moveTo(3.5, 1.5);
    Sheet.lineTo(10, 1.5);
    Sheet.lineTo(13.5, 5);
    Sheet.lineTo(13.5, 14.5);
    Sheet.lineTo(3.5, 14.5);
    Sheet.closeSubpath();
    P.setPen(QPen(QColor(110, 115, 125), 1));
    P.setBrush(Paper);
    P.drawPath(Sheet);
    if (!Lines) return;
    P.setPen(QPen(QColor(120, 150, 200), 1));
    for (qreal Y : {6.0, 8.5, 11.0}) P.drawLine(QPointF(5.5, Y), QPointF(11.5, Y));
  };
}

TDraw Folder(QColor Color = QColor(240, 196, 70)) {
  return [=](QPainter& P) {
    P.setPen(QPen(Color.darker(170), 1));
    P.setBrush(Color.darker(115));
    P.drawRoundedRect(QRectF(1.5, 3, 6, 3), 1, 1);
    P.setBrush(Color);
    P.drawRoundedRect(QRectF(1.5, 4.5, 13, 9.5), 1, 1);
  };
}

TDraw Drive(QColor Body, QColor Light) {
  return [=](QPainter& P) {
    QLinearGradient Shade(0, 5, 0, 12);
    Shade.setColorAt(0, Body.lighter(140));
    Shade.setColorAt(1, Body);
    P.setPen(QPen(Body.darker(180), 1));
    P.setBrush(Shade);
    P.drawRoundedRect(QRectF(1.5, 5.5, 13, 6.5), 1.5, 1.5);
    P.setPen(Qt::NoPen);
    P.setBrush(Light);
    P.drawEllipse(QRectF(11, 8, 2, 2));
  };
}

TDraw Disc() {
  return [](QPainter& P) {
    QConicalGradient Shine(QPointF(8, 8), 30);
    Shine.setColorAt(0, QColor(230, 230, 240));
    Shine.setColorAt(0.25, QColor(170, 200, 240));
    Shine.setColorAt(0.5, QColor(240, 220, 200));
    Shine.setColorAt(0.75, QColor(180, 230, 200));
    Shine.setColorAt(1, QColor(230, 230, 240));
    P.setPen(QPen(QColor(120, 120, 130), 1));
    P.setBrush(Shine);
    P.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    P.setBrush(Qt::white);
    P.drawEllipse(QRectF(6, 6, 4, 4));
  };
}

TDraw Network() {
  return [](QPainter& P) {
    Drive(QColor(120, 130, 145), QColor(90, 230, 90))(P);
    P.setPen(QPen(QColor(60, 90, 160), 1.4));
    P.drawLine(QPointF(8, 12), QPointF(8, 15));
    P.drawLine(QPointF(3, 15), QPointF(13, 15));
  };
}

TDraw Stick() {
  return [](QPainter& P) {
    P.setPen(QPen(QColor(40, 70, 120), 1));
    P.setBrush(QColor(70, 120, 200));
    P.drawRoundedRect(QRectF(2.5, 5.5, 9, 6), 1.5, 1.5);
    P.setBrush(QColor(200, 200, 205));
    P.drawRect(QRectF(11.5, 6.5, 3, 4));
  };
}

TDraw Magnifier(QColor Glass = QColor(170, 215, 250)) {
  return [=](QPainter& P) {
    P.setPen(QPen(QColor(60, 60, 70), 2.4, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    P.setPen(QPen(QColor(50, 70, 110), 1.5));
    P.setBrush(Glass);
    P.drawEllipse(QRectF(1.5, 1.5, 9.5, 9.5));
  };
}

TDraw Plus(QColor Color, QPointF Centre, qreal Half = 3.5) {
  return [=](QPainter& P) {
    P.setPen(QPen(Color, 2.2, Qt::SolidLine, Qt::FlatCap));
    P.drawLine(Centre - QPointF(Half, 0), Centre + QPointF(Half, 0));
    P.drawLine(Centre - QPointF(0, Half), Centre + QPointF(0, Half));
  };
}

TDraw Minus(QColor Color, QPointF Centre, qreal Half = 3.5) {
  return [=](QPainter& P) {
    P.setPen(QPen(Color, 2.2, Qt::SolidLine, Qt::FlatCap));
    P.drawLine(Centre - QPointF(Half, 0), Centre + QPointF(Half, 0));
  };
}

TDraw Refresh() {
  return [](QPainter& P) {
    P.setPen(QPen(QColor(40, 140, 60), 2, Qt::SolidLine, Qt::RoundCap));
    P.setBrush(Qt::NoBrush);
    P.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 270 * 16);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(40, 140, 60));
    P.drawPolygon(QPolygonF({QPointF(9, 0.5), QPointF(14, 3.5), QPointF(9, 6.5)}));
  };
}

TDraw Gear() {
  return [](QPainter& P) {
    P.setPen(QPen(QColor(80, 85, 95), 2.4, Qt::SolidLine, Qt::FlatCap));
    for (int I = 0; I < 4; ++I) {
      P.save();
      P.translate(8, 8);
      P.rotate(45 * I);
      P.drawLine(QPointF(-7, 0), QPointF(7, 0));
      P.restore();
    }
    P.setPen(QPen(QColor(80, 85, 95), 1));
    P.setBrush(QColor(170, 175, 185));
    P.drawEllipse(QRectF(3, 3, 10, 10));
    P.setBrush(QColor(245, 245, 245));
    P.drawEllipse(QRectF(6, 6, 4, 4));
  };
}

TDraw Arrow(QColor Color, bool Left) {
  return [=](QPainter& P) {
    P.setPen(QPen(Color.darker(150), 1));
    P.setBrush(Color);
    QPolygonF Shape({QPointF(1.5, 8), QPointF(8, 2), QPointF(8, 5.5), QPointF(14.5, 5.5),
                     QPointF(14.5, 10.5), QPointF(8, 10.5), QPointF(8, 14)});
    if (!Left) {
      for (QPointF& Point : Shape) Point.setX(16 - Point.x());
    }
    P.drawPolygon(Shape);
  };
}

TDraw Both(TDraw First, TDraw Second) {
  return [=](QPainter& P) {
    First(P);
    Second(P);
  };
}

// The shield of the logo and of the scan button.
TDraw Shield() {
  return [](QPainter& P) {
    QPainterPath Outline;
    Outline.moveTo(8, 0.8);
    Outline.cubicTo(11, 2.3, 13.5, 2.5, 14.6, 2.5);
    Outline.cubicTo(14.6, 9.5, 12, 13, 8, 15.3);
    Outline.cubicTo(4, 13, 1.4, 9.5, 1.4, 2.5);
    Outline.cubicTo(2.5, 2.5, 5, 2.3, 8, 0.8);
    QLinearGradient Shade(0, 0, 16, 16);
    Shade.setColorAt(0, QColor(150, 230, 60));
    Shade.setColorAt(1, QColor(30, 120, 40));
    P.setPen(QPen(QColor(20, 70, 30), 0.9));
    P.setBrush(Shade);
    P.drawPath(Outline);
    QFont Font("DejaVu Sans");
    Font.setBold(true);
    Font.setPixelSize(8);
    P.setFont(Font);
    P.setPen(Qt::white);
    P.drawText(QRectF(1.4, 2, 13.2, 10), Qt::AlignCenter, "FQ");
  };
}

QIcon FromList(const std::vector<QIcon>& List, int Index) {
  if (Index < 0 || Index >= static_cast<int>(List.size())) return {};
  return List[static_cast<std::size_t>(Index)];
}

}  // namespace

QIcon ResultImage(int Index) {
  static const std::vector<QIcon> List = {
      Draw(Badge(QColor(40, 110, 210), "i")),      // information
      Draw(Badge(QColor(230, 160, 20), "!")),      // skipped file
      Draw(Badge(QColor(205, 30, 30), "\u2715")),  // infected
      Draw(Document(QColor(255, 250, 225))),       // extension
      Draw(Both(Document(QColor(225, 225, 225), false),
                Cross(QColor(120, 120, 120), QRectF(5, 5, 6.5, 7)))),  // deleted
  };
  return FromList(List, Index);
}

QIcon AreaImage(int Index) {
  static const std::vector<QIcon> List = {
      Draw(Network()),
      Draw(Disc()),
      Draw(Stick()),
      Draw(Drive(QColor(150, 155, 165), QColor(90, 230, 90))),
      Draw(Folder()),
      Draw(Both(Folder(QColor(200, 200, 200)), Cross(QColor(200, 30, 30), QRectF(7, 7, 6, 6)))),
  };
  return FromList(List, Index);
}

QIcon MenuImage(int Index) {
  static const std::vector<QIcon> List = {
      Draw(Both(Document(), Cross(QColor(205, 30, 30), QRectF(6, 7, 7, 7)))),  // delete file
      Draw(Both(Folder(), Minus(QColor(205, 30, 30), QPointF(10.5, 10)))),     // remove area
      Draw(Refresh()),                                                         // refresh
      Draw(Both(Folder(), Plus(QColor(30, 150, 50), QPointF(10.5, 10)))),      // add area
      Draw(Document(QColor(235, 245, 255))),                                   // save
      Draw(Document()),                                                        // report
      Draw(Both(Folder(), Magnifier())),                                       // scan areas
      Draw(Arrow(QColor(210, 70, 60), false)),                                 // exit
      Draw(Badge(QColor(40, 110, 210), "?")),                                  // help
      Draw(Badge(QColor(60, 150, 80), "i")),                                   // about
      Draw(Gear()),                                                            // options
      Draw(Magnifier()),                                                       // scan
  };
  return FromList(List, Index);
}

QIcon ButtonImage(TButtonImage Which) {
  switch (Which) {
    case btnScan:
      return MenuImage(11);
    case btnStop:
      return Draw([](QPainter& P) {
        P.setPen(QPen(QColor(120, 20, 20), 1));
        P.setBrush(QColor(215, 45, 45));
        P.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
      });
    case btnBack:
      return Draw(Arrow(QColor(60, 140, 220), true));
    case btnSave:
      return MenuImage(4);
    case btnExit:
      return MenuImage(7);
  }
  return {};
}

QPixmap LogoPixmap(int Size) { return Draw(Shield(), Size).pixmap(Size, Size); }

}  // namespace fq::app
