// The options file "Options.ini": its exact bytes, the reader's rules, and what a failure to
// read or write leaves behind.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "TempDir.h"
#include "avOptionsFile.h"
#include "uOptions.h"

using fq::app::TOptionsForm;
using fq::test::TempDir;

// Drives TOptionsForm through SaveOptions and LoadOptions on files in temporary folders, then
// compares the bytes on disk or the state of the controls. Where the fate of old values matters,
// the form is first filled by SetNonDefaults, so a value that was kept can be told from one that
// was reset. Table tests come in pairs: the _data slot declares columns and rows, and Qt Test
// calls the slot of the same name once for each row. Forms and folders are locals, so nothing
// passes between rows. The registration here lets std::string serve as a column type.
Q_DECLARE_METATYPE(std::string)

namespace {

// A state unlike the defaults, so that a reader that forgets or resets a value shows it.
void SetNonDefaults(TOptionsForm& Form) {
  Form.AutoSaveReport->setChecked(true);
  Form.DisplayScnFiles->setChecked(false);
  Form.RegisterSysMenu->setChecked(true);
  Form.ScanArchives->setChecked(false);
  Form.ReportSavePath->setText("before.log");
  // The list is cleared first because a new form already holds five extension rows. "*.old" and
  // "/old/" then act as markers: after a successful load they must be gone, after a failed one
  // they must still be there.
  Form.ExtList->clear();
  Form.ExtList->addItem("*.old");
  Form.PathList->clear();
  QVERIFY(Form.AddPathEntry("/old/"));
}

}  // namespace

class OptionsFileTest : public QObject {
  Q_OBJECT

 private slots:
  // Saves a form nobody has touched: four single-value lines and five EXT rows make the nine.
  // There is no PATH line because the folder list starts empty, and no SCANARCHIVES line because
  // that box starts ticked.
  void defaultsAreNineLines() {
    TempDir Dir;
    TOptionsForm Form;
    Form.SaveOptions(Dir.Path() + "Options.ini");
    QCOMPARE(QByteArray::fromStdString(fq::test::ReadWholeFile(Dir.Path() + "Options.ini")),
             QByteArray("AUTOSAVEREPORT=OFF\r\nAUTOSAVEREPORTTO=FQReport.Log\r\n"
                        "DISPLAYSCANFILES=OFF\r\nREGISTERSYSMENU=OFF\r\n"
                        "EXT=*.exe\r\nEXT=*.dll\r\nEXT=*.com\r\nEXT=*.scr\r\nEXT=*.bat\r\n"));
  }

  void keyAndValue_data() {
    QTest::addColumn<std::string>("Line");
    QTest::addColumn<std::string>("Key");
    QTest::addColumn<std::string>("Value");
    // The cells are spelled std::string(...) because Qt Test stores a bare literal as a QString,
    // which would not match the column type that QFETCH asks for.
    QTest::newRow("plain") << std::string("EXT=*.exe") << std::string("EXT")
                           << std::string("*.exe");
    // The split is at the first "=": "PATH=/a=b/" gives "PATH" and "/a=b/". Splitting at the last
    // one would give the key "PATH=/a" and lose the folder.
    QTest::newRow("value holds =")
        << std::string("PATH=/a=b/") << std::string("PATH") << std::string("/a=b/");
    QTest::newRow("empty value") << std::string("EXT=") << std::string("EXT") << std::string();
    QTest::newRow("empty key") << std::string("=x") << std::string() << std::string("x");
    // Without "=" the key is empty as well, not the whole line. That keeps a bare "EXT" apart from
    // "EXT=", whose key is "EXT" with an empty value.
    QTest::newRow("no =") << std::string("EXT") << std::string() << std::string();
    QTest::newRow("empty line") << std::string() << std::string() << std::string();
    QTest::newRow("spaces kept") << std::string(" EXT = a ") << std::string(" EXT ")
                                 << std::string(" a ");
  }
  void keyAndValue() {
    QFETCH(std::string, Line);
    QFETCH(std::string, Key);
    QFETCH(std::string, Value);
    QCOMPARE(fq::OptionKey(Line), Key);
    QCOMPARE(fq::OptionValue(Line), Value);
  }

