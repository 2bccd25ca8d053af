#include "uMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTimer>
#include <deque>
#include <mutex>
#include <stdexcept>

#include "AboutFrm.h"
#include "NavPane.h"
#include "ReportView.h"
#include "avExt.h"
#include "avKernel.h"
#include "avOptionsFile.h"
#include "avReport.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqProgramDir.h"
#include "uAddPath.h"
#include "uDialogs.h"
#include "uFileErrors.h"
#include "uImages.h"
#include "uOptions.h"
#include "uPluginInfo.h"
#include "uSelInfo.h"

namespace fq::app {

// ---------------------------------------------------------------------------------------------
// Scan events on their way from the scanner thread to the UI thread.

// Filled by the engine's hooks on any thread, emptied by the UI thread. The hooks hold it by
// a shared pointer, so a scanner still running when the window is gone touches no window.
class TScanEventQueue {
 public:
  void Push(TScanEvent Event) {
    std::lock_guard<std::mutex> Guard(Lock);
    Items.push_back(std::move(Event));
  }
  // Moves every waiting event to the end of Into, in order.
  void TakeAll(std::deque<TScanEvent>& Into) {
    std::lock_guard<std::mutex> Guard(Lock);
    for (TScanEvent& Event : Items) Into.push_back(std::move(Event));
    Items.clear();
  }
  void Clear() {
    std::lock_guard<std::mutex> Guard(Lock);
    Items.clear();
  }

