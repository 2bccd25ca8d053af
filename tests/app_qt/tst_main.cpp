// The main window driven as its user drives it: start-up, scans of real folder trees with a
// real signature database, Stop and Back, the results actions, saving, and the scan areas.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>
#include <memory>

#include "AboutFrm.h"
#include "DesktopFixtures.h"
#include "InstanceChannel.h"
#include "NavPane.h"
#include "ReportFile.h"
#include "ReportView.h"
#include "SingleInstance.h"
#include "TempDir.h"
#include "avHash.h"
#include "avReport.h"
#include "avTypes.h"
#include "fqCodePage.h"
#include "fqQuarantine.h"
#include "uAddPath.h"
#include "uDialogs.h"
#include "uImages.h"
#include "uMain.h"
#include "uOptions.h"
#include "uSelInfo.h"

using fq::app::TMainForm;
using fq::test::TempDir;

namespace {

constexpr int ScanTimeoutMs = 30000;
const QString NoAreaText = "Область сканирования не выбранна, \nили указанного пути не существует!";

// A report or results line with its time stamp replaced by "T", so lines compare exactly.
QString Unstamped(QString Line) {
  static const QRegularExpression Stamp("^\\[\\d\\d:\\d\\d:\\d\\d\\]");
  return Line.replace(Stamp, "T");
}

QStringList Rows(QListWidget* List) {
  QStringList Texts;
  for (int I = 0; I < List->count(); ++I) Texts << Unstamped(List->item(I)->text());
  return Texts;
}

QStringList ReportLines(const fq::app::TReportView* Memo) {
  QStringList Lines;
  for (const QString& Line : Memo->LineTexts()) Lines << Unstamped(Line);
  return Lines;
}

// The text of a message box with the file names in it (quoted) left out.
QString WithoutFileNames(QString Text) {
  static const QRegularExpression Quoted("\"[^\"]*\"|: /\\S*$");
  return Text.remove(Quoted);
}

// A stored report or results file read back: Windows-1251 with CR LF after every line.
QStringList StoredLines(const std::string& FileName) {
  const std::string Bytes = fq::test::ReadWholeFile(FileName);
  QStringList Lines = QString::fromStdString(fq::platform::Cp1251ToUtf8(Bytes)).split("\r\n");
  if (!Lines.isEmpty() && Lines.last().isEmpty()) Lines.removeLast();
  for (QString& Line : Lines) Line = Unstamped(Line);
  return Lines;
}

std::string Separator() { return std::string(79, '='); }

// Whether Label's text, wrapped as the label wraps it, fits inside the label.
bool WholeTextShown(const QLabel* Label) {
  const QRect Room = Label->contentsRect();
  const int Flags = Label->wordWrap() ? Qt::TextWordWrap : 0;
  const QRect Needed = Label->fontMetrics().boundingRect(Room, Flags, Label->text());
  return Needed.width() <= Room.width() && Needed.height() <= Room.height();
}

void MakeFifo(const std::string& Path) { QVERIFY(::mkfifo(Path.c_str(), 0600) == 0); }

// A local socket file at Path that nothing listens on, as an instance that was killed leaves.
void LeaveDeadSocket(const QString& Path) {
  const int Socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  QVERIFY(Socket >= 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  std::strncpy(Address.sun_path, QFile::encodeName(Path).constData(), sizeof Address.sun_path - 1);
  QVERIFY(::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0);
  ::close(Socket);
  QVERIFY(QFileInfo(Path).exists());
}

}  // namespace

class TMainTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> Program;  // the program folder: DataBases/, Options.ini, Help.htm
  std::unique_ptr<TempDir> Work;     // the current folder, where FQReport.Log lives
  std::unique_ptr<TempDir> Area;     // folders to scan
  fq::app::TForms Forms;
  TMainForm* Main = nullptr;
  std::unique_ptr<fq::app::TInstanceChannel> Channel;
  QList<QPair<QMessageBox::Icon, QString>> Messages;
  bool ConfirmAnswer = true;
  QStringList Questions;  // every question asked, in order
  QString SaveAnswer;
  QString FolderAnswer;

  std::string OptionsFile() const { return Program->Path() + "Options.ini"; }

  // Writes Options.ini from "KEY=VALUE" lines (the defaults filter *.exe).
  void WriteOptions(const QStringList& Lines) {
    std::vector<std::string> Utf8;
    for (const QString& Line : Lines) Utf8.push_back(Line.toStdString());
    fq::test::WriteOptionsFile(*Program, Utf8);
  }

  // The EICAR test file as Area/Relative, with a fingerprint record for it in the database.
  std::string PlantInfected(const std::string& Relative) {
    return fq::test::PlantInfected(*Program, *Area, Relative);
  }

  // Copies a test plug-in into the program folder's ModulesAPI/, to be loaded at start-up.
  void InstallPlugin(const std::string& Module) {
    const std::filesystem::path Folder = Program->Path() + "ModulesAPI";
    std::filesystem::create_directories(Folder);
    std::filesystem::copy_file(Module, Folder / std::filesystem::path(Module).filename());
  }

