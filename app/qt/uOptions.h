// TOptionsForm: the options dialog. Its controls show the core's live option values (TOptions)
// and pass every change and click to the dialog's model (TOptionsDialogModel), which decides
// what it does: every change reaches the values at once, as the controls were the values.
// The extension list shares its tab with the switch of container scanning: both say which
// files are checked. The exclusion rows are typed in place or chosen with a folder dialog; what
// the core refuses is said in a box and never shown as a row.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OptionsDialogModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace fq::app {

class TPluginAPIForm;

class TOptionsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TOptionsForm(QWidget* Parent = nullptr);
  ~TOptionsForm() override;

  // What the dialog shows and what its clicks do (the main window sets its hooks). The values
  // are a set of the form's own until the main window attaches the core's.
  TOptionsDialogModel Model;
  TOptions& Options() { return *Model.Values; }
  void Attach(TOptions& Core);
  // Shows the values anew after they changed outside the dialog.
  void ShowValues();

  // --- the option values' controls; each widget's objectName is its member name ---
  QCheckBox* DisplayScnFiles;  // DISPLAYSCANFILES
  QCheckBox* AutoSaveReport;   // AUTOSAVEREPORT
  QLineEdit* ReportSavePath;   // AUTOSAVEREPORTTO
  QCheckBox* RegisterSysMenu;  // REGISTERSYSMENU
  QCheckBox* ScanArchives;     // SCANARCHIVES, under the EXT rows
  QListWidget* ExtList;        // EXT rows, image 3
  QListWidget* PathList;       // PATH rows, image 4 (folder present) or 5 (missing)
  QListWidget* APIList;        // loaded plug-ins (read-only)
  QListWidget* ExclusionList;  // EXCLUDE rows
  QPushButton* ExcludeFolderBTN;  // adds a folder chosen in a dialog to ExclusionList

  QTabWidget* OptionsPages;
  QWidget* TabSheet2;  // "Главное"
  QWidget* TabSheet1;  // "Фильтр сканирования"
  QWidget* TabSheet3;  // "Пути сканирования"
  QWidget* TabSheet4;  // "Модули"
  QWidget* TabSheet5;  // "Исключения"
  QWidget* TabSheet6;  // "Базы сигнатур"
  QLabel* SignatureSetLabel;            // the set in use and the previous one
  QPushButton* UpdateSignaturesBTN;     // "Обновить базы из файла..."
  QPushButton* RollBackSignaturesBTN;   // "Вернуть прежние базы"
  QPushButton* AddBTN;
  QPushButton* DelBTN;
  QPushButton* EditBTN;
  QToolButton* EditSaveReportBTN;
  QPushButton* CanselBTN;
  QPushButton* ApplyBTN;

  // Set by the main window: the add-scan-area dialog (AddBTN on the folder tab).
  std::function<void()> ShowAddScanArea;
  // The plug-in information dialog opened by a double click in APIList (made on first use
  // when the main window sets none).
  TPluginAPIForm* PluginInfoForm = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // Handlers named after their control and event.
  void FormShow();
  void TabShow();
  void AddBTNClick();
  void DelBTNClick();
  void EditBTNClick();
  void EditSaveReportBTNClick();
  void ApplyBTNClick();
  void CanselBTNClick();
  void APIListDblClick();
  void ExcludeFolderBTNClick();

  QWidget* BuildMainSheet();
  QWidget* BuildSignatureSheet();
  QWidget* BuildExclusionSheet();
  QListWidget* ListOf(TOptionsList List) const;
  QCheckBox* SwitchBox(TOptionSwitch Which) const;
  // Shows the model's rows of List, keeping the selected row where it is still there.
  void ShowRows(TOptionsList List);
  void ShowSmallButtons();
  void ShowSignatureSets();
  // Does what the model says a small button's click leads to.
  void Take(const TListStep& Step);
  // Hands an edited row to the model; a refusal is shown in a box.
  void RowEdited(QListWidgetItem* Item);
  void ShowRefusal(const std::optional<std::string>& Refusal);
  void ConnectValues();

  std::unique_ptr<TOptions> OwnValues;
  bool Showing = false;
};

}  // namespace fq::app
