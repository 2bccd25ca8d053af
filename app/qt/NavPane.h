// TNavPane: the navigation pane beside the main window's pages: a title over groups that
// open and close independently (several may be open at once), each a checkable header
// button over a body of clickable items.
//
// Keyboard: the pane is one tab stop (the header or item that last had the focus); the arrow
// keys move between the headers and the items of open groups, and Enter or Space activates the
// focused one as a click does.
#pragma once

#include <QFrame>
#include <QIcon>

class QToolButton;
class QVBoxLayout;

namespace fq::app {

class TNavGroup : public QWidget {
  Q_OBJECT

 public:
  TNavGroup(const QString& Title, QWidget* Parent);

  // Adds an item; ObjectName lets tests and style sheets find it.
  QToolButton* AddItem(const QIcon& Icon, const QString& Text, const QString& ObjectName);
  QToolButton* Header() const { return HeaderButton; }
  QFrame* Body() const { return BodyFrame; }
  bool IsOpen() const;
  // The header, then the items when the group is open: the places the keyboard visits.
  QList<QToolButton*> Stops() const;

 signals:
  void ItemAdded(QToolButton* Item);

 private:
  QToolButton* HeaderButton;
  QFrame* BodyFrame;
  QVBoxLayout* Items;
  QList<QToolButton*> ItemButtons;
};

class TNavPane : public QFrame {
  Q_OBJECT

 public:
  TNavPane(const QString& Title, QWidget* Parent);
  TNavGroup* AddGroup(const QString& Title, const QString& ObjectName);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Button is driven by the pane's keys; the first one is the pane's tab stop.
  void TakeKeys(QToolButton* Button);
  void MakeTabStop(QToolButton* Button);
  void MoveFocus(QToolButton* From, int Step);

  QVBoxLayout* Groups;
  QList<TNavGroup*> GroupList;
  QToolButton* TabStop = nullptr;
};

}  // namespace fq::app
