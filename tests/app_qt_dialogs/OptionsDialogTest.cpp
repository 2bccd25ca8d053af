// The options dialog driven as a user drives it: tabs, the small list buttons, in-place
// editing, the report path dialog, apply and cancel, and the module list.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <filesystem>

#include "FileManagerMenu.h"
#include "TempDir.h"
#include "WhenShown.h"
#include "uDialogs.h"
#include "uOptions.h"
#include "uPluginInfo.h"

using fq::app::TOptionsForm;
using fq::test::TempDir;
namespace Dialogs = fq::app::Dialogs;

namespace {

// Switches tabs through a real click on the tab bar, so the dialog reacts as it does for a user. A
// failed QCOMPARE in a helper marks the test as failed but returns only from the helper; the
// calling test goes on.
void ClickTab(TOptionsForm& Form, int Index) {
  QTabBar* Bar = Form.OptionsPages->tabBar();
  QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(Index).center());
  QCOMPARE(Form.OptionsPages->currentIndex(), Index);
}

// The click goes to the viewport because visualItemRect gives viewport coordinates. Row must exist
// in List.
void ClickRow(QListWidget* List, int Row) {
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                    List->visualItemRect(List->item(Row)).center());
}

// What a double click delivers: press, release, double click, release.
void DoubleClick(QWidget* Target, QPoint At) {
  QTest::mouseClick(Target, Qt::LeftButton, {}, At);
  QTest::mouseDClick(Target, Qt::LeftButton, {}, At);
  QTest::mouseRelease(Target, Qt::LeftButton, {}, At);
}

// The in-place editor that has the focus in List, or null.
QLineEdit* OpenEditor(QListWidget* List) {
  // The view makes its editor a child of the viewport, so the parent check tells this list's
  // editor from another line edit such as ReportSavePath. There is a focus widget only while a
  // window of the application is active, so the form has to be shown and active first.
  auto* Editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  return Editor && Editor->parentWidget() == List->viewport() ? Editor : nullptr;
}

QStringList Texts(const std::vector<std::string>& Values) {
  QStringList Shown;
  for (const std::string& Value : Values) Shown << QString::fromStdString(Value);
  return Shown;
}

QStringList Rows(const QListWidget* List) {
  QStringList Shown;
  for (int Row = 0; Row < List->count(); ++Row) Shown << List->item(Row)->text();
  return Shown;
}

// Returns the last Count non-empty lines of a CRLF file joined with '|', so a test can compare the
// end of the options file in one string. A file ending in "EXT=*.bat", "EXT=" and a line break
// gives "EXT=*.bat|EXT=" for a Count of 2, as the empty part after the last break is skipped. With
// fewer lines than Count the whole file comes back.
QString LastLines(const std::string& File, int Count) {
  const QStringList Lines =
      QString::fromStdString(fq::test::ReadWholeFile(File)).split("\r\n", Qt::SkipEmptyParts);
  return Lines.mid(Lines.size() - Count).join('|');
}

// An options dialog whose options file and file manager data folder both lie in a temporary
// folder, with counters in place of the main program's callbacks. Dir is declared before Form and
// so is destroyed after it: the folder outlives the dialog. The callbacks capture this, so an
// object must not be copied or moved.
struct TShownForm {
  TempDir Dir;
  TOptionsForm Form;
  int Rebuilds = 0;
  int AddAreaRequests = 0;

  TShownForm() {
    Form.Model.OptionsFileName = Dir.Path() + "Options.ini";
    Form.Options().FileManagerDataHome = Dir.Path() + "data";
    Form.Options().ExecutablePath = "/opt/ferro quill/ferroquill";
    Form.Model.RebuildScanAreas = [this] { ++Rebuilds; };
    Form.ShowAddScanArea = [this] { ++AddAreaRequests; };
  }
  // Waits until the window is active, because keyboard focus, and with it OpenEditor, depends on
  // that. It returns false when the wait times out, so callers wrap it in QVERIFY.
  bool Show() {
    Form.show();
    return QTest::qWaitForWindowActive(&Form);
  }
};

}  // namespace

