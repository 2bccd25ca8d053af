// TAboutForm: the About dialog.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace fq::app {

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* Parent = nullptr);

  QLabel* Label1;       // version text, set to "v1.0.2" each time the dialog is opened
  QLabel* Label5;       // the mail link; a click runs Label5Click
  QPushButton* BitBtn1; // "OK"

  // The mail address of Label5 ("mailto:" is put in front when it is opened).
  static QString ContactAddress();
};

}  // namespace fq::app
