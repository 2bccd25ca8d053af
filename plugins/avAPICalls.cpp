// The plug-in stages of a scan (the offer pass, the detection notice, the start-of-scan call),
// the wait for a plug-in, nesting and its budget, and the verdict service behind
// ApiScanFileInPlugin.
#include <chrono>
#include <condition_variable>
#include <set>
#include <utility>

#include "avAPI.h"
#include "avKernel.h"
#include "avReport.h"
#include "avScanner.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"

namespace fq {

std::atomic<bool> WaitingForPlugin{false};

namespace {

std::mutex WaitLock;
std::condition_variable WaitWake;

// The modules that have called ExitWaitForPlugin from inside one of their own calls: only their
// answers 1103 and 1104 are waited for.
std::mutex WaitUsersLock;
std::set<platform::ModuleHandle> WaitUsers;

thread_local platform::ModuleHandle CallingModule = nullptr;

// Nesting on this thread, and what is left of the nested-file budget of the outermost request.
thread_local int NestedScanDepth = 0;
thread_local long NestedFilesLeft = 0;
thread_local bool BudgetCutReported = false;

bool OffersFiles(const TApiPlugin& Plugin) {
  return Plugin.PlugType == PlugTypeFileScan || Plugin.PlugType == PlugTypeFileScanAlt;
}

bool IsWaitAnswer(std::int32_t Answer) {
  return Answer == PlugResultWait || Answer == PlugResultWaitSkip;
}

bool EndsItsWaits(platform::ModuleHandle Module) {
  std::lock_guard<std::mutex> Guard(WaitUsersLock);
  return WaitUsers.count(Module) > 0;
}

// Runs what a plug-in's answer asks for. A plug-in that lacks the entry point naming the target
// of a 1101 or 1102 is passed over: its answer still counts, and the pass goes on.
void RunRequestedScan(const TApiPlugin& Plugin, std::int32_t Answer) {
  auto Target = [&Plugin](auto Get) { return PluginText(CallPlugin(Plugin, Get)); };
  if (Answer == PlugResultScanDir && Plugin.PlugGetScanDir != nullptr) {
    const std::string Dir = Target(Plugin.PlugGetScanDir);
    RunNestedScan([&] { AvScanDir(Dir); });
  } else if (Answer == PlugResultScanFile && Plugin.PlugGetScanFile != nullptr) {
    const std::string File = Target(Plugin.PlugGetScanFile);
    RunNestedScan([&] { AvScanFile(File); });
  } else if (IsWaitAnswer(Answer)) {
    WaitForPlugin();
  }
}

// The path as plug-ins receive it, taken when the first call needs it. A path their code page
// cannot hold (nor its short form) is not handed over: those calls are skipped for this file,
// and a report line says why.
class TPathForPlugins {
 public:
  explicit TPathForPlugins(const std::string& Path) : Path(Path) {}

  const char* Text() {
    if (!Asked) {
      Asked = true;
      Converted = platform::TextForPlugin(Path);
      if (!Converted)
        RaiseAddToLogString(
            "Путь не передан модулям: в нём есть знаки вне кодировки Windows-1251: " + Path,
            lkSkipped);
    }
    return Converted ? Converted->c_str() : nullptr;
  }

