// TOptionsForm: the options dialog, whose controls hold the program's live option values
// for the whole run, and the options file "Options.ini" that persists them.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace fq::app {

class TPluginAPIForm;
class Registry;

// One loaded plug-in as the module list shows it.
struct TModuleInfo {
  std::string Name;
  std::string Path;
  std::string Autor;
  std::string Info;
};

class TOptionsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TOptionsForm(QWidget* Parent = nullptr);

  // --- the live option values; each widget's objectName is its member name ---
  QCheckBox* DisplayScnFiles;  // DISPLAYSCANFILES
  QCheckBox* AutoSaveReport;   // AUTOSAVEREPORT
  QLineEdit* ReportSavePath;   // AUTOSAVEREPORTTO
  QCheckBox* RegisterSysMenu;  // REGISTERSYSMENU
  QListWidget* ExtList;        // EXT rows, image 3
  QListWidget* PathList;       // PATH rows, image 4 (folder present) or 5 (missing)
  QListWidget* APIList;        // loaded plug-ins (read-only)

  QTabWidget* OptionsPages;
  QWidget* TabSheet2;  // "Главное"
  QWidget* TabSheet1;  // "Фильтр сканирования"
  QWidget* TabSheet3;  // "Пути сканирования"
  QWidget* TabSheet4;  // "Модули"
  QPushButton* AddBTN;
  QPushButton* DelBTN;
  QPushButton* EditBTN;
  QToolButton* EditSaveReportBTN;
  QPushButton* CanselBTN;
  QPushButton* ApplyBTN;

  // Writes every option value to FileName, whole or not at all. Raises std::runtime_error
  // with a message for the user when the file cannot be written.
  void SaveOptions(const std::string& FileName);
  // Reads FileName into the option values. The whole file is read first: a file that cannot
  // be read raises std::runtime_error and leaves every value as it was.
  void LoadOptions(const std::string& FileName);

  // The EXT captions and PATH captions, in row order.
  QStringList ExtCaptions() const;
  QStringList UserFolders() const;
  // Appends a PATH row, with image 4 when a folder exists at Caption now, else 5. Returns
  // false, adding nothing, for a caption the options file cannot hold (a line break, or a
  // character outside Windows-1251).
  bool AddPathEntry(const QString& Caption);
  // The image index of the PATH row at Index.
  int PathImage(int Index) const;

  // Fills APIList from the loaded plug-ins (start-up stage 8): one row "Name (file)" each,
  // holding author, description and full path for the information dialog.
  void FillModuleList();
  void FillModuleList(const std::vector<TModuleInfo>& Modules);
  // Registers or removes the file-manager entries (and the entry of ShellRegistry, when one
  // is set) as RegisterSysMenu says (start-up and apply). Failures are silent.
  void ApplyShellRegistration();

  // Set by the main window: the options file path (program folder + "Options.ini"), the
  // rebuild of the main scan-area list (apply step 2) and the add-scan-area dialog (AddBTN on
  // the folder tab).
  std::string OptionsFileName;
  std::function<void()> RebuildScanAreas;
  std::function<void()> ShowAddScanArea;
  // The plug-in information dialog opened by a double click in APIList (made on first use
  // when the main window sets none).
  TPluginAPIForm* PluginInfoForm = nullptr;

  // Cleared by the main window when start-up ended before the options file was read: the
  // controls then hold only the defaults, so ApplyShellRegistration removes nothing and
  // SaveOptions refuses to replace an existing options file with them. A successful
  // LoadOptions or SaveOptions sets it again.
  bool OptionsRead = true;

  // Where the shell entries lead and live: empty means the running executable and
  // $XDG_DATA_HOME (or ~/.local/share); tests point them elsewhere.
  std::string ExecutablePath;
  std::string FileManagerDataHome;
  // The system registry's context-menu keys; there is none on Linux.
  Registry* ShellRegistry = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // Handlers named after their control and event.
  void FormShow();
  void TabSheet1Show();
  void TabSheet2Show();
  void TabSheet3Show();
  void TabSheet4Show();
  void AddBTNClick();
  void DelBTNClick();
  void EditBTNClick();
  void EditSaveReportBTNClick();
  void ApplyBTNClick();
  void CanselBTNClick();
  void APIListDblClick();

  QWidget* BuildMainSheet();
  void AddExtRow(const QString& Text);
  void AddPathRow(const QString& Caption);
};

}  // namespace fq::app
