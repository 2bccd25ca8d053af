// Answers a modal dialog from inside its own event loop: Act runs once Dialog has been shown
// and exec's loop is running, so a test can read the dialog and close it as a user would.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

class TWhenShown : public QObject {
 public:
  TWhenShown(QWidget* Dialog, std::function<void()> Act) : Dialog(Dialog), Act(std::move(Act)) {
    Dialog->installEventFilter(this);
  }
  ~TWhenShown() override { Dialog->removeEventFilter(this); }
  bool Ran() const { return Done; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == Dialog && Event->type() == QEvent::Show && !Done) {
      Done = true;
      QMetaObject::invokeMethod(this, Act, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget* Dialog;
  std::function<void()> Act;
  bool Done = false;
};
