// TOptionsForm: the options dialog. Its controls show and edit the core's live option values
// (TOptions): every change reaches them at once, as the controls were the values themselves.
// The extension list shares its tab with the switch of container scanning: both say which
// files are checked. The exclusion rows are typed in place or chosen with a folder dialog; what
// the core refuses is said in a box and never shown as a row.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "SignatureSets.h"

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

  // The values the controls edit: a set of its own until the main window attaches the core's.
  TOptions& Options() { return *Values; }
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

  // TOptions::SaveOptions and LoadOptions (which then shows the values read).
  void SaveOptions(const std::string& FileName);
  void LoadOptions(const std::string& FileName);

  // The EXT captions and PATH captions, in row order.
  QStringList ExtCaptions() const;
  QStringList UserFolders() const;
  // TOptions::AddPathEntry, shown in the folder list.
  bool AddPathEntry(const QString& Caption);
  // The image index of the PATH row at Index.
  int PathImage(int Index) const;

  // Fills the module list from the loaded plug-ins (start-up stage 8), or from Modules, and
  // shows it in APIList: one row "Name (file)" each; a double click shows the rest.
  void FillModuleList();
  void FillModuleList(const std::vector<TModuleInfo>& Modules);
  void ApplyShellRegistration() { Values->ApplyShellRegistration(); }

  // Set by the main window: the options file path (program folder + "Options.ini"), the
  // rebuild of the main scan-area list (apply step 2) and the add-scan-area dialog (AddBTN on
  // the folder tab).
  std::string OptionsFileName;
  std::function<void()> RebuildScanAreas;
  std::function<void()> ShowAddScanArea;
  // Set by the main window: what the signature tab shows, and its two buttons' actions (the
  // core's); the tab shows the sets anew after each.
  std::function<TSignatureSetView()> SignatureSets;
  std::function<void()> UpdateSignatures;
  std::function<void()> RollBackSignatures;
  // The plug-in information dialog opened by a double click in APIList (made on first use
  // when the main window sets none).
  TPluginAPIForm* PluginInfoForm = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // Handlers named after their control and event.
  void FormShow();
  void TabSheet1Show();
  void TabSheet2Show();
  void TabSheet3Show();
  void TabSheet4Show();
  void TabSheet5Show();
  void TabSheet6Show();
  void AddBTNClick();
  void DelBTNClick();
  void EditBTNClick();
  void EditSaveReportBTNClick();
  void ApplyBTNClick();
  void CanselBTNClick();
  void APIListDblClick();
  void ExcludeFolderBTNClick();
  void UpdateSignaturesBTNClick();
  void RollBackSignaturesBTNClick();

  QWidget* BuildMainSheet();
  QWidget* BuildSignatureSheet();
  void ShowSignatureSets();
  QWidget* BuildExclusionSheet();
  // Hands an edited exclusion row to the core; a refusal is shown in a box.
  void TakeExclusionRow(QListWidgetItem* Item);
  void SetExclusion(std::size_t Row, const QString& Entry);
  void ShowExclusions();
  void AddExtRow(const QString& Text);
  // Control changes reach the values; ShowValues sets the controls without echo.
  void ConnectValues();
  void TakeExtList();
  void TakePathList();

  std::unique_ptr<TOptions> OwnValues;
  TOptions* Values;
  bool Showing = false;
};

}  // namespace fq::app
