// The plug-in stages of a scan (the offer pass, the detection notice, the start-of-scan call),
// the waits for a plug-in, nesting and its budget, and the verdict service behind
// ApiScanFileInPlugin.
#include <chrono>
#include <optional>
#include <utility>

#include "avAPI.h"
#include "avKernel.h"
#include "avReport.h"
#include "avScanner.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"

namespace fq {

// The wait of one thread's scans of one host: the offer passes nested on that thread share it,
// as they share the thread.
struct TPluginWait {
  TPluginHost* Host;
  bool Armed = false;  // under the host's WaitLock
};

namespace {

thread_local TPluginHost* CallingHost = nullptr;
thread_local platform::ModuleHandle CallingModule = nullptr;
// The wait of the offer pass running on this thread; null while none runs.
thread_local TPluginWait* ThreadWait = nullptr;

// Nesting on this thread, and what is left of the nested-file budget of the outermost request.
// A chain of nested scans runs on one thread, for the host whose plug-in asked for it.
thread_local int NestedScanDepth = 0;
thread_local long NestedFilesLeft = 0;
thread_local bool BudgetCutReported = false;

bool OffersFiles(const TApiPlugin& Plugin) {
  return Plugin.PlugType == PlugTypeFileScan || Plugin.PlugType == PlugTypeFileScanAlt;
}

bool IsWaitAnswer(std::int32_t Answer) {
  return Answer == PlugResultWait || Answer == PlugResultWaitSkip;
}

// The path as plug-ins receive it, taken when the first call needs it. A path their code page
// cannot hold (nor its short form) is not handed over: those calls are skipped for this file,
// and a report line says why.
class TPathForPlugins {
 public:
  TPathForPlugins(const TAvEngine& Engine, const std::string& Path) : Engine(Engine), Path(Path) {}

  const char* Text() {
    if (!Asked) {
      Asked = true;
      Converted = platform::TextForPlugin(Path);
      if (!Converted)
        Engine.RaiseAddToLogString(
            "Путь не передан модулям: в нём есть знаки вне кодировки Windows-1251: " + Path,
            lkSkipped);
    }
    return Converted ? Converted->c_str() : nullptr;
  }

