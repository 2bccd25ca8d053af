// The engine object, the scanner thread and the engine's half of the kernel facade.
#include "avEngine.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "avDataBase.h"
#include "avExclusions.h"
#include "avScanner.h"
#include "fqThread.h"

namespace fq {

std::shared_ptr<TAvScanner> TScannerSlot::Get() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Current;
}

void TScannerSlot::Set(std::shared_ptr<TAvScanner> Scanner) {
  std::lock_guard<std::mutex> Guard(Lock);
  Current = std::move(Scanner);
}

namespace {
// The scanner whose run the calling thread executes; null on every other thread. A thread runs
// at most one scanner, so this names the engine of that run too.
thread_local TAvScanner* RunningScanner = nullptr;

template <typename THook, typename... TArgs>
void CallHook(const THook& Hook, const TArgs&... Args) {
  if (Hook) Hook(Args...);
}
}  // namespace

// --- TAvScanner ---

std::shared_ptr<TAvScanner> TAvScanner::Create(TAvEngine& Engine) {
  return std::shared_ptr<TAvScanner>(new TAvScanner(Engine));
}

std::shared_ptr<TAvScanner> TAvScanner::Create() { return Create(DefaultEngine()); }

TAvScanner::~TAvScanner() = default;

std::function<void()> TAvScanner::RunEnded() {
  return Engine.Hooks.RunEnded ? Engine.Hooks.RunEnded() : nullptr;
}

void TAvScanner::Resume() {
  if (StartedOnce.exchange(true)) return;
  {
    std::lock_guard<std::mutex> Guard(StateLock);
    CurrentState = TState::Running;
  }
  Engine.RunBegins();
  // Before the thread exists, so that what the layer above keeps for after the run waits.
  CallHook(Engine.Hooks.RunStarting);
  // The thread owns a reference: the scanner lives while it runs, whoever drops theirs.
  if (!platform::StartDetachedThread([Self = shared_from_this()] { Self->Run(); })) {
    const std::function<void()> Next = RunEnded();
    Finish(TState::Failed);
    if (Next) Next();
    Engine.RunGone();
  }
}

void TAvScanner::Run() {
  RunningScanner = this;
  TState End = TState::Completed;
  try {
    Execute();
  } catch (...) {
    End = TState::Failed;  // quietly: no OnScanComplete, nothing reported
  }
  if (StopRequested()) End = TState::Stopped;
  RunningScanner = nullptr;
  const std::function<void()> Next = RunEnded();
  Finish(End);
  // What waited for this run (a plug-in's scan request) starts now, with this run ended.
  if (Next) Next();
  Engine.RunGone();  // the engine may go from here on
}

void TAvScanner::Execute() {
  const TPluginStages& Stages = Engine.PluginStages();
  if (InitPlugins && Stages.StartOfScanCall) Stages.StartOfScanCall();
  if (ScanMode == 0) {
    Engine.ScanFile(FilePath);
  } else if (ScanMode == 1) {
    const TFolderTally Tally = Engine.ScanDir(DirPath);
    std::lock_guard<std::mutex> Guard(StateLock);
    Walked = Tally;
  }
  Engine.RaiseScanComplete();  // raises nothing once a stop was asked for
}

void TAvScanner::Finish(TState End) {
  {
    std::lock_guard<std::mutex> Guard(StateLock);
    CurrentState = End;
  }
  Ended.notify_all();
}

void TAvScanner::RequestStop() { StopRequest = true; }

bool TAvScanner::StopRequested() const { return StopRequest; }

bool TAvScanner::WaitFor(std::chrono::milliseconds Timeout) {
  std::unique_lock<std::mutex> Guard(StateLock);
  return Ended.wait_for(Guard, Timeout, [this] { return CurrentState != TState::Running; });
}

TAvScanner::TState TAvScanner::State() const {
  std::lock_guard<std::mutex> Guard(StateLock);
  return CurrentState;
}

TFolderTally TAvScanner::FolderTally() const {
  std::lock_guard<std::mutex> Guard(StateLock);
  return Walked;
}

std::string TAvScanner::PluginInCall() const {
  std::lock_guard<std::mutex> Guard(StateLock);
  return CalledPlugin;
}

TPluginCallNote::TPluginCallNote(const std::string& Plugin) : Scanner(RunningScanner) {
  if (!Scanner) return;
  std::lock_guard<std::mutex> Guard(Scanner->StateLock);
  Outer = std::exchange(Scanner->CalledPlugin, Plugin);
}

TPluginCallNote::~TPluginCallNote() {
  if (!Scanner) return;
  std::lock_guard<std::mutex> Guard(Scanner->StateLock);
  Scanner->CalledPlugin = std::move(Outer);
}

// --- TAvEngine ---

TAvEngine::TAvEngine() : Filters(std::make_shared<TExtLists>()) {}

TAvEngine::TAvEngine(const std::int32_t& Counted) : TAvEngine() { CountedRecords = &Counted; }

TAvEngine::~TAvEngine() {
  ShutDown(std::chrono::milliseconds(0));
  std::unique_lock<std::mutex> Guard(RunsLock);
  RunsChanged.wait(Guard, [this] { return RunsAlive == 0; });
  Guard.unlock();
  Attached.reset();  // before the state it refers to
}

TAvEngine& DefaultEngine() {
  // Never destroyed: plug-in threads may still raise events while the process exits.
  static auto& Default = *new TAvEngine(RecordCount);
  return Default;
}