  // Each file is read over the state of SetNonDefaults.
  void loadRules_data() {
    QTest::addColumn<QByteArray>("File");
    QTest::addColumn<QStringList>("Ext");
    QTest::addColumn<QStringList>("Paths");
    QTest::addColumn<bool>("AutoSave");
    QTest::addColumn<bool>("Display");
    QTest::addColumn<bool>("Register");
    QTest::addColumn<QString>("ReportPath");

    // The flags and "before.log" are the state left by SetNonDefaults: a single value without a
    // line keeps what the form had. The lists behave differently, as the old "/old/" is gone
    // although the file has no PATH line.
    QTest::newRow("duplicate EXT rows both kept")
        << QByteArray("EXT=*.txt\r\nEXT=*.txt\r\n") << QStringList{"*.txt", "*.txt"}
        << QStringList{} << true << false << true << "before.log";
    // Both boxes that get "on" or "On" were ticked before and must end unticked. Any spelling
    // other than "ON" therefore switches off; it is not skipped like an unknown line.
    QTest::newRow("only upper-case ON counts")
        << QByteArray("AUTOSAVEREPORT=on\r\nREGISTERSYSMENU=On\r\nDISPLAYSCANFILES=ON\r\n")
        << QStringList{} << QStringList{} << false << true << false << "before.log";
    QTest::newRow("value runs to the line end")
        << QByteArray("PATH=/a=b/\r\n") << QStringList{} << QStringList{"/a=b/"} << true << false
        << true << "before.log";
    // The bare "EXT" adds no row here, while "EXT=" does add an empty one, as
    // roundTripKeepsValuesAndOrder shows.
    QTest::newRow("empty and key-only lines ignored")
        << QByteArray("EXT=*.exe\r\n\r\nEXT\r\nPATH=/x/\r\n") << QStringList{"*.exe"}
        << QStringList{"/x/"} << true << false << true << "before.log";
    // The file ends right after "ON", so this row also covers a switch on a last line that has no
    // line end.
    QTest::newRow("only DISPLAYSCANFILES") << QByteArray("DISPLAYSCANFILES=ON") << QStringList{}
                                           << QStringList{} << true << true << true << "before.log";
    // Four near misses: lower case, a space before the key, a space after it, and a longer key
    // that starts with PATH. None adds a row, yet the old rows still go.
    QTest::newRow("keys compared exactly")
        << QByteArray("ext=*.a\r\n EXT=*.b\r\nEXT =*.c\r\nPATHS=/p/\r\n") << QStringList{}
        << QStringList{} << true << false << true << "before.log";
    QTest::newRow("spaces in a value kept")
        << QByteArray("EXT=*.exe \r\nAUTOSAVEREPORTTO= r.log\r\n") << QStringList{"*.exe "}
        << QStringList{} << true << false << true << " r.log";
    QTest::newRow("last line wins for single values")
        << QByteArray(
               "AUTOSAVEREPORTTO=a.log\r\nAUTOSAVEREPORT=OFF\r\nAUTOSAVEREPORTTO=b.log\r\n"
               "AUTOSAVEREPORT=ON\r\n")
        << QStringList{} << QStringList{} << true << false << true << "b.log";
    // All three line ends are mixed in one file. The blank line made by the doubled CR LF adds no
    // row, and "*.d" must not be lost for want of a final line end.
    QTest::newRow("LF, lone CR and no final line end")
        << QByteArray("EXT=*.a\nEXT=*.b\rEXT=*.c\r\n\r\nEXT=*.d")
        << QStringList{"*.a", "*.b", "*.c", "*.d"} << QStringList{} << true << false << true
        << "before.log";
    // This row and the next expect the same folder from different bytes, one file in Windows-1251
    // and one in UTF-8. The reader has to tell the two encodings apart by the content, since the
    // file carries no mark for it.
    QTest::newRow("Windows-1251 value decoded")
        << QByteArray("PATH=/home/\xc4\xee\xea\xf3\xec\xe5\xed\xf2\xfb/\r\nEXT=*.\xf4\r\n")
        << QStringList{"*.ф"} << QStringList{"/home/Документы/"} << true << false << true
        << "before.log";
    QTest::newRow("value saved as UTF-8 by hand kept")
        << QByteArray("PATH=/home/Документы/\r\n") << QStringList{}
        << QStringList{"/home/Документы/"} << true << false << true << "before.log";
    // An empty file is a successful read, so the lists are emptied. A file that cannot be read
    // must leave them alone, see unreadableFileChangesNothing.
    QTest::newRow("empty file empties the lists only")
        << QByteArray() << QStringList{} << QStringList{} << true << false << true << "before.log";
  }
  void loadRules() {
    QFETCH(QByteArray, File);
    QFETCH(QStringList, Ext);
    QFETCH(QStringList, Paths);
    QFETCH(bool, AutoSave);
    QFETCH(bool, Display);
    QFETCH(bool, Register);
    QFETCH(QString, ReportPath);
    TempDir Dir;
    TOptionsForm Form;
    SetNonDefaults(Form);
    // Write returns the full path of the file it made, which goes straight to LoadOptions. The
    // bytes pass through std::string unchanged, so Windows-1251 rows reach the disk as written in
    // the table.
    Form.LoadOptions(Dir.Write("Options.ini", File.toStdString()));
    QCOMPARE(Form.ExtCaptions(), Ext);
    QCOMPARE(Form.UserFolders(), Paths);
    QCOMPARE(Form.AutoSaveReport->isChecked(), AutoSave);
    QCOMPARE(Form.DisplayScnFiles->isChecked(), Display);
    QCOMPARE(Form.RegisterSysMenu->isChecked(), Register);
    QCOMPARE(Form.ReportSavePath->text(), ReportPath);
  }

