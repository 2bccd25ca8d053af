// The main window core's scan run: starting a scan (the scan button, the command line, a later
// start, a plug-in), the six scan events drained from the queue in batches, Stop, the summary,
// the scan state, and closing while a scan runs.
#include <cstdio>

#include "MainCore.h"
#include "avEngine.h"
#include "avReport.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqProgramDir.h"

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

}  // namespace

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
  FailureTold = false;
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
  TellScanFailure();
  ShowSaveFailure();
  if (Run.Scanning && TClock::now() - LastProgress >= ProgressInterval) {
    LastProgress = TClock::now();
    View.ShowProgress(ProgressText());
  }
}

void TMainCore::TellScanFailure() {
  if (FailureTold || !Run.Scanning || !RunningScanner ||
      RunningScanner->State() != TAvScanner::TState::Failed)
    return;
  FailureTold = true;
  DrainBacklog(false);  // the run has ended: what it raised is all queued
  AddResultLine("Сканирование прервано ошибкой: " + RunningScanner->FailureReason(), lkInfo, {});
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

void TMainCore::FirstStart(const std::string& Argument) {
  if (Argument.empty() || StartScan(Argument)) return;
  AddStampedReportLine(" Запуск: сканирование не начато, объект не найден >> " +
                       LinePath(Argument));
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

}  // namespace fq::app
