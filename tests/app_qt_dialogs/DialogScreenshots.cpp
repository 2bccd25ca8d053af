// Renders each options tab, the small dialogs and the main window's results popup over several
// selected rows and its quarantine page into PNG files:  dialog_screenshots <folder>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>

#include "AboutFrm.h"
#include "DesktopFixtures.h"
#include "TempDir.h"
#include "uAddPath.h"
#include "uDialogs.h"
#include "uMain.h"
#include "uOptions.h"
#include "uPluginInfo.h"
#include "uSelInfo.h"

namespace {

void Settle(int Milliseconds) {
  QElapsedTimer Waited;
  Waited.start();
  while (Waited.elapsed() < Milliseconds) QApplication::processEvents();
}

// The main window after a scan of a folder with three test detections: the popup over the
// selected rows ("main-popup"), then the quarantine page once they were moved in
// ("main-quarantine").
void SaveMainWindow(const QDir& Folder) {
  fq::test::TempDir Program, Area, Work;
  for (const char* Name : {"setup.exe", "invoice.exe", "tools/patch.exe"})
    fq::test::PlantInfected(Program, Area, Name);
  Area.Write("readme.exe", "clean");
  fq::test::WriteOptionsFile(Program, {"EXT=*.exe"});
  const std::filesystem::path Before = std::filesystem::current_path();
  std::filesystem::current_path(Work.Path());  // the report file's folder

  fq::app::TForms Forms = fq::app::CreateForms(Program.Path());
  fq::app::TMainForm& Main = *Forms.MainForm;
  Main.InitScannerKernel();
  Main.show();
  Main.StartScan(Area.Path().substr(0, Area.Path().size() - 1));
  QElapsedTimer Scanning;
  Scanning.start();
  while (!Main.Core.ScanFinished() && Scanning.elapsed() < 30000) QApplication::processEvents();

  QListWidget* Rows = Main.ScanList;
  for (int Row = 0; Row < Rows->count(); ++Row)
    Rows->item(Row)->setSelected(Rows->item(Row)->data(fq::app::ImageRole) == fq::app::imgInfected);
  QRect Last;
  for (const QListWidgetItem* Row : Rows->selectedItems()) Last = Rows->visualItemRect(Row);
  const QPoint At = Rows->viewport()->mapTo(&Main, Last.center());
  Main.DelMenuPopup();
  Main.DelMenu->popup(Main.mapToGlobal(At));
  Settle(200);
  // The popup is a window of its own: drawn into the picture where it opened.
  QPixmap Shot = Main.grab();
  QPainter(&Shot).drawPixmap(At, Main.DelMenu->grab());
  Shot.save(Folder.filePath("main-popup.png"));
  Main.DelMenu->hide();

  fq::app::Dialogs::Seam().Confirm = [](const QString&) { return true; };
  Main.QuarantineClick();
  Main.QuarantineShowBTNClick();
  Main.QuarantineList->topLevelItem(0)->setSelected(true);
  Settle(200);
  Main.grab().save(Folder.filePath("main-quarantine.png"));
  Main.close();
  Forms = {};
  std::filesystem::current_path(Before);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  const QDir Folder(
      QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath()).absolutePath());
  const auto Save = [&](QWidget& Window, const QString& Name) {
    Window.show();
    QApplication::processEvents();
    Window.grab().save(Folder.filePath(Name + ".png"));
  };

  fq::app::TOptionsForm Options;
  Options.Options().AddPathEntry((QDir::homePath() + "/").toStdString());
  Options.Options().AddPathEntry("/нет такой папки/");
  Options.Options().Exclusions = {"/home/user/vm", "*.iso", "*/node_modules/*"};
  Options.Options().Modules = {
      {"Архивы", "/opt/fq/ModulesAPI/zip.so", "FerroQuill", "Распаковка ZIP"},
      {"Test", "/opt/fq/ModulesAPI/sub/t.so", "", ""}};
  Options.ShowValues();
  Save(Options, "options-0");
  for (int Tab = 1; Tab < Options.OptionsPages->count(); ++Tab) {
    Options.OptionsPages->setCurrentIndex(Tab);
    QApplication::processEvents();
    Options.grab().save(Folder.filePath(QString("options-%1.png").arg(Tab)));
  }

  fq::app::TAboutForm About;
  About.Label1->setText("v1.0.2");
  Save(About, "about");

  fq::app::TInformationForm Information;
  Information.InfoMemo->setPlainText("[12:00:01]  [Заражен - EICAR-Test ] /home/u/eicar.com");
  Save(Information, "information");

  fq::app::TPluginAPIForm Plugin;
  Plugin.NameEdit->setText("Архивы (zip.so)");
  Plugin.AutorEdit->setText("FerroQuill");
  Plugin.OtherMemo->setPlainText("Распаковка ZIP\nвторая строка");
  Plugin.PathEdit->setText("/opt/fq/ModulesAPI/zip.so");
  Save(Plugin, "plugin-info");
  // The folder tree fills asynchronously: give it a moment before the picture.
  fq::app::TAddUserPathForm AddPath;
  AddPath.show();
  AddPath.ShellTreeView->expand(AddPath.ShellTreeView->rootIndex());
  QElapsedTimer Loading;
  Loading.start();
  while (Loading.elapsed() < 1000) QApplication::processEvents();
  AddPath.grab().save(Folder.filePath("add-folder.png"));

  SaveMainWindow(Folder);
  return 0;
}
