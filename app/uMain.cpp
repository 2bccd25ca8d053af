#include "uMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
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
#include "avExt.h"
#include "avKernel.h"
#include "avOptionsFile.h"
#include "avReport.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqProgramDir.h"
#include "uAddPath.h"
#include "uDialogs.h"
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

const QString NoAreaText = "Область сканирования не выбранна, \nили указанного пути не существует!";
const QString DeleteQuestion = "Вы уверены что хотите удалить этот файл?";
const QString DeleteFailedText =
    "Произошла ошибка при удалении файла! Возможно файл занят другим процессом или программой.";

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
      QStringList Lines;
      for (const std::string& Line : ReadReportFile(StartReportFile)) Lines << FromText(Line);
      ReportMemo->setPlainText(Lines.join('\n'));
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
    LoadDataBase(ProgramFolder + "DataBases/");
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

// Whatever start-up stage failed, a scan request must find the engine pieces it uses.
void TMainForm::MakeEngineUsable() {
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
  PendingReport << FromText(Line);
  if (!InBatch) FlushPending();
}

void TMainForm::SetStatus(const QString& Text) {
  PendingStatus = Text;
  if (!InBatch) FlushPending();
}

void TMainForm::FlushPending() {
  if (!PendingReport.isEmpty()) {
    ReportMemo->appendPlainText(PendingReport.join('\n'));
    PendingReport.clear();
  }
  if (!PendingStatus.isNull()) {
    ScanFile->setText(PendingStatus);
    PendingStatus = QString();
  }
}

std::vector<std::string> TMainForm::ReportLines() {
  FlushPending();
  std::vector<std::string> Lines;
  if (ReportMemo->document()->isEmpty()) return Lines;
  for (const QString& Line : ReportMemo->toPlainText().split('\n'))
    Lines.push_back(Line.toStdString());
  return Lines;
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

void TMainForm::AutoSaveReport() {
  WriteReportFile(PathBytes(OptionsForm->ReportSavePath->text()), ReportLines());
}

// ---------------------------------------------------------------------------------------------
// The scan run.

void TMainForm::DoScanStart() {
  const std::shared_ptr<TAvScanner> Scanner = AvScanner.Get();
  if (!Scanner) return;
  WaitForStoppedScan();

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

  AddToLogString("", lkPlain);
  AddToLogString(TxtScanComplete, lkInfo);
  AddToLogString("", lkPlain);
  AddToLogString(TxtFilesChecked + std::to_string(FilesChecked), lkInfo);
  AddToLogString(TxtFilesSkipped + std::to_string(FilesSkipped), lkInfo);
  AddToLogString(TxtFilesInfected + std::to_string(FilesInfected), lkInfo);
  AppendReportLine(ReportSeparator());

  if (OptionsForm->AutoSaveReport->isChecked()) {
    try {
      AutoSaveReport();
    } catch (const std::exception& Error) {
      Dialogs::ShowError(this, "Не удалось сохранить отчет.\n" + FromText(Error.what()));
    }
  }
}

void TMainForm::ProcessScanEvent(TScanEvent& Event) {
  using TKind = TScanEvent::TKind;
  if (DropScanEvents && Event.Kind != TKind::ScanStart) return;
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
      if (!Scanning && Scanner && Scanner->State() == TAvScanner::TState::Created) DoScanStart();
      break;
    }
  }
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
    ProcessScanEvent(Event);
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

// The next scan shares the engine's per-scan state, so the stopped one must have ended; it
// stops at its next check point, at most one file away.
void TMainForm::WaitForStoppedScan() {
  if (RunningScanner) {
    while (!RunningScanner->WaitFor(std::chrono::seconds(1))) {
    }
    RunningScanner.reset();
  }
  if (DropScanEvents) {
    Events->Clear();
    Backlog.clear();
    DropScanEvents = false;
  }
}

void TMainForm::StartScan(const std::string& Path) {
  if (Scanning) return;
  std::shared_ptr<TAvScanner> Scanner = AvScanner.Get();
  // The start-up scanner runs once; a further scan from here needs a fresh one.
  if (!Scanner || Scanner->State() != TAvScanner::TState::Created) {
    WaitForStoppedScan();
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
    WaitForStoppedScan();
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
  try {
    WriteReportFile(PathBytes(FileName), Lines);
  } catch (const std::exception& Error) {
    Dialogs::ShowError(this, FromText(Error.what()));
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

void TMainForm::FormClose() {
  if (Scanning) {
    // The scan gets no summary; it must not outlive the window by more than a moment.
    RequestStopAll();
    DrainStoppedScan();
    if (RunningScanner) RunningScanner->WaitFor(std::chrono::seconds(2));
  }
  DropScanEvents = true;
  DrainTimer->stop();
  if (OptionsForm->AutoSaveReport->isChecked()) {
    try {
      AutoSaveReport();
    } catch (const std::exception&) {
      // Closing goes on: a report that cannot be written must not keep the program open.
    }
  }
}

void TMainForm::showEvent(QShowEvent* Event) {
  if (!Event->spontaneous()) FormShow();
  QMainWindow::showEvent(Event);
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  FormClose();
  Event->accept();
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
  OpenDocument(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(HelpFile))));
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
  return Forms;
}

}  // namespace fq::app
