// TInformationForm: shows one results row in full.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace fq::app {

class TInformationForm : public QDialog {
  Q_OBJECT

 public:
  explicit TInformationForm(QWidget* Parent = nullptr);

  QPlainTextEdit* InfoMemo;  // read-only
  QPushButton* OkBTN;        // "Ok", default button; closes the dialog
};

}  // namespace fq::app