  // Read over the unticked box of SetNonDefaults: a file without the line means the default,
  // since the line is written only when the switch is off.
  void containerSwitchFromTheFile_data() {
    QTest::addColumn<QByteArray>("File");
    QTest::addColumn<bool>("Ticked");
    // A missing line works differently for this switch than for the others: AUTOSAVEREPORT without
    // a line keeps the form's state, but ScanArchives goes from unticked back to ticked.
    QTest::newRow("no line: the default") << QByteArray("EXT=*.zip\r\n") << true;
    QTest::newRow("OFF") << QByteArray("SCANARCHIVES=OFF\r\n") << false;
    QTest::newRow("ON") << QByteArray("SCANARCHIVES=ON\r\n") << true;
    QTest::newRow("only upper-case ON counts") << QByteArray("SCANARCHIVES=on\r\n") << false;
  }
  void containerSwitchFromTheFile() {
    QFETCH(QByteArray, File);
    QFETCH(bool, Ticked);
    TempDir Dir;
    TOptionsForm Form;
    SetNonDefaults(Form);
    Form.LoadOptions(Dir.Write("Options.ini", File.toStdString()));
    QCOMPARE(Form.ScanArchives->isChecked(), Ticked);
  }

  // Saves one form, checks the stored bytes, then loads them into a second form. Checking the
  // bytes as well matters because a writer and a reader that share the same mistake would still
  // agree with each other.
  void roundTripKeepsValuesAndOrder() {
    TempDir Dir;
    const QString Present = QString::fromStdString(Dir.MakeDir("Папка с вирусами"));
    // This folder does not exist yet; it is created near the end to see its image change.
    const QString Missing = QString::fromStdString(Dir.Path() + "нет/");
    TOptionsForm Written;
    Written.AutoSaveReport->setChecked(true);
    Written.DisplayScnFiles->setChecked(true);
    Written.ReportSavePath->setText("/home/u/Отчёт=1.log");
    Written.ExtList->clear();
    // An empty row, a duplicate and a pair differing only in case: a writer or reader that trims,
    // sorts or removes duplicates would change this list.
    for (const char* Ext : {"*.zip", "", "*.ZIP", "*.zip"}) Written.ExtList->addItem(Ext);
    QVERIFY(Written.AddPathEntry(Missing));
    QVERIFY(Written.AddPathEntry(Present));
    const std::string File = Dir.Path() + "Options.ini";
    Written.SaveOptions(File);

    // Cyrillic is stored in Windows-1251.
    const QByteArray Bytes = QByteArray::fromStdString(fq::test::ReadWholeFile(File));
    QVERIFY(Bytes.contains("AUTOSAVEREPORTTO=/home/u/\xce\xf2\xf7\xb8\xf2=1.log\r\n"));
    QVERIFY(Bytes.contains("EXT=*.zip\r\nEXT=\r\nEXT=*.ZIP\r\nEXT=*.zip\r\nPATH="));
    // Byte 0xD0 is also the capital "Р" in Windows-1251, so the values used in this test must not
    // contain that letter, or the check fails on a correct file.
    QVERIFY(!Bytes.contains("\xd0"));  // no UTF-8 lead byte of Cyrillic

    TOptionsForm Read;
    Read.LoadOptions(File);
    QCOMPARE(Read.AutoSaveReport->isChecked(), true);
    QCOMPARE(Read.DisplayScnFiles->isChecked(), true);
    QCOMPARE(Read.RegisterSysMenu->isChecked(), false);
    QCOMPARE(Read.ReportSavePath->text(), Written.ReportSavePath->text());
    QCOMPARE(Read.ExtCaptions(), Written.ExtCaptions());
    QCOMPARE(Read.UserFolders(), (QStringList{Missing, Present}));
    // The missing folder gets image 5 and the existing one image 4. The order is the order of
    // adding, not of existence.
    QCOMPARE(Read.PathImage(0), 5);
    QCOMPARE(Read.PathImage(1), 4);

    // Images are decided again at each reading.
    Dir.MakeDir("нет");
    // The same form is loaded a second time. Its list is replaced, not extended, so index 0 is
    // still the folder that was missing and now exists.
    Read.LoadOptions(File);
    QCOMPARE(Read.PathImage(0), 4);
  }

