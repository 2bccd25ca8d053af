#include "NavPane.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace fq::app {

namespace {
// Dark grey bodies with a darker border, silver-to-grey headers with white bold text.
constexpr const char* PaneStyle = R"(
  fq--app--TNavPane { background: #b9bcc2; }
  QLabel#NavTitle {
    color: #20242c; font: bold 13px "Trebuchet MS"; padding: 6px 8px 2px 8px;
  }
  QToolButton[navHeader="true"] {
    color: white; font: bold 11px "Trebuchet MS"; text-align: left;
    padding: 3px 4px; border: 1px solid rgb(53,53,53); border-bottom: none;
    border-top-left-radius: 4px; border-top-right-radius: 4px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d8dadf, stop:0.5 #a4a8b0,
                                stop:1 #7c8089);
  }
  QToolButton[navHeader="true"]:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e6e8ec, stop:1 #8c909a);
  }
  QFrame[navBody="true"] { background: rgb(96,96,96); border: 1px solid rgb(53,53,53); }
  QToolButton[navItem="true"] {
    color: white; font: 11px "Trebuchet MS"; text-align: left;
    border: none; padding: 2px 4px; background: transparent;
  }
  QToolButton[navItem="true"]:hover { color: #d8ff60; text-decoration: underline; }
)";
}  // namespace

TNavGroup::TNavGroup(const QString& Title, QWidget* Parent) : QWidget(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  HeaderButton = new QToolButton(this);
  HeaderButton->setProperty("navHeader", true);
  HeaderButton->setText(Title);
  HeaderButton->setCheckable(true);
  HeaderButton->setChecked(true);
  HeaderButton->setArrowType(Qt::DownArrow);
  HeaderButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  HeaderButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  HeaderButton->setCursor(Qt::PointingHandCursor);
  Layout->addWidget(HeaderButton);

  BodyFrame = new QFrame(this);
  BodyFrame->setProperty("navBody", true);
  Items = new QVBoxLayout(BodyFrame);
  Items->setContentsMargins(4, 5, 4, 6);
  Items->setSpacing(1);
  Layout->addWidget(BodyFrame);

  connect(HeaderButton, &QToolButton::toggled, this, [this](bool Open) {
    BodyFrame->setVisible(Open);
    HeaderButton->setArrowType(Open ? Qt::DownArrow : Qt::RightArrow);
  });
}

QToolButton* TNavGroup::AddItem(const QIcon& Icon, const QString& Text, const QString& ObjectName) {
  auto* Item = new QToolButton(BodyFrame);
  Item->setObjectName(ObjectName);
  Item->setProperty("navItem", true);
  Item->setIcon(Icon);
  Item->setText(Text);
  Item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Item->setAutoRaise(true);
  Item->setCursor(Qt::PointingHandCursor);
  Item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  Items->addWidget(Item);
  return Item;
}

bool TNavGroup::IsOpen() const { return HeaderButton->isChecked(); }

TNavPane::TNavPane(const QString& Title, QWidget* Parent) : QFrame(Parent) {
  setStyleSheet(PaneStyle);
  setAutoFillBackground(true);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  auto* TitleLabel = new QLabel(Title, this);
  TitleLabel->setObjectName("NavTitle");
  Layout->addWidget(TitleLabel);
  Groups = new QVBoxLayout;
  Groups->setContentsMargins(6, 4, 6, 8);
  Groups->setSpacing(10);
  Layout->addLayout(Groups);
  Layout->addStretch(1);
}

TNavGroup* TNavPane::AddGroup(const QString& Title, const QString& ObjectName) {
  auto* Group = new TNavGroup(Title, this);
  Group->setObjectName(ObjectName);
  Groups->addWidget(Group);
  return Group;
}

}  // namespace fq::app
