// TAboutForm: the About dialog.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QUrl;

namespace fq::app {

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* Parent = nullptr);

  QLabel* Label1;        // version text, set to "v1.0.2" each time the dialog is opened
  QLabel* Label5;        // the mail link; a click runs Label5Click
  QPushButton* BitBtn1;  // "OK"

  // The mail address of Label5 ("mailto:" is put in front when it is opened).
  static QString ContactAddress();

  // Opens "mailto:" + ContactAddress() with the system's mail program; the result is ignored.
  void Label5Click();
  // How a link is opened: the desktop's default handler, or a recorder in tests.
  std::function<bool(const QUrl&)> OpenUrl;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

}  // namespace fq::app
