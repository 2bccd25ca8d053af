// TAddUserPathForm: the add-scan-area dialog, a folder tree from which the user picks a folder
// to keep as a scan area. The tree starts at the user's home folder; the other starting points
// are the drives of the scan-area list. Folders on other file systems than those drives (proc,
// sys, devices, ...) are not offered, hidden folders only on request.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "AddArea.h"

class QCheckBox;
class QComboBox;
class QFileIconProvider;
class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace fq::app {

class TFolderFilter;

class TAddUserPathForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAddUserPathForm(QWidget* Parent = nullptr);
  ~TAddUserPathForm() override;

  QComboBox* RootBox;        // where the tree starts: the home folder, then each drive
  QTreeView* ShellTreeView;  // folders only
  QFileSystemModel* FolderModel;
  QCheckBox* ShowHiddenBox;  // "Показывать скрытые папки"
  QPushButton* ApplyBTN;     // "Принять"
  QPushButton* CanselBTN;    // "Отмена"

  // Set by the main window: keeps the chosen folder as a scan area (false, after telling the
  // user why, when it cannot: the dialog stays open), and the drives of the scan-area list.
  std::function<bool(const std::string& Caption)> AddFolder;
  std::function<QStringList()> DriveRoots;

  void ShellTreeViewClick();
  void ApplyBTNClick();
  void CanselBTNClick();
  // The selected folder followed by '/', or empty when nothing is selected.
  QString SelectedCaption() const;
  // The tree's row of a folder path (without a trailing '/'); invalid when it is not offered.
  QModelIndex FolderIndex(const QString& Path) const;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FillRoots();
  std::string SelectedFolder() const;
  void ShowRoot(int Choice);

  TFolderFilter* Filter;
  TAreaFolderChoice Choice;
  // The model's folder icons; the model (and its loader thread) uses it until it is deleted.
  std::unique_ptr<QFileIconProvider> Icons;
};

}  // namespace fq::app
