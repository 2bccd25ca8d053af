/*
 * Builds a side pane of collapsible groups, each a checkable header over a frame of item buttons,
 * and steers the keyboard through them. The pane filters the events of every header and item:
 * arrow keys move the focus around one ring over the open groups, and Enter or Space clicks. Tab
 * is meant to stop at a single button, so one button at a time has StrongFocus and the rest
 * ClickFocus; TabStop remembers which. Groups announce new items by signal, so items added at any
 * later time join the ring.
 */
#include "NavPane.h"

#include <QKeyEvent>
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
  QToolButton[navHeader="true"]:hover, QToolButton[navHeader="true"]:focus {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e6e8ec, stop:1 #8c909a);
  }
  QToolButton[navHeader="true"]:focus { border: 1px dotted white; border-bottom: none; }
  QFrame[navBody="true"] { background: rgb(96,96,96); border: 1px solid rgb(53,53,53); }
  QToolButton[navItem="true"] {
    color: white; font: 11px "Trebuchet MS"; text-align: left;
    border: 1px solid transparent; padding: 1px 3px; background: transparent;
  }
  QToolButton[navItem="true"]:hover { color: #d8ff60; text-decoration: underline; }
  QToolButton[navItem="true"]:focus { border: 1px dotted white; }
)";
}  // namespace

TNavGroup::TNavGroup(const QString& Title, QWidget* Parent) : QWidget(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  HeaderButton = new QToolButton(this);
  // PaneStyle selects on this property; without it the button keeps the default look. navBody and
  // navItem work the same way.
  HeaderButton->setProperty("navHeader", true);
  HeaderButton->setText(Title);
  HeaderButton->setCheckable(true);
  // Checked before toggled is connected, so the handler does not run here; the arrow set next and
  // the visible frame already match the open state.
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

  // toggled also follows setChecked, so opening a group from code updates the frame and the arrow
  // just as a click does.
  connect(HeaderButton, &QToolButton::toggled, this, [this](bool Open) {
    BodyFrame->setVisible(Open);
    HeaderButton->setArrowType(Open ? Qt::DownArrow : Qt::RightArrow);
  });
}

// The button is a child of the frame, so it hides with it. It is listed in ItemButtons before the
// signal goes out, so a receiver that asks for Stops finds it there.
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
  ItemButtons << Item;
  emit ItemAdded(Item);
  return Item;
}

bool TNavGroup::IsOpen() const { return HeaderButton->isChecked(); }

// The header stays a stop even when the group is closed, so the keyboard can open it again. An
// open group with three items gives four stops, a closed one gives one.
QList<QToolButton*> TNavGroup::Stops() const {
  return IsOpen() ? QList<QToolButton*>{HeaderButton} + ItemButtons
                  : QList<QToolButton*>{HeaderButton};
}

TNavPane::TNavPane(const QString& Title, QWidget* Parent) : QFrame(Parent) {
  // Set on the pane, the sheet also reaches the groups and buttons inside it. Its type selector
  // writes the namespace colons as dashes, as Qt style sheets require.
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
  // The stretch takes up the spare height, so the groups stay together at the top.
  Layout->addStretch(1);
}

TNavGroup* TNavPane::AddGroup(const QString& Title, const QString& ObjectName) {
  auto* Group = new TNavGroup(Title, this);
  Group->setObjectName(ObjectName);
  Groups->addWidget(Group);
  GroupList << Group;
  // The header already exists when the group is returned by its constructor, so it is passed by
  // hand; items come later through ItemAdded.
  TakeKeys(Group->Header());
  connect(Group, &TNavGroup::ItemAdded, this, &TNavPane::TakeKeys);
  return Group;
}

// The first button taken, the header of the first group, becomes the tab stop; later ones can be
// focused by click or arrow key but are skipped by Tab.
void TNavPane::TakeKeys(QToolButton* Button) {
  Button->installEventFilter(this);
  Button->setFocusPolicy(TabStop ? Qt::ClickFocus : Qt::StrongFocus);
  if (!TabStop) TabStop = Button;
}

// TabStop is not null here: the filter that leads to this call is installed by TakeKeys, which
// sets TabStop at the first button.
void TNavPane::MakeTabStop(QToolButton* Button) {
  if (Button == TabStop) return;
  TabStop->setFocusPolicy(Qt::ClickFocus);
  Button->setFocusPolicy(Qt::StrongFocus);
  TabStop = Button;
}

// The ring is rebuilt at each move, so groups opened or closed meanwhile are taken into account,
// in the order they were added.
void TNavPane::MoveFocus(QToolButton* From, int Step) {
  QList<QToolButton*> Stops;
  for (const TNavGroup* Group : GroupList) Stops += Group->Stops();
  const int Count = static_cast<int>(Stops.size());
  const int At = static_cast<int>(Stops.indexOf(From)) + Step;
  // The remainder of a negative number is negative in C++, so Count is added before the second %.
  // With 5 stops, going up from index 0 gives -1, then 4, the last one; going down from 4 gives 5,
  // then 0.
  Stops[(At % Count + Count) % Count]->setFocus(Qt::OtherFocusReason);
}

bool TNavPane::eventFilter(QObject* Watched, QEvent* Event) {
  auto* Button = qobject_cast<QToolButton*>(Watched);
  if (!Button) return false;
  // Covers focus gained by mouse, arrow or code, so Tab later returns to the button used last. The
  // event is not consumed: the button must still see it to draw its focus.
  if (Event->type() == QEvent::FocusIn) MakeTabStop(Button);
  if (Event->type() != QEvent::KeyPress) return false;
  switch (static_cast<QKeyEvent*>(Event)->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
      MoveFocus(Button, 1);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
      MoveFocus(Button, -1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // On a header click() toggles the group, on an item it emits clicked. Returning true keeps
      // the key from the button, whose own handling of Space would otherwise click as well.
      Button->click();
      return true;
    default:
      return false;
  }
}

}  // namespace fq::app
