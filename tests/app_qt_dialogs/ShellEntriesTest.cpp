// The context-menu entry: its registry keys (against the in-memory registry) and the Linux
// file-manager entries, which are run or parsed as a file manager would.
#include <QCheckBox>
#include <QProcess>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "FileManagerMenu.h"
#include "Registry.h"
#include "ShellMenu.h"
#include "TempDir.h"
#include "uOptions.h"

using namespace fq::app;
using fq::test::TempDir;

using TRegistrySteps = std::function<void(Registry&)>;
// Checks the context-menu entry on two sides: steps run on a TMemoryRegistry are compared with its
// text dump, and files written by InstallFileManagerMenu under a temporary data folder are parsed
// by the helpers here or executed. FileManagerEntryPaths gives four paths in a fixed order that
// the tests index directly: 0, 1 and 3 are desktop files with an Exec line, 2 is the Nautilus
// script. The last test joins both sides through TOptionsForm. Tests that change environment
// variables write the saved values back, since all slots share one process. The registration lets
// a table row carry a function as its steps.
Q_DECLARE_METATYPE(TRegistrySteps)

namespace {

// The folder name holds a space on purpose, so a command line that forgets the quotes around the
// program differs from the expected text.
const std::string Exe = "/opt/ferro quill/ferroquill";

// The keys one class holds while the entry is registered, in the dump's order.
QString RegisteredClass(const QString& Class) {
  return Class + "\n" + Class + "\\Shell\n" + Class +
         "\\Shell\\ZIZO.Scan=Сканировать в FerroQuill...\n" + Class +
         "\\Shell\\ZIZO.Scan\\Command=\"" + QString::fromStdString(Exe) + "\" \"%1\"\n";
}

QString Dump(const TMemoryRegistry& Reg) { return QString::fromStdString(Reg.Dump()); }

// The value of Key in the group Group of a desktop file.
QString DesktopValue(const std::string& File, const QString& Group, const QString& Key) {
  QString Current;
  for (const QString& Line : QString::fromStdString(fq::test::ReadWholeFile(File)).split('\n')) {
    // Takes the name between the brackets: "[Desktop Entry]" has 15 characters, so 13 are taken
    // from position 1.
    if (Line.startsWith('[')) Current = Line.mid(1, Line.size() - 2);
    // The "=" is part of the prefix, so asking for "Name" does not match a line such as
    // "Name[ru]=...". The first match in the group wins, and an absent key gives an empty string.
    if (Current == Group && Line.startsWith(Key + "=")) return Line.mid(Key.size() + 1);
  }
  return {};
}

// An Exec value split into arguments as a launcher does: the string escapes of the value
// first, then the quoting rules of the Exec key, then "%%" to "%". Returns {"<bad>"} for a
// value that breaks the rules.
QStringList ParseExec(const QString& Value) {
  QString Text;
  for (int I = 0; I < Value.size(); ++I) {
    // A backslash at the very end has nothing to escape and is kept, so that the second pass can
    // reject it.
    if (Value[I] != '\\' || I + 1 == Value.size()) {
      Text += Value[I];
      continue;
    }
    const QChar Next = Value[++I];
    // An escape not in this list gives the character itself, which is how a doubled backslash
    // becomes a single one.
    Text += Next == 's'   ? QChar(' ')
            : Next == 'n' ? QChar('\n')
            : Next == 't' ? QChar('\t')
            : Next == 'r' ? QChar('\r')
                          : Next;
  }
  // These characters may stand only inside quotes. The space is listed too but is handled earlier
  // as the separator, while a bare tab or line feed makes the value bad.
  const QString Reserved = " \t\n\"'\\><~|&;$*?#()`";
  QStringList Args;
  QString Arg;
  bool InArg = false;
  for (int I = 0; I < Text.size(); ++I) {
    const QChar Ch = Text[I];
    if (Ch == ' ') {
      // InArg, not the length of Arg, decides whether there is an argument: a quoted empty string
      // counts as one, while two spaces in a row add nothing.
      if (InArg) Args << Arg;
      Arg.clear();
      InArg = false;
    } else if (Ch == '"') {
      InArg = true;
      // Stops on the closing quote, which the outer loop then steps over. The argument is not
      // ended there, so "a"b is read as the single argument ab.
      for (++I; I < Text.size() && Text[I] != '"'; ++I) {
        if (Text[I] == '\\') {
          // Inside quotes a backslash may stand only before a double quote, backtick, dollar sign
          // or backslash. The size is tested first, so that a backslash at the end is not read
          // past.
          if (++I == Text.size() || !QString("\"`$\\").contains(Text[I])) return {"<bad>"};
        } else if (QString("`$").contains(Text[I])) {
          return {"<bad>"};
        }
        Arg += Text[I];
      }
      // The text ran out before a closing quote.
      if (I == Text.size()) return {"<bad>"};
    } else if (Reserved.contains(Ch)) {
      return {"<bad>"};
    } else {
      Arg += Ch;
      InArg = true;
    }
  }
  if (InArg) Args << Arg;
  // Done after splitting, and only for the doubled sign: "/opt/100%%f/fq" becomes "/opt/100%f/fq",
  // while the real field code "%f" stays as it is for the tests to find.
  for (QString& Each : Args) Each.replace("%%", "%");
  return Args;
}

}  // namespace

