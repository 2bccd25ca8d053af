// TPluginAPIForm: the name, author, description and location of one loaded plug-in.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fq::app {

class TPluginAPIForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPluginAPIForm(QWidget* Parent = nullptr);

  QLineEdit* NameEdit;
  QLineEdit* AutorEdit;
  QPlainTextEdit* OtherMemo;
  QLineEdit* PathEdit;
  QPushButton* LoadUploadBTN;  // hidden, no action
  QPushButton* OkBTN;
};

}  // namespace fq::app
