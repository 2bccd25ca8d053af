/*
 * Builds the band at the top of a dialog from plain child widgets at fixed positions, outside any
 * layout. AddDialogHeader paints the background, lays two white labels over it and puts a
 * separator below; Qt's parent links own all of these, so the returned pointers are valid only
 * while the dialog keeps them. UseDialogFont is separate and sets the font of the dialog itself.
 */
#include "uDialogHeader.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace fq::app {

namespace {

// Together with the 2 pixels of the separator this makes DialogHeaderHeight, 49, which callers use
// to start their layout below the band; change them together.
constexpr int PanelHeight = 47;

// A deep blue band that lightens to the right, with a few soft arcs for texture.
QPixmap HeaderPicture() {
  // Painted at 360 pixels wide; the label that shows it stretches it to the width of the dialog.
  QPixmap Picture(360, PanelHeight);
  QPainter Paint(&Picture);
  Paint.setRenderHint(QPainter::Antialiasing);
  QLinearGradient Fill(0, 0, Picture.width(), 0);
  Fill.setColorAt(0.0, QColor(12, 36, 88));
  Fill.setColorAt(0.6, QColor(28, 78, 156));
  Fill.setColorAt(1.0, QColor(70, 130, 200));
  Paint.fillRect(Picture.rect(), Fill);
  Paint.setPen(QPen(QColor(255, 255, 255, 28), 6));
  // Circles of radius 30, 52, 74 and 96 around a point near the top right; the picture's edges cut
  // them into arcs.
  for (int I = 0; I < 4; ++I) Paint.drawEllipse(QPointF(330, 10), 30.0 + 22 * I, 30.0 + 22 * I);
  // A faint white sheen that fades to nothing halfway down.
  QLinearGradient Shine(0, 0, 0, PanelHeight);
  Shine.setColorAt(0.0, QColor(255, 255, 255, 40));
  Shine.setColorAt(0.5, QColor(255, 255, 255, 0));
  Paint.fillRect(Picture.rect(), Shine);
  return Picture;
}

QLabel* WhiteLabel(QWidget* Parent, const QString& Name, const QString& Text, bool Bold) {
  auto* Label = new QLabel(Text, Parent);
  Label->setObjectName(Name);
  QFont Font(QStringLiteral("Arial"), 8);
  Font.setBold(Bold);
  Label->setFont(Font);
  QPalette Colours = Label->palette();
  Colours.setColor(QPalette::WindowText, Qt::white);
  Label->setPalette(Colours);
  Label->setAttribute(Qt::WA_TranslucentBackground);
  // No layout sizes the label, so it takes the size of its text here, after the font is set.
  Label->adjustSize();
  return Label;
}

}  // namespace

void UseDialogFont(QWidget* Dialog) {
  // Arial metrics (Liberation or Nimbus Sans on Linux) keep the captions inside their places.
  QFont Font(QStringLiteral("Arial"));
  // Set in pixels so that the text keeps its size against the fixed pixel layouts at any font
  // resolution.
  Font.setPixelSize(12);
  Dialog->setFont(Font);
}

TDialogHeader AddDialogHeader(QWidget* Dialog, int Width, const QString& Title,
                              const QString& Line) {
  TDialogHeader Header{};
  Header.TopPanel = new QWidget(Dialog);
  Header.TopPanel->setObjectName(QStringLiteral("TopPanel"));
  Header.TopPanel->setGeometry(0, 0, Width, PanelHeight);

  Header.BackImage = new QLabel(Header.TopPanel);
  Header.BackImage->setObjectName(QStringLiteral("BackImage"));
  Header.BackImage->setGeometry(0, 0, Width, PanelHeight);
  Header.BackImage->setScaledContents(true);
  Header.BackImage->setPixmap(HeaderPicture());

  Header.InformationLabel = WhiteLabel(Header.TopPanel, "InformationLabel", Title, true);
  Header.InformationLabel->move(16, 8);
  Header.InfoLabel = WhiteLabel(Header.TopPanel, "InfoLabel", Line, false);
  Header.InfoLabel->move(16, 24);

  Header.Bevel = new QFrame(Dialog);
  Header.Bevel->setObjectName(QStringLiteral("Bevel"));
  Header.Bevel->setFrameShape(QFrame::HLine);
  Header.Bevel->setFrameShadow(QFrame::Sunken);
  Header.Bevel->setGeometry(0, PanelHeight, Width, 2);
  return Header;
}

}  // namespace fq::app