class ShellEntriesTest : public QObject {
  Q_OBJECT

 private slots:
  void registryKeys_data() {
    QTest::addColumn<TRegistrySteps>("Steps");
    QTest::addColumn<QString>("Expected");

    const QString AllThree =
        RegisteredClass("*") + RegisteredClass("Directory") + RegisteredClass("Drive");
    QTest::newRow("registered for the three classes")
        << TRegistrySteps([](Registry& R) { RegisterShellMenu(R, Exe); }) << AllThree;
    // The second call has to overwrite the same keys, so the dump is the one of the row above.
    QTest::newRow("registering twice changes nothing") << TRegistrySteps([](Registry& R) {
      RegisterShellMenu(R, Exe);
      RegisterShellMenu(R, Exe);
    }) << AllThree;
    // Removal takes the verb key with its Command key but leaves the Shell keys, even where they
    // are now empty. The foreign verb "Other" must keep its value.
    QTest::newRow("removed, other verbs untouched")
        << TRegistrySteps([](Registry& R) {
             R.SetDefaultValue("Directory\\Shell\\Other", "x");
             RegisterShellMenu(R, Exe);
             UnregisterShellMenu(R);
           })
        << "*\n*\\Shell\nDirectory\nDirectory\\Shell\nDirectory\\Shell\\Other=x\nDrive\n"
           "Drive\\Shell\n";
    // The lower-case "shell" is no slip: here the removal itself creates the key with its own
    // spelling. In the row above the key already existed, so the spelling of the registration
    // stayed.
    QTest::newRow("removing an absent entry leaves only the shell keys")
        << TRegistrySteps([](Registry& R) { UnregisterShellMenu(R); })
        << "*\n*\\shell\nDirectory\nDirectory\\shell\nDrive\nDrive\\shell\n";
    // The key is found under another spelling, and the dump keeps the spelling it was created
    // with. The verb goes together with the Command key below it.
    QTest::newRow("key names compared without case") << TRegistrySteps([](Registry& R) {
      R.SetDefaultValue("directory\\SHELL\\zizo.scan\\command", "old");
      FileTDelAction(R, "Directory", ShellVerb);
    }) << "directory\ndirectory\\SHELL\n";
    // An extension is not used as a class name directly: ".log" loses its dot and gets the ending
    // "_auto_file". The removal row further down must arrive at the same name.
    QTest::newRow("class with a leading dot")
        << TRegistrySteps([](Registry& R) { FileTAddAction(R, ".log", "Open", "Открыть", "c"); })
        << "log_auto_file\nlog_auto_file\\Shell\nlog_auto_file\\Shell\\Open=Открыть\n"
           "log_auto_file\\Shell\\Open\\Command=c\n";
    // One trailing backslash is dropped from both the class and the verb; kept, it would put an
    // empty part into the key path.
    QTest::newRow("class ending with a backslash")
        << TRegistrySteps([](Registry& R) { FileTAddAction(R, "Directory\\", "V\\", "C", "c"); })
        << "Directory\nDirectory\\Shell\nDirectory\\Shell\\V=C\nDirectory\\Shell\\V\\Command=c\n";
    QTest::newRow("empty verb: the caption names the key")
        << TRegistrySteps([](Registry& R) { FileTAddAction(R, "*", "", "Проверить", "c"); })
        << "*\n*\\Shell\n*\\Shell\\Проверить=Проверить\n*\\Shell\\Проверить\\Command=c\n";
    QTest::newRow("removal by the extension's class") << TRegistrySteps([](Registry& R) {
      FileTAddAction(R, ".log", "Open", "Открыть", "c");
      FileTDelAction(R, ".log", "open");
    }) << "log_auto_file\nlog_auto_file\\Shell\n";
    // An empty verb means different things to the two calls: adding falls back to the caption,
    // removing must do nothing.
    QTest::newRow("empty verb removes nothing") << TRegistrySteps([](Registry& R) {
      FileTAddAction(R, "*", "V", "C", "c");
      FileTDelAction(R, "*", "");
    }) << "*\n*\\Shell\n*\\Shell\\V=C\n*\\Shell\\V\\Command=c\n";
  }
  void registryKeys() {
    QFETCH(TRegistrySteps, Steps);
    QFETCH(QString, Expected);
    TMemoryRegistry Reg;
    Steps(Reg);
    QCOMPARE(Dump(Reg), Expected);
  }

