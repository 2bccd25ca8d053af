#include "MainCore.h"

#include <cstdio>
#include <stdexcept>

#include "OptionsDialogModel.h"
#include "ReportFile.h"
#include "ShownPath.h"
#include "avAPI.h"
#include "avExt.h"
#include "avKernel.h"
#include "avOptionsFile.h"
#include "avReport.h"
#include "fqBundle.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqMemory.h"
#include "fqProgramDir.h"
#include "uFileErrors.h"

namespace fq::app {

namespace {

// Time one drain may take before the window gets its turn again.
constexpr std::chrono::milliseconds DrainBudget{15};
constexpr std::chrono::milliseconds ProgressInterval{250};
// How long a new scan waits on the UI thread for a stopped one to end before it is refused,
// and how long one close request waits before the window tells the user and polls.
constexpr std::chrono::milliseconds StartWaitLimit{500};
constexpr std::chrono::milliseconds CloseWaitStep{200};

const char* const NoAreaText =
    "Область сканирования не выбранна, \nили указанного пути не существует!";
const char* const NoDataBaseText =
    "Сканирование невозможно: база сигнатур не загружена, потому что при запуске программы "
    "произошла ошибка (см. отчет). Без базы сигнатур зараженные файлы не будут найдены.";
const char* const EmptyDataBaseText =
    "Сканирование невозможно: базы сигнатур не содержат ни одной записи (в папке DataBases нет "
    "файлов сигнатур, или в них нет записей). Без сигнатур зараженные файлы не будут найдены.";
const char* const StillStoppingText =
    "Предыдущая проверка еще не остановилась: текущий файл читается слишком долго. "
    "Повторите запуск немного позже.";

// Why a new scan must wait: the plug-in whose call holds the stopped scan, when one does,
// otherwise the read of its current file.
std::string StillStoppingMessage(const std::string& HoldingPlugin) {
  if (HoldingPlugin.empty()) return StillStoppingText;
  return "Предыдущая проверка еще не остановилась: модуль " + HoldingPlugin +
         " не вернул управление. Повторите запуск немного позже.";
}

const char* const ClosingText =
    "Остановка сканирования... Программа закроется, как только прервется проверка текущего "
    "файла.";
const char* const UnstorableFolderText =
    "Эту папку нельзя добавить: её путь содержит перевод строки или символы, которые нельзя "
    "сохранить в файле настроек.";

// Why a folder scan checked no file although it ran to its end: the extension list is empty, or
// the walk found files and the list let none of them through. Empty when the scan checked files,
// or the folder held none.
std::string NothingScannedNote(const TFolderTally& Walked, bool NoExtensions) {
  if (Walked.Passed != 0) return {};
  if (NoExtensions)
    return "Список расширений пуст (в Options.ini нет строк EXT): ни один файл не проверен.";
  if (Walked.Found == 0) return {};
  return "Ни один из найденных файлов (" + std::to_string(Walked.Found) +
         ") не прошел фильтр расширений: проверено 0 файлов.";
}

// The path kept with an infected row added through AddToLogString: the text after its first
// "]" and the one character after that (for "[Заражен - NAME ] PATH" exactly PATH).
std::string PathAfterBracket(const std::string& Text) {
  const std::size_t Bracket = Text.find(']');
  const std::size_t Cut = Bracket == std::string::npos ? 1 : Bracket + 2;
  return Cut >= Text.size() ? std::string() : Text.substr(Cut);
}

}  // namespace

TMainCore::TMainCore(TMainView& View, std::string ProgramDir, TAvEngine& Engine)
    : View(View),
      ProgramFolder(std::move(ProgramDir)),
      Engine(Engine),
      Events(std::make_shared<TScanEventQueue>()) {
  // The host counts every scanner run of the engine, the start-up scanner's included.
  PluginHostOf(Engine);
}

TMainCore::~TMainCore() = default;

void TMainCore::ShowError(const std::string& Text) {
  View.ShowMessage({TMessage::TKind::Error, Text});
}

void TMainCore::ShowWarning(const std::string& Text) {
  View.ShowMessage({TMessage::TKind::Warning, Text});
}

bool TMainCore::Ask(const std::string& Text) {
  return View.ShowMessage({TMessage::TKind::Question, Text});
}

// ---------------------------------------------------------------------------------------------
// Start-up.

namespace {

// Why start-up failed, as a sentence for the report: the stages' own errors are worded so
// already; the signature loader's are worded here from the file system's answer.
std::string StartUpFailure(const std::exception& Error) {
  const auto* DataBaseError = dynamic_cast<const EDataBaseError*>(&Error);
  if (!DataBaseError || !DataBaseError->Problem) return Error.what();
  return "Не удалось загрузить файл сигнатур \"" + ShownPath(DataBaseError->FileName) +
         "\": " + ProblemWords(*DataBaseError->Problem) + ".";
}

}  // namespace

void TMainCore::AddStampedReportLine(const std::string& Text) {
  AppendReportLine(TimeStamp() + Text);
}

void TMainCore::InitScannerKernel() {
  // Until stage 4 has read (or first written) the options, the option values are defaults
  // that must not replace the user's options file nor remove the shell entries.
  Options.OptionsRead = false;
  try {
    // The options are not read yet: the report file is always the default one.
    const std::string StartReportFile = DefaultReportFile;
    if (platform::FileExists(StartReportFile)) {
      ReportStore = ReadReportFile(StartReportFile);
      ShownReportLines = ReportStore.Count();
      View.ReportReplaced();
      platform::ReturnFreedMemory();
    }
    AppendReportLine(ReportSeparator());

    AddStampedReportLine(" Инициализация сканера...");
    Engine.ExtLists().Create();
    ExtListsCreated = true;

    AddStampedReportLine(" Инициализация процедур сканирования.");
    RegisterScanEvents();

    AddStampedReportLine(" Загрузка файла конфигурации.");
    if (platform::FileExists(OptionsFileName())) {
      Options.LoadOptions(OptionsFileName());
    } else {
      AddStampedReportLine(" Файл конфигураци не наиден!");
      Options.SaveOptions(OptionsFileName());
    }

    AddStampedReportLine(" Создание списка устройств.");
    CreateDrivesList();

    AddStampedReportLine(" Загрузка базы данных.");
    LoadSignatures();
    Engine.Scanner().Set(TAvScanner::Create(Engine));
    PluginHostOf(Engine).InstallPluginStages();
    PluginListCreated = true;

    AddStampedReportLine(" Загрузка API модулей.");
    PluginHostOf(Engine).LoadApiModules(ProgramFolder + "ModulesAPI" + platform::PathDelim);

    Options.FillModuleList(PluginHostOf(Engine));
  } catch (const std::exception& Error) {
    const std::string Reason = StartUpFailure(Error);
    AddStampedReportLine(" При инициализации сканера произошла ошибка!" +
                         (Reason.empty() ? "" : " " + Reason));
  }
  MakeEngineUsable();

  AppendReportLine("");
  AddStampedReportLine(std::string(" Версия FerroQuill: ") + ProgramVersion);
  AddStampedReportLine(" Версия ядра ZIZO: " + KernelVersion());
  AddStampedReportLine(" Версия сборки: " + KernelBuildDate());
  AddStampedReportLine(" Размер базы данных: " + std::to_string(DataBaseRecordCount(Engine)));
  if (const std::string Line = bundle::BundleVersionLine(DataBaseFolder()); !Line.empty())
    AddStampedReportLine(" " + Line);
  AppendReportLine(ReportSeparator());
  AppendReportLine("");

  Options.ApplyShellRegistration();
}

std::string TMainCore::DataBaseFolder() const {
  return ProgramFolder + "DataBases" + platform::PathDelim;
}

// The database stage: loads the signature folder, then names every file in it that held records
// that cannot be valid. Loader errors reach the caller.
void TMainCore::LoadSignatures() {
  DataBaseAttempted = true;
  bundle::RecoverBeforeLoad(DataBaseFolder());  // an install cut short leaves the old set in use
  LoadDataBase(Engine, DataBaseFolder());
  DataBaseLoaded = true;
  for (const TInvalidRecords& File : Engine.DataBase().InvalidRecords())
    AddStampedReportLine(" Неверные записи в файле сигнатур \"" + File.FileName + "\": " +
                         std::to_string(File.Invalid) + " из " + std::to_string(File.Records) +
                         " (файл поврежден или не является файлом сигнатур).");
}

void TMainCore::RegisterScanEvents() {
  using TKind = TScanEvent::TKind;
  auto Queue = Events;
  Engine.SetScanEvents(TScanEvents{
      .FileChecked =
          [Queue](const std::string& Path, int) {
            Queue->Push({TKind::FileChecked, Path, {}});
          },
      .VirFound =
          [Queue](const std::string& Path, const std::string& VirName, const std::string& Member) {
            Queue->Push({TKind::VirFound, Path, VirName, 0, Member});
          },
      .ReadError =
          [Queue](const std::string& Path, int Code, const std::string& Reason) {
            Queue->Push({TKind::ReadError, Path, {}, Code, Reason});
          },
      .ScanStart =
          [Queue] {
            Queue->Push({TKind::ScanStart, {}, {}});
          },
      .AddToLogString =
          [Queue](const std::string& Text, int Kind) {
            Queue->Push({TKind::Log, Text, {}, Kind});
          },
      .ScanComplete =
          [Queue] {
            Queue->Push({TKind::ScanComplete, {}, {}});
          }});
  EventsRegistered = true;
}

// Whatever start-up stage failed, a scan request must find the engine pieces it uses. A
// failure before the database stage (an options file that cannot be read, say) must not leave
// the scans without signatures: the database is loaded all the same. One that failed while
// loading stays incomplete, and scans are refused (DoScanStart).
void TMainCore::MakeEngineUsable() {
  if (!DataBaseAttempted) {
    try {
      LoadSignatures();
    } catch (const std::exception& Error) {
      // The version block shows how much was loaded; a scan gets the refusal.
      if (const std::string Reason = StartUpFailure(Error); !Reason.empty())
        AddStampedReportLine(" " + Reason);
    }
  }
  if (!ExtListsCreated) Engine.ExtLists().Create();
  ExtListsCreated = true;
  if (!EventsRegistered) RegisterScanEvents();
  if (!Engine.Scanner().Get()) Engine.Scanner().Set(TAvScanner::Create(Engine));
  if (!PluginListCreated) PluginHostOf(Engine).InstallPluginStages();
  PluginListCreated = true;
}

// ---------------------------------------------------------------------------------------------
// Report and results.

void TMainCore::AppendReportLine(const std::string& Line) {
  ReportStore.Append(Line);
  if (!InBatch) FlushPending();
}

void TMainCore::SetStatus(const std::string& Text) {
  PendingStatus = Text;
  if (!InBatch) FlushPending();
}

void TMainCore::FlushPending() {
  if (ShownRows < Rows.size()) {
    const std::size_t First = ShownRows;
    ShownRows = Rows.size();
    View.ResultRowsAppended(First);
  }
  if (ShownReportLines < ReportStore.Count()) {
    const std::size_t First = ShownReportLines;
    ShownReportLines = ReportStore.Count();
    View.ReportLinesAppended(First);
  }
  if (PendingStatus) {
    View.ShowStatus(*PendingStatus);
    PendingStatus.reset();
  }
}

void TMainCore::AddResultLine(const std::string& Text, int Kind, const std::string& KeptPath) {
  if (Kind == lkPlain) {
    Rows.push_back({Text, -1, {}});
  } else {
    const std::string Line = TimedLine(Text);
    Rows.push_back({Line, Kind, Kind == lkInfected ? KeptPath : std::string()});
    ReportStore.Append(Line);
  }
  if (!InBatch) FlushPending();
}

void TMainCore::AddToLogString(const std::string& Text, int Kind) {
  AddResultLine(Text, Kind, Kind == lkInfected ? PathAfterBracket(Text) : std::string());
}

// Written on a worker thread from a snapshot of the lines; a failure is told on the UI thread
// by the next Tick.
void TMainCore::AutoSaveReport() {
  FlushPending();
  ReportSaver.Start(Options.ReportSavePath, ReportStore.Snapshot(),
                    [this](const std::string& Error) {
                      if (Error.empty()) return;
                      std::lock_guard<std::mutex> Guard(SaveFailureLock);
                      SaveFailure = Error;
                    });
}

void TMainCore::ShowSaveFailure() {
  std::optional<std::string> Failure;
  {
    std::lock_guard<std::mutex> Guard(SaveFailureLock);
    Failure.swap(SaveFailure);
  }
  // A save at close fails silently: it must not hold the program.
  if (Failure && !ClosingSince) ShowError(*Failure);
}

// "Проверено: 12   Пропущено: 0   Заражено: 1   Время: 0:00:07"
std::string TMainCore::ProgressText() const {
  const long long Seconds =
      ScanStartedAt
          ? std::chrono::duration_cast<std::chrono::seconds>(TClock::now() - *ScanStartedAt).count()
          : 0;
  char Text[160];
  std::snprintf(Text, sizeof Text,
                "Проверено: %d   Пропущено: %d   Заражено: %d   Время: %lld:%02lld:%02lld",
                Run.FilesChecked, Run.FilesSkipped, Run.FilesInfected, Seconds / 3600,
                Seconds / 60 % 60, Seconds % 60);
  return Text;
}

TScanState TMainCore::State() const {
  return Run.Scanning       ? TScanState::Scanning
         : Run.ScanFinished ? TScanState::Finished
                            : TScanState::Areas;
}

void TMainCore::SetState() { View.ScanStateChanged(State()); }

// ---------------------------------------------------------------------------------------------
// The scan run.

void TMainCore::DoScanStart() {
  const std::shared_ptr<TAvScanner> Scanner = Engine.Scanner().Get();
  if (!Scanner) return;
  if (!DataBaseLoaded) {
    ShowError(NoDataBaseText);
    return;
  }
  // Without a record every file would be reported clean.
  if (DataBaseRecordCount(Engine) == 0) {
    ShowError(EmptyDataBaseText);
    return;
  }
  if (!StoppedScanEnded(StartWaitLimit)) {
    ShowWarning(StillStoppingMessage(RunningScanner->PluginInCall()));
    return;
  }

  Engine.ExtLists().FillUserExt(Options.Ext);
  Engine.SetContainerLimits(Options.Containers);
  Engine.SetExclusions(Options.Exclusions);

  FlushPending();
  Rows.clear();
  ShownRows = 0;
  View.ResultRowsCleared();
  Run.FilesChecked = Run.FilesSkipped = Run.FilesInfected = 0;
  Run.Scanning = true;
  Run.ScanFinished = false;
  SetState();
  View.ShowPage(TPage::Scanning);
  ScanStartedAt = TClock::now();
  LastProgress = *ScanStartedAt;
  View.ShowProgress(ProgressText());

  AddToLogString(TxtScanStarted, lkInfo);
  const std::string& Target = Scanner->ScanMode == 1 ? Scanner->DirPath : Scanner->FilePath;
  AddResultLine(TxtScanTarget + LinePath(Target), lkInfo, {});
  AddToLogString("", lkPlain);

  RunningScanner = Scanner;
  Scanner->Resume();
}

void TMainCore::DoFileChecked(const std::string& Path) {
  ++Run.FilesChecked;
  SetStatus(platform::ExtractFileName(LinePath(Path)));
  if (Options.DisplayScnFiles) AppendReportLine(CheckedLine(Path));
}

void TMainCore::DoReadError(const std::string& Path, int Code, const std::string& Reason) {
  AddResultLine(SkippedText(Path, Code, Reason), lkSkipped, {});
  // The information dialog tells why also where the line only names the file.
  if (Code == SkipUnreadable && !Reason.empty()) Rows.back().Detail = TxtSkipReason + Reason;
  ++Run.FilesSkipped;
}

void TMainCore::DoVirFound(const std::string& Path, const std::string& VirName,
                           const std::string& Member) {
  // The row keeps the path as the engine gave it, never re-read from the row's text.
  AddResultLine(InfectedText(Path, VirName, Member), lkInfected, Path);
  Rows.back().VirusName = VirName;
  Rows.back().Member = Member;
  ++Run.FilesInfected;
}

void TMainCore::DoScanComplete() {
  Run.ScanFinished = true;
  Run.Scanning = false;
  Run.ScanPath.clear();
  SetState();
  View.Beep();
  SetStatus(TxtScanComplete);
  View.ShowProgress(ProgressText());
  ScanStartedAt.reset();

  AddToLogString("", lkPlain);
  AddToLogString(TxtScanComplete, lkInfo);
  if (RunningScanner && RunningScanner->ScanMode == 1 && !RunningScanner->StopRequested()) {
    const std::string Note = NothingScannedNote(RunningScanner->FolderTally(), Options.Ext.empty());
    if (!Note.empty()) AddToLogString(Note, lkInfo);
  }
  AddToLogString("", lkPlain);
  AddToLogString(TxtFilesChecked + std::to_string(Run.FilesChecked), lkInfo);
  AddToLogString(TxtFilesSkipped + std::to_string(Run.FilesSkipped), lkInfo);
  AddToLogString(TxtFilesInfected + std::to_string(Run.FilesInfected), lkInfo);
  AppendReportLine(ReportSeparator());

  if (Options.AutoSaveReport) AutoSaveReport();
}

bool TMainCore::ProcessScanEvent(TScanEvent& Event) {
  using TKind = TScanEvent::TKind;
  if (DropScanEvents && Event.Kind != TKind::ScanStart) return true;
  switch (Event.Kind) {
    case TKind::FileChecked:
      DoFileChecked(Event.Text);
      break;
    case TKind::VirFound:
      DoVirFound(Event.Text, Event.VirName, Event.Detail);
      break;
    case TKind::ReadError:
      DoReadError(Event.Text, Event.LineKind, Event.Detail);
      break;
    case TKind::Log:
      AddToLogString(Event.Text, Event.LineKind);
      break;
    case TKind::ScanComplete:
      if (Run.Scanning) DoScanComplete();
      break;
    case TKind::ScanStart: {
      // A scan a plug-in asked for; a scanner that already ran is never started again.
      const std::shared_ptr<TAvScanner> Scanner = Engine.Scanner().Get();
      if (Run.Scanning || !Scanner || Scanner->State() != TAvScanner::TState::Created) break;
      if (!StoppedScanEnded(std::chrono::milliseconds(0))) return false;
      DoScanStart();
      break;
    }
  }
  return true;
}

void TMainCore::DrainScanEvents() { DrainBacklog(false); }

// One batch: the waiting events in order, all of them or (Capped) as many as DrainBudget
// allows, so the window gets its turn; the view hears of the batch's rows and lines at once.
void TMainCore::DrainBacklog(bool Capped) {
  Events->TakeAll(Backlog);
  if (Backlog.empty()) return;
  const TClock::time_point Start = TClock::now();
  InBatch = true;
  for (int Count = 1; !Backlog.empty(); ++Count) {
    TScanEvent Event = std::move(Backlog.front());
    Backlog.pop_front();
    if (!ProcessScanEvent(Event)) {
      Backlog.push_front(std::move(Event));  // tried again at the next tick
      break;
    }
    if (Capped && Count % 64 == 0 && TClock::now() - Start >= DrainBudget) break;
  }
  InBatch = false;
  FlushPending();
}

void TMainCore::Tick() {
  DrainBacklog(true);
  ShowSaveFailure();
  if (Run.Scanning && TClock::now() - LastProgress >= ProgressInterval) {
    LastProgress = TClock::now();
    View.ShowProgress(ProgressText());
  }
}

// Shows what the scanner raised before it was asked to stop, up to a scan a plug-in has
// queued next; a completion among it is left to the caller.
void TMainCore::DrainStoppedScan() {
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

void TMainCore::RequestStopAll() {
  if (const std::shared_ptr<TAvScanner> Current = Engine.Scanner().Get()) Current->RequestStop();
  if (RunningScanner) RunningScanner->RequestStop();
}

void TMainCore::StopScan() {
  RequestStopAll();
  DrainStoppedScan();
  DoScanComplete();
  // Events the scanner raised while the stop request reached it come too late for this scan.
  DropScanEvents = true;
}

// The next scan shares the engine's per-scan state, so the stopped one must have ended. It
// stops at its next check point, usually at most one file away; a file that reads very slowly
// (a hung network share) can hold it longer, and the UI thread never waits for that.
bool TMainCore::StoppedScanEnded(std::chrono::milliseconds Limit) {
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

bool TMainCore::ScanThreadRunning() const {
  return RunningScanner && !RunningScanner->WaitFor(std::chrono::milliseconds(0));
}

bool TMainCore::StartScan(const std::string& Path) {
  if (Run.Scanning) return false;
  std::shared_ptr<TAvScanner> Scanner = Engine.Scanner().Get();
  // The start-up scanner runs once; a further scan from here needs a fresh one.
  if (!Scanner || Scanner->State() != TAvScanner::TState::Created) {
    Scanner = TAvScanner::Create(Engine);
    Engine.Scanner().Set(Scanner);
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
    return false;
  }
  DoScanStart();
  return true;
}

void TMainCore::SecondStart(const std::string& Argument) {
  if (Argument.empty()) return;
  const char* Refusal = Run.Scanning        ? "идет другое сканирование"
                        : ClosingSince      ? "программа закрывается"
                        : View.DialogOpen() ? "открыто диалоговое окно"
                                            : nullptr;
  if (!Refusal && StartScan(Argument)) return;
  AddStampedReportLine(std::string(" Повторный запуск: сканирование отклонено, ") +
                       (Refusal ? Refusal : "объект не найден") + " >> " + LinePath(Argument));
}

void TMainCore::SecondStartChannelFailed() {
  AddStampedReportLine(
      " Не удалось открыть канал для повторного запуска: повторный запуск программы откроет "
      "второе окно.");
}

void TMainCore::ScanBTNClick(int SelectedArea) {
  if (SelectedArea >= 0 && static_cast<std::size_t>(SelectedArea) < AreaRows.size())
    Run.ScanPath = AreaRows[static_cast<std::size_t>(SelectedArea)].Caption;

  if (Run.ScanFinished) {  // Back
    Run.ScanFinished = false;
    SetState();
    View.ShowPage(TPage::ScanAreas);
    return;
  }
  if (Run.Scanning) {
    StopScan();
    return;
  }
  if (!Run.ScanPath.empty() && platform::DirectoryExists(Run.ScanPath)) {
    std::shared_ptr<TAvScanner> Scanner = TAvScanner::Create(Engine);
    Scanner->InitPlugins = true;
    Scanner->ScanMode = 1;
    Scanner->DirPath = Run.ScanPath;
    Engine.Scanner().Set(Scanner);
    DoScanStart();
    return;
  }
  ShowError(NoAreaText);
}

void TMainCore::SaveBTNClick() {
  const std::string FileName = View.AskResultsFileName();
  if (FileName.empty()) return;
  std::vector<std::string> Lines;
  for (const TResultRow& Row : Rows) Lines.push_back(Row.Text);
  try {
    WriteReportFile(FileName, Lines);
  } catch (const std::exception& Error) {
    ShowError("Не удалось сохранить результаты в файл \"" + ShownPath(FileName) +
              "\": " + WriteFailureReason(Error) + ".");
  }
}

void TMainCore::ScanShowBTNClick() {
  if (!Run.Scanning) View.ShowPage(TPage::ScanAreas);
}

void TMainCore::ReportShowBTNClick() {
  if (!Run.Scanning) View.ShowPage(TPage::Report);
}

bool TMainCore::OptionsShowBTNClick() {
  if (Run.Scanning) return false;
  try {
    Options.LoadOptions(OptionsFileName());
  } catch (const std::exception& Error) {
    ShowError(Error.what());
    return false;
  }
  return true;
}

bool TMainCore::ApplyOptions() {
  const auto Failure = ApplyOptionValues(Options, OptionsFileName(), [this] { CreateDrivesList(); });
  if (Failure) ShowError(*Failure);
  return !Failure;
}

// A running scan gets no summary and is asked to stop. Closing waits for its thread a moment;
// one that takes longer (a slow read) keeps the window open with a notice until it has
// ended, or until StopWaitLimit has passed: then the window closes all the same and the
// program ends without tearing down the engine under it.
bool TMainCore::FormClose() {
  const bool FirstRequest = !ClosingSince;
  if (FirstRequest) {
    ClosingSince = TClock::now();
    if (Run.Scanning) DrainStoppedScan();
    RequestStopAll();
  }
  if (RunningScanner && TClock::now() - *ClosingSince < StopWaitLimit &&
      !RunningScanner->WaitFor(FirstRequest ? CloseWaitStep : std::chrono::milliseconds(0))) {
    View.ShowPage(TPage::Scanning);
    SetStatus(ClosingText);
    return false;
  }
  DropScanEvents = true;
  // The last save must be on disk before the program ends; a failure does not hold it up. The
  // one after the last scan is enough when nothing was added since and its file is untouched.
  ReportSaver.Wait();
  if (Options.AutoSaveReport) {
    FlushPending();
    if (!ReportSaver.Holds(Options.ReportSavePath, ReportStore.Count())) AutoSaveReport();
    ReportSaver.Wait();
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Scan areas.

void TMainCore::CreateDrivesList() {
  const std::vector<platform::Drive> Found = platform::LogicalDrives();
  Drives = Found.size();
  AreaRows = ScanAreaRows(Found, Options.Paths);
  View.ScanAreasChanged();
}

std::vector<std::string> TMainCore::DriveRoots() const {
  std::vector<std::string> Roots;
  for (std::size_t Row = 0; Row < Drives && Row < AreaRows.size(); ++Row)
    Roots.push_back(AreaRows[Row].Caption);
  return Roots;
}

bool TMainCore::AddUserFolder(const std::string& Caption) {
  if (!Options.AddPathEntry(Caption)) {
    ShowError(UnstorableFolderText);
    return false;
  }
  try {
    SaveOptionsFile();
  } catch (const std::exception& Error) {
    ShowError(Error.what());
    return false;  // the entry stays in the option values; the dialog stays open
  }
  CreateDrivesList();
  return true;
}

void TMainCore::Delete1Click(int SelectedArea) {
  const auto Row = static_cast<std::size_t>(SelectedArea);
  if (SelectedArea >= 0 && Row < AreaRows.size() && AreaRows[Row].Image > imgFixedDrive) {
    // The entry at the row's place, unless the entries have changed since the list was built:
    // then the first entry with the row's caption; never another folder.
    Options.RemovePathEntry(Row >= Drives ? Row - Drives : Options.Paths.size(),
                            AreaRows[Row].Caption);
    AreaRows.erase(AreaRows.begin() + SelectedArea);
    View.ScanAreasChanged();
  }
  try {
    SaveOptionsFile();
  } catch (const std::exception&) {
    // Removing a scan area reports nothing.
  }
}

void TMainCore::SaveOptionsFile() { Options.SaveOptions(OptionsFileName()); }

// ---------------------------------------------------------------------------------------------
// The information dialog and help.

std::optional<std::string> TMainCore::RowDetail(int Row) const {
  if (Row < 0 || static_cast<std::size_t>(Row) >= Rows.size()) return std::nullopt;
  const TResultRow& Shown = Rows[static_cast<std::size_t>(Row)];
  return Shown.Detail.empty() ? Shown.Text : Shown.Text + "\n" + Shown.Detail;
}

void TMainCore::HelpBTNClick() {
  const std::string HelpFile = ProgramFolder + "Help.htm";
  if (!platform::FileExists(HelpFile)) {
    ShowError("Файл помощи не найден!");
    return;
  }
  if (!View.ShowDocument(HelpFile))
    ShowWarning(
        "Не удалось открыть файл помощи: в системе не найдена программа для просмотра "
        "веб-страниц.\nОткройте его вручную: " +
        ShownPath(HelpFile));
}

}  // namespace fq::app