 private:
  const TAvEngine& Engine;
  const std::string& Path;
  bool Asked = false;
  std::optional<std::string> Converted;
};

}  // namespace

TInPluginCall::TInPluginCall(TPluginHost& Host, platform::ModuleHandle Module)
    : OuterHost(CallingHost), OuterModule(CallingModule) {
  CallingHost = &Host;
  CallingModule = Module;
}

TInPluginCall::~TInPluginCall() {
  CallingHost = OuterHost;
  CallingModule = OuterModule;
}

TPluginHost* TInPluginCall::Host() { return CallingHost; }

platform::ModuleHandle TInPluginCall::Module() { return CallingModule; }

std::string PluginCallName(const TApiPlugin& Plugin) {
  const std::string File = platform::ExtractFileName(Plugin.FileName);
  return Plugin.Name.empty() ? File : Plugin.Name + " (" + File + ")";
}

bool TPluginHost::EndsItsWaits(platform::ModuleHandle Module) const {
  std::lock_guard<std::mutex> Guard(WaitUsersLock);
  return WaitUsers.count(Module) > 0;
}

void TPluginHost::SetArmed(TPluginWait& Wait, bool Armed) {
  std::lock_guard<std::mutex> Guard(WaitLock);
  Wait.Armed = Armed;
}

// Runs what a plug-in's answer asks for. A plug-in that lacks the entry point naming the target
// of a 1101 or 1102 is passed over: its answer still counts, and the pass goes on.
void TPluginHost::RunRequestedScan(const TApiPlugin& Plugin, std::int32_t Answer,
                                   TPluginWait& Wait) {
  auto Target = [&](auto Get) { return PluginText(CallPlugin(*this, Plugin, Get)); };
  if (Answer == PlugResultScanDir && Plugin.PlugGetScanDir != nullptr) {
    const std::string Dir = Target(Plugin.PlugGetScanDir);
    RunNestedScan([&] { Owner.ScanDir(Dir); });
  } else if (Answer == PlugResultScanFile && Plugin.PlugGetScanFile != nullptr) {
    const std::string File = Target(Plugin.PlugGetScanFile);
    RunNestedScan([&] { Owner.ScanFile(File); });
  } else if (IsWaitAnswer(Answer)) {
    WaitForPlugin(Wait);
  }
}

// The offer pass: true when the file goes on to the signature walk. Only the last answer
// counts; a plug-in without ApiPlugScanFile is passed over, and an error raised inside a call
// ends the pass with the file going on. Once the scan is stopped, no plug-in is called again.
bool TPluginHost::OfferPass(const std::string& Path) {
  if (NestedScanDepth > 0) --NestedFilesLeft;
  // The outermost pass of this thread for this host brings the thread's wait; it is disarmed
  // whenever a pass on it ends.
  struct TThreadWait {
    TPluginHost& Host;
    TPluginWait Own;
    TPluginWait* Outer = ThreadWait;
    TPluginWait& Wait;
    explicit TThreadWait(TPluginHost& Host)
        : Host(Host), Own{&Host}, Wait(Outer && Outer->Host == &Host ? *Outer : Own) {
      ThreadWait = &Wait;
      if (&Wait != &Own) return;
      std::lock_guard<std::mutex> Guard(Host.WaitLock);
      Host.Waits.push_back(&Own);
    }
    ~TThreadWait() {
      Host.SetArmed(Wait, false);
      ThreadWait = Outer;
      if (&Wait != &Own) return;
      std::lock_guard<std::mutex> Guard(Host.WaitLock);
      std::erase(Host.Waits, &Own);
    }
  } Thread(*this);
  TPluginWait& Wait = Thread.Wait;
  std::int32_t LastAnswer = 0;
  TPathForPlugins PluginPath(Owner, Path);
  try {
    for (std::size_t I = 0; I < Registry.Count(); ++I) {
      if (Owner.StopRequested()) return false;  // the run ends; nothing more is reported
      const TApiPlugin& Plugin = Registry.At(I);
      if (!OffersFiles(Plugin)) continue;
      if (Plugin.PlugScanFile == nullptr) continue;
      if (PluginPath.Text() == nullptr) return true;
      // Armed before the call, so an ExitWaitForPlugin made while the plug-in still runs
      // (from inside the call or from its own thread) ends the wait that follows the answer.
      SetArmed(Wait, true);
      const std::int32_t Answer =
          CallPlugin(*this, Plugin, [&] { return Plugin.PlugScanFile(PluginPath.Text()); });
      // A plug-in that never ends its waits is not waited for: it answers 1104 only to pass
      // the file over.
      if (!IsWaitAnswer(Answer) || !EndsItsWaits(Plugin.Handle)) SetArmed(Wait, false);
      if (Owner.StopRequested()) return false;
      LastAnswer = Answer;
      RunRequestedScan(Plugin, Answer, Wait);
      SetArmed(Wait, false);
    }
  } catch (...) {
    return true;
  }
  return LastAnswer != PlugResultWaitSkip;
}

// Every plug-in is told, whatever its type; one without the entry point is passed over, and an
// error raised inside a call ends the notice.
void TPluginHost::DetectionNotice(const std::string& Path) {
  TPathForPlugins PluginPath(Owner, Path);
  for (std::size_t I = 0; I < Registry.Count(); ++I) {
    if (Owner.StopRequested()) return;
    const TApiPlugin& Plugin = Registry.At(I);
    if (Plugin.PlugSendInfected == nullptr) continue;
    if (PluginPath.Text() == nullptr) return;
    try {
      CallPlugin(*this, Plugin, [&] { Plugin.PlugSendInfected(PluginPath.Text()); });
    } catch (...) {
      return;
    }
  }
}

// An error raised inside a call ends the scanner's run (its thread absorbs it).
void TPluginHost::StartOfScanCall() {
  for (std::size_t I = 0; I < Registry.Count(); ++I) {
    if (Owner.StopRequested()) return;
    const TApiPlugin& Plugin = Registry.At(I);
    if (Plugin.PlugType != PlugTypeScanInit || Plugin.PlugInitOnScan == nullptr) continue;
    CallPlugin(*this, Plugin, Plugin.PlugInitOnScan);
  }
}

bool TPluginHost::TakesPartInFileScans() const {
  for (std::size_t I = 0; I < Registry.Count(); ++I) {
    const TApiPlugin& Plugin = Registry.At(I);
    if ((OffersFiles(Plugin) && Plugin.PlugScanFile != nullptr) ||
        Plugin.PlugSendInfected != nullptr)
      return true;
  }
  return false;
}

void TPluginHost::InstallPluginStages() {
  Owner.SetPluginStages(
      TPluginStages{.OfferPass = [this](const std::string& Path) { return OfferPass(Path); },
                    .DetectionNotice = [this](const std::string& Path) { DetectionNotice(Path); },
                    .StartOfScanCall = [this] { StartOfScanCall(); },
                    .TakesPartInFileScans = [this] { return TakesPartInFileScans(); }});
}

void TPluginHost::WaitForPlugin(TPluginWait& Wait) {
  using namespace std::chrono_literals;
  std::unique_lock<std::mutex> Guard(WaitLock);
  while (Wait.Armed && !Owner.StopRequested()) WaitWake.wait_for(Guard, 100ms);
}

bool TPluginHost::WaitingForPlugin() const {
  std::lock_guard<std::mutex> Guard(WaitLock);
  for (const TPluginWait* Wait : Waits)
    if (Wait->Armed) return true;
  return false;
}

void TPluginHost::EndPluginWait() {
  if (CallingHost == this && CallingModule != nullptr) {
    std::lock_guard<std::mutex> Guard(WaitUsersLock);
    WaitUsers.insert(CallingModule);
  }
  {
    std::lock_guard<std::mutex> Guard(WaitLock);
    for (TPluginWait* Wait : Waits) Wait->Armed = false;
  }
  WaitWake.notify_all();
}

void TPluginHost::RunNestedScan(const std::function<void()>& Scan) {
  if (NestedScanDepth >= FQ_MAX_NESTED_SCANS) return;
  if (NestedScanDepth == 0) {
    NestedFilesLeft = FQ_MAX_NESTED_FILE_SCANS;
    BudgetCutReported = false;
  } else if (NestedFilesLeft <= 0) {
    if (!std::exchange(BudgetCutReported, true))
      Owner.RaiseAddToLogString("Вложенное сканирование по запросу модуля отклонено: предел " +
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

std::string TPluginHost::ScanFileForPlugin(const std::string& Path) {
  const TScanContext Scan = Owner.ScanContext();
  const TFileVerdict Verdict = FileVerdictOf(Scan, Path);
  switch (Verdict.Outcome) {
    case TWalkOutcome::Infected:
      return platform::Cp1251ToUtf8(Scan.Signatures->Record(Verdict.RecordIndex).VirNameText());
    case TWalkOutcome::ReadError:
      Owner.RaiseReadError(Path, SkipUnreadable, Verdict.Reason);
      break;
    case TWalkOutcome::Incomplete:
      Owner.RaiseReadError(Path, SkipIncomplete, Verdict.Reason);
      break;
    case TWalkOutcome::Clean:
      break;
  }
  return "NONE";
}

}  // namespace fq
