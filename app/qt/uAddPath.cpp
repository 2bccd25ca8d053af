#include "uAddPath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "AddArea.h"
#include "fqDirWalk.h"
#include "fqMountInfo.h"
#include "uDialogHeader.h"

namespace fq::app {

namespace {
QString WithSlash(const QString& Path) {
  return QString::fromStdString(platform::WithTrailingDelim(Path.toStdString()));
}
}  // namespace

// Passes the folders of the drives the scan-area list shows; a file system mounted anywhere
// else (proc, sysfs, devtmpfs, a RAM disk under /run, ...) is left out with all below it. The
// mount points are those of the mount table the drive list and the folder walk read.
class TFolderFilter : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  QStringList Drives;

  // Takes the drives and, from the mount table, the mount points that are none of them.
  void SetDrives(QStringList Roots) {
    Drives = std::move(Roots);
    OtherMounts.clear();
    for (const platform::MountEntry& Mount : platform::ReadMountTable()) {
      const QString Point = QString::fromStdString(Mount.Point);
      if (!Drives.contains(Point)) OtherMounts.insert(Point);
    }
    invalidate();
  }

 protected:
  bool filterAcceptsRow(int Row, const QModelIndex& Parent) const override {
    const auto* Folders = static_cast<const QFileSystemModel*>(sourceModel());
    const QString Path = Folders->filePath(Folders->index(Row, 0, Parent));
    return Path == "/" || !OtherMounts.contains(WithSlash(Path));
  }

 private:
  QSet<QString> OtherMounts;  // each ending with '/'
};

TAddUserPathForm::TAddUserPathForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName("AddUserPathForm");
  setWindowTitle(TxtAddAreaCaption);
  constexpr int Width = 360;
  setFixedSize(Width, 420);

  FolderModel = new QFileSystemModel(this);
  FolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  FolderModel->setReadOnly(true);
  // Folder icons from the style when no icon theme is installed.
  Icons = std::make_unique<QFileIconProvider>();
  FolderModel->setIconProvider(Icons.get());
  Filter = new TFolderFilter(this);
  Filter->setSourceModel(FolderModel);

  RootBox = new QComboBox(this);
  RootBox->setObjectName("RootBox");
  ShellTreeView = new QTreeView(this);
  ShellTreeView->setObjectName("ShellTreeView");
  ShellTreeView->setModel(Filter);
  for (int Column = 1; Column < FolderModel->columnCount(); ++Column)
    ShellTreeView->hideColumn(Column);
  ShellTreeView->setHeaderHidden(true);
  ShowHiddenBox = new QCheckBox("Показывать скрытые папки", this);
  ShowHiddenBox->setObjectName("ShowHiddenBox");

  ApplyBTN = new QPushButton("Принять", this);
  ApplyBTN->setObjectName("ApplyBTN");
  ApplyBTN->setDefault(true);  // Enter in the tree accepts the chosen folder
  CanselBTN = new QPushButton("Отмена", this);
  CanselBTN->setObjectName("CanselBTN");

  auto* RootRow = new QHBoxLayout;
  RootRow->addWidget(new QLabel("Начать с:", this));
  RootRow->addWidget(RootBox, 1);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(ApplyBTN);
  Buttons->addWidget(CanselBTN);

  AddDialogHeader(this, Width, TxtAddAreaCaption, TxtAddAreaHeader);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(8, DialogHeaderHeight + 8, 8, 8);
  Layout->addLayout(RootRow);
  Layout->addWidget(ShellTreeView, 1);
  Layout->addWidget(ShowHiddenBox);
  Layout->addLayout(Buttons);

  connect(RootBox, &QComboBox::activated, this, &TAddUserPathForm::ShowRoot);
  connect(ShowHiddenBox, &QCheckBox::toggled, this, [this](bool Show) {
    FolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot |
                           (Show ? QDir::Hidden : QDir::Filters()));
  });
  // A folder chosen by mouse or keyboard alike.
  connect(ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TAddUserPathForm::ShellTreeViewClick);
  connect(ApplyBTN, &QPushButton::clicked, this, &TAddUserPathForm::ApplyBTNClick);
  connect(CanselBTN, &QPushButton::clicked, this, &TAddUserPathForm::CanselBTNClick);
}

// The home folder first, then the drives of the scan-area list; the choice made at an
// earlier showing stays when it is still offered.
void TAddUserPathForm::FillRoots() {
  const QString Chosen = RootBox->currentData().toString();
  RootBox->clear();
  RootBox->addItem(QIcon(FolderModel->iconProvider()->icon(QAbstractFileIconProvider::Folder)),
                   "Домашняя папка (" + QDir::homePath() + ")", QDir::homePath());
  Filter->SetDrives(DriveRoots ? DriveRoots() : QStringList{"/"});
  for (const QString& Drive : Filter->Drives)
    RootBox->addItem(QIcon(FolderModel->iconProvider()->icon(QAbstractFileIconProvider::Drive)),
                     Drive, Drive);
  const int Index = Chosen.isEmpty() ? 0 : std::max(0, RootBox->findData(Chosen));
  RootBox->setCurrentIndex(Index);
  ShowRoot(Index);
}

void TAddUserPathForm::ShowRoot(int Choice) {
  const QString Root = RootBox->itemData(Choice).toString();
  FolderModel->setRootPath(Root);
  ShellTreeView->setRootIndex(Filter->mapFromSource(FolderModel->index(Root)));
}

// The model goes before the icon provider it uses.
TAddUserPathForm::~TAddUserPathForm() {
  delete Filter;
  delete FolderModel;
}

void TAddUserPathForm::showEvent(QShowEvent* Event) {
  FillRoots();
  Choice.Shown();
  ApplyBTN->setEnabled(Choice.CanApply());
  QDialog::showEvent(Event);
}

QModelIndex TAddUserPathForm::FolderIndex(const QString& Path) const {
  return Filter->mapFromSource(FolderModel->index(Path));
}

// The file-system path of the tree's current folder; empty when there is none.
std::string TAddUserPathForm::SelectedFolder() const {
  const QModelIndex Current = ShellTreeView->currentIndex();
  if (!Current.isValid()) return {};
  return QFile::encodeName(FolderModel->filePath(Filter->mapToSource(Current))).toStdString();
}

QString TAddUserPathForm::SelectedCaption() const {
  return QFile::decodeName(QByteArray::fromStdString(AreaCaption(SelectedFolder())));
}

void TAddUserPathForm::ShellTreeViewClick() {
  Choice.Choose(SelectedFolder());
  ApplyBTN->setEnabled(Choice.CanApply());
}

void TAddUserPathForm::ApplyBTNClick() {
  if (Choice.CanApply() && AddFolder && AddFolder(Choice.Caption())) accept();
}

void TAddUserPathForm::CanselBTNClick() { reject(); }

}  // namespace fq::app