 private:
  const std::string& Path;
  bool Asked = false;
  std::optional<std::string> Converted;
};

// The offer pass: true when the file goes on to the signature walk. Only the last answer
// counts; a plug-in without ApiPlugScanFile is passed over, and an error raised inside a call
// ends the pass with the file going on. Once the scan is stopped, no plug-in is called again.
bool OfferPass(const std::string& Path) {
  if (NestedScanDepth > 0) --NestedFilesLeft;
  struct TDisarm {
    ~TDisarm() { WaitingForPlugin = false; }
  } Disarm;
  std::int32_t LastAnswer = 0;
  TPathForPlugins PluginPath(Path);
  try {
    for (std::size_t I = 0; I < ApiPlugins.Count(); ++I) {
      if (ScanStopRequested()) return false;  // the run ends; nothing more is reported
      const TApiPlugin& Plugin = ApiPlugins.At(I);
      if (!OffersFiles(Plugin)) continue;
      if (Plugin.PlugScanFile == nullptr) continue;
      if (PluginPath.Text() == nullptr) return true;
      // Armed before the call, so an ExitWaitForPlugin made while the plug-in still runs
      // (from inside the call or from its own thread) ends the wait that follows the answer.
      WaitingForPlugin = true;
      const std::int32_t Answer =
          CallPlugin(Plugin, [&] { return Plugin.PlugScanFile(PluginPath.Text()); });
      // A plug-in that never ends its waits is not waited for: it answers 1104 only to pass
      // the file over.
      if (!IsWaitAnswer(Answer) || !EndsItsWaits(Plugin.Handle)) WaitingForPlugin = false;
      if (ScanStopRequested()) return false;
      LastAnswer = Answer;
      RunRequestedScan(Plugin, Answer);
      WaitingForPlugin = false;
    }
  } catch (...) {
    return true;
  }
  return LastAnswer != PlugResultWaitSkip;
}

// Every plug-in is told, whatever its type; one without the entry point is passed over, and an
// error raised inside a call ends the notice.
void DetectionNotice(const std::string& Path) {
  TPathForPlugins PluginPath(Path);
  for (std::size_t I = 0; I < ApiPlugins.Count(); ++I) {
    if (ScanStopRequested()) return;
    const TApiPlugin& Plugin = ApiPlugins.At(I);
    if (Plugin.PlugSendInfected == nullptr) continue;
    if (PluginPath.Text() == nullptr) return;
    try {
      CallPlugin(Plugin, [&] { Plugin.PlugSendInfected(PluginPath.Text()); });
    } catch (...) {
      return;
    }
  }
}

// An error raised inside a call ends the scanner's run (its thread absorbs it).
void StartOfScanCall() {
  for (std::size_t I = 0; I < ApiPlugins.Count(); ++I) {
    if (ScanStopRequested()) return;
    const TApiPlugin& Plugin = ApiPlugins.At(I);
    if (Plugin.PlugType != PlugTypeScanInit || Plugin.PlugInitOnScan == nullptr) continue;
    CallPlugin(Plugin, Plugin.PlugInitOnScan);
  }
}

bool TakesPartInFileScans() {
  for (std::size_t I = 0; I < ApiPlugins.Count(); ++I) {
    const TApiPlugin& Plugin = ApiPlugins.At(I);
    if ((OffersFiles(Plugin) && Plugin.PlugScanFile != nullptr) ||
        Plugin.PlugSendInfected != nullptr)
      return true;
  }
  return false;
}

}  // namespace

TInPluginCall::TInPluginCall(platform::ModuleHandle Module) : Outer(CallingModule) {
  CallingModule = Module;
}

TInPluginCall::~TInPluginCall() { CallingModule = Outer; }

std::string PluginCallName(const TApiPlugin& Plugin) {
  const std::string File = platform::ExtractFileName(Plugin.FileName);
  return Plugin.Name.empty() ? File : Plugin.Name + " (" + File + ")";
}

void InstallPluginStages() {
  SetPluginStages(TPluginStages{.OfferPass = OfferPass,
                                .DetectionNotice = DetectionNotice,
                                .StartOfScanCall = StartOfScanCall,
                                .TakesPartInFileScans = TakesPartInFileScans});
}

void WaitForPlugin() {
  using namespace std::chrono_literals;
  std::unique_lock<std::mutex> Guard(WaitLock);
  while (WaitingForPlugin && !ScanStopRequested()) WaitWake.wait_for(Guard, 100ms);
}

void EndPluginWait() {
  if (CallingModule != nullptr) {
    std::lock_guard<std::mutex> Guard(WaitUsersLock);
    WaitUsers.insert(CallingModule);
  }
  {
    std::lock_guard<std::mutex> Guard(WaitLock);
    WaitingForPlugin = false;
  }
  WaitWake.notify_all();
}

void ResetPluginWaitsForTesting() {
  std::lock_guard<std::mutex> Guard(WaitUsersLock);
  WaitUsers.clear();
}

void RunNestedScan(const std::function<void()>& Scan) {
  if (NestedScanDepth >= FQ_MAX_NESTED_SCANS) return;
  if (NestedScanDepth == 0) {
    NestedFilesLeft = FQ_MAX_NESTED_FILE_SCANS;
    BudgetCutReported = false;
  } else if (NestedFilesLeft <= 0) {
    if (!std::exchange(BudgetCutReported, true))
      RaiseAddToLogString("Вложенное сканирование по запросу модуля отклонено: предел " +
                              std::to_string(FQ_MAX_NESTED_FILE_SCANS) + " файлов исчерпан",
                          lkInfo);
    return;
  }
  struct TDepth {
    TDepth() { ++NestedScanDepth; }
    ~TDepth() { --NestedScanDepth; }
  } Depth;
  Scan();
}

std::string ScanFileForPlugin(const std::string& Path) {
  const TScanContext Scan = DefaultScanContext();
  const TFileVerdict Verdict = FileVerdictOf(Scan, Path);
  switch (Verdict.Outcome) {
    case TWalkOutcome::Infected:
      return platform::Cp1251ToUtf8(Scan.Signatures->Record(Verdict.RecordIndex).VirNameText());
    case TWalkOutcome::ReadError:
      RaiseReadError(Path, SkipUnreadable, Verdict.Reason);
      break;
    case TWalkOutcome::Incomplete:
      RaiseReadError(Path, SkipIncomplete, Verdict.Reason);
      break;
    case TWalkOutcome::Clean:
      break;
  }
  return "NONE";
}

}  // namespace fq