  void Start() {
    Forms = fq::app::CreateForms(Program->Path());
    Main = Forms.MainForm.get();
    Main->InitScannerKernel();
    Main->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main));
  }

  // Selects the scan-area row with Caption by clicking it, as a user does.
  void ClickAreaRow(const QString& Caption) {
    const QList<QListWidgetItem*> Found = Main->PathList->findItems(Caption, Qt::MatchExactly);
    QVERIFY2(!Found.isEmpty(), qPrintable("no scan-area row " + Caption));
    Main->PathList->scrollToItem(Found.first());
    QTest::mouseClick(Main->PathList->viewport(), Qt::LeftButton, {},
                      Main->PathList->visualItemRect(Found.first()).center());
    QVERIFY(Found.first()->isSelected());
  }

  void ClickRow(QListWidget* List, int Row, Qt::MouseButton Button = Qt::LeftButton) {
    List->scrollToItem(List->item(Row));
    const QPoint At = List->visualItemRect(List->item(Row)).center();
    QTest::mouseClick(List->viewport(), Button, {}, At);
    if (Button == Qt::RightButton) {
      // A right click asks for the context menu as the platform would.
      QContextMenuEvent Event(QContextMenuEvent::Mouse, At, List->viewport()->mapToGlobal(At));
      QApplication::sendEvent(List->viewport(), &Event);
    }
  }

  void ScanArea(const QString& Caption) {
    ClickAreaRow(Caption);
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Main->Core.ScanFinished(), ScanTimeoutMs);
  }

  int RowWith(const QString& Text) const {
    const QStringList Texts = Rows(Main->ScanList);
    for (int I = 0; I < Texts.size(); ++I)
      if (Texts[I].contains(Text)) return I;
    return -1;
  }

  QString AreaCaption() const { return QString::fromStdString(Area->Path()); }

  // Clicks row Row with the keyboard modifiers held, as a user extends a selection.
  void ClickRowWith(QListWidget* List, int Row, Qt::KeyboardModifiers Held) {
    List->scrollToItem(List->item(Row));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, Held,
                      List->visualItemRect(List->item(Row)).center());
  }
  // Opens the results popup over row Row, as a right click does; whether it offers the actions.
  bool PopupOffersActions(int Row) {
    ClickRow(Main->ScanList, Row, Qt::RightButton);
    const bool Offered = Main->Del->isVisible() && Main->Quarantine->isVisible();
    Main->DelMenu->hide();
    return Offered;
  }
  int ImageOf(int Row) const { return Main->ScanList->item(Row)->data(fq::app::ImageRole).toInt(); }
  // Plants a.exe, b.exe and c.exe and a clean file, scans them; the rows of the three.
  QList<int> ScanThreeInfected() {
    for (const char* Name : {"a.exe", "b.exe", "c.exe"}) PlantInfected(Name);
    Area->Write("clean.exe", "just some bytes");
    WriteOptions({"EXT=*.exe", "PATH=" + AreaCaption()});
    Start();
    ScanArea(AreaCaption());
    return {RowWith("a.exe"), RowWith("b.exe"), RowWith("c.exe")};
  }
  std::vector<fq::TQuarantineEntry> Stored() const {
    return fq::TQuarantine(Program->Path() + "Quarantine/").List();
  }
  // Opens the quarantine page from the navigation pane.
  void ShowQuarantinePage() {
    auto* Item = Main->NavPane->findChild<QToolButton*>("QuarantineShowBTN");
    QVERIFY(Item);
    QCOMPARE(Item->text(), QString("Карантин"));
    QTest::mouseClick(Item, Qt::LeftButton);
    QCOMPARE(Main->MainPages->currentWidget(), Main->QuarantineTab);
  }
  int QuarantineRowNamed(const QString& Name) const {
    for (int Row = 0; Row < Main->QuarantineList->topLevelItemCount(); ++Row)
      if (Main->QuarantineList->topLevelItem(Row)->text(0) == Name) return Row;
    return -1;
  }
  void ClickQuarantineRow(int Row, Qt::KeyboardModifiers Held = {}) {
    QTreeWidget* List = Main->QuarantineList;
    QTest::mouseClick(List->viewport(), Qt::LeftButton, Held,
                      List->visualItemRect(List->topLevelItem(Row)).center());
  }
  QList<bool> QuarantineButtons() const {
    return {Main->RestoreBTN->isEnabled(), Main->RestoreToBTN->isEnabled(),
            Main->QuarantineDeleteBTN->isEnabled()};
  }

  // The user's home folder for this test (restored by cleanup).
  void SetHome(const std::string& Folder) { ::setenv("HOME", Folder.c_str(), 1); }
  QByteArray SavedHome = qgetenv("HOME");

  // Starts a scan of Area/stuck/, where the stuck plug-in holds the first file as a read that
  // hangs would, until Release.
  void StartStuckScan() {
    InstallPlugin(FQ_STUCK_PLUGIN);
    fq::test::WriteEicarDataBase(*Program);
    Area->Write("stuck/a.exe", "x");
    WriteOptions(
        {"EXT=*.exe", "PATH=" + AreaCaption() + "stuck/", "PATH=" + AreaCaption() + "small/"});
    Start();
    ClickAreaRow(AreaCaption() + "stuck/");
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(Area->Path() + "stuck/entered"),
                             ScanTimeoutMs);
  }
  void Release() { Area->Write("stuck/release", ""); }

  // The program folder as the program finds it from its own executable.
  std::string RealProgramDir() const {
    return std::filesystem::canonical(Program->Path()).string() + "/";
  }
  // Where the channel of the program folder has its socket file.
  QString ChannelSocket() const {
    return QDir::temp().filePath(QString::fromStdString(fq::app::InstanceName(RealProgramDir())));
  }

  // The started window takes later starts from the program folder, as the program's does.
  void ListenForLaterStarts() {
    Channel = std::make_unique<fq::app::TInstanceChannel>(RealProgramDir());
    QVERIFY(Channel->Claim({}) == fq::app::TInstanceClaim::Listening);
    Main->TakeSecondStarts(*Channel);
  }

  // Starts the program, copied into the program folder, with Arguments, and waits for it to end
  // (the window keeps working meanwhile); its exit code, or -1 when it had to be killed.
  int StartAgain(const QStringList& Arguments) {
    const std::string Copy = Program->Path() + "ferroquill";
    if (!std::filesystem::exists(Copy)) std::filesystem::copy_file(FQ_PROGRAM, Copy);
    QProcess Later;
    Later.setProcessChannelMode(QProcess::ForwardedChannels);
    Later.start(QString::fromStdString(Copy), Arguments);
    for (int Waited = 0; Later.state() != QProcess::NotRunning && Waited < ScanTimeoutMs;
         Waited += 20)
      QTest::qWait(20);
    if (Later.state() != QProcess::NotRunning) {
      Later.kill();
      Later.waitForFinished();
      return -1;
    }
    return Later.exitStatus() == QProcess::NormalExit ? Later.exitCode() : -1;
  }

 private slots:
  void init() {
    Program = std::make_unique<TempDir>();
    Work = std::make_unique<TempDir>();
    Area = std::make_unique<TempDir>();
    QVERIFY(::chdir(Work->Path().c_str()) == 0);
    Messages.clear();
    Questions.clear();
    ConfirmAnswer = true;
    FolderAnswer.clear();
    auto& Seam = fq::app::Dialogs::Seam();
    Seam.Message = [this](QMessageBox::Icon Icon, const QString& Text) {
      Messages << qMakePair(Icon, Text);
    };
    Seam.Confirm = [this](const QString& Text) {
      Questions << Text;
      return ConfirmAnswer;
    };
    Seam.SaveFileName = [this](const QString&) { return SaveAnswer; };
    Seam.Folder = [this](const QString&) { return FolderAnswer; };
  }

  void cleanup() {
    ::setenv("HOME", SavedHome.constData(), 1);
    if (Main) Main->close();
    Channel.reset();
    Forms = {};
    Main = nullptr;
    fq::app::Dialogs::Seam() = {};
    QVERIFY(::chdir("/") == 0);
    Program.reset();
    Work.reset();
    Area.reset();
  }

  void startUpWithoutOptionsFile() {
    Start();
    const QStringList Expected = {
        QString::fromStdString(Separator()),
        "T Инициализация сканера...",
        "T Инициализация процедур сканирования.",
        "T Загрузка файла конфигурации.",
        "T Файл конфигураци не наиден!",
        "T Создание списка устройств.",
        "T Загрузка базы данных.",
        "T Загрузка API модулей.",
        "",
        "T Версия FerroQuill: v1.0.2",
        "T Версия ядра ZIZO: v0.01",
        "T Версия сборки: 1 June 2008",
        "T Размер базы данных: 0",
        QString::fromStdString(Separator()),
        "",
    };
    QCOMPARE(ReportLines(Main->ReportMemo), Expected);
    QVERIFY(QFileInfo::exists(QString::fromStdString(OptionsFile())));
    QVERIFY(StoredLines(OptionsFile()).contains("EXT=*.exe"));
    // The window comes up idle on the scan-area page, the results list empty.
    QCOMPARE(Main->MainPages->currentWidget(), Main->ScanPathesTab);
    QCOMPARE(Main->VersionLabel->text(), QString("v1.0.2"));
    QCOMPARE(Main->ScanBTN->text(), QString("Сканировать"));
    QCOMPARE(Main->ScanList->count(), 0);
    QCOMPARE(Main->PathList->item(0)->text(), QString("/"));
    QCOMPARE(Main->size(), QSize(709, 514));
  }

  void startUpWithOptionsAndReportFile() {
    PlantInfected("infected.exe");
    WriteOptions({"EXT=*.exe", "PATH=" + AreaCaption(), "PATH=/no/such/folder/"});
    Work->Write("FQReport.Log",
                "earlier run\r\n\xc3\xee\xf2\xee\xe2\xee\r\n");  // "Готово" in Windows-1251
    Work->Write("Other.log", "not loaded\r\n");
    Start();
    const QStringList Report = ReportLines(Main->ReportMemo);
    QCOMPARE(Report.mid(0, 5),
             QStringList({"earlier run", "Готово", QString::fromStdString(Separator()),
                          "T Инициализация сканера...", "T Инициализация процедур сканирования."}));
    QCOMPARE(Report[5], QString("T Загрузка файла конфигурации."));
    QCOMPARE(Report[6], QString("T Создание списка устройств."));
    QVERIFY(Report.contains("T Размер базы данных: 1"));
    QVERIFY(!Report.join('\n').contains("not loaded"));
    // The user folders follow the drives, with their images decided when they were read.
    const int Count = Main->PathList->count();
    QCOMPARE(Main->PathList->item(Count - 2)->text(), AreaCaption());
    QCOMPARE(Main->PathList->item(Count - 2)->data(fq::app::ImageRole).toInt(),
             int(fq::app::imgUserFolder));
    QCOMPARE(Main->PathList->item(Count - 1)->data(fq::app::ImageRole).toInt(),
             int(fq::app::imgUserFolderMissing));
  }

  // A report file too large to hold is shown from the first line within its held end, after a
  // line that says how much is left out and where the whole report is.
  void startUpWithALargeReportShowsItsEnd() {
    std::string Earlier = std::string(1 << 20, 'x') + "\r\n";
    const std::size_t Lines = fq::app::ShownReportBytes / 14;
    for (std::size_t I = 0; I < Lines; ++I)
      Earlier += "shown " + std::to_string(1000000 + I).substr(1) + "\r\n";
    const std::string ReportFile = Work->Write("FQReport.Log", Earlier);
    Start();
    const QStringList Report = ReportLines(Main->ReportMemo);
    QCOMPARE(Report.mid(0, 2),
             QStringList({"... начало отчета (1 МБ) не показано: полный отчет в файле " +
                              QString::fromStdString(ReportFile),
                          "shown 000000"}));
    QCOMPARE(Report.mid(int(Lines), 2),
             QStringList({"shown " + QString::number(1000000 + Lines - 1).mid(1),
                          QString::fromStdString(Separator())}));
  }

  void failedStartUpKeepsOptionsAndStillScans() {
    const std::string Infected = PlantInfected("infected.exe");
    WriteOptions({"EXT=*.exe", "PATH=" + AreaCaption()});
    const std::string Before = fq::test::ReadWholeFile(OptionsFile());
    MakeFifo(Work->Path() + "FQReport.Log");  // a report file that exists but cannot be read
    Start();
    const QStringList Report = ReportLines(Main->ReportMemo);
    QCOMPARE(Report.mid(0, 3),
             QStringList({"T При инициализации сканера произошла ошибка! Не удалось прочитать "
                          "файл отчета \"FQReport.Log\": это не обычный файл.",
                          "", "T Версия FerroQuill: v1.0.2"}));
    // Writers of the options file refuse to replace the user's file with defaults.
    Main->Delete1Click();
    QCOMPARE(fq::test::ReadWholeFile(OptionsFile()), Before);
    // A scan still runs to its end with the engine set up by the fallback.
    Main->StartScan(Area->Path() + "infected.exe");
    QTRY_VERIFY_WITH_TIMEOUT(Main->Core.ScanFinished(), ScanTimeoutMs);
    QCOMPARE(Rows(Main->ScanList).mid(0, 2),
             QStringList({"T  Сканирование запущено",
                          "T  Объект сканирования: " + QString::fromStdString(Infected)}));
  }

  void scanReportsInfectedCleanAndUnreadable() {
    const std::string Infected = PlantInfected("sub/infected.exe");
    Area->Write("clean.exe", "just some bytes");
    Area->Write("ignored.txt", "not in the filter");
    MakeFifo(Area->Path() + "pipe.exe");
    WriteOptions({"DISPLAYSCANFILES=ON", "EXT=*.exe", "PATH=" + AreaCaption()});
    Start();
    const int ReportBefore = ReportLines(Main->ReportMemo).size();
    ClickAreaRow(AreaCaption());
    QTest::keyClick(Main->PathList, Qt::Key_Return);  // Enter on a scan area starts its scan
    QCOMPARE(Main->MainPages->currentWidget(), Main->ScanningTab);
    QTRY_VERIFY_WITH_TIMEOUT(Main->Core.ScanFinished(), ScanTimeoutMs);
    QCOMPARE(Main->ScanProgress->text().section("   Время:", 0, 0),
             QString("Проверено: 1   Пропущено: 1   Заражено: 1"));

    const QString Dir = AreaCaption();
    QStringList Results = Rows(Main->ScanList);
    // The walk order inside the folder is the system's: compare the found lines as a set.
    const QStringList Found = Results.mid(3, 2);
    QCOMPARE(QSet<QString>(Found.begin(), Found.end()),
             QSet<QString>({"T  [Заражен - EICAR-Test ] " + QString::fromStdString(Infected),
                            "T  [Пропущен] " + Dir + "pipe.exe"}));
    Results.remove(3, 2);
    QCOMPARE(Results, QStringList({"T  Сканирование запущено", "T  Объект сканирования: " + Dir, "",
                                   "", "T  Сканирование завершено", "", "T  Файлов проверено: 1",
                                   "T  Файлов пропущено: 1", "T  Файлов заражено: 1"}));
    const int InfectedRow = RowWith("[Заражен");
    QCOMPARE(
        Main->ScanList->item(InfectedRow)->data(fq::app::KeptPathRole).toByteArray().toStdString(),
        Infected);
    QVERIFY(!Main->ScanList->item(RowWith("[Пропущен"))->data(fq::app::KeptPathRole).isValid());

    // The report holds the timed lines and one untimed line per checked file.
    const QStringList Report = ReportLines(Main->ReportMemo).mid(ReportBefore);
    QVERIFY(Report.contains(" >> Проверка файла >> " + Dir + "clean.exe"));
    QCOMPARE(Report.filter(">> Проверка файла >>").size(), 1);
    QVERIFY(Report.contains("T  Файлов заражено: 1"));
    QCOMPARE(Report.last(), QString::fromStdString(Separator()));
    QVERIFY(!Report.contains(""));

    QCOMPARE(Main->ScanBTN->text(), QString("Назад"));
    QVERIFY(Main->SaveBTN->isEnabled());
    QCOMPARE(Main->ScanFile->text(), QString("Сканирование завершено"));
    QVERIFY(Main->Core.ScanPath().empty());

    // Double click shows the row in full in the information dialog.
    QTimer::singleShot(0, this, [this] {
      QCOMPARE(Forms.InformationForm->InfoMemo->toPlainText().mid(10),
               Main->ScanList->item(RowWith("[Заражен"))->text().mid(10));
      Forms.InformationForm->accept();
    });
    ClickRow(Main->ScanList, InfectedRow);
    QTest::mouseDClick(Main->ScanList->viewport(), Qt::LeftButton, {},
                       Main->ScanList->visualItemRect(Main->ScanList->item(InfectedRow)).center());

    // Back: the scan-area page again, and with no row remembered the next click is refused.
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);
    QCOMPARE(Main->ScanBTN->text(), QString("Сканировать"));
    QCOMPARE(Main->MainPages->currentWidget(), Main->ScanPathesTab);
    QVERIFY(!Main->SaveBTN->isEnabled());
  }

  // The scan-area popup, as a right click opens it: its items in order, "Сканировать" the
  // default, and each item doing what its navigation twin or the scan button does.
  void scanAreaPopupRunsItsItems() {
    PlantInfected("keep/infected.exe");
    const QString Keep = QString::fromStdString(Area->Path() + "keep/");
    const QString Drop = QString::fromStdString(Area->MakeDir("drop"));
    WriteOptions({"EXT=*.exe", "PATH=" + Keep, "PATH=" + Drop});
    Start();
    QStringList Items;
    for (const QAction* Action : Main->PathMenu->actions())
      Items << (Action->isSeparator() ? QString("-") : Action->text());
    QCOMPARE(Items, QStringList({"Сканировать", "-", "Добавить область сканирования",
                                 "Удалить область сканирования", "-", "Обновить список"}));
    QCOMPARE(Main->PathMenu->defaultAction()->objectName(), QString("Scan1"));
    const auto Item = [this](const char* Name) {
      return Main->PathMenu->findChild<QAction*>(Name);
    };

    ClickAreaRow(Drop);
    ClickRow(Main->PathList, Main->PathList->currentRow(), Qt::RightButton);
    QTRY_VERIFY(Main->PathMenu->isVisible());
    Main->PathMenu->hide();
    Item("Delete1")->trigger();
    QVERIFY(Main->PathList->findItems(Drop, Qt::MatchExactly).isEmpty());
    Item("Reftesh1")->trigger();
    QVERIFY(Main->PathList->findItems(Drop, Qt::MatchExactly).isEmpty());
    QCOMPARE(Main->PathList->findItems(Keep, Qt::MatchExactly).size(), 1);

    ClickAreaRow(Keep);
    Item("Scan1")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(Main->Core.ScanFinished(), ScanTimeoutMs);
    QCOMPARE(Main->ScanBTN->text(), QString("Назад"));
    QVERIFY(RowWith("infected.exe") >= 0);
  }

  void noScanAreaShowsError() {
    Start();
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);
    QCOMPARE(Messages.size(), 1);
    QCOMPARE(Messages[0].first, QMessageBox::Critical);
    QCOMPARE(Messages[0].second, NoAreaText);
    QVERIFY(!Main->Core.Scanning());
    QCOMPARE(Main->ScanList->count(), 0);
    // A remembered area that has gone away is refused the same way.
    const QString Gone = QString::fromStdString(Area->MakeDir("gone"));
    WriteOptions({"PATH=" + Gone});
    Main->Core.Options.LoadOptions(OptionsFile());
    Main->Reftesh1Click();
    std::filesystem::remove(Gone.toStdString());
    ClickAreaRow(Gone);
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);
    QCOMPARE(Messages.size(), 2);
    QVERIFY(!Main->Core.Scanning());
  }

  void stopThenBackThenSecondScan() {
    // A plug-in lets five files of the big tree through and then holds the scan until it is
    // stopped, so the scan is surely still running when Stop is pressed.
    for (int Dir = 0; Dir < 4; ++Dir)
      for (int File = 0; File < 10; ++File)
        Area->Write("big/d" + std::to_string(Dir) + "/f" + std::to_string(File) + ".exe", "x");
    InstallPlugin(FQ_HOLD_PLUGIN);
    PlantInfected("small/infected.exe");
    const QString Big = QString::fromStdString(Area->Path() + "big/");
    const QString Small = QString::fromStdString(Area->Path() + "small/");
    WriteOptions({"EXT=*.exe", "PATH=" + Big, "PATH=" + Small});
    Start();

    ClickAreaRow(Big);
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Main->Core.FilesChecked(), 5, ScanTimeoutMs);
    QVERIFY(Main->Core.Scanning());
    // The counters and the time so far show while the scan runs.
    static const QRegularExpression Progress(
        "^Проверено: 5   Пропущено: 0   Заражено: 0   Время: 0:00:\\d\\d$");
    QTRY_VERIFY2(Progress.match(Main->ScanProgress->text()).hasMatch(),
                 qPrintable(Main->ScanProgress->text()));
    // Navigation to other pages has no effect while scanning.
    Main->ReportShowBTNClick();
    QCOMPARE(Main->MainPages->currentWidget(), Main->ScanningTab);

    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);  // Stop
    QCOMPARE(Main->ScanBTN->text(), QString("Назад"));
    QVERIFY(!Main->Core.Scanning());
    const QStringList AtStop = Rows(Main->ScanList);
    QCOMPARE(AtStop.last(), "T  Файлов заражено: 0");
    QCOMPARE(AtStop[AtStop.size() - 3],
             "T  Файлов проверено: " + QString::number(Main->Core.FilesChecked()));
    QCOMPARE(Main->Core.FilesChecked(), 5);
    QCOMPARE(AtStop.filter("Сканирование завершено").size(), 1);
    // Nothing of the stopped scan arrives afterwards, a queued completion included.
    QTest::qWait(300);
    QCOMPARE(Rows(Main->ScanList), AtStop);

    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);  // Back
    QCOMPARE(Main->MainPages->currentWidget(), Main->ScanPathesTab);
    ScanArea(Small);
    QCOMPARE(Rows(Main->ScanList).first(), QString("T  Сканирование запущено"));
    QVERIFY(Rows(Main->ScanList).contains("T  Файлов заражено: 1"));
    QCOMPARE(Rows(Main->ScanList).filter("Сканирование завершено").size(), 1);
    // The report keeps both runs.
    QCOMPARE(ReportLines(Main->ReportMemo).filter("Сканирование запущено").size(), 2);
  }

  void deleteInfectedFile() {
    // A name that is not UTF-8 must still be the file that is deleted.
    const std::string Infected = PlantInfected("bad\xff name.exe");
    const std::string Missing = Area->Write("gone.exe", fq::test::EicarTestString());
    WriteOptions({"EXT=*.exe", "PATH=" + AreaCaption()});
    Start();
    ScanArea(AreaCaption());
    QCOMPARE(Main->Core.FilesInfected(), 2);

    const int Row = RowWith("bad");
    ClickRow(Main->ScanList, Row, Qt::RightButton);
    QVERIFY(Main->Del->isVisible());
    Main->DelMenu->hide();

    ConfirmAnswer = false;
    Main->Del->trigger();
    QVERIFY(std::filesystem::exists(Infected));
    QCOMPARE(Main->ScanList->item(Row)->data(fq::app::ImageRole).toInt(),
             int(fq::app::imgInfected));

    ConfirmAnswer = true;
    Main->Del->trigger();
    QVERIFY(!std::filesystem::exists(Infected));
    QCOMPARE(Main->ScanList->item(Row)->data(fq::app::ImageRole).toInt(), int(fq::app::imgDeleted));
    QVERIFY(Main->ReportMemo->LineTexts().join('\n').contains(" Удален пользователем >> "));
    ClickRow(Main->ScanList, Row, Qt::RightButton);
    QVERIFY(!Main->Del->isVisible());

    // A file that can no longer be deleted: a report line, a warning, the row unchanged.
    std::filesystem::remove(Missing);
    const int Other = RowWith("gone.exe");
    ClickRow(Main->ScanList, Other, Qt::RightButton);
    QVERIFY(Main->Del->isVisible());
    Main->DelMenu->hide();
    Main->Del->trigger();
    QVERIFY(ReportLines(Main->ReportMemo)
                .contains("T Ошибка при удалении >>" + QString::fromStdString(Missing)));
    QCOMPARE(Messages.size(), 1);
    QCOMPARE(Messages[0].first, QMessageBox::Warning);
    QCOMPARE(Main->ScanList->item(Other)->data(fq::app::ImageRole).toInt(),
             int(fq::app::imgInfected));

    // Information and skipped rows offer nothing.
    ClickRow(Main->ScanList, 0, Qt::RightButton);
    QVERIFY(!Main->Del->isVisible());
  }

  // Ctrl+A selects every row; the popup offers both actions, and "Поместить в карантин" moves
  // the infected files after one question, passing the other rows over.
  void quarantineEverySelectedRowFromThePopup() {
    const QList<int> Infected = ScanThreeInfected();
    QCOMPARE(Main->Core.FilesInfected(), 3);
    QVERIFY(PopupOffersActions(Infected[0]));
    QCOMPARE(Main->Quarantine->text(), QString("Поместить в карантин"));
    QVERIFY(!PopupOffersActions(0));  // an information row alone

    Main->ScanList->setFocus();
    QTest::keyClick(Main->ScanList, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Main->ScanList->selectedItems().size(), Main->ScanList->count());
    QVERIFY(PopupOffersActions(Infected[1]));
    QCOMPARE(Main->ScanList->selectedItems().size(), Main->ScanList->count());
    Main->Quarantine->trigger();
    QCOMPARE(Questions,
             QStringList{"Вы уверены, что хотите поместить в карантин зараженные файлы (3)?"});
    QStringList Expected;
    for (const char* Name : {"a.exe", "b.exe", "c.exe"}) {
      QVERIFY(!std::filesystem::exists(Area->Path() + Name));
      Expected << "T Помещен в карантин >> " + AreaCaption() + Name;
    }
    QStringList Lines = ReportLines(Main->ReportMemo).filter("Помещен в карантин");
    Lines.sort();
    QCOMPARE(Lines, Expected);
    for (const int Row : Infected) QCOMPARE(ImageOf(Row), int(fq::app::imgQuarantined));
    QCOMPARE(Stored().size(), 3u);
    QVERIFY(Messages.isEmpty());
    QVERIFY(!PopupOffersActions(Infected[0]));  // nothing infected is left
  }

  // Ctrl and Shift clicks build the selection; delete asks once with the count, and a single
  // infected row in it asks the question of one file.
  void deleteSeveralRowsWithCtrlAndShift() {
    const QList<int> Infected = ScanThreeInfected();
    ClickRow(Main->ScanList, Infected[0]);
    ClickRowWith(Main->ScanList, Infected[2], Qt::ControlModifier);
    QCOMPARE(Main->ScanList->selectedItems().size(), 2);
    ConfirmAnswer = false;
    Main->DelMenuPopup();
    Main->Del->trigger();
    QCOMPARE(Questions, QStringList{"Вы уверены, что хотите удалить зараженные файлы (2)?"});

    // One infected row among plain ones: the question of one file, as before.
    Questions.clear();
    ClickRow(Main->ScanList, 0);
    ClickRowWith(Main->ScanList, Infected[1], Qt::ControlModifier);
    Main->Del->trigger();
    QCOMPARE(Questions, QStringList{"Вы уверены что хотите удалить этот файл?"});

    // Shift: the range from the first row to the last takes all three.
    ConfirmAnswer = true;
    Questions.clear();
    ClickRow(Main->ScanList, 0);
    ClickRowWith(Main->ScanList, Main->ScanList->count() - 1, Qt::ShiftModifier);
    QCOMPARE(Main->ScanList->selectedItems().size(), Main->ScanList->count());
    Main->Del->trigger();
    QCOMPARE(Questions, QStringList{"Вы уверены, что хотите удалить зараженные файлы (3)?"});
    for (const int Row : Infected) QCOMPARE(ImageOf(Row), int(fq::app::imgDeleted));
    QCOMPARE(ReportLines(Main->ReportMemo).filter("Удален пользователем >> ").size(), 3);
    for (const char* Name : {"a.exe", "b.exe", "c.exe"})
      QVERIFY(!std::filesystem::exists(Area->Path() + Name));
  }

  // A file that cannot be moved stays, its row stays infected, and the box says why.
  void aFailedQuarantineSaysWhy() {
    const QList<int> Infected = ScanThreeInfected();
    Program->Write("Quarantine", "a file where the folder belongs");
    ClickRow(Main->ScanList, Infected[0]);
    Main->Quarantine->trigger();
    QVERIFY(std::filesystem::exists(Area->Path() + "a.exe"));
    QCOMPARE(ImageOf(Infected[0]), int(fq::app::imgInfected));
    QCOMPARE(Messages.size(), 1);
    QCOMPARE(Messages[0].first, QMessageBox::Critical);
    QCOMPARE(Messages[0].second, "Не удалось поместить в карантин файл \"" + AreaCaption() +
                                     "a.exe\": на месте папки карантина находится файл: " +
                                     QString::fromStdString(Program->Path()) + "Quarantine.");
    QVERIFY(ReportLines(Main->ReportMemo).last().startsWith("T Ошибка при помещении в карантин: "));
  }

  // The page lists the store (after a restart too); the buttons follow the selection; restore
  // to the original place, into a chosen folder, asking before a file is replaced; delete for
  // good after a question; a damaged entry is listed with its reason and can only be deleted.
  void quarantinePageRestoresAndDeletes() {
    const QList<int> Infected = ScanThreeInfected();
    Main->ScanList->selectAll();
    Main->Quarantine->trigger();
    QCOMPARE(Stored().size(), 3u);
    Main->close();
    Forms = {};
    Start();

    ShowQuarantinePage();
    QTreeWidget* List = Main->QuarantineList;
    QCOMPARE(List->topLevelItemCount(), 3);
    QCOMPARE(List->headerItem()->text(0), QString("Имя"));
    QCOMPARE(List->headerItem()->text(1), QString("Исходный путь"));
    QCOMPARE(List->headerItem()->text(2), QString("Вирус"));
    QCOMPARE(List->headerItem()->text(3), QString("Дата"));
    const int A = QuarantineRowNamed("a.exe");
    QVERIFY(A >= 0);
    QCOMPARE(List->topLevelItem(A)->text(1), AreaCaption() + "a.exe");
    QCOMPARE(List->topLevelItem(A)->text(2), QString("EICAR-Test"));
    QCOMPARE(List->topLevelItem(A)->text(3).size(), 19);
    QCOMPARE(QuarantineButtons(), (QList<bool>{false, false, false}));
    QCOMPARE(Main->RestoreBTN->text(), QString("Восстановить"));
    QCOMPARE(Main->RestoreToBTN->text(), QString("Восстановить в..."));
    QCOMPARE(Main->QuarantineDeleteBTN->text(), QString("Удалить"));

    // "Восстановить": a.exe goes back; b.exe's place is taken, the user keeps his file first.
    Area->Write("b.exe", "the user's b.exe");
    Questions.clear();
    ClickQuarantineRow(A);
    ClickQuarantineRow(QuarantineRowNamed("b.exe"), Qt::ControlModifier);
    QCOMPARE(QuarantineButtons(), (QList<bool>{true, true, true}));
    ConfirmAnswer = false;
    QTest::mouseClick(Main->RestoreBTN, Qt::LeftButton);
    QCOMPARE(Questions,
             QStringList{"Файл \"" + AreaCaption() + "b.exe\" уже существует. Заменить его?"});
    QCOMPARE(fq::test::ReadWholeFile(Area->Path() + "a.exe"), fq::test::EicarTestString());
    QCOMPARE(fq::test::ReadWholeFile(Area->Path() + "b.exe"), std::string("the user's b.exe"));
    QVERIFY(ReportLines(Main->ReportMemo)
                .contains("T Восстановлен из карантина >> " + AreaCaption() + "a.exe"));
    QCOMPARE(List->topLevelItemCount(), 2);
    QCOMPARE(QuarantineButtons(), (QList<bool>{false, false, false}));

    // Asked again, the user replaces it.
    ConfirmAnswer = true;
    ClickQuarantineRow(QuarantineRowNamed("b.exe"));
    QTest::mouseClick(Main->RestoreBTN, Qt::LeftButton);
    QCOMPARE(fq::test::ReadWholeFile(Area->Path() + "b.exe"), fq::test::EicarTestString());
    QCOMPARE(List->topLevelItemCount(), 1);

    // "Восстановить в...": the folder the dialog gives.
    const std::string Target = Work->MakeDir("restored");
    FolderAnswer = QString::fromStdString(Target);
    ClickQuarantineRow(QuarantineRowNamed("c.exe"));
    QTest::mouseClick(Main->RestoreToBTN, Qt::LeftButton);
    QCOMPARE(fq::test::ReadWholeFile(Target + "c.exe"), fq::test::EicarTestString());
    QVERIFY(!std::filesystem::exists(Area->Path() + "c.exe"));
    QVERIFY(ReportLines(Main->ReportMemo)
                .contains("T Восстановлен из карантина >> " + QString::fromStdString(Target) +
                          "c.exe"));
    QCOMPARE(List->topLevelItemCount(), 0);
    QVERIFY(Messages.isEmpty());
    Q_UNUSED(Infected);
  }

  void quarantinePageListsDamagedEntries() {
    ScanThreeInfected();
    Main->ScanList->selectAll();
    Main->Quarantine->trigger();
    const std::vector<fq::TQuarantineEntry> Entries = Stored();
    QCOMPARE(Entries.size(), 3u);
    std::filesystem::resize_file(Program->Path() + "Quarantine/" + Entries[0].Id + ".qinfo", 3);

    ShowQuarantinePage();
    QTreeWidget* List = Main->QuarantineList;
    QCOMPARE(List->topLevelItemCount(), 3);
    const int Damaged = QuarantineRowNamed(QString::fromStdString(Entries[0].Id));
    QVERIFY(Damaged >= 0);
    QVERIFY(List->topLevelItem(Damaged)->text(2).startsWith("Повреждена: "));
    QCOMPARE(List->topLevelItem(Damaged)->data(0, fq::app::ImageRole).toInt(),
             int(fq::app::imgSkipped));
    ClickQuarantineRow(Damaged);
    QCOMPARE(QuarantineButtons(), (QList<bool>{false, false, true}));

    // Two selected, one question; the entries go for good.
    ClickQuarantineRow(Damaged == 0 ? 1 : 0, Qt::ControlModifier);
    Questions.clear();
    QTest::mouseClick(Main->QuarantineDeleteBTN, Qt::LeftButton);
    QCOMPARE(Questions,
             QStringList{"Удалить из карантина файлы (2)? Восстановить их будет невозможно."});
    QCOMPARE(List->topLevelItemCount(), 1);
    QCOMPARE(Stored().size(), 1u);
    QCOMPARE(ReportLines(Main->ReportMemo).filter("T Удален из карантина >> ").size(), 2);
    QVERIFY(ReportLines(Main->ReportMemo)
                .contains("T Удален из карантина >> " + QString::fromStdString(Entries[0].Id)));
  }

  void saveResults() {
    PlantInfected("infected.exe");
    WriteOptions({"EXT=*.exe", "PATH=" + AreaCaption()});
    Start();
    SaveAnswer = QString::fromStdString(Work->Path() + "empty.log");
    QTest::mouseClick(Main->SaveBTN, Qt::LeftButton);
    QCOMPARE(fq::test::ReadWholeFile(Work->Path() + "empty.log"), std::string());

    ScanArea(AreaCaption());
    SaveAnswer = QString::fromStdString(Work->Path() + "results.log");
    QTest::mouseClick(Main->SaveBTN, Qt::LeftButton);
    QCOMPARE(StoredLines(Work->Path() + "results.log"), Rows(Main->ScanList));

    SaveAnswer.clear();  // cancelled
    QTest::mouseClick(Main->SaveBTN, Qt::LeftButton);
    SaveAnswer = QString::fromStdString(Work->Path() + "no/such/folder/r.log");
    QTest::mouseClick(Main->SaveBTN, Qt::LeftButton);
    QCOMPARE(Messages.size(), 1);
    QCOMPARE(Messages[0].first, QMessageBox::Critical);
  }

  void autoSaveAfterScanAndAtClose() {
    PlantInfected("infected.exe");
    const std::string ReportFile = Work->Path() + "auto.log";
    WriteOptions({"AUTOSAVEREPORT=ON", "AUTOSAVEREPORTTO=" + QString::fromStdString(ReportFile),
                  "EXT=*.exe", "PATH=" + AreaCaption()});
    Start();
    ScanArea(AreaCaption());
    // Saved by a worker thread: the window does not wait for the disk.
    QTRY_COMPARE(StoredLines(ReportFile), ReportLines(Main->ReportMemo));
    QCOMPARE(StoredLines(ReportFile).last(), QString::fromStdString(Separator()));
    // A second scan adds to the report after the first save took its share of the lines.
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);  // Back
    ScanArea(AreaCaption());
    QTRY_COMPARE(StoredLines(ReportFile), ReportLines(Main->ReportMemo));
    QCOMPARE(StoredLines(ReportFile).filter("Сканирование запущено").size(), 2);

    Main->ReportShowBTNClick();
    QCOMPARE(Main->MainPages->currentWidget(), Main->ReportTab);
    std::filesystem::remove(ReportFile);
    QTest::mouseClick(Main->ExitBTN, Qt::LeftButton);
    QVERIFY(!Main->isVisible());
    QCOMPARE(StoredLines(ReportFile), ReportLines(Main->ReportMemo));
  }

  void addAndRemoveUserFolders() {
    const QString A = QString::fromStdString(Area->MakeDir("A"));
    const QString B = QString::fromStdString(Area->MakeDir("B"));
    const QString C = QString::fromStdString(Area->MakeDir("C"));
    const QString New = QString::fromStdString(Area->MakeDir("New"));
    WriteOptions({"EXT=*.exe", "PATH=" + A, "PATH=" + B, "PATH=" + C});
    SetHome(Area->Path());
    Start();
    const int Drives = Main->PathList->count() - 3;

    // Add a folder through the dialog: pick it in the tree, then "Принять".
    fq::app::TAddUserPathForm* Dialog = Forms.AddUserPathForm;
    bool Checked = false;
    QTimer::singleShot(0, this, [&] {
      QVERIFY(Dialog->isVisible());
      QVERIFY(!Dialog->ApplyBTN->isEnabled());
      const QString Folder = New.chopped(1);
      QTRY_VERIFY(Dialog->FolderIndex(Folder).isValid());
      const QModelIndex Index = Dialog->FolderIndex(Folder);
      Dialog->ShellTreeView->scrollTo(Index);
      QTRY_VERIFY(Dialog->ShellTreeView->visualRect(Index).isValid());
      QTest::mouseClick(Dialog->ShellTreeView->viewport(), Qt::LeftButton, {},
                        Dialog->ShellTreeView->visualRect(Index).center());
      QCOMPARE(Dialog->SelectedCaption(), New);
      QVERIFY(Dialog->ApplyBTN->isEnabled());
      QTest::mouseClick(Dialog->ApplyBTN, Qt::LeftButton);
      Checked = true;
    });
    QTest::mouseClick(Main->NavPane->findChild<QToolButton*>("AddAreaItem"), Qt::LeftButton);
    QVERIFY(Checked);
    QVERIFY(!Dialog->isVisible());
    QCOMPARE(Rows(Main->PathList).mid(Drives), QStringList({A, B, C, New}));
    QCOMPARE(StoredLines(OptionsFile()).filter("PATH="),
             QStringList({"PATH=" + A, "PATH=" + B, "PATH=" + C, "PATH=" + New}));

    // Remove A: B, C and the new folder stay, in the list, the options and after a refresh.
    ClickAreaRow(A);
    QTest::mouseClick(Main->NavPane->findChild<QToolButton*>("DeleteAreaItem"), Qt::LeftButton);
    QCOMPARE(Rows(Main->PathList).mid(Drives), QStringList({B, C, New}));
    QCOMPARE(Rows(Forms.OptionsForm->PathList), QStringList({B, C, New}));
    QCOMPARE(StoredLines(OptionsFile()).filter("PATH="),
             QStringList({"PATH=" + B, "PATH=" + C, "PATH=" + New}));
    QTest::mouseClick(Main->NavPane->findChild<QToolButton*>("RefreshAreasItem"), Qt::LeftButton);
    QCOMPARE(Rows(Main->PathList).mid(Drives), QStringList({B, C, New}));

    // A drive row removes nothing, yet the options file is written again.
    Program->Write("Options.ini", "EXT=*.exe\r\n");
    ClickAreaRow("/");
    Main->Delete1Click();
    QCOMPARE(Main->PathList->count(), Drives + 3);
    QCOMPARE(StoredLines(OptionsFile()).filter("PATH=").size(), 3);
  }

  void commandLineScan() {
    const std::string Infected = PlantInfected("infected.exe");
    Forms = fq::app::CreateForms(Program->Path());
    Main = Forms.MainForm.get();
    Main->InitScannerKernel();
    Main->StartScan(Area->Path() + "does-not-exist");
    QVERIFY(!Main->Core.Scanning());
    QCOMPARE(Main->ScanList->count(), 0);

    std::string Folder = Area->Path();
    Folder.pop_back();
    Main->StartScan(Folder);
    QVERIFY(Main->Core.Scanning());
    Main->show();  // the scanning page stays in front when the window first shows
    QCOMPARE(Main->MainPages->currentWidget(), Main->ScanningTab);
    QTRY_VERIFY_WITH_TIMEOUT(Main->Core.ScanFinished(), ScanTimeoutMs);
    QCOMPARE(Rows(Main->ScanList)[1], "T  Объект сканирования: " + AreaCaption());
    QVERIFY(Rows(Main->ScanList)
                .contains("T  [Заражен - EICAR-Test ] " + QString::fromStdString(Infected)));
  }

  // The options dialog's tab "Базы сигнатур": an update from a bundle picked in the file
  // dialog, then the previous set back; each time the next scan uses the set on disk, the
  // report says so and the tab shows the sets with the buttons enabled accordingly.
  void signaturesAreUpdatedAndRolledBackFromTheOptionsDialog() {
    PlantInfected("infected.exe");
    WriteOptions({"EXT=*.exe", "PATH=" + AreaCaption()});
    Start();
    TempDir Source;
    const std::string Bundle = fq::test::WriteOtherBundle(Source, "2027.1");
    QString Filter;
    fq::app::Dialogs::Seam().OpenFileName = [&](const QString& Asked) {
      Filter = Asked;
      return QString::fromStdString(Bundle);
    };
    fq::app::TOptionsForm* Options = Forms.OptionsForm;
    // Opens the dialog, shows the tab, clicks Button and closes; the tab's texts and states
    // before and after the click.
    const auto ClickInTab = [&](QPushButton* fq::app::TOptionsForm::*Button) {
      QStringList Seen;
      QTimer::singleShot(0, this, [&] {
        Options->OptionsPages->setCurrentWidget(Options->TabSheet6);
        const auto Note = [&] {
          Seen << Options->SignatureSetLabel->text()
               << QString::number(Options->UpdateSignaturesBTN->isEnabled())
               << QString::number(Options->RollBackSignaturesBTN->isEnabled());
        };
        Note();
        QTest::mouseClick(Options->*Button, Qt::LeftButton);
        Note();
        Options->CanselBTN->click();
      });
      Main->OptionsShowBTNClick();
      return Seen;
    };
    const QString Plain = "Установленные базы: без версии (не из пакета)";
    const QString Installed = "Установленные базы: версия 2027.1 от 2027-01-04 10:55 UTC";
    QCOMPARE(ClickInTab(&fq::app::TOptionsForm::UpdateSignaturesBTN),
             (QStringList{Plain + "\nПрежние базы: нет", "1", "0",
                          Installed + "\nПрежние базы: без версии (не из пакета)", "1", "1"}));
    QCOMPARE(Filter, QString("Пакет баз FerroQuill (*.fqb)"));
    QVERIFY(Messages.isEmpty());
    QCOMPARE(ReportLines(Main->ReportMemo).last(),
             "T Базы сигнатур обновлены из файла \"" + QString::fromStdString(Bundle) +
                 "\": версия 2027.1 от 2027-01-04 10:55 UTC, записей загружено: 1.");
    QVERIFY(std::filesystem::exists(Program->Path() + "DataBases/manifest"));
    QVERIFY(std::filesystem::exists(Program->Path() + "DataBases.previous/test.av"));
    ScanArea(AreaCaption());
    QCOMPARE(Main->Core.FilesInfected(), 0);
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);  // back

    QCOMPARE(ClickInTab(&fq::app::TOptionsForm::RollBackSignaturesBTN),
             (QStringList{Installed + "\nПрежние базы: без версии (не из пакета)", "1", "1",
                          Plain + "\nПрежние базы: версия 2027.1 от 2027-01-04 10:55 UTC", "1",
                          "1"}));
    QCOMPARE(ReportLines(Main->ReportMemo).last(),
             QString("T Возвращены прежние базы сигнатур, записей загружено: 1."));
    QVERIFY(!std::filesystem::exists(Program->Path() + "DataBases/manifest"));
    ScanArea(AreaCaption());
    QCOMPARE(Main->Core.FilesInfected(), 1);
  }

  // A type-1002 plug-in asks for a second folder scan at the start of the first one; the
  // request reaches the window through OnScanStart once the first scan has completed, and the
  // window runs it like its own: fresh results, the plug-in's folder as the target.
  void pluginRequestedScanReachesTheWindow() {
    const std::string Infected = PlantInfected("queued/infected.exe");
    Area->Write("first/clean.exe", "just some bytes");
    const std::string Queued = Area->Path() + "queued/";
    ::setenv("FQ_TEST_QUEUED_DIR", Queued.c_str(), 1);
    InstallPlugin(FQ_QUEUE_PLUGIN);
    const QString First = AreaCaption() + "first/";
    WriteOptions({"EXT=*.exe", "PATH=" + First});
    Start();
    ClickAreaRow(First);
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(
        Rows(Main->ScanList).contains("T  Объект сканирования: " + QString::fromStdString(Queued)),
        qPrintable(ReportLines(Main->ReportMemo).join("\n")), ScanTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(Main->Core.ScanFinished(), ScanTimeoutMs);
    ::unsetenv("FQ_TEST_QUEUED_DIR");

    const QStringList Results = Rows(Main->ScanList);
    QCOMPARE(Results.mid(0, 2),
             QStringList({"T  Сканирование запущено",
                          "T  Объект сканирования: " + QString::fromStdString(Queued)}));
    QVERIFY(Results.contains("T  [Заражен - EICAR-Test ] " + QString::fromStdString(Infected)));
    QVERIFY(Results.contains("T  Файлов заражено: 1"));
    // Both scans are in the report, the first one complete before the second starts.
    const QStringList Report = ReportLines(Main->ReportMemo);
    const int FirstTarget = Report.indexOf("T  Объект сканирования: " + First);
    const int SecondTarget =
        Report.indexOf("T  Объект сканирования: " + QString::fromStdString(Queued));
    QVERIFY(FirstTarget >= 0 && SecondTarget > FirstTarget);
    QVERIFY(
        Report.mid(FirstTarget, SecondTarget - FirstTarget).contains("T  Сканирование завершено"));
  }

  void helpAndAbout() {
    Start();
    QList<QUrl> Opened;
    Main->OpenDocument = [&Opened](const QUrl& Url) {
      Opened << Url;
      return true;
    };
    QToolButton* Help = Main->NavPane->findChild<QToolButton*>("HelpBTN");
    QTest::mouseClick(Help, Qt::LeftButton);
    QCOMPARE(Messages.size(), 1);
    QCOMPARE(Messages[0].second, QString("Файл помощи не найден!"));
    QVERIFY(Opened.isEmpty());

    Program->Write("Help.htm", "<html></html>");
    QTest::mouseClick(Help, Qt::LeftButton);
    const QString HelpFile = QString::fromStdString(Program->Path() + "Help.htm");
    QCOMPARE(Opened, QList<QUrl>({QUrl::fromLocalFile(HelpFile)}));
    QCOMPARE(Messages.size(), 1);
    // No program to open it: the user is told where the page is.
    Main->OpenDocument = [](const QUrl&) { return false; };
    QTest::mouseClick(Help, Qt::LeftButton);
    QCOMPARE(Messages.size(), 2);
    QVERIFY2(Messages[1].second.endsWith(HelpFile), qPrintable(Messages[1].second));
    QVERIFY(!WithoutFileNames(Messages[1].second).contains(QRegularExpression("[A-Za-z]")));

    for (int Time = 0; Time < 2; ++Time) {
      QString Shown;
      QTimer::singleShot(0, this, [&] {
        Shown = Forms.AboutForm->Label1->text();
        Forms.AboutForm->accept();
      });
      QTest::mouseClick(Main->NavPane->findChild<QToolButton*>("AboutBTN"), Qt::LeftButton);
      QCOMPARE(Shown, QString("v1.0.2"));
    }
  }

  // Without a mouse: Tab reaches the navigation pane, the arrows move inside it and show the
  // focus, Enter and Space open what a click opens, Esc closes the dialog, and the pane is one
  // tab stop.
  void keyboardDrivesTheNavigationPane() {
    Start();
    QVERIFY(QTest::qWaitForWindowActive(Main));
    auto* Report = Main->NavPane->findChild<QToolButton*>("ReportShowBTN");
    auto* Options = Main->NavPane->findChild<QToolButton*>("OptionsShowBTN");
    const auto InPane = [this] { return Main->NavPane->isAncestorOf(QApplication::focusWidget()); };
    Main->PathList->setFocus();
    for (int Tab = 0; Tab < 20 && !InPane(); ++Tab)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(InPane());

    // From the first group's header, "Отчет" is the sixth stop down.
    const QImage Unfocused = Report->grab().toImage();
    for (int Step = 0; Step < 6; ++Step) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), Report);
    QVERIFY(Report->grab().toImage() != Unfocused);
    QTest::keyClick(Report, Qt::Key_Return);
    QCOMPARE(Main->MainPages->currentWidget(), Main->ReportTab);

    QTest::keyClick(Report, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), Options);
    bool OptionsShown = false;
    QTimer::singleShot(0, this, [&] {
      OptionsShown = Forms.OptionsForm->isVisible();
      QWidget* Focused = Forms.OptionsForm->focusWidget();
      QTest::keyClick(Focused ? Focused : Forms.OptionsForm, Qt::Key_Escape);
    });
    QTest::keyClick(Options, Qt::Key_Space);
    QVERIFY(OptionsShown);
    QVERIFY(!Forms.OptionsForm->isVisible());

    // Back in the window (the offscreen platform has no window manager to activate it) the
    // focus is where it was; Tab leaves the pane at once, and Shift+Tab comes back to the item
    // that had the focus.
    Main->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), Main);
    QCOMPARE(QApplication::focusWidget(), Options);
    QTest::keyClick(Options, Qt::Key_Tab);
    QVERIFY(!InPane());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Options);
  }

  // After a scan the report page opens at the start of its lines, with the latest lines in
  // sight; whole lines can be selected and copied.
  void reportOpensAtLineStarts() {
    WriteOptions({"EXT=*.exe", "PATH=" + AreaCaption()});
    fq::test::WriteEicarDataBase(*Program);
    Area->Write("clean.exe", "just some bytes");
    Start();
    ScanArea(AreaCaption());
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);  // Back
    QTest::mouseClick(Main->NavPane->findChild<QToolButton*>("ReportShowBTN"), Qt::LeftButton);
    QCOMPARE(Main->MainPages->currentWidget(), Main->ReportTab);
    QApplication::processEvents();
    const QScrollBar* Across = Main->ReportMemo->horizontalScrollBar();
    QVERIFY2(Across->maximum() > 0, "the separator is wider than the view");
    QCOMPARE(Across->value(), 0);
    const QScrollBar* Down = Main->ReportMemo->verticalScrollBar();
    QCOMPARE(Down->value(), Down->maximum());

    Main->ReportMemo->verticalScrollBar()->setValue(0);
    QWidget* Lines = Main->ReportMemo->viewport();
    const int Height = Main->ReportMemo->fontMetrics().lineSpacing();
    QTest::mouseClick(Lines, Qt::LeftButton, {}, QPoint(20, 4 + Height / 2));
    QTest::mouseClick(Lines, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 4 + Height * 3 / 2));
    QTest::keySequence(Main->ReportMemo, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), Main->ReportMemo->LineTexts().mid(0, 2).join('\n'));
  }

  // A long report from earlier runs comes first, line for line, and goes back to the file
  // unchanged by the automatic save at close.
  void largeReportFileRoundTrips() {
    std::string Earlier;
    QStringList Expected;
    for (int Line = 0; Line < 20000; ++Line) {
      const QString Text = QString("строка %1 ").arg(Line) + QString(Line % 97, 'x');
      Expected << Text;
      Earlier += fq::platform::Utf8ToCp1251(Text.toStdString()) + "\r\n";
    }
    const std::string ReportFile = Work->Write("FQReport.Log", Earlier);
    WriteOptions({"AUTOSAVEREPORT=ON", "AUTOSAVEREPORTTO=" + QString::fromStdString(ReportFile)});
    Start();
    const QStringList Report = Main->ReportMemo->LineTexts();
    QCOMPARE(Report.size(), Expected.size() + 14);
    QCOMPARE(Report.mid(0, Expected.size()), Expected);
    Main->close();
    QCOMPARE(StoredLines(ReportFile), ReportLines(Main->ReportMemo));
  }

  // Error boxes say in Russian what failed; only the file names are left as they are.
  void errorBoxesAreRussian_data() {
    QTest::addColumn<int>("Fault");
    QTest::newRow("options file gone") << 0;
    QTest::newRow("options file replaced by a folder") << 1;
    QTest::newRow("options file replaced by a FIFO") << 2;
    QTest::newRow("options saved where a folder is") << 3;
    QTest::newRow("results saved into a missing folder") << 4;
  }

  void errorBoxesAreRussian() {
    QFETCH(int, Fault);
    Start();
    if (Fault < 4) std::filesystem::remove(OptionsFile());
    if (Fault == 1 || Fault == 3) std::filesystem::create_directory(OptionsFile());
    if (Fault == 2) MakeFifo(OptionsFile());
    if (Fault < 3) Main->OptionsShowBTNClick();
    if (Fault == 3) Forms.OptionsForm->ApplyBTN->click();
    if (Fault == 4) {
      SaveAnswer = QString::fromStdString(Work->Path() + "no/such/folder/r.log");
      QTest::mouseClick(Main->SaveBTN, Qt::LeftButton);
    }
    QCOMPARE(Messages.size(), 1);
    QCOMPARE(Messages[0].first, QMessageBox::Critical);
    QVERIFY2(!WithoutFileNames(Messages[0].second).contains(QRegularExpression("[A-Za-z]")),
             qPrintable(Messages[0].second));
  }

  // A start-up that failed before the database stage still loads the signatures, so a scan
  // finds what they name; one whose database stayed incomplete refuses to scan.
  // The error line says why: the failing file and the file system's answer.
  void scanAfterFailedStartUp_data() {
    QTest::addColumn<int>("Fault");
    QTest::addColumn<bool>("Refused");
    QTest::addColumn<QString>("Reason");
    const QString Options = "Не удалось прочитать файл настроек \"%1Options.ini\": ";
    QTest::newRow("options file is a FIFO") << 0 << false << Options + "это не обычный файл.";
    QTest::newRow("options file is a folder")
        << 1 << false << "Не удалось сохранить настройки в файл \"%1Options.ini\": это папка.";
    QTest::newRow("options file links to /dev/zero")
        << 2 << false << Options + "это не обычный файл.";
    QTest::newRow("a signature file cannot be read")
        << 3 << true
        << "Не удалось загрузить файл сигнатур \"%1DataBases/unreadable.av\": это не обычный файл.";
  }

  void scanAfterFailedStartUp() {
    QFETCH(int, Fault);
    QFETCH(bool, Refused);
    QFETCH(QString, Reason);
    const std::string Infected = PlantInfected("infected.exe");
    if (Fault == 0) MakeFifo(OptionsFile());
    if (Fault == 1) std::filesystem::create_directory(OptionsFile());
    if (Fault == 2) std::filesystem::create_symlink("/dev/zero", OptionsFile());
    if (Fault == 3) MakeFifo(Program->Path() + "DataBases/unreadable.av");
    Start();
    const QString Line = "T При инициализации сканера произошла ошибка! " +
                         Reason.arg(QString::fromStdString(Program->Path()));
    QVERIFY2(ReportLines(Main->ReportMemo).contains(Line),
             qPrintable(ReportLines(Main->ReportMemo).join('\n')));
    Main->StartScan(Infected);
    if (Refused) {
      QVERIFY(!Main->Core.Scanning());
      QCOMPARE(Messages.size(), 1);
      QCOMPARE(Messages[0].first, QMessageBox::Critical);
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(Main->Core.ScanFinished(), ScanTimeoutMs);
    QCOMPARE(Main->Core.FilesInfected(), 1);
  }

  // The add-folder tree starts at the home folder, offers the drives of the scan-area list
  // but no pseudo file system, shows folder icons, hidden folders on request, and takes a
  // folder chosen by keyboard.
  void addFolderTree() {
    Area->MakeDir("visible/inner");
    Area->MakeDir(".hidden");
    SetHome(Area->Path());
    Start();
    fq::app::TAddUserPathForm* Dialog = Forms.AddUserPathForm;
    QTreeView* Tree = Dialog->ShellTreeView;
    const auto Names = [Tree] {
      QStringList Found;
      for (int Row = 0; Row < Tree->model()->rowCount(Tree->rootIndex()); ++Row)
        Found << Tree->model()->index(Row, 0, Tree->rootIndex()).data().toString();
      Found.sort();
      return Found;
    };
    bool Checked = false;
    QTimer::singleShot(0, this, [&] {
      const QString Home = AreaCaption().chopped(1);
      QCOMPARE(Dialog->RootBox->currentData().toString(), Home);
      QCOMPARE(Dialog->RootBox->itemData(1).toString(), QString("/"));
      QCOMPARE(Tree->rootIndex(), Dialog->FolderIndex(Home));
      QTRY_COMPARE(Names(), QStringList({"visible"}));
      const QModelIndex Visible = Tree->model()->index(0, 0, Tree->rootIndex());
      QVERIFY(!Visible.data(Qt::DecorationRole).value<QIcon>().isNull());
      Dialog->ShowHiddenBox->click();
      QTRY_COMPARE(Names(), QStringList({".hidden", "visible"}));

      Tree->setFocus();
      QTest::keyClick(Tree, Qt::Key_Down);
      QVERIFY(Tree->currentIndex().isValid());
      QVERIFY(Dialog->ApplyBTN->isEnabled());

      QTest::keyClick(Dialog->RootBox, Qt::Key_Down);  // the drive "/"
      QCOMPARE(Tree->rootIndex(), Dialog->FolderIndex("/"));
      QTRY_VERIFY(Names().contains("usr"));
      QVERIFY(!Names().contains("proc"));
      QVERIFY(!Names().contains("sys"));
      Dialog->reject();
      Checked = true;
    });
    Main->Addfolder1Click();
    QVERIFY(Checked);
  }

  // A results file whose path is 70,000 characters long: the real error box shows the path cut
  // in the middle, so the box stays readable and inside the screen.
  void aBoxShowsAHugePathCutInTheMiddle() {
    fq::test::WriteEicarDataBase(*Program);
    WriteOptions({"EXT=*.exe", "PATH=" + AreaCaption()});
    Start();
    ScanArea(AreaCaption());
    std::string Huge = Area->Path() + "missing/";
    while (Huge.size() < 140000) Huge += "папка/";
    SaveAnswer = QString::fromStdString(Huge + "results.log");
    fq::app::Dialogs::Seam().Message = nullptr;
    QString Text;
    QRect Box;
    QTimer Watch;  // reads the box from inside its own event loop, then closes it
    connect(&Watch, &QTimer::timeout, [&] {
      auto* Shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (Shown == nullptr || !Shown->isVisible()) return;
      Text = Shown->text();
      Box = Shown->frameGeometry();
      Shown->accept();
    });
    Watch.start(20);
    QTest::mouseClick(Main->SaveBTN, Qt::LeftButton);
    Watch.stop();
    QVERIFY2(Text.startsWith("Не удалось сохранить результаты в файл \"" + AreaCaption()),
             qPrintable(Text));
    QVERIFY2(Text.endsWith("…/results.log\": слишком длинный путь."), qPrintable(Text));
    QVERIFY2(Text.size() < 300, qPrintable(Text));
    QVERIFY(Box.width() <= Main->screen()->availableGeometry().width());
  }

  // Stop while a file read hangs: a new scan is refused with a word instead of freezing the
  // window, and runs once the stopped one has ended.
  void newScanWhileAStoppedOneHangs() {
    PlantInfected("small/infected.exe");
    StartStuckScan();
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);  // Stop
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);  // Back
    ClickAreaRow(AreaCaption() + "small/");
    QTest::mouseClick(Main->ScanBTN, Qt::LeftButton);
    QVERIFY(!Main->Core.Scanning());
    QCOMPARE(Messages.size(), 1);
    QCOMPARE(Messages[0].first, QMessageBox::Warning);
    // The plug-in that holds the scan is named, not the file.
    QCOMPARE(Messages[0].second, "Предыдущая проверка еще не остановилась: модуль Stuck (" +
                                     QFileInfo(FQ_STUCK_PLUGIN).fileName() +
                                     ") не вернул управление. Повторите запуск немного позже.");

    Release();
    QTRY_VERIFY_WITH_TIMEOUT(!Main->ScanThreadRunning(), ScanTimeoutMs);
    ScanArea(AreaCaption() + "small/");
    QCOMPARE(Main->Core.FilesInfected(), 1);
  }

  // A later start of the program from the same folder, a real second process, hands its
  // argument to the running window and ends; the window scans it. A socket file left by an
  // instance that was killed is taken over.
  void secondStartScansInTheRunningWindow_data() {
    QTest::addColumn<bool>("DeadSocketLeft");
    QTest::newRow("first start") << false;
    QTest::newRow("socket left by a killed instance") << true;
  }

  void secondStartScansInTheRunningWindow() {
    QFETCH(bool, DeadSocketLeft);
    const std::string Infected = PlantInfected("infected.exe");
    if (DeadSocketLeft) LeaveDeadSocket(ChannelSocket());
    Start();
    ListenForLaterStarts();
    QCOMPARE(StartAgain({QString::fromStdString(Infected)}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Main->Core.ScanFinished(), ScanTimeoutMs);
    QCOMPARE(Rows(Main->ScanList)[1],
             "T  Объект сканирования: " + QString::fromStdString(Infected));
    QCOMPARE(Main->Core.FilesInfected(), 1);
    QVERIFY(Messages.isEmpty());
  }

  // While a scan runs, a later start's argument is refused with a report line and not kept:
  // when the scan ends, nothing else starts.
  void secondStartWhileScanningIsRefused() {
    const std::string Infected = PlantInfected("small/infected.exe");
    StartStuckScan();
    ListenForLaterStarts();
    QCOMPARE(StartAgain({QString::fromStdString(Infected)}), 0);
    QTRY_VERIFY(ReportLines(Main->ReportMemo)
                    .contains("T Повторный запуск: сканирование отклонено, идет другое "
                              "сканирование >> " +
                              QString::fromStdString(Infected)));
    Release();
    QTRY_VERIFY_WITH_TIMEOUT(Main->Core.ScanFinished(), ScanTimeoutMs);
    QTest::qWait(300);
    QVERIFY(!Main->Core.Scanning());
    QCOMPARE(Rows(Main->ScanList)[1], "T  Объект сканирования: " + AreaCaption() + "stuck/");
    QCOMPARE(ReportLines(Main->ReportMemo).filter("Сканирование запущено").size(), 1);
  }

  // A later start without an argument brings the running window back from the task bar.
  void secondStartWithoutArgumentShowsTheWindow() {
    Start();
    ListenForLaterStarts();
    const QStringList Before = ReportLines(Main->ReportMemo);
    Main->showMinimized();
    QTRY_VERIFY(Main->isMinimized());
    QCOMPARE(StartAgain({}), 0);
    QTRY_VERIFY(!Main->isMinimized());
    QCOMPARE(ReportLines(Main->ReportMemo), Before);
    QVERIFY(!Main->Core.Scanning());
  }

  // A channel that cannot be opened (its socket's place is taken by a folder) leaves the window
  // running alone, with a report line that says what a second start will do.
  void channelThatCannotOpenIsReported() {
    QVERIFY(QDir().mkpath(ChannelSocket()));
    Start();
    Channel = std::make_unique<fq::app::TInstanceChannel>(RealProgramDir());
    const auto Claim = Channel->Claim({});
    QDir().rmdir(ChannelSocket());
    QVERIFY(Claim == fq::app::TInstanceClaim::Alone);
    Main->TakeSecondStarts(*Channel);
    QCOMPARE(ReportLines(Main->ReportMemo).last(),
             QString("T Не удалось открыть канал для повторного запуска: повторный запуск "
                     "программы откроет второе окно."));
  }

  // Closing while a file read hangs keeps the window open with a notice until the scanner has
  // ended, or at most StopWaitLimit; then the program must end without tearing the engine down.
  void closeWhileAReadHangs_data() {
    QTest::addColumn<bool>("Ends");
    QTest::newRow("the read ends while closing waits") << true;
    QTest::newRow("the read outlasts the wait") << false;
  }

  void closeWhileAReadHangs() {
    QFETCH(bool, Ends);
    StartStuckScan();
    Main->Core.StopWaitLimit = std::chrono::milliseconds(Ends ? 60000 : 500);
    Main->close();
    QVERIFY(Main->isVisible());
    QVERIFY2(Main->ScanFile->text().startsWith("Остановка сканирования"),
             qPrintable(Main->ScanFile->text()));
    // The whole notice is shown: the line wraps and grows to hold it.
    QTRY_VERIFY(WholeTextShown(Main->ScanFile));
    if (Ends) Release();
    QTRY_VERIFY_WITH_TIMEOUT(!Main->isVisible(), ScanTimeoutMs);
    QCOMPARE(Main->ScanThreadRunning(), !Ends);
    Release();
    QTRY_VERIFY_WITH_TIMEOUT(!Main->ScanThreadRunning(), ScanTimeoutMs);
  }
};

QTEST_MAIN(TMainTest)
#include "tst_main.moc"