  // Without write access neither call may throw or change the dump. The key is set up before
  // Writable is cleared, so there is something that could be changed or removed.
  void registryWithoutWriteAccessIsLeftQuietly() {
    TMemoryRegistry Reg;
    Reg.SetDefaultValue("*\\Shell\\ZIZO.Scan", "old");
    Reg.Writable = false;
    RegisterShellMenu(Reg, Exe);
    UnregisterShellMenu(Reg);
    QCOMPARE(Dump(Reg), QString("*\n*\\Shell\n*\\Shell\\ZIZO.Scan=old\n"));
  }

  void xdgDataHome_data() {
    QTest::addColumn<QByteArray>("Xdg");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("unset") << QByteArray() << "/home/u/.local/share";
    // The trailing slash is dropped from the result, so paths built on it do not get a double one.
    QTest::newRow("absolute") << QByteArray("/data/x/") << "/data/x";
    QTest::newRow("relative is ignored") << QByteArray("data") << "/home/u/.local/share";
  }
  void xdgDataHome() {
    QFETCH(QByteArray, Xdg);
    QFETCH(QString, Expected);
    const QByteArray SavedHome = qgetenv("HOME"), SavedXdg = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", "/home/u");
    // A null QByteArray stands for a variable that is not set.
    if (Xdg.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", Xdg);
    // Kept in a variable so that the environment is written back before the comparison: a failing
    // QCOMPARE leaves the function at once and would skip those lines.
    const QString Got = QString::fromStdString(XdgDataHome());
    qputenv("HOME", SavedHome);
    qputenv("XDG_DATA_HOME", SavedXdg);
    QCOMPARE(Got, Expected);
  }

  // Each launcher must get the executable's path back whole, and the item as one argument.
  void execLineKeepsTheExecutableWhole_data() {
    QTest::addColumn<QString>("Path");
    QTest::newRow("plain") << "/opt/fq/ferroquill";
    QTest::newRow("spaces") << "/opt/Ferro Quill/ferro quill";
    QTest::newRow("double quote") << "/opt/a\"b/fq";
    QTest::newRow("dollar and backtick") << "/opt/$HOME`id`/fq";
    QTest::newRow("backslash") << "/opt/back\\slash/fq";
    QTest::newRow("percent") << "/opt/100%f/fq";
    QTest::newRow("tab, single quote, semicolon") << "/opt/a\tb'c;d/fq";
  }
  // Installs the entries for a path with difficult characters and reads it back from the three
  // desktop files. Each must give two arguments, the unchanged path and "%f", which the parser
  // leaves unexpanded.
  void execLineKeepsTheExecutableWhole() {
    QFETCH(QString, Path);
    TempDir Dir;
    const std::string Home = Dir.Path() + "data";
    QVERIFY(InstallFileManagerMenu(Home, Path.toStdString()));
    const auto Entries = FileManagerEntryPaths(Home);
    const QStringList Expected{Path, "%f"};
    QCOMPARE(ParseExec(DesktopValue(Entries[0], "Desktop Action FerroQuillScan", "Exec")),
             Expected);
    QCOMPARE(ParseExec(DesktopValue(Entries[1], "Desktop Action FerroQuillScan", "Exec")),
             Expected);
    // This file has its command in the main group, whereas the two above keep it in the group of
    // an action.
    QCOMPARE(ParseExec(DesktopValue(Entries[3], "Desktop Entry", "Exec")), Expected);
  }

  void serviceMenuOffersTheEntryOnFilesAndFolders() {
    TempDir Dir;
    QVERIFY(InstallFileManagerMenu(Dir.Path() + "data", Exe));
    const auto Entries = FileManagerEntryPaths(Dir.Path() + "data");
    QCOMPARE(QString::fromStdString(Entries[0]),
             QString::fromStdString(Dir.Path() + "data/kio/servicemenus/ferroquill-scan.desktop"));
    QCOMPARE(
        QString::fromStdString(Entries[2]),
        QString::fromStdString(Dir.Path() + "data/nautilus/scripts/Сканировать в FerroQuill..."));
    QCOMPARE(DesktopValue(Entries[0], "Desktop Entry", "MimeType"),
             QString("all/all;inode/directory;"));
    QCOMPARE(DesktopValue(Entries[0], "Desktop Entry", "Actions"), QString("FerroQuillScan;"));
    QCOMPARE(DesktopValue(Entries[0], "Desktop Action FerroQuillScan", "Name"),
             QString("Сканировать в FerroQuill..."));
    QCOMPARE(DesktopValue(Entries[3], "Desktop Entry", "Type"), QString("Application"));
    // Only the owner's execute bit is tested, for the first three entries; the fourth is started
    // through its Exec line and is not covered here.
    for (const int Executable : {0, 1, 2})
      QVERIFY((std::filesystem::status(Entries[Executable]).permissions() &
               std::filesystem::perms::owner_exec) != std::filesystem::perms::none);
  }

  // The Nautilus script is run for real, with a stand-in program that records its arguments.
  void nautilusScriptPassesOneArgument_data() {
    QTest::addColumn<QString>("Selection");  // NAUTILUS_SCRIPT_SELECTED_FILE_PATHS; null: unset
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<QStringList>("Expected");  // "<cwd>" stands for the script's folder
    // The selection wins over the arguments, and only its first line is used, although two files
    // were chosen and both names are passed as well.
    QTest::newRow("first selected path")
        << "/data/a b/c d.txt\n/data/other\n"
        << QStringList{"c d.txt", "other"} << QStringList{"/data/a b/c d.txt"};
    QTest::newRow("absolute argument")
        << QString() << QStringList{"/data/x y/"} << QStringList{"/data/x y/"};
    QTest::newRow("relative argument")
        << QString() << QStringList{"rel name.txt"} << QStringList{"<cwd>/rel name.txt"};
    QTest::newRow("shell characters stay text")
        << "/data/$(touch pwned) `touch pwned`;'q'\"*" << QStringList{}
        << QStringList{"/data/$(touch pwned) `touch pwned`;'q'\"*"};
    // Made absolute, the name no longer starts with a dash, so the program cannot take it for an
    // option.
    QTest::newRow("argument starting with a dash")
        << QString() << QStringList{"-rf x"} << QStringList{"<cwd>/-rf x"};
    QTest::newRow("nothing chosen") << QString() << QStringList{} << QStringList{};
  }
  void nautilusScriptPassesOneArgument() {
    QFETCH(QString, Selection);
    QFETCH(QStringList, Args);
    QFETCH(QStringList, Expected);
    TempDir Dir;
    const std::string Record = Dir.Path() + "args";
    // The folder and file name hold a space, both kinds of quote and a dollar sign, so the
    // generated script works only if it quotes the program's path for the shell. The program ends
    // each argument with a NUL, the one character an argument cannot contain.
    const std::string FakeExe = Dir.Write("bin dir/it's \"fq\" $x",
                                          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\000' \"$a\"; "
                                          "done > \"$FQ_RECORD\"\n");
    std::filesystem::permissions(FakeExe, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string Home = Dir.Path() + "data";
    QVERIFY(InstallFileManagerMenu(Home, FakeExe));
    const std::string Work = Dir.MakeDir("shown folder");

    QProcess Script;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("FQ_RECORD", QString::fromStdString(Record));
    // Removed first, so that a value inherited from the tester's own session cannot reach a row
    // that means "not set".
    Env.remove("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS");
    if (!Selection.isNull()) Env.insert("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS", Selection);
    Script.setProcessEnvironment(Env);
    Script.setWorkingDirectory(QString::fromStdString(Work));
    Script.start(QString::fromStdString(FileManagerEntryPaths(Home)[2]), Args);
    QVERIFY(Script.waitForFinished());
    QCOMPARE(Script.exitCode(), 0);

    QStringList Received =
        QString::fromStdString(fq::test::ReadWholeFile(Record)).split(QChar('\0'));
    // With no arguments the record is empty, splitting gives one empty string, and removing it
    // leaves the empty list that the row "nothing chosen" expects.
    Received.removeLast();  // after the last terminator
    // MakeDir returns the path with a slash at the end, which the script's working directory does
    // not have.
    const QString Cwd = QString::fromStdString(Work).chopped(1);
    Expected.replaceInStrings("<cwd>", Cwd);
    QCOMPARE(Received, Expected);
    // The script runs in Work, so a "touch pwned" executed by the shell would have left its file
    // there.
    QVERIFY(!std::filesystem::exists(Work + "pwned"));
  }

  void optionTogglesTheEntries() {
    TempDir Dir;
    const QByteArray SavedXdg = qgetenv("XDG_DATA_HOME");
    // Points the data folder into the temporary one before anything is installed, so the test does
    // not touch the file-manager menus of the user running it.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Dir.Path() + "xdg"));
    TMemoryRegistry Reg;
    TOptionsForm Form;
    Form.Options().ExecutablePath = Exe;
    // The form gets only a pointer, so Reg is declared before Form and is destroyed after it.
    Form.Options().ShellRegistry = &Reg;
    const auto Entries = FileManagerEntryPaths(Dir.Path() + "xdg");
    const auto Present = [&] {
      int Count = 0;
      for (const std::string& Entry : Entries) Count += std::filesystem::exists(Entry);
      return Count;
    };

    Form.RegisterSysMenu->setChecked(true);
    Form.Options().ApplyShellRegistration();
    QCOMPARE(Present(), 4);
    QVERIFY(Reg.KeyExists("Drive\\Shell\\ZIZO.Scan\\Command"));

    // Defaults standing in for options that start-up never read remove nothing.
    Form.RegisterSysMenu->setChecked(false);
    // The box is off, which would normally remove the entry, but with OptionsRead false that state
    // is not the user's choice. All four files and the registry key must stay.
    Form.Options().OptionsRead = false;
    Form.Options().ApplyShellRegistration();
    QCOMPARE(Present(), 4);
    QVERIFY(Reg.KeyExists("Drive\\Shell\\ZIZO.Scan"));

    // Same box, same call; only the flag differs, and now both the files and the verb keys of all
    // three classes go.
    Form.Options().OptionsRead = true;
    Form.Options().ApplyShellRegistration();
    QCOMPARE(Present(), 0);
    QVERIFY(!Reg.KeyExists("*\\Shell\\ZIZO.Scan"));
    QVERIFY(!Reg.KeyExists("Directory\\Shell\\ZIZO.Scan"));
    QVERIFY(!Reg.KeyExists("Drive\\Shell\\ZIZO.Scan"));
    Form.Options().ApplyShellRegistration();  // nothing left to remove: quiet
    QCOMPARE(Present(), 0);
    qputenv("XDG_DATA_HOME", SavedXdg);
  }
};

QTEST_MAIN(ShellEntriesTest)
#include "ShellEntriesTest.moc"