 private:
  std::mutex Lock;
  std::deque<TScanEvent> Items;
};

namespace {

constexpr int DrainIntervalMs = 40;
// Time one drain may take before the window gets its turn again.
constexpr int DrainBudgetMs = 15;
constexpr int ProgressIntervalMs = 250;
// How long a new scan waits on the UI thread for a stopped one to end before it is refused,
// and how long one close request waits before the window tells the user and polls.
constexpr std::chrono::milliseconds StartWaitLimit{500};
constexpr std::chrono::milliseconds CloseWaitStep{200};
constexpr int CloseRetryMs = 100;

const QString NoAreaText = "Область сканирования не выбранна, \nили указанного пути не существует!";
const QString DeleteQuestion = "Вы уверены что хотите удалить этот файл?";
const QString DeleteFailedText =
    "Произошла ошибка при удалении файла! Возможно файл занят другим процессом или программой.";
const QString NoDataBaseText =
    "Сканирование невозможно: база сигнатур не загружена, потому что при запуске программы "
    "произошла ошибка (см. отчет). Без базы сигнатур зараженные файлы не будут найдены.";
const QString StillStoppingText =
    "Предыдущая проверка еще не остановилась: текущий файл читается слишком долго. "
    "Повторите запуск немного позже.";
const QString ClosingText =
    "Остановка сканирования... Программа закроется, как только прервется проверка текущего файла.";

QString FromText(const std::string& Text) { return QString::fromStdString(Text); }
// A path typed or picked in the window, as the bytes the file system knows it by.
std::string PathBytes(const QString& Path) { return QFile::encodeName(Path).toStdString(); }

// The path kept with an infected row added through AddToLogString: the text after its first
// "]" and the one character after that (for "[Заражен - NAME ] PATH" exactly PATH).
std::string PathAfterBracket(const std::string& Text) {
  const std::size_t Bracket = Text.find(']');
  const std::size_t Cut = Bracket == std::string::npos ? 1 : Bracket + 2;
  return Cut >= Text.size() ? std::string() : Text.substr(Cut);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and layout.

TMainForm::TMainForm(std::string ProgramDir)
    : ProgramFolder(std::move(ProgramDir)), Events(std::make_shared<TScanEventQueue>()) {
  setObjectName("MainForm");
  OpenDocument = [](const QUrl& Url) { return QDesktopServices::openUrl(Url); };
  ScanIcon = ButtonImage(btnScan);
  StopIcon = ButtonImage(btnStop);
  BackIcon = ButtonImage(btnBack);
  BuildWindow();
  BuildMenus();

  DrainTimer = new QTimer(this);
  DrainTimer->setInterval(DrainIntervalMs);
  connect(DrainTimer, &QTimer::timeout, this, [this] { DrainScanEvents(); });
  DrainTimer->start();
  ProgressTimer = new QTimer(this);
  ProgressTimer->setInterval(ProgressIntervalMs);
  connect(ProgressTimer, &QTimer::timeout, this, [this] { ShowProgress(); });
}

TMainForm::~TMainForm() = default;

int TMainForm::RowImage(const QListWidgetItem* Item) {
  const QVariant Image = Item->data(ImageRole);
  return Image.isValid() ? Image.toInt() : -1;
}

// ---------------------------------------------------------------------------------------------
// Start-up.

void TMainForm::AddStampedReportLine(const std::string& Text) {
  AppendReportLine(TimeStamp() + Text);
}

void TMainForm::InitScannerKernel() {
  // Until stage 4 has read (or first written) the options, the option values are defaults
  // that must not replace the user's options file nor remove the file-manager entries.
  OptionsForm->OptionsRead = false;
  try {
    // The options are not read yet: the report file is always the default one.
    const std::string StartReportFile = DefaultReportFile;
    if (platform::FileExists(StartReportFile)) {
      TReportLines Lines;
      for (const std::string& Line : ReadReportFile(StartReportFile)) Lines.Append(Line);
      ReportMemo->SetLines(std::move(Lines));
      ReturnFreedMemory();
    }
    AppendReportLine(ReportSeparator());

    AddStampedReportLine(" Инициализация сканера...");
    CreateExtLists();
    ExtListsCreated = true;

    AddStampedReportLine(" Инициализация процедур сканирования.");
    RegisterScanEvents();

    AddStampedReportLine(" Загрузка файла конфигурации.");
    if (platform::FileExists(OptionsFileName())) {
      OptionsForm->LoadOptions(OptionsFileName());
    } else {
      AddStampedReportLine(" Файл конфигураци не наиден!");
      OptionsForm->SaveOptions(OptionsFileName());
    }

    AddStampedReportLine(" Создание списка устройств.");
    CreateDrivesList(PathList);

    AddStampedReportLine(" Загрузка базы данных.");
    DataBaseAttempted = true;
    LoadDataBase(ProgramFolder + "DataBases/");
    DataBaseLoaded = true;
    AvScanner.Set(TAvScanner::Create());
    CreateApiPlugins();
    PluginListCreated = true;

    AddStampedReportLine(" Загрузка API модулей.");
    LoadApiModules(ProgramFolder + "ModulesAPI/");

    OptionsForm->FillModuleList();
  } catch (const std::exception&) {
    AddStampedReportLine(" При инициализации сканера произошла ошибка!");
  }
  MakeEngineUsable();

  AppendReportLine("");
  AddStampedReportLine(std::string(" Версия FerroQuill: ") + ProgramVersion);
  AddStampedReportLine(" Версия ядра ZIZO: " + KernelVersion());
  AddStampedReportLine(" Версия сборки: " + KernelBuildDate());
  AddStampedReportLine(" Размер базы данных: " + std::to_string(DataBaseRecordCount()));
  AppendReportLine(ReportSeparator());
  AppendReportLine("");

  OptionsForm->ApplyShellRegistration();
}

void TMainForm::RegisterScanEvents() {
  using TKind = TScanEvent::TKind;
  auto Queue = Events;
  SetScanEvents(
      [Queue](const std::string& Path, int) {
        Queue->Push({TKind::FileChecked, Path, {}});
      },
      [Queue](const std::string& Path, const std::string& VirName) {
        Queue->Push({TKind::VirFound, Path, VirName});
      },
      [Queue](const std::string& Path, int) {
        Queue->Push({TKind::ReadError, Path, {}});
      },
      [Queue] {
        Queue->Push({TKind::ScanComplete, {}, {}});
      },
      [Queue](const std::string& Text, int Kind) {
        Queue->Push({TKind::Log, Text, {}, Kind});
      },
      [Queue] {
        Queue->Push({TKind::ScanStart, {}, {}});
      });
  EventsRegistered = true;
}

// Whatever start-up stage failed, a scan request must find the engine pieces it uses. A
// failure before the database stage (an options file that cannot be read, say) must not leave
// the scans without signatures: the database is loaded all the same. One that failed while
// loading stays incomplete, and scans are refused (DoScanStart).
void TMainForm::MakeEngineUsable() {
  if (!DataBaseAttempted) {
    DataBaseAttempted = true;
    try {
      LoadDataBase(ProgramFolder + "DataBases/");
      DataBaseLoaded = true;
    } catch (const std::exception&) {
      // The version block shows how much was loaded; a scan gets the refusal.
    }
  }
  if (!ExtListsCreated) CreateExtLists();
  ExtListsCreated = true;
  if (!EventsRegistered) RegisterScanEvents();
  if (!AvScanner.Get()) AvScanner.Set(TAvScanner::Create());
  if (!PluginListCreated) CreateApiPlugins();
  PluginListCreated = true;
}

// ---------------------------------------------------------------------------------------------
// Report and results.

void TMainForm::AppendReportLine(const std::string& Line) {
  PendingReport.push_back(Line);
  if (!InBatch) FlushPending();
}

void TMainForm::SetStatus(const QString& Text) {
  PendingStatus = Text;
  if (!InBatch) FlushPending();
}

void TMainForm::FlushPending() {
  if (!PendingReport.empty()) {
    ReportMemo->Append(PendingReport);
    PendingReport.clear();
  }
  if (!PendingStatus.isNull()) {
    ScanFile->setText(PendingStatus);
    PendingStatus = QString();
  }
}

void TMainForm::AddResultLine(const std::string& Text, int Kind, const std::string& KeptPath) {
  auto* Row = new QListWidgetItem;
  if (Kind == lkPlain) {
    Row->setText(FromText(Text));
  } else {
    const std::string Line = TimedLine(Text);
    Row->setText(FromText(Line));
    Row->setIcon(ResultImage(Kind));
    Row->setData(ImageRole, Kind);
    AppendReportLine(Line);
    if (Kind == lkInfected) Row->setData(KeptPathRole, QByteArray::fromStdString(KeptPath));
  }
  ScanList->addItem(Row);
  if (!InBatch) ScanList->scrollToBottom();
}

void TMainForm::AddToLogString(const std::string& Text, int Kind) {
  AddResultLine(Text, Kind, Kind == lkInfected ? PathAfterBracket(Text) : std::string());
}

// Written on a worker thread from a snapshot of the lines; a failure is told on the UI thread.
void TMainForm::AutoSaveReport() {
  FlushPending();
  ReportSaver.Start(PathBytes(OptionsForm->ReportSavePath->text()), ReportMemo->Snapshot(),
                    [this](const std::string& Error) {
                      if (Error.empty()) return;
                      QMetaObject::invokeMethod(
                          this,
                          [this, Error] {
                            // A save at close fails silently: it must not hold the program.
                            if (!ClosingSince.isValid()) Dialogs::ShowError(this, FromText(Error));
                          },
                          Qt::QueuedConnection);
                    });
}

// "Проверено: 12   Пропущено: 0   Заражено: 1   Время: 0:00:07"
void TMainForm::ShowProgress() {
  const qint64 Seconds = ScanClock.isValid() ? ScanClock.elapsed() / 1000 : 0;
  ScanProgress->setText(QString("Проверено: %1   Пропущено: %2   Заражено: %3   Время: %4:%5:%6")
                            .arg(FilesChecked)
                            .arg(FilesSkipped)
                            .arg(FilesInfected)
                            .arg(Seconds / 3600)
                            .arg(Seconds / 60 % 60, 2, 10, QChar('0'))
                            .arg(Seconds % 60, 2, 10, QChar('0')));
}

// ---------------------------------------------------------------------------------------------
// The scan run.

void TMainForm::DoScanStart() {
  const std::shared_ptr<TAvScanner> Scanner = AvScanner.Get();
  if (!Scanner) return;
  if (!DataBaseLoaded) {
    Dialogs::ShowError(this, NoDataBaseText);
    return;
  }
  if (!StoppedScanEnded(StartWaitLimit)) {
    Dialogs::ShowWarning(this, StillStoppingText);
    return;
  }

  std::vector<std::string> Captions;
  for (const QString& Caption : OptionsForm->ExtCaptions())
    Captions.push_back(Caption.toStdString());
  FillUserExt(Captions);

  ScanBTN->setText("Остановить");
  ScanBTN->setIcon(StopIcon);
  SaveBTN->setEnabled(false);
  ScanList->clear();
  MainPages->setCurrentWidget(ScanningTab);
  FilesChecked = FilesSkipped = FilesInfected = 0;
  Scanning = true;
  ScanFinished = false;
  ScanClock.start();
  ShowProgress();
  ProgressTimer->start();

  AddToLogString(TxtScanStarted, lkInfo);
  const std::string& Target = Scanner->ScanMode == 1 ? Scanner->DirPath : Scanner->FilePath;
  AddResultLine(TxtScanTarget + LinePath(Target), lkInfo, {});
  AddToLogString("", lkPlain);

  RunningScanner = Scanner;
  Scanner->Resume();
}

void TMainForm::DoFileChecked(const std::string& Path) {
  ++FilesChecked;
  SetStatus(FromText(platform::ExtractFileName(LinePath(Path))));
  if (OptionsForm->DisplayScnFiles->isChecked()) AppendReportLine(CheckedLine(Path));
}

void TMainForm::DoReadError(const std::string& Path) {
  AddResultLine(SkippedText(Path), lkSkipped, {});
  ++FilesSkipped;
}

void TMainForm::DoVirFound(const std::string& Path, const std::string& VirName) {
  // The row keeps the path as the engine gave it, never re-read from the row's text.
  AddResultLine(InfectedText(Path, VirName), lkInfected, Path);
  ++FilesInfected;
}

void TMainForm::DoScanComplete() {
  ScanBTN->setText("Назад");
  ScanBTN->setIcon(BackIcon);
  ScanFinished = true;
  Scanning = false;
  ScanPath.clear();
  QApplication::beep();
  SaveBTN->setEnabled(true);
  SetStatus(TxtScanComplete);
  ProgressTimer->stop();
  ShowProgress();
  ScanClock.invalidate();

  AddToLogString("", lkPlain);
  AddToLogString(TxtScanComplete, lkInfo);
  AddToLogString("", lkPlain);
  AddToLogString(TxtFilesChecked + std::to_string(FilesChecked), lkInfo);
  AddToLogString(TxtFilesSkipped + std::to_string(FilesSkipped), lkInfo);
  AddToLogString(TxtFilesInfected + std::to_string(FilesInfected), lkInfo);
  AppendReportLine(ReportSeparator());

  if (OptionsForm->AutoSaveReport->isChecked()) AutoSaveReport();
}

bool TMainForm::ProcessScanEvent(TScanEvent& Event) {
  using TKind = TScanEvent::TKind;
  if (DropScanEvents && Event.Kind != TKind::ScanStart) return true;
  switch (Event.Kind) {
    case TKind::FileChecked:
      DoFileChecked(Event.Text);
      break;
    case TKind::VirFound:
      DoVirFound(Event.Text, Event.VirName);
      break;
    case TKind::ReadError:
      DoReadError(Event.Text);
      break;
    case TKind::Log:
      AddToLogString(Event.Text, Event.LineKind);
      break;
    case TKind::ScanComplete:
      if (Scanning) DoScanComplete();
      break;
    case TKind::ScanStart: {
      // A scan a plug-in asked for; a scanner that already ran is never started again.
      const std::shared_ptr<TAvScanner> Scanner = AvScanner.Get();
      if (Scanning || !Scanner || Scanner->State() != TAvScanner::TState::Created) break;
      if (!StoppedScanEnded(std::chrono::milliseconds(0))) return false;
      DoScanStart();
      break;
    }
  }
  return true;
}

void TMainForm::DrainScanEvents() {
  Events->TakeAll(Backlog);
  if (Backlog.empty()) return;
  QElapsedTimer Clock;
  Clock.start();
  InBatch = true;
  for (int Count = 1; !Backlog.empty(); ++Count) {
    TScanEvent Event = std::move(Backlog.front());
    Backlog.pop_front();
    if (!ProcessScanEvent(Event)) {
      Backlog.push_front(std::move(Event));  // tried again at the next tick
      break;
    }
    if (Count % 64 == 0 && Clock.elapsed() >= DrainBudgetMs) break;
  }
  InBatch = false;
  FlushPending();
  ScanList->scrollToBottom();
}

// Shows what the scanner raised before it was asked to stop, up to a scan a plug-in has
// queued next; a completion among it is left to the caller.
void TMainForm::DrainStoppedScan() {
  Events->TakeAll(Backlog);
  InBatch = true;
  while (!Backlog.empty() && Backlog.front().Kind != TScanEvent::TKind::ScanStart) {
    TScanEvent Event = std::move(Backlog.front());
    Backlog.pop_front();
    if (Event.Kind != TScanEvent::TKind::ScanComplete) ProcessScanEvent(Event);
  }
  InBatch = false;
  FlushPending();
}

void TMainForm::RequestStopAll() {
  if (const std::shared_ptr<TAvScanner> Current = AvScanner.Get()) Current->RequestStop();
  if (RunningScanner) RunningScanner->RequestStop();
}

void TMainForm::StopScan() {
  RequestStopAll();
  DrainStoppedScan();
  DoScanComplete();
  // Events the scanner raised while the stop request reached it come too late for this scan.
  DropScanEvents = true;
}

// The next scan shares the engine's per-scan state, so the stopped one must have ended. It
// stops at its next check point, usually at most one file away; a file that reads very slowly
// (a hung network share) can hold it longer, and the UI thread never waits for that.
bool TMainForm::StoppedScanEnded(std::chrono::milliseconds Limit) {
  if (RunningScanner) {
    if (!RunningScanner->WaitFor(Limit)) return false;
    RunningScanner.reset();
  }
  if (DropScanEvents) {
    Events->Clear();
    Backlog.clear();
    DropScanEvents = false;
  }
  return true;
}

bool TMainForm::ScanThreadRunning() const {
  return RunningScanner && !RunningScanner->WaitFor(std::chrono::milliseconds(0));
}

void TMainForm::StartScan(const std::string& Path) {
  if (Scanning) return;
  std::shared_ptr<TAvScanner> Scanner = AvScanner.Get();
  // The start-up scanner runs once; a further scan from here needs a fresh one.
  if (!Scanner || Scanner->State() != TAvScanner::TState::Created) {
    Scanner = TAvScanner::Create();
    AvScanner.Set(Scanner);
  }
  Scanner->InitPlugins = false;
  if (platform::DirectoryExists(Path + platform::PathDelim)) {
    Scanner->ScanMode = 1;
    Scanner->DirPath = Path + platform::PathDelim;
  } else if (platform::FileExists(Path)) {
    Scanner->ScanMode = 0;
    Scanner->FilePath = Path;
  } else if (Path == "DRV") {
    Scanner->ScanMode = 1;
    Scanner->DirPath = platform::MountPointOf(platform::ExecutablePath());
  } else {
    return;
  }
  DoScanStart();
}

void TMainForm::ScanBTNClick() {
  const QList<QListWidgetItem*> Selected = PathList->selectedItems();
  if (!Selected.isEmpty()) ScanPath = Selected.first()->text();

  if (ScanFinished) {  // Back
    ScanBTN->setText("Сканировать");
    ScanBTN->setIcon(ScanIcon);
    SaveBTN->setEnabled(false);
    ScanFinished = false;
    MainPages->setCurrentWidget(ScanPathesTab);
    return;
  }
  if (Scanning) {
    StopScan();
    return;
  }
  const std::string Folder = PathBytes(ScanPath);
  if (!ScanPath.isEmpty() && platform::DirectoryExists(Folder)) {
    std::shared_ptr<TAvScanner> Scanner = TAvScanner::Create();
    Scanner->InitPlugins = true;
    Scanner->ScanMode = 1;
    Scanner->DirPath = Folder;
    AvScanner.Set(Scanner);
    DoScanStart();
    return;
  }
  Dialogs::ShowError(this, NoAreaText);
}

void TMainForm::SaveBTNClick() {
  const QString FileName =
      Dialogs::AskSaveFileName(this, "FQA Report", "FerroQuill AV отчет (*.log)", "log");
  if (FileName.isEmpty()) return;
  std::vector<std::string> Lines;
  for (int Row = 0; Row < ScanList->count(); ++Row)
    Lines.push_back(ScanList->item(Row)->text().toStdString());
  const std::string File = PathBytes(FileName);
  try {
    WriteReportFile(File, Lines);
  } catch (const std::exception&) {
    Dialogs::ShowError(this, FromText("Не удалось сохранить результаты в файл \"" + File +
                                      "\": " + WriteFailureReason(File) + "."));
  }
}

void TMainForm::ExitBTNClick() { close(); }

void TMainForm::ScanShowBTNClick() {
  if (!Scanning) MainPages->setCurrentWidget(ScanPathesTab);
}

void TMainForm::ReportShowBTNClick() {
  if (!Scanning) MainPages->setCurrentWidget(ReportTab);
}

void TMainForm::OptionsShowBTNClick() {
  if (Scanning) return;
  try {
    OptionsForm->LoadOptions(OptionsFileName());
  } catch (const std::exception& Error) {
    Dialogs::ShowError(this, FromText(Error.what()));
    return;
  }
  OptionsForm->exec();
}

void TMainForm::FormShow() {
  VersionLabel->setText(ProgramVersion);
  if (!Scanning) MainPages->setCurrentWidget(ScanPathesTab);
}

// A running scan gets no summary and is asked to stop. Closing waits for its thread a moment;
// one that takes longer (a slow read) keeps the window open with a notice until it has
// ended, or until StopWaitLimit has passed: then the window closes all the same and the
// program ends without tearing down the engine under it (ScanThreadRunning).
bool TMainForm::FormClose() {
  const bool FirstRequest = !ClosingSince.isValid();
  if (FirstRequest) {
    ClosingSince.start();
    if (Scanning) DrainStoppedScan();
    RequestStopAll();
  }
  if (RunningScanner && ClosingSince.elapsed() < StopWaitLimit.count() &&
      !RunningScanner->WaitFor(FirstRequest ? CloseWaitStep : std::chrono::milliseconds(0))) {
    MainPages->setCurrentWidget(ScanningTab);
    SetStatus(ClosingText);
    QTimer::singleShot(CloseRetryMs, this, [this] { close(); });
    return false;
  }
  DropScanEvents = true;
  DrainTimer->stop();
  ProgressTimer->stop();
  // The last save must be on disk before the program ends; a failure does not hold it up. The
  // one after the last scan is enough when nothing was added since and its file is untouched.
  ReportSaver.Wait();
  if (OptionsForm->AutoSaveReport->isChecked()) {
    FlushPending();
    if (!ReportSaver.Holds(PathBytes(OptionsForm->ReportSavePath->text()),
                           ReportMemo->Lines().Count()))
      AutoSaveReport();
    ReportSaver.Wait();
  }
  return true;
}

void TMainForm::showEvent(QShowEvent* Event) {
  if (!Event->spontaneous()) FormShow();
  QMainWindow::showEvent(Event);
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  if (FormClose())
    Event->accept();
  else
    Event->ignore();
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == PathList && Event->type() == QEvent::KeyPress) {
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
      ScanBTNClick();
      return true;
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------------
// Scan areas.

int DriveImage(const QByteArray& FileSystemType, const QString& RootPath) {
  static const QList<QByteArray> Network = {
      "nfs",         "nfs4",      "cifs",  "smbfs",       "smb3", "sshfs", "fuse.sshfs",
      "fuse.rclone", "fuse.s3fs", "davfs", "fuse.davfs2", "afs",  "ncpfs", "9p"};
  if (Network.contains(FileSystemType)) return imgNetworkDrive;
  if (FileSystemType == "iso9660" || FileSystemType == "udf") return imgCdRom;
  if (RootPath.startsWith("/media/") || RootPath.startsWith("/run/media/")) return imgRemovable;
  return imgFixedDrive;  // fixed drives and RAM disks (tmpfs, ramfs) look alike
}

void TMainForm::CreateDrivesList(QListWidget* List) {
  List->clear();
  auto AddRow = [List](const QString& Caption, int Image) {
    auto* Row = new QListWidgetItem(AreaImage(Image), Caption);
    Row->setData(ImageRole, Image);
    List->addItem(Row);
  };
  auto Caption = [](const QStorageInfo& Volume) {
    QString Root = Volume.rootPath();
    return Root.endsWith('/') ? Root : Root + '/';
  };
  // The root file system always comes first (in a container it is an overlay, not a /dev/
  // device); then every ready volume of a real device that is mounted on a folder.
  const QStorageInfo Root = QStorageInfo::root();
  QStringList Listed = {Caption(Root)};
  AddRow(Listed.first(), DriveImage(Root.fileSystemType(), Root.rootPath()));
  for (const QStorageInfo& Volume : QStorageInfo::mountedVolumes()) {
    const QString Text = Caption(Volume);
    if (!Volume.isValid() || !Volume.isReady() || !Volume.device().startsWith("/dev/") ||
        Listed.contains(Text) || !platform::DirectoryExists(PathBytes(Text)))
      continue;
    Listed << Text;
    AddRow(Text, DriveImage(Volume.fileSystemType(), Volume.rootPath()));
  }
  DriveCount = List->count();

  const QStringList Folders = OptionsForm->UserFolders();
  for (int Index = 0; Index < Folders.size(); ++Index)
    AddRow(Folders[Index], OptionsForm->PathImage(Index));
}

QStringList TMainForm::DriveRoots() const {
  QStringList Roots;
  for (int Row = 0; Row < DriveCount && Row < PathList->count(); ++Row)
    Roots << PathList->item(Row)->text();
  return Roots;
}

void TMainForm::Addfolder1Click() { AddUserPathForm->exec(); }

void TMainForm::Delete1Click() {
  const QList<QListWidgetItem*> Selected = PathList->selectedItems();
  if (!Selected.isEmpty() && RowImage(Selected.first()) > imgFixedDrive) {
    QListWidgetItem* Row = Selected.first();
    const int Position = PathList->row(Row) - DriveCount;
    // The entry at the row's place, unless the entries have changed since the list was built:
    // then the first entry with the row's caption; never another folder.
    const QStringList Folders = OptionsForm->UserFolders();
    int Entry = Position;
    if (Entry < 0 || Entry >= Folders.size() || Folders[Entry] != Row->text())
      Entry = static_cast<int>(Folders.indexOf(Row->text()));
    if (Entry >= 0) delete OptionsForm->PathList->takeItem(Entry);
    delete Row;
  }
  try {
    SaveOptionsFile();
  } catch (const std::exception&) {
    // Removing a scan area reports nothing.
  }
}

void TMainForm::Reftesh1Click() { CreateDrivesList(PathList); }

void TMainForm::SaveOptionsFile() { OptionsForm->SaveOptions(OptionsFileName()); }

// ---------------------------------------------------------------------------------------------
// Results actions, help and About.

void TMainForm::DelMenuPopup() {
  const QList<QListWidgetItem*> Selected = ScanList->selectedItems();
  Del->setVisible(!Selected.isEmpty() && RowImage(Selected.first()) == imgInfected && !Scanning);
}

void TMainForm::DelClick() {
  const QList<QListWidgetItem*> Selected = ScanList->selectedItems();
  if (Selected.isEmpty() || !Dialogs::AskYesCancel(this, DeleteQuestion)) return;
  QListWidgetItem* Row = Selected.first();
  const std::string Path = Row->data(KeptPathRole).toByteArray().toStdString();
  if (platform::DeleteFile(Path)) {
    Row->setIcon(ResultImage(imgDeleted));
    Row->setData(ImageRole, imgDeleted);
    AddStampedReportLine(" Удален пользователем >> " + LinePath(Path));
  } else {
    AddStampedReportLine(" Ошибка при удалении >>" + LinePath(Path));
    Dialogs::ShowWarning(this, DeleteFailedText);
  }
}

void TMainForm::ScanListDblClick() {
  const QList<QListWidgetItem*> Selected = ScanList->selectedItems();
  if (Selected.isEmpty()) return;
  InformationForm->InfoMemo->setPlainText(Selected.first()->text());
  InformationForm->exec();
}

void TMainForm::HelpBTNClick() {
  const std::string HelpFile = ProgramFolder + "Help.htm";
  if (!platform::FileExists(HelpFile)) {
    Dialogs::ShowError(this, "Файл помощи не найден!");
    return;
  }
  const QString HelpPath = QFile::decodeName(QByteArray::fromStdString(HelpFile));
  if (!OpenDocument(QUrl::fromLocalFile(HelpPath)))
    Dialogs::ShowWarning(this,
                         "Не удалось открыть файл помощи: в системе не найдена программа для "
                         "просмотра веб-страниц.\nОткройте его вручную: " +
                             HelpPath);
}

void TMainForm::AboutBTNClick() {
  AboutForm->Label1->setText(ProgramVersion);
  AboutForm->exec();
}

// ---------------------------------------------------------------------------------------------

TForms CreateForms(const std::string& ProgramDir) {
  TForms Forms;
  Forms.MainForm = std::make_unique<TMainForm>(ProgramDir);
  TMainForm* Main = Forms.MainForm.get();
  Forms.InformationForm = new TInformationForm(Main);
  Forms.OptionsForm = new TOptionsForm(Main);
  Forms.PluginAPIForm = new TPluginAPIForm(Main);
  Forms.AddUserPathForm = new TAddUserPathForm(Main);
  Forms.AboutForm = new TAboutForm(Main);

  Main->InformationForm = Forms.InformationForm;
  Main->OptionsForm = Forms.OptionsForm;
  Main->AddUserPathForm = Forms.AddUserPathForm;
  Main->AboutForm = Forms.AboutForm;

  TOptionsForm* Options = Forms.OptionsForm;
  Options->OptionsFileName = Main->OptionsFileName();
  Options->RebuildScanAreas = [Main] { Main->CreateDrivesList(Main->PathList); };
  Options->ShowAddScanArea = [Main] { Main->Addfolder1Click(); };
  Options->PluginInfoForm = Forms.PluginAPIForm;

  TAddUserPathForm* AddPath = Forms.AddUserPathForm;
  AddPath->OptionsForm = Options;
  AddPath->SaveOptions = [Main] { Main->SaveOptionsFile(); };
  AddPath->RebuildScanAreas = [Main] { Main->CreateDrivesList(Main->PathList); };
  AddPath->DriveRoots = [Main] { return Main->DriveRoots(); };
  return Forms;
}

}  // namespace fq::app
