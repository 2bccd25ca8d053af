// TNavPane: the navigation pane beside the main window's pages: a title over groups that
// open and close independently (several may be open at once), each a checkable header
// button over a body of clickable items.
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

 private:
  QToolButton* HeaderButton;
  QFrame* BodyFrame;
  QVBoxLayout* Items;
};

class TNavPane : public QFrame {
  Q_OBJECT

 public:
  TNavPane(const QString& Title, QWidget* Parent);
  TNavGroup* AddGroup(const QString& Title, const QString& ObjectName);

 private:
  QVBoxLayout* Groups;
};

}  // namespace fq::app
