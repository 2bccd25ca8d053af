/*
 * Builds a fixed-size dialog with one read-only text area and an Ok button that accepts it; the
 * text area starts empty and is reached through its public pointer.
 */
#include "uSelInfo.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "uDialogHeader.h"

namespace fq::app {

TInformationForm::TInformationForm(QWidget* Parent) : QDialog(Parent) {
  constexpr int Width = 338;
  constexpr int Height = 233;
  setObjectName(QStringLiteral("InformationForm"));
  setWindowTitle(QStringLiteral("Информация"));
  setFixedSize(Width, Height);
  UseDialogFont(this);
  AddDialogHeader(this, Width, QStringLiteral("Информация"),
                  QStringLiteral("Просмотр информации о выбраном элементе."));

  InfoMemo = new QPlainTextEdit(this);
  InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
  InfoMemo->setReadOnly(true);
  // The header height cancels out: the memo ends at 233 - 41 = 192, and the button starts at 233 -
  // 33 = 200, which leaves 8 pixels between them.
  InfoMemo->setGeometry(8, DialogHeaderHeight + 8, Width - 16, Height - DialogHeaderHeight - 49);

  OkBTN = new QPushButton(QStringLiteral("Ok"), this);
  OkBTN->setObjectName(QStringLiteral("OkBTN"));
  OkBTN->setGeometry(Width - 83, Height - 33, 75, 25);
  OkBTN->setDefault(true);
  OkBTN->setFocus();
  connect(OkBTN, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace fq::app