// Each test builds its own dialog, drives it with mouse and key events, and then checks three
// places against each other: the widgets, the values in Options() and the written options file.
// Dialogs that would wait for a user are answered through Dialogs::Seam() or a TWhenShown, which
// must be set up before the click that opens them.
class OptionsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this after every test function and every data row. The handlers set in the seam
  // capture locals of the test by reference, so they must be gone before the next test can call
  // them.
  void cleanup() { Dialogs::Seam() = {}; }

  void layoutAndTabOrder() {
    TOptionsForm Form;
    QCOMPARE(Form.size(), QSize(369, 313));
    QCOMPARE(Form.windowTitle(), QString("Настройка"));
    const QStringList Expected{"Главное",  "Фильтр сканирования", "Пути сканирования",
                               "Модули",   "Исключения",          "Базы сигнатур"};
    // The sheet numbers do not follow the tab order: TabSheet2 is the first tab and TabSheet1 the
    // second. Tests address tabs by index, so moving a page breaks them all, and this comparison
    // shows why.
    const QList<QWidget*> Sheets{Form.TabSheet2, Form.TabSheet1, Form.TabSheet3,
                                 Form.TabSheet4, Form.TabSheet5, Form.TabSheet6};
    QCOMPARE(Form.OptionsPages->count(), 6);
    for (int I = 0; I < 6; ++I) {
      QCOMPARE(Form.OptionsPages->tabText(I), Expected[I]);
      QCOMPARE(Form.OptionsPages->widget(I), Sheets[I]);
    }
    const QStringList Defaults{"*.exe", "*.dll", "*.com", "*.scr", "*.bat"};
    // The default extensions are checked in the options and in the list, since a form that was
    // never shown must already have both filled. Other tests count on these five rows and on
    // "*.bat" being the last.
    QCOMPARE(Texts(Form.Options().Ext), Defaults);
    QCOMPARE(Rows(Form.ExtList), Defaults);
    QCOMPARE(Form.ReportSavePath->text(), QString("FQReport.Log"));
    QCOMPARE(Form.findChild<QPushButton*>("ApplyBTN")->text(), QString("Принять"));
    QCOMPARE(Form.findChild<QPushButton*>("CanselBTN")->text(), QString("Отмена"));
    QCOMPARE(Form.findChild<QPushButton*>("UpdateSignaturesBTN")->text(),
             QString("Обновить базы из файла..."));
    QCOMPARE(Form.findChild<QPushButton*>("RollBackSignaturesBTN")->text(),
             QString("Вернуть прежние базы"));
  }

  // Every caption of every page is shown whole in the dialog's fixed size: a check box or a
  // button narrower than its text would cut it off.
  void captionsFitTheirPlaces() {
    TShownForm Shown;
    QVERIFY(Shown.Show());
    for (int Tab = 0; Tab < Shown.Form.OptionsPages->count(); ++Tab) {
      // The tab has to be opened first: widgets on a page that is not current are not visible, and
      // the check below would skip them all.
      ClickTab(Shown.Form, Tab);
      QWidget* Page = Shown.Form.OptionsPages->widget(Tab);
      for (QAbstractButton* Caption : Page->findChildren<QAbstractButton*>()) {
        // Buttons without a caption have no text that could be cut off, and hidden ones take no
        // place.
        if (!Caption->isVisible() || Caption->text().isEmpty()) continue;
        QVERIFY2(Caption->width() >= Caption->sizeHint().width(),
                 qPrintable(Caption->text() + ": " + QString::number(Caption->width()) + " < " +
                            QString::number(Caption->sizeHint().width())));
      }
    }
  }

  // Expected button states for each tab index. Folders can be added and deleted but not edited,
  // and the exclusions allow only adding until a row is selected; the exclusion test covers the
  // state after a row is clicked.
  void buttonsFollowTheTab_data() {
    QTest::addColumn<int>("Tab");
    QTest::addColumn<bool>("Add");
    QTest::addColumn<bool>("Del");
    QTest::addColumn<bool>("Edit");
    QTest::newRow("Главное") << 0 << false << false << false;
    QTest::newRow("Фильтр сканирования") << 1 << true << true << true;
    QTest::newRow("Пути сканирования") << 2 << true << true << false;
    QTest::newRow("Модули") << 3 << false << false << false;
    QTest::newRow("Исключения, no row selected") << 4 << true << false << false;
    QTest::newRow("Базы сигнатур") << 5 << false << false << false;
  }
  // The dialog opens on tab 0, so a click on it right away would change nothing. Going through tab
  // 1, where all three buttons are enabled, proves that they are switched off again; tab 1 itself
  // is reached from tab 2, where editing is disabled.
  void buttonsFollowTheTab() {
    QFETCH(int, Tab);
    QFETCH(bool, Add);
    QFETCH(bool, Del);
    QFETCH(bool, Edit);
    TShownForm Shown;
    QVERIFY(Shown.Show());
    ClickTab(Shown.Form, Tab == 1 ? 2 : 1);  // come from a tab with other states
    ClickTab(Shown.Form, Tab);
    QCOMPARE(Shown.Form.AddBTN->isEnabled(), Add);
    QCOMPARE(Shown.Form.DelBTN->isEnabled(), Del);
    QCOMPARE(Shown.Form.EditBTN->isEnabled(), Edit);
  }

  // The dialog is hidden while on the extensions tab, where adding and editing are enabled.
  // Showing it again must reset both the page and the buttons; a reset of the page alone would
  // leave buttons acting on a list that is out of sight.
  void showingAgainBringsTheMainTab() {
    TShownForm Shown;
    QVERIFY(Shown.Show());
    ClickTab(Shown.Form, 1);
    Shown.Form.hide();
    QVERIFY(Shown.Show());
    QCOMPARE(Shown.Form.OptionsPages->currentWidget(), Shown.Form.TabSheet2);
    QVERIFY(!Shown.Form.AddBTN->isEnabled());
    QVERIFY(!Shown.Form.EditBTN->isEnabled());
  }

  // The new row is left empty and its editor still open when the dialog is applied. The five
  // defaults plus this row make 6, and the empty value is written as a bare "EXT=" line, not
  // dropped.
  void addedEmptyRowIsSavedAsEmptyExt() {
    TShownForm Shown;
    QVERIFY(Shown.Show());
    ClickTab(Shown.Form, 1);
    QTest::mouseClick(Shown.Form.AddBTN, Qt::LeftButton);
    QVERIFY(OpenEditor(Shown.Form.ExtList));
    QCOMPARE(Shown.Form.ExtList->count(), 6);
    QTest::mouseClick(Shown.Form.ApplyBTN, Qt::LeftButton);
    QVERIFY(!Shown.Form.isVisible());
    QCOMPARE(LastLines(Shown.Form.Model.OptionsFileName, 2), QString("EXT=*.bat|EXT="));
  }

  // What is typed counts, whether the edit is ended with Enter or by pressing "Принять".
  void typedRowIsSaved_data() {
    QTest::addColumn<bool>("PressEnter");
    QTest::newRow("Enter") << true;
    QTest::newRow("straight to apply") << false;
  }
  // In the second data row no Enter is sent, so the click on ApplyBTN has to take over the text of
  // the open editor before the file is written. In the first, the value must be in the options
  // before anything is applied.
  void typedRowIsSaved() {
    QFETCH(bool, PressEnter);
    TShownForm Shown;
    QVERIFY(Shown.Show());
    ClickTab(Shown.Form, 1);
    QTest::mouseClick(Shown.Form.AddBTN, Qt::LeftButton);
    QLineEdit* Editor = OpenEditor(Shown.Form.ExtList);
    QVERIFY(Editor);
    QTest::keyClicks(Editor, "*.txt");
    if (PressEnter) {
      QTest::keyClick(Editor, Qt::Key_Return);
      QCoreApplication::processEvents();  // the view commits an edit ended by Enter when idle
      QCOMPARE(Texts(Shown.Form.Options().Ext).last(), QString("*.txt"));
    }
    QTest::mouseClick(Shown.Form.ApplyBTN, Qt::LeftButton);
    QVERIFY(!Shown.Form.isVisible());
    QCOMPARE(LastLines(Shown.Form.Model.OptionsFileName, 1), QString("EXT=*.txt"));
    // One successful apply asks for the scan areas to be rebuilt exactly once.
    QCOMPARE(Shown.Rebuilds, 1);
  }

  void editAndDeleteExtensionRows() {
    TShownForm Shown;
    QVERIFY(Shown.Show());
    ClickTab(Shown.Form, 1);
    QListWidget* List = Shown.Form.ExtList;

    // With no row selected the delete button is still enabled on this tab, but pressing it must
    // remove nothing.
    List->clearSelection();
    QTest::mouseClick(Shown.Form.DelBTN, Qt::LeftButton);
    QCOMPARE(List->count(), 5);

    ClickRow(List, 1);
    QTest::mouseClick(Shown.Form.DelBTN, Qt::LeftButton);
    // Row 1 was "*.dll". The options and the list must lose the same entry, or later edits by row
    // number would change the wrong extension.
    QCOMPARE(Texts(Shown.Form.Options().Ext), (QStringList{"*.exe", "*.com", "*.scr", "*.bat"}));
    QCOMPARE(Rows(List), (QStringList{"*.exe", "*.com", "*.scr", "*.bat"}));

    ClickRow(List, 0);
    QTest::mouseClick(Shown.Form.EditBTN, Qt::LeftButton);
    QLineEdit* Editor = OpenEditor(List);
    QVERIFY(Editor);
    QCOMPARE(Editor->text(), QString("*.exe"));
    // Selecting the old text makes the typed characters replace "*.exe" and not add to it.
    Editor->selectAll();
    QTest::keyClicks(Editor, "*.cmd");
    QTest::keyClick(Editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits an edit ended by Enter when idle
    QVERIFY(!OpenEditor(List));
    QCOMPARE(Texts(Shown.Form.Options().Ext).first(), QString("*.cmd"));
  }

  void folderTabAddsThroughTheAreaDialogAndDeletes() {
    TShownForm Shown;
    QVERIFY(Shown.Form.Options().AddPathEntry("/one/"));
    QVERIFY(Shown.Form.Options().AddPathEntry("/two/"));
    QVERIFY(Shown.Show());
    ClickTab(Shown.Form, 2);
    QTest::mouseClick(Shown.Form.AddBTN, Qt::LeftButton);
    // On this tab adding goes out through ShowAddScanArea and creates no row here. The extension
    // list, which shares the same button, must keep its five rows.
    QCOMPARE(Shown.AddAreaRequests, 1);
    QCOMPARE(Shown.Form.ExtList->count(), 5);

    // No folder row has been clicked yet, so this press must leave both folders in place.
    QTest::mouseClick(Shown.Form.DelBTN, Qt::LeftButton);
    QCOMPARE(Shown.Form.Options().UserFolders().size(), 2u);
    ClickRow(Shown.Form.PathList, 1);
    QTest::mouseClick(Shown.Form.DelBTN, Qt::LeftButton);
    QCOMPARE(Texts(Shown.Form.Options().UserFolders()), QStringList{"/one/"});
    QCOMPARE(Rows(Shown.Form.PathList), QStringList{"/one/"});
  }

  // Exclusions are typed in place or chosen as a folder, edited and deleted; what the options
  // file cannot hold is refused in a box, and "Принять" writes the EXCLUDE lines.
  void exclusionTabEditsTheEntriesAndApplyWritesThem() {
    QStringList Boxes;
    Dialogs::Seam().Message = [&](QMessageBox::Icon, const QString& Text) { Boxes << Text; };
    // Stands in for the folder dialog and always chooses the same folder. It has no closing slash
    // and is expected to be stored just like that.
    Dialogs::Seam().Folder = [](const QString&) { return QStringLiteral("/srv/vm"); };
    TShownForm Shown;
    TOptionsForm& Form = Shown.Form;
    QVERIFY(Shown.Show());
    ClickTab(Form, 4);
    QListWidget* List = Form.ExclusionList;
    // Returns a copy of the current entries on every call, so QTRY_COMPARE sees fresh values each
    // time it repeats the check.
    const auto Entries = [&] { return Form.Options().Exclusions; };
    // Replaces the text of the open editor and ends the edit with the given key: Return commits,
    // Escape cancels. A failed QVERIFY leaves only this lambda, not the test.
    const auto Type = [&](const QString& Text, Qt::Key End) {
      QLineEdit* Editor = OpenEditor(List);
      QVERIFY(Editor);
      Editor->selectAll();
      Editor->insert(Text);  // keyClicks types Latin-1 only
      QTest::keyClick(Editor, End);
    };

    QTest::mouseClick(Form.AddBTN, Qt::LeftButton);
    Type("*.iso", Qt::Key_Return);
    // The view commits an edit ended by Enter only once events are processed, hence the repeated
    // check. The folder button below changes the entries at once, so a plain comparison is enough
    // there.
    QTRY_COMPARE(Entries(), (std::vector<std::string>{"*.iso"}));
    QTest::mouseClick(Form.ExcludeFolderBTN, Qt::LeftButton);
    QCOMPARE(Entries(), (std::vector<std::string>{"*.iso", "/srv/vm"}));
    QCOMPARE(List->count(), 2);

    QTest::mouseClick(Form.AddBTN, Qt::LeftButton);
    // These characters do not exist in Windows-1251, so the entry is refused with a message that
    // names the encoding.
    Type("*.日本", Qt::Key_Return);
    QTRY_COMPARE(Boxes.size(), 1);
    QVERIFY2(Boxes[0].contains("Windows-1251"), qPrintable(Boxes[0]));
    QTest::mouseClick(Form.AddBTN, Qt::LeftButton);
    Type("*.tmp", Qt::Key_Escape);
    // The count is back at 2, so neither the refused row nor the one cancelled with Escape has
    // stayed behind as an empty line in the list.
    QTRY_COMPARE(List->count(), 2);
    QCOMPARE(Entries(), (std::vector<std::string>{"*.iso", "/srv/vm"}));

    ClickRow(List, 0);
    // Selecting a row enables both buttons, which are disabled on this tab while nothing is
    // selected.
    QVERIFY(Form.DelBTN->isEnabled());
    QVERIFY(Form.EditBTN->isEnabled());
    QTest::mouseClick(Form.EditBTN, Qt::LeftButton);
    Type("*/node_modules/*", Qt::Key_Return);
    QTRY_COMPARE(Entries(), (std::vector<std::string>{"*/node_modules/*", "/srv/vm"}));
    ClickRow(List, 1);
    QTest::mouseClick(Form.DelBTN, Qt::LeftButton);
    QCOMPARE(Entries(), (std::vector<std::string>{"*/node_modules/*"}));
    QCOMPARE(List->count(), 1);

    // An entry still being typed counts when "Принять" is pressed.
    QTest::mouseClick(Form.AddBTN, Qt::LeftButton);
    QLineEdit* Editor = OpenEditor(List);
    QVERIFY(Editor);
    Editor->insert("*.tmp");
    QTest::mouseClick(Form.ApplyBTN, Qt::LeftButton);
    QVERIFY(!Form.isVisible());
    QCOMPARE(LastLines(Form.Model.OptionsFileName, 2),
             QString("EXCLUDE=*/node_modules/*|EXCLUDE=*.tmp"));
    // Still only the box from the refused entry: the later edits and the apply raised no message.
    QCOMPARE(Boxes.size(), 1);
  }

  // An empty answer is how the file dialog reports a cancel, and the path shown must then stay at
  // its default.
  void reportPathDialog_data() {
    QTest::addColumn<QString>("Answer");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("confirmed") << "/home/u/reports/FQA Report.log"
                               << "/home/u/reports/FQA Report.log";
    QTest::newRow("cancelled") << ""
                               << "FQReport.Log";
  }
  // The handler also records the name it was offered, so the test covers both directions: what the
  // dialog proposes and what it does with the answer.
  void reportPathDialog() {
    QFETCH(QString, Answer);
    QFETCH(QString, Expected);
    QString Proposed;
    Dialogs::Seam().SaveFileName = [&](const QString& Name) {
      Proposed = Name;
      return Answer;
    };
    TShownForm Shown;
    QVERIFY(Shown.Show());
    QTest::mouseClick(Shown.Form.EditSaveReportBTN, Qt::LeftButton);
    QCOMPARE(Proposed, QString("FQA Report"));
    QCOMPARE(Shown.Form.ReportSavePath->text(), Expected);
  }

  // Cancel closes the dialog but does not undo: the ticked box stays ticked in the same form. What
  // it must not do is write the options file or have the scan areas rebuilt.
  void cancelKeepsLiveValuesAndWritesNothing() {
    TShownForm Shown;
    QVERIFY(Shown.Show());
    QTest::mouseClick(Shown.Form.AutoSaveReport, Qt::LeftButton);
    QVERIFY(Shown.Form.AutoSaveReport->isChecked());
    QTest::mouseClick(Shown.Form.CanselBTN, Qt::LeftButton);
    QVERIFY(!Shown.Form.isVisible());
    QVERIFY(Shown.Form.AutoSaveReport->isChecked());
    QVERIFY(!std::filesystem::exists(Shown.Form.Model.OptionsFileName));
    QCOMPARE(Shown.Rebuilds, 0);
  }

  // Two ways to make the write fail without changing permissions: a folder that does not exist,
  // and a path that leads through the regular file "plain".
  void applyThatCannotWriteShowsTheErrorAndStaysOpen_data() {
    QTest::addColumn<QString>("Relative");
    QTest::newRow("folder missing") << "gone/Options.ini";
    QTest::newRow("parent is a file") << "plain/Options.ini";
  }
  // The options file has to be written before the other effects of an apply. When that fails there
  // is one critical box naming the file, the dialog stays open, and neither the rebuild nor the
  // file manager registration takes place.
  void applyThatCannotWriteShowsTheErrorAndStaysOpen() {
    QFETCH(QString, Relative);
    QList<QPair<QMessageBox::Icon, QString>> Boxes;
    Dialogs::Seam().Message = [&](QMessageBox::Icon Icon, const QString& Text) {
      Boxes.append({Icon, Text});
    };
    TShownForm Shown;
    Shown.Dir.Write("plain", "x");
    Shown.Form.Model.OptionsFileName = Shown.Dir.Path() + Relative.toStdString();
    // Ticked so that a registration would be due; without it the missing data folder at the end
    // would prove nothing.
    Shown.Form.RegisterSysMenu->setChecked(true);
    QVERIFY(Shown.Show());
    QTest::mouseClick(Shown.Form.ApplyBTN, Qt::LeftButton);
    QCOMPARE(Boxes.size(), 1);
    QCOMPARE(Boxes[0].first, QMessageBox::Critical);
    QVERIFY(Boxes[0].second.contains(QString::fromStdString(Shown.Form.Model.OptionsFileName)));
    QVERIFY(Shown.Form.isVisible());
    QCOMPARE(Shown.Rebuilds, 0);
    QVERIFY(!std::filesystem::exists(Shown.Form.Options().FileManagerDataHome));
  }

  // The same form is applied twice, first with the entries switched on and then off, so the second
  // round has real files to remove.
  void applyRegistersAndRemovesTheFileManagerEntries() {
    TShownForm Shown;
    const auto Entries = fq::app::FileManagerEntryPaths(Shown.Form.Options().FileManagerDataHome);
    for (const bool On : {true, false}) {
      QVERIFY(Shown.Show());
      // A click toggles the box, so it is sent only when the state differs from the wanted one.
      if (Shown.Form.RegisterSysMenu->isChecked() != On)
        QTest::mouseClick(Shown.Form.RegisterSysMenu, Qt::LeftButton);
      QTest::mouseClick(Shown.Form.ApplyBTN, Qt::LeftButton);
      QVERIFY(!Shown.Form.isVisible());
      // Six lines back from the end is the REGISTERSYSMENU line, followed by the five default EXT
      // lines. A new option written after it, or another default extension, shifts this count.
      QVERIFY(LastLines(Shown.Form.Model.OptionsFileName, 6)
                  .startsWith(On ? "REGISTERSYSMENU=ON" : "REGISTERSYSMENU=OFF"));
      for (const std::string& Entry : Entries)
        QVERIFY2(std::filesystem::exists(Entry) == On, Entry.c_str());
    }
    QCOMPARE(Shown.Rebuilds, 2);
  }

  // The container switch beside the extensions: unticked and applied it is stored as
  // SCANARCHIVES=OFF; a dialog that reads that file shows it unticked, and ticked again and
  // applied the line is gone (the default).
  void containerSwitchIsAppliedAndReadBack() {
    // Declared outside the loop because each round builds a new TShownForm with its own temporary
    // folder, while the file has to last from the first round to the second.
    const TempDir Shared;
    const std::string File = Shared.Path() + "Options.ini";
    for (const bool Tick : {false, true}) {
      TShownForm Shown;
      Shown.Form.Model.OptionsFileName = File;
      if (Tick) Shown.Form.Options().LoadOptions(File);  // as the first round wrote it
      QVERIFY(Shown.Show());
      ClickTab(Shown.Form, 1);
      // In the first round the switch is ticked by default, and in the second it is unticked as
      // loaded from the file. The click below therefore unticks it first and ticks it again later.
      QCOMPARE(Shown.Form.ScanArchives->isChecked(), !Tick);
      QTest::mouseClick(Shown.Form.ScanArchives, Qt::LeftButton);
      QTest::mouseClick(Shown.Form.ApplyBTN, Qt::LeftButton);
      QVERIFY(!Shown.Form.isVisible());
      // The switch is written after the extensions and only when it is off. Once it is on again
      // the last line is the last extension, "EXT=*.bat".
      QCOMPARE(LastLines(File, 1), Tick ? QString("EXT=*.bat") : QString("SCANARCHIVES=OFF"));
    }
  }

  void moduleListCaptionsAndInformationDialog() {
    TShownForm Shown;
    Shown.Form.Options().Modules = {
        {"Test", "/prog/ModulesAPI/sub/t.so", "Автор", "строка 1\nстрока 2"},
        {"Пустой", "/prog/ModulesAPI/e.so", "", ""}};
    Shown.Form.ShowValues();
    QCOMPARE(Shown.Form.APIList->count(), 2);
    // The caption joins the module's name with its file name alone: "/prog/ModulesAPI/sub/t.so" is
    // shown as "t.so", without the folders.
    QCOMPARE(Shown.Form.APIList->item(0)->text(), QString("Test (t.so)"));
    QCOMPARE(Shown.Form.APIList->item(1)->text(), QString("Пустой (e.so)"));
    QVERIFY(Shown.Show());
    ClickTab(Shown.Form, 3);

    struct TSeen {
      bool Visible = false;
      QString Name, Autor, Info, Path;
      int InfoLines = 0;
    };
    Shown.Form.PluginInfoForm = new fq::app::TPluginAPIForm(&Shown.Form);
    // Opens the information dialog for a row and returns what it showed. The values are read
    // inside the callback while the dialog is open, and its OK button is then pressed so that the
    // double click can return. If the dialog does not appear, Seen keeps its defaults and the
    // check of Visible fails.
    const auto OpenRow = [&](int Row) {
      TSeen Seen;
      fq::app::TPluginAPIForm* Info = Shown.Form.PluginInfoForm;
      TWhenShown Answer(Info, [&] {
        Seen = {Info->isVisible(),       Info->NameEdit->text(),
                Info->AutorEdit->text(), Info->OtherMemo->toPlainText(),
                Info->PathEdit->text(),  Info->OtherMemo->document()->blockCount()};
        QTest::mouseClick(Info->OkBTN, Qt::LeftButton);
      });
      QListWidget* List = Shown.Form.APIList;
      DoubleClick(List->viewport(), List->visualItemRect(List->item(Row)).center());
      return Seen;
    };

    const TSeen First = OpenRow(0);
    QVERIFY(First.Visible);
    QCOMPARE(First.Name, QString("Test (t.so)"));
    QCOMPARE(First.Autor, QString("Автор"));
    // The line break in the description must give two text blocks in the memo, not one line.
    QCOMPARE(First.InfoLines, 2);
    QCOMPARE(First.Path, QString("/prog/ModulesAPI/sub/t.so"));
    QVERIFY(!Shown.Form.PluginInfoForm->isVisible());

    // A plug-in without a description leaves nothing of the previous one behind.
    const TSeen Second = OpenRow(1);
    QVERIFY(Second.Visible);
    QCOMPARE(Second.Autor, QString());
    QCOMPARE(Second.Info, QString());
    QCOMPARE(Second.Path, QString("/prog/ModulesAPI/e.so"));
  }

  void doubleClickBesideTheRowsOpensNothing() {
    TShownForm Shown;
    Shown.Form.Options().Modules = {{"Test", "/prog/ModulesAPI/t.so", "", ""}};
    Shown.Form.ShowValues();
    QVERIFY(Shown.Show());
    ClickTab(Shown.Form, 3);
    QListWidget* List = Shown.Form.APIList;
    List->clearSelection();
    Shown.Form.PluginInfoForm = new fq::app::TPluginAPIForm(&Shown.Form);
    // Not expected to run. Should the dialog open after all, this closes it, so the test fails at
    // the last check and does not wait for a user.
    TWhenShown Answer(Shown.Form.PluginInfoForm, [&] { Shown.Form.PluginInfoForm->close(); });
    // Five pixels above the lower edge of the viewport, well below the only row. The selection was
    // cleared before, so no row can be taken from there either.
    DoubleClick(List->viewport(), QPoint(10, List->viewport()->height() - 5));
    QVERIFY(!Answer.Ran());
  }

  void noModulesNoRows() {
    TOptionsForm Form;
    Form.Options().FillModuleList();  // nothing is loaded in this process
    Form.ShowValues();
    QCOMPARE(Form.APIList->count(), 0);
  }
};

QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
