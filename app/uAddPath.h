// TAddUserPathForm: the add-scan-area dialog, a folder tree from which the user picks a folder
// to keep as a scan area.
#pragma once

#include <QDialog>
#include <functional>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace fq::app {

class TOptionsForm;

class TAddUserPathForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAddUserPathForm(QWidget* Parent = nullptr);

  QTreeView* ShellTreeView;  // folders only
  QFileSystemModel* FolderModel;
  QPushButton* ApplyBTN;   // "Принять"
  QPushButton* CanselBTN;  // "Отмена"

  // Set by the main window: where the new entry goes, how the options file is written
  // (raises std::runtime_error with a message for the user) and the scan-area list rebuild.
  TOptionsForm* OptionsForm = nullptr;
  std::function<void()> SaveOptions;
  std::function<void()> RebuildScanAreas;

  void ShellTreeViewClick();
  void ApplyBTNClick();
  void CanselBTNClick();
  // The selected folder followed by '/', or "/" alone when nothing is selected.
  QString SelectedCaption() const;

 protected:
  void showEvent(QShowEvent* Event) override;
};

}  // namespace fq::app
