/*
 * Builds a fixed-size dialog that presents a plug-in's name, author, extra description and
 * location. The constructor places everything by absolute pixels through two helpers, one for
 * captions and one for read-only fields, and leaves the fields empty. Their pointers are public,
 * so whoever opens the dialog can put the texts in. Ok closes it with the accepted result.
 */
#include "uPluginInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "uDialogHeader.h"

namespace fq::app {

namespace {

// Read-only fields show the dialog's own face colour, so they read as information.
template <typename TField>
TField* ReadOnlyField(QWidget* Parent, const char* Name, const QRect& Place) {
  auto* Field = new TField(Parent);
  Field->setObjectName(QString::fromLatin1(Name));
  Field->setReadOnly(true);
  QPalette Colours = Field->palette();
  // The background of an edit field is painted with Base, so it takes the Window colour from the
  // field's own palette.
  Colours.setColor(QPalette::Base, Colours.color(QPalette::Window));
  Field->setPalette(Colours);
  Field->setGeometry(Place);
  return Field;
}

void AddCaption(QWidget* Parent, const char* Name, const QString& Text, int Left, int Top) {
  auto* Label = new QLabel(Text, Parent);
  Label->setObjectName(QString::fromLatin1(Name));
  Label->move(Left, Top);
  // No layout manages the label, so it has to be sized to its text here or a long caption could be
  // cut off.
  Label->adjustSize();
}

}  // namespace

TPluginAPIForm::TPluginAPIForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("PluginAPIForm"));
  setWindowTitle(QStringLiteral("Информация о модуле"));
  setFixedSize(338, 297);
  UseDialogFont(this);
  AddDialogHeader(this, 338, QStringLiteral("Информация"),
                  QStringLiteral("Просмотр информации о выбраном модуле."));

  AddCaption(this, "NameLabel", QStringLiteral("Имя плагина:"), 8, 56);
  NameEdit = ReadOnlyField<QLineEdit>(this, "NameEdit", {8, 72, 321, 21});
  AddCaption(this, "AutorLabel", QStringLiteral("Автор плагина:"), 8, 96);
  AutorEdit = ReadOnlyField<QLineEdit>(this, "AutorEdit", {8, 112, 321, 21});
  AddCaption(this, "OtherInfoLabel", QStringLiteral("Дополнительная информация:"), 8, 136);
  OtherMemo = ReadOnlyField<QPlainTextEdit>(this, "OtherMemo", {8, 152, 321, 57});
  AddCaption(this, "PathLabel", QStringLiteral("Размещение:"), 8, 216);
  PathEdit = ReadOnlyField<QLineEdit>(this, "PathEdit", {8, 232, 321, 21});

  LoadUploadBTN = new QPushButton(QStringLiteral("Загрузить \\ Выгрузить"), this);
  LoadUploadBTN->setObjectName(QStringLiteral("LoadUploadBTN"));
  LoadUploadBTN->setGeometry(16, 264, 145, 25);
  LoadUploadBTN->hide();

  OkBTN = new QPushButton(QStringLiteral("Ok"), this);
  OkBTN->setObjectName(QStringLiteral("OkBTN"));
  OkBTN->setGeometry(248, 264, 75, 25);
  OkBTN->setDefault(true);
  connect(OkBTN, &QPushButton::clicked, this, &QDialog::accept);

  // Each call puts its second widget right after its first, so the calls must stay in chain order.
  // Tab goes from Ok to the path, name, author and description; a hidden button is passed over.
  setTabOrder(OkBTN, PathEdit);
  setTabOrder(PathEdit, NameEdit);
  setTabOrder(NameEdit, AutorEdit);
  setTabOrder(AutorEdit, OtherMemo);
  setTabOrder(OtherMemo, LoadUploadBTN);
}

}  // namespace fq::app