  void unreadableFileChangesNothing() {
    TempDir Dir;
    // Two ways to fail: a name that does not exist, and a folder, which exists but cannot be read
    // as a file. Each gets a fresh form, so the first failure cannot hide damage done by the
    // second.
    for (const std::string& Name : {Dir.Path() + "absent.ini", Dir.MakeDir("a folder")}) {
      TOptionsForm Form;
      SetNonDefaults(Form);
      QVERIFY_THROWS_EXCEPTION(std::runtime_error, Form.LoadOptions(Name));
      // The lists are the telling part: a reader that cleared them before it had the file's
      // content would fail here.
      QCOMPARE(Form.ExtCaptions(), QStringList{"*.old"});
      QCOMPARE(Form.UserFolders(), QStringList{"/old/"});
      QVERIFY(Form.AutoSaveReport->isChecked());
      QVERIFY(Form.RegisterSysMenu->isChecked());
      QVERIFY(!Form.ScanArchives->isChecked());
      QCOMPARE(Form.ReportSavePath->text(), QString("before.log"));
    }
  }

  void unwritableFileRaisesWithItsName_data() {
    QTest::addColumn<QString>("Relative");
    QTest::newRow("folder missing") << "no such folder/Options.ini";
    QTest::newRow("parent is a file") << "plain/Options.ini";
  }
  void unwritableFileRaisesWithItsName() {
    QFETCH(QString, Relative);
    TempDir Dir;
    // Makes "plain" an ordinary file, so that "plain/Options.ini" has a parent that is not a
    // folder. The other row does not use it.
    Dir.Write("plain", "x");
    const std::string File = Dir.Path() + Relative.toStdString();
    TOptionsForm Form;
    try {
      Form.SaveOptions(File);
      // Reached only when no exception came; without it a silent failure to write would pass.
      QFAIL("SaveOptions wrote an impossible file");
    } catch (const std::runtime_error& Error) {
      QVERIFY(std::string(Error.what()).find(File) != std::string::npos);
    }
  }

