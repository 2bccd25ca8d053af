// Renders each options tab and the small dialogs into PNG files:  dialog_screenshots <folder>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "AboutFrm.h"
#include "uAddPath.h"
#include "uOptions.h"
#include "uPluginInfo.h"
#include "uSelInfo.h"

// Fills the options form and the small dialogs with sample values, shows them and saves what Qt
// renders as PNG files. The target folder is the first argument, or the current folder without
// one, and it must already exist, because saving a picture creates no folders. One options form
// serves for all of its tabs, so its lists are filled before the first picture is taken.
int main(int argc, char** argv) {
  QApplication App(argc, argv);
  const QDir Folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
  const auto Save = [&](QWidget& Window, const QString& Name) {
    Window.show();
    // Lets the pending show and layout events run, so that the grab sees the window as it will
    // appear.
    QApplication::processEvents();
    Window.grab().save(Folder.filePath(Name + ".png"));
  };

  fq::app::TOptionsForm Options;
  Options.AddPathEntry(QDir::homePath() + "/");
  Options.AddPathEntry("/нет такой папки/");
  Options.Options().Exclusions = {"/home/user/vm", "*.iso", "*/node_modules/*"};
  // The exclusions were put straight into the options object, so the widgets have to be brought up
  // to date from it.
  Options.ShowValues();
  Options.FillModuleList({{"Архивы", "/opt/fq/ModulesAPI/zip.so", "FerroQuill", "Распаковка ZIP"},
                          {"Test", "/opt/fq/ModulesAPI/sub/t.so", "", ""}});
  Save(Options, "options-0");
  // Starts at 1 because the first tab is already saved as options-0.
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
  // The loop below keeps handling events for a full second; a plain sleep would block the event
  // loop that delivers the folder entries.
  Loading.start();
  while (Loading.elapsed() < 1000) QApplication::processEvents();
  AddPath.grab().save(Folder.filePath("add-folder.png"));
  return 0;
}
