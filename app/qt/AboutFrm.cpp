/*
 * Builds a small dialog of fixed size from labels, a mail link and an OK button, all placed by
 * hand without a layout. The link is a plain label: the dialog installs itself as its event
 * filter, turns a left click into Label5Click, and that passes a mailto address to the replaceable
 * OpenUrl. The OK button closes the dialog through accept.
 */
#include "AboutFrm.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include "uDialogHeader.h"
#include "uImages.h"

namespace fq::app {

namespace {

// The label belongs to Parent, which deletes it, so callers may ignore the returned pointer.
QLabel* SunkenLine(QWidget* Parent, const char* Name, const QString& Text, const QRect& Place) {
  auto* Label = new QLabel(Text, Parent);
  Label->setObjectName(QString::fromLatin1(Name));
  Label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Label->setContentsMargins(4, 0, 4, 0);
  Label->setGeometry(Place);
  return Label;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* Parent)
    : QDialog(Parent), OpenUrl([](const QUrl& Url) { return QDesktopServices::openUrl(Url); }) {
  constexpr int Width = 340;
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("О программе"));
  // The children sit at absolute coordinates computed from Width, so the window must not be
  // resizable: nothing would move them.
  setFixedSize(Width, 232);
  UseDialogFont(this);

  auto* Logo = new QLabel(this);
  Logo->setObjectName(QStringLiteral("Logo"));
  Logo->setPixmap(LogoPixmap(48));
  Logo->setGeometry(12, 10, 48, 48);

  auto* Title =
      new QLabel(QStringLiteral("FerroQuill <span style=\"color:#d01010\">Antivirus</span>"), this);
  Title->setObjectName(QStringLiteral("TitleLabel"));
  // The format is set explicitly so that the span is rendered as red text and not left to Qt's
  // detection.
  Title->setTextFormat(Qt::RichText);
  QFont TitleFont(QStringLiteral("Arial"), 18);
  TitleFont.setBold(true);
  Title->setFont(TitleFont);
  Title->setGeometry(70, 10, Width - 80, 48);

  auto* Rule = new QFrame(this);
  Rule->setObjectName(QStringLiteral("Bevel1"));
  Rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  // Eight pixels stay free on both sides: the rule is 340 - 16 = 324 wide and ends at 332.
  Rule->setGeometry(8, 66, Width - 16, 2);

  Label1 = new QLabel(QStringLiteral("Версия 1.0.2"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  // Starts from the label's own font, so only the weight changes and family and size stay those of
  // the dialog.
  QFont VersionFont = Label1->font();
  VersionFont.setBold(true);
  Label1->setFont(VersionFont);
  Label1->setGeometry(12, 74, Width - 24, 18);

  SunkenLine(this, "AuthorLabel", QStringLiteral("Автор: команда разработчиков FerroQuill"),
             {12, 98, Width - 24, 20});
  SunkenLine(this, "DateLabel", QStringLiteral("Дата обновления: 16.11.2008"),
             {12, 124, Width - 24, 20});

  auto* MailCaption = new QLabel(QStringLiteral("EMail:"), this);
  MailCaption->setObjectName(QStringLiteral("Label4"));
  MailCaption->setGeometry(12, 152, 44, 18);
  Label5 = new QLabel(ContactAddress(), this);
  Label5->setObjectName(QStringLiteral("Label5"));
  QFont LinkFont = Label5->font();
  LinkFont.setUnderline(true);
  Label5->setFont(LinkFont);
  QPalette LinkColours = Label5->palette();
  // A label draws its text in the WindowText colour, so this role makes it look like a link.
  LinkColours.setColor(QPalette::WindowText, Qt::blue);
  Label5->setPalette(LinkColours);
  Label5->setCursor(Qt::PointingHandCursor);
  Label5->setGeometry(58, 152, Width - 70, 18);
  // QLabel has no clicked signal for plain text, so the mouse events are caught in eventFilter.
  Label5->installEventFilter(this);

  auto* Maker = new QLabel(QStringLiteral("© FerroQuill Software, 2008"), this);
  Maker->setObjectName(QStringLiteral("MakerLabel"));
  // Disabled just to get the greyed look; the label takes no input anyway.
  Maker->setEnabled(false);
  Maker->setGeometry(12, 200, 200, 18);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  // The left edge is 340 - 87 = 253 and the right edge 253 + 75 = 328, which leaves the same
  // margin of 12 as the labels have on the left.
  BitBtn1->setGeometry(Width - 87, 196, 75, 25);
  // As the default button it also answers Enter.
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

QString TAboutForm::ContactAddress() { return QStringLiteral("support@ferroquill.example"); }

// OpenUrl must hold a callable, because calling an empty std::function throws.
void TAboutForm::Label5Click() { OpenUrl(QUrl(QStringLiteral("mailto:") + ContactAddress())); }

// Acts on the release, as a button does. The label keeps receiving the mouse after a press, so a
// release can arrive from outside it; the rect test lets the user cancel by dragging away.
// Position and rect are both in the label's own coordinates.
bool TAboutForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Label5 && Event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton &&
      Label5->rect().contains(static_cast<QMouseEvent*>(Event)->position().toPoint())) {
    Label5Click();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

}  // namespace fq::app
