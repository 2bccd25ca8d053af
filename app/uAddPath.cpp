/*
 * Lets the user pick a folder in a tree and adds it to the option values as a scan area. A click
 * in the tree decides whether the apply button is enabled, and applying passes the folder with a
 * trailing slash to the options dialog, saves the options, rebuilds the scan-area list and closes.
 * OptionsForm and both callbacks must be set before the user can apply.
 */
#include "uAddPath.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <stdexcept>

#include "fqFile.h"
#include "uDialogHeader.h"
#include "uDialogs.h"
#include "uOptions.h"

namespace fq::app {

TAddUserPathForm::TAddUserPathForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName("AddUserPathForm");
  setWindowTitle("Область сканирования");
  constexpr int Width = 360;
  setFixedSize(Width, 420);

  FolderModel = new QFileSystemModel(this);
  FolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
  FolderModel->setReadOnly(true);
  const QModelIndex Root = FolderModel->setRootPath(QDir::rootPath());

  ShellTreeView = new QTreeView(this);
  ShellTreeView->setObjectName("ShellTreeView");
  ShellTreeView->setModel(FolderModel);
  // The parent of the root index is the model's invisible top level; using Root itself would show
  // just its children, and the root folder could not be picked.
  ShellTreeView->setRootIndex(Root.parent());  // the root folder itself is a row
  for (int Column = 1; Column < FolderModel->columnCount(); ++Column)
    ShellTreeView->hideColumn(Column);
  ShellTreeView->setHeaderHidden(true);
  ShellTreeView->expand(Root);
  const QModelIndex Home = FolderModel->index(QDir::homePath());
  if (Home.isValid()) ShellTreeView->scrollTo(Home);

  ApplyBTN = new QPushButton("Принять", this);
  ApplyBTN->setObjectName("ApplyBTN");
  CanselBTN = new QPushButton("Отмена", this);
  CanselBTN->setObjectName("CanselBTN");

  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(ApplyBTN);
  Buttons->addWidget(CanselBTN);

  AddDialogHeader(this, Width, "Область сканирования", "Добавление новой области сканирования.");
  auto* Layout = new QVBoxLayout(this);
  // The header was added before the layout existed and is not part of it, so the top margin keeps
  // the tree below it.
  Layout->setContentsMargins(8, DialogHeaderHeight + 8, 8, 8);
  Layout->addWidget(ShellTreeView, 1);
  Layout->addLayout(Buttons);

  connect(ShellTreeView, &QTreeView::clicked, this, &TAddUserPathForm::ShellTreeViewClick);
  connect(ApplyBTN, &QPushButton::clicked, this, &TAddUserPathForm::ApplyBTNClick);
  connect(CanselBTN, &QPushButton::clicked, this, &TAddUserPathForm::CanselBTNClick);
}

void TAddUserPathForm::showEvent(QShowEvent* Event) {
  ApplyBTN->setEnabled(false);  // even when a folder is still selected from last time
  QDialog::showEvent(Event);
}

QString TAddUserPathForm::SelectedCaption() const {
  QString Path = FolderModel->filePath(ShellTreeView->currentIndex());
  // "/home/user" becomes "/home/user/", while "/" already ends in a slash and does not turn into
  // "//".
  if (!Path.endsWith('/')) Path += '/';
  return Path;
}

void TAddUserPathForm::ShellTreeViewClick() {
  // The index is tested first because with no selection the caption is "/", which would pass as an
  // existing folder. The disk check covers a folder removed since the tree read it.
  ApplyBTN->setEnabled(ShellTreeView->currentIndex().isValid() &&
                       platform::DirectoryExists(SelectedCaption().toStdString()));
}

void TAddUserPathForm::ApplyBTNClick() {
  // The entry goes in before saving so that the options written can include it. A refusal returns
  // early: nothing is saved and the dialog stays open for another choice.
  if (!OptionsForm->AddPathEntry(SelectedCaption())) {
    Dialogs::ShowError(this,
                       "Эту папку нельзя добавить: её путь содержит перевод строки или символы, "
                       "которые нельзя сохранить в файле настроек.");
    return;
  }
  try {
    SaveOptions();
  } catch (const std::exception& Error) {
    Dialogs::ShowError(this, QString::fromStdString(Error.what()));
    return;  // the entry stays in the option values; the dialog stays open
  }
  RebuildScanAreas();
  accept();
}

void TAddUserPathForm::CanselBTNClick() { reject(); }

}  // namespace fq::app
