/*
 * Sends each message or question to the callback installed in TSeam and opens a Qt box or file
 * dialog only when that kind has no callback. The overloads that take a TSaveDialog or TFileType
 * only convert it to Qt strings and call the QString overloads, so the callback is looked up in
 * one place per kind. Seam hands out one shared object, so a callback stays in force for the whole
 * program until it is replaced.
 */
#include "uDialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace fq::app::Dialogs {

TSeam& Seam() {
  static TSeam Instance;
  return Instance;
}

namespace {
void ShowMessage(QWidget* Parent, QMessageBox::Icon Icon, const QString& Text) {
  if (Seam().Message) {
    Seam().Message(Icon, Text);
    return;
  }
  QMessageBox Box(Icon, QApplication::applicationDisplayName(), Text, QMessageBox::Ok, Parent);
  Box.exec();
}
}  // namespace

void ShowError(QWidget* Parent, const QString& Text) {
  ShowMessage(Parent, QMessageBox::Critical, Text);
}

void ShowWarning(QWidget* Parent, const QString& Text) {
  ShowMessage(Parent, QMessageBox::Warning, Text);
}

bool AskYesCancel(QWidget* Parent, const QString& Text) {
  if (Seam().Confirm) return Seam().Confirm(Text);
  QMessageBox Box(QMessageBox::Information, QApplication::applicationDisplayName(), Text,
                  QMessageBox::Yes | QMessageBox::Cancel, Parent);
  // Cancel is the box's escape button, so Esc or closing the box gives false as well.
  return Box.exec() == QMessageBox::Yes;
}

QString AskSaveFileName(QWidget* Parent, const QString& ProposedName, const QString& Filter,
                        const QString& DefaultSuffix) {
  // The callback gets only the proposed name: Filter and DefaultSuffix do not reach it, and no
  // suffix is added to its answer.
  if (Seam().SaveFileName) return Seam().SaveFileName(ProposedName);
  QFileDialog Dialog(Parent, QString(), ProposedName, Filter);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setDefaultSuffix(DefaultSuffix);
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return {};
  return Dialog.selectedFiles().first();
}

namespace {
// Qt's filter form: "name (*.ext)".
QString FilterOf(const TFileType& Type) {
  return QString::fromUtf8(Type.Name) + " (" + QString::fromUtf8(Type.Pattern) + ")";
}
}  // namespace

QString AskSaveFileName(QWidget* Parent, const TSaveDialog& Dialog) {
  return AskSaveFileName(Parent, QString::fromUtf8(Dialog.ProposedName), FilterOf(Dialog.Type),
                         QString::fromStdString(DefaultExtension(Dialog.Type)));
}

QString AskOpenFileName(QWidget* Parent, const TFileType& Type) {
  return AskOpenFileName(Parent, FilterOf(Type));
}

QString AskOpenFileName(QWidget* Parent, const QString& Filter) {
  if (Seam().OpenFileName) return Seam().OpenFileName(Filter);
  return QFileDialog::getOpenFileName(Parent, QString(), QString(), Filter);
}

QString AskFolder(QWidget* Parent, const QString& Title) {
  if (Seam().Folder) return Seam().Folder(Title);
  return QFileDialog::getExistingDirectory(Parent, Title);
}

}  // namespace fq::app::Dialogs