void TAvEngine::RunBegins() {
  std::lock_guard<std::mutex> Guard(RunsLock);
  ++RunsAlive;
}

void TAvEngine::RunGone() {
  // Notified under the lock: a destructor waiting for it cannot end before this call has.
  std::lock_guard<std::mutex> Guard(RunsLock);
  --RunsAlive;
  RunsChanged.notify_all();
}

std::shared_ptr<const TSignatureSet> TAvEngine::Signatures() const {
  return Loaded.Signatures(CountedRecords ? *CountedRecords : Loaded.Count());
}

// Calls the engine's handler of an event unless it was never registered or the calling thread's
// scan was asked to stop.
template <typename THook, typename... TArgs>
void TAvEngine::Raise(THook TScanEvents::*Hook, const TArgs&... Args) const {
  const THook& Handler = Events.*Hook;
  if (Handler && !StopRequested()) Handler(Args...);
}

void TAvEngine::RaiseFileChecked(const std::string& Path, int Code) const {
  Raise(&TScanEvents::FileChecked, Path, Code);
}
void TAvEngine::RaiseVirFound(const std::string& Path, const std::string& VirName,
                              const std::string& Member) const {
  Raise(&TScanEvents::VirFound, Path, VirName, Member);
}
void TAvEngine::RaiseReadError(const std::string& Path, int Code,
                               const std::string& Reason) const {
  Raise(&TScanEvents::ReadError, Path, Code, Reason);
}
void TAvEngine::RaiseScanStart() const { Raise(&TScanEvents::ScanStart); }
void TAvEngine::RaiseAddToLogString(const std::string& Text, int Kind) const {
  Raise(&TScanEvents::AddToLogString, Text, Kind);
}
void TAvEngine::RaiseScanComplete() const { Raise(&TScanEvents::ScanComplete); }

unsigned TAvEngine::ScanThreads() const {
  const unsigned Threads = ThreadCount;
  return Threads != 0 ? Threads : std::max(1u, std::thread::hardware_concurrency());
}

void TAvEngine::SetContainerLimits(const TContainerLimits& Limits) {
  std::lock_guard<std::mutex> Guard(ScanSettingsLock);
  Containers = Limits;
}

TContainerLimits TAvEngine::ContainerLimits() const {
  std::lock_guard<std::mutex> Guard(ScanSettingsLock);
  return Containers;
}

void TAvEngine::SetExclusions(const std::vector<std::string>& Entries) {
  auto Made = std::make_shared<const TExclusions>(Entries);
  std::lock_guard<std::mutex> Guard(ScanSettingsLock);
  Excluded = std::move(Made);
}

std::shared_ptr<const TExclusions> TAvEngine::Exclusions() const {
  std::lock_guard<std::mutex> Guard(ScanSettingsLock);
  return Excluded;
}

bool TAvEngine::StopRequested() const {
  const TAvScanner* Scanner = RunningScanner;
  return IsClosed || (Scanner != nullptr && &Scanner->Engine == this && Scanner->StopRequested());
}

TScanContext TAvEngine::ScanContext() const {
  return TScanContext{.Signatures = Signatures(),
                      .ExtLists = Filters,
                      .Events = Events,
                      .Stages = Stages,
                      .StopRequested = [this] { return StopRequested(); },
                      .Threads = ScanThreads(),
                      .Containers = ContainerLimits(),
                      .Exclusions = Exclusions()};
}

void TAvEngine::ScanFile(const std::string& FilePath) const {
  fq::ScanFile(ScanContext(), FilePath);
}

TFolderTally TAvEngine::ScanDir(const std::string& DirPath) const {
  return fq::ScanDir(ScanContext(), DirPath);
}

bool TAvEngine::ShutDown(std::chrono::milliseconds Grace) {
  IsClosed = true;
  CallHook(Hooks.Closing);
  if (const auto Scanner = Current.Get()) Scanner->RequestStop();
  return !Hooks.Closed || Hooks.Closed(Grace);
}

TEngineAttachment& TAvEngine::Attachment(
    const std::function<std::unique_ptr<TEngineAttachment>(TAvEngine&)>& Make) {
  std::lock_guard<std::mutex> Guard(AttachLock);
  if (!Attached) Attached = Make(*this);
  return *Attached;
}

// --- facade ---

std::shared_ptr<TAvScanner> TDefaultScannerSlot::Get() const {
  return DefaultEngine().Scanner().Get();
}

void TDefaultScannerSlot::Set(std::shared_ptr<TAvScanner> Scanner) const {
  DefaultEngine().Scanner().Set(std::move(Scanner));
}

bool ScanStopRequested() { return DefaultEngine().StopRequested(); }

bool ShutDownKernel(std::chrono::milliseconds Grace) { return DefaultEngine().ShutDown(Grace); }

bool KernelClosed() { return DefaultEngine().Closed(); }

void SetKernelHooks(TKernelHooks Hooks) { DefaultEngine().SetKernelHooks(std::move(Hooks)); }

void LoadDataBase(const std::string& Dir) { LoadDataBaseDir(Dir); }

std::string KernelVersion() { return "v0.01"; }

std::string KernelBuildDate() { return "1 June 2008"; }

std::int32_t DataBaseRecordCount() { return RecordCount; }

std::vector<TInvalidRecords> DataBaseInvalidRecords() {
  return DefaultEngine().DataBase().InvalidRecords();
}

}  // namespace fq