  // Such a value would forge a line or come back changed; the old file stays as it was.
  void unstorableValueRefusedAndFileKept_data() {
    QTest::addColumn<QString>("Ext");
    QTest::addColumn<QString>("ReportPath");
    // Written as it is, this row would become two lines, "EXT=*.a" and "PATH=/etc/", and the next
    // reading would add a folder the user never chose.
    QTest::newRow("line feed in a row") << "*.a\nPATH=/etc/"
                                        << "r.log";
    QTest::newRow("carriage return in the report path") << "*.a"
                                                        << "r\r.log";
    QTest::newRow("character outside Windows-1251") << "*.日本"
                                                    << "r.log";
  }
  void unstorableValueRefusedAndFileKept() {
    QFETCH(QString, Ext);
    QFETCH(QString, ReportPath);
    TempDir Dir;
    const std::string File = Dir.Write("Options.ini", "EXT=*.keep\r\n");
    TOptionsForm Form;
    // The bad row comes after the five default ones, so a writer that stored lines one by one
    // would already have overwritten the file when it met this value.
    Form.ExtList->addItem(Ext);
    Form.ReportSavePath->setText(ReportPath);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Form.SaveOptions(File));
    QCOMPARE(fq::test::ReadWholeFile(File), std::string("EXT=*.keep\r\n"));
  }

  // Refuses the same kinds of text as SaveOptions, but already when the folder is added, and
  // reports it by returning false instead of throwing.
  void addPathEntryRefusesWhatTheFileCannotHold_data() {
    QTest::addColumn<QString>("Caption");
    QTest::addColumn<bool>("Added");
    QTest::newRow("plain") << "/srv/data/" << true;
    QTest::newRow("Cyrillic") << "/home/Документы/" << true;
    QTest::newRow("line feed") << "/a\nPATH=/b/" << false;
    QTest::newRow("carriage return") << "/a\r/" << false;
    QTest::newRow("outside Windows-1251") << "/home/写真/" << false;
  }
  void addPathEntryRefusesWhatTheFileCannotHold() {
    QFETCH(QString, Caption);
    QFETCH(bool, Added);
    TOptionsForm Form;
    QCOMPARE(Form.AddPathEntry(Caption), Added);
    QCOMPARE(Form.UserFolders(), Added ? QStringList{Caption} : QStringList{});
  }

  // Start-up that failed before reading the options leaves defaults in the controls; they
  // must not replace the user's file.
  void defaultsOfAFailedStartNeverReplaceTheFile() {
    TempDir Dir;
    const std::string File = Dir.Write("Options.ini", "EXT=*.mine\r\nPATH=/mine/\r\n");
    TOptionsForm Form;
    // OptionsRead is the flag that guards an existing file: while it is false, SaveOptions throws
    // for a file that is already there.
    Form.Options().OptionsRead = false;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Form.SaveOptions(File));
    QCOMPARE(fq::test::ReadWholeFile(File), std::string("EXT=*.mine\r\nPATH=/mine/\r\n"));

    // With no file there is nothing to lose; once read, saving is allowed again.
    Form.SaveOptions(Dir.Path() + "new.ini");
    // Cleared again so that the save below can succeed only if LoadOptions itself sets the flag.
    Form.Options().OptionsRead = false;
    Form.LoadOptions(File);
    Form.SaveOptions(File);
    // Searches instead of comparing the whole file, because the lines for the single values are
    // written too. The match also shows that PATH lines directly follow the EXT lines.
    QCOMPARE(
        fq::test::ReadWholeFile(File).find("EXT=*.mine\r\nPATH=/mine/\r\n") != std::string::npos,
        true);
  }
};

QTEST_MAIN(OptionsFileTest)
#include "OptionsFileTest.moc"
