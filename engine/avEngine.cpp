// The engine object, the scanner thread and the engine's half of the kernel facade.
#include "avEngine.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "avDataBase.h"
#include "avExclusions.h"
#include "avScanner.h"
#include "avTesting.h"
#include "fqThread.h"

namespace fq {

// The slot ties the scanner thread to shutdown: ShutDownKernel fetches the current scanner from
// here to ask it to stop, while the run itself goes on through Resume, Run, Execute and Finish on
// its own thread.
TScannerSlot AvScanner;

// Returns a copy of the pointer made under the lock, so the caller's scanner stays alive even when
// Set replaces it a moment later.
std::shared_ptr<TAvScanner> TScannerSlot::Get() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Current;
}

// Replacing the scanner only drops the slot's reference; a run in progress holds its own and goes
// on.
void TScannerSlot::Set(std::shared_ptr<TAvScanner> Scanner) {
  std::lock_guard<std::mutex> Guard(Lock);
  Current = std::move(Scanner);
}

namespace {
// The scanner whose run the calling thread executes; null on every other thread.
thread_local TAvScanner* RunningScanner = nullptr;
std::atomic<bool> Closed{false};
// Set before the first scanner starts (possibly before main), read only afterwards.
TKernelHooks& Hooks() {
  // Built at first use, so a SetKernelHooks call from another file's static initializer finds a
  // constructed object.
  static TKernelHooks Installed;
  return Installed;
}

template <typename THook, typename... TArgs>
void CallHook(const THook& Hook, const TArgs&... Args) {
  if (Hook) Hook(Args...);
}
}  // namespace

void SetKernelHooks(TKernelHooks NewHooks) { Hooks() = std::move(NewHooks); }

// Ending a run takes two steps: the hook is called before the end state is set, and the function
// it returns is called after. Without a hook the result is empty, so callers test it.
std::function<void()> TAvScanner::RunEnded() {
  return Hooks().RunEnded ? Hooks().RunEnded() : nullptr;
}

// A stop request reaches only the thread that runs that scanner; on other threads the answer is
// true only once the kernel is closed.
bool ScanStopRequested() {
  return Closed || (RunningScanner != nullptr && RunningScanner->StopRequested());
}

bool KernelClosed() { return Closed; }

bool ShutDownKernel(std::chrono::milliseconds Grace) {
  // Must come before the slot is read: a scanner put there too late for RequestStop still sees the
  // kernel closed through ScanStopRequested.
  Closed = true;
  CallHook(Hooks().Closing);
  if (const auto Scanner = AvScanner.Get()) Scanner->RequestStop();
  return !Hooks().Closed || Hooks().Closed(Grace);
}

// --- TAvScanner ---

std::shared_ptr<TAvScanner> TAvScanner::Create() {
  // Shared ownership from birth is required, as shared_from_this in Resume throws on an object
  // that no shared_ptr owns.
  return std::shared_ptr<TAvScanner>(new TAvScanner());
}

TAvScanner::~TAvScanner() = default;

void TAvScanner::Resume() {
  // A scanner runs at most once; a second call does nothing, even after the run has ended.
  if (StartedOnce.exchange(true)) return;
  {
    std::lock_guard<std::mutex> Guard(StateLock);
    // Set before the thread starts; otherwise a short run could finish first, its end state would
    // be overwritten with Running, and WaitFor would time out.
    CurrentState = TState::Running;
  }
  // Before the thread exists, so that what the layer above keeps for after the run waits.
  CallHook(Hooks().RunStarting);
  // The thread owns a reference: the scanner lives while it runs, whoever drops theirs.
  if (!platform::StartDetachedThread([Self = shared_from_this()] { Self->Run(); })) {
    // Same order as at the end of Run, but on the caller's thread.
    const std::function<void()> Next = RunEnded();
    Finish(TState::Failed);
    if (Next) Next();
  }
}

void TAvScanner::Run() {
  // Lets ScanStopRequested and TPluginCallNote find this scanner from code called deep within the
  // scan.
  RunningScanner = this;
  TState End = TState::Completed;
  std::string Reason;
  try {
    Execute();
  } catch (const std::exception& Error) {
    End = TState::Failed;  // quietly: no OnScanComplete, no event
    Reason = Error.what();
  } catch (...) {
    End = TState::Failed;
    Reason = "неизвестная ошибка";
  }
  // Stored before Finish, so a waiter woken by the Failed state already finds the reason.
  if (!Reason.empty()) {
    std::lock_guard<std::mutex> Guard(StateLock);
    Failure = std::move(Reason);
  }
  // A stop outranks the other outcomes: a scan that throws after RequestStop ends as Stopped, and
  // FailureReason then returns an empty string.
  if (StopRequested()) End = TState::Stopped;
  RunningScanner = nullptr;
  const std::function<void()> Next = RunEnded();
  Finish(End);
  // What waited for this run (a plug-in's scan request) starts now, with this run ended.
  if (Next) Next();
}

void TAvScanner::Execute() {
  const TPluginStages& Stages = PluginStages();
  if (InitPlugins && Stages.StartOfScanCall) Stages.StartOfScanCall();
  // Any mode other than 0 and 1 scans nothing, yet still reaches the completion event.
  if (ScanMode == 0) {
    AvScanFile(FilePath);
  } else if (ScanMode == 1) {
    const TFolderTally Tally = AvScanDir(DirPath);
    std::lock_guard<std::mutex> Guard(StateLock);
    Walked = Tally;
  }
  RaiseScanComplete();  // raises nothing once a stop was asked for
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

// True as soon as the state is anything but Running, false when Timeout passes first; the
// predicate also absorbs spurious wake-ups.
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

std::string TAvScanner::FailureReason() const {
  std::lock_guard<std::mutex> Guard(StateLock);
  return CurrentState == TState::Failed ? Failure : std::string();
}

std::string TAvScanner::PluginInCall() const {
  std::lock_guard<std::mutex> Guard(StateLock);
  return CalledPlugin;
}

TPluginCallNote::TPluginCallNote(const std::string& Plugin) : Scanner(RunningScanner) {
  if (!Scanner) return;
  std::lock_guard<std::mutex> Guard(Scanner->StateLock);
  // Keeps the outer name so that calls can nest: if A's call leads to B's, the note reads A, then
  // B, then A again once B's note is destroyed.
  Outer = std::exchange(Scanner->CalledPlugin, Plugin);
}

TPluginCallNote::~TPluginCallNote() {
  if (!Scanner) return;
  std::lock_guard<std::mutex> Guard(Scanner->StateLock);
  Scanner->CalledPlugin = std::move(Outer);
}

// --- TAvEngine ---

TAvEngine::TAvEngine() : Filters(std::make_shared<TExtLists>()) {}

// Keeps the counter's address, not its value, so later increments are seen; the counter must
// outlive the engine.
TAvEngine::TAvEngine(const std::int32_t& Counted) : TAvEngine() { CountedRecords = &Counted; }

TAvEngine& DefaultEngine() {
  // Never destroyed: plug-in threads may still raise events while the process exits.
  static auto& Default = *new TAvEngine(RecordCount);
  return Default;
}

std::shared_ptr<const TSignatureSet> TAvEngine::Signatures() const {
  // With RecordCount at 5, AddVirusRecord makes the store 6 records long, but the set still holds
  // 5 until the caller increments the counter.
  return Loaded.Signatures(CountedRecords ? *CountedRecords : Loaded.Count());
}

unsigned TAvEngine::ScanThreads() const {
  // Read once, so that a change in between cannot make the test and the result disagree.
  // hardware_concurrency may return 0, hence the minimum of 1.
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
  // Built before the lock is taken, so scans reading the settings do not wait for it; holders of
  // the previous list keep it unchanged.
  auto Made = std::make_shared<const TExclusions>(Entries);
  std::lock_guard<std::mutex> Guard(ScanSettingsLock);
  Excluded = std::move(Made);
}

std::shared_ptr<const TExclusions> TAvEngine::Exclusions() const {
  std::lock_guard<std::mutex> Guard(ScanSettingsLock);
  return Excluded;
}

TScanContext TAvEngine::ScanContext(std::function<bool()> StopRequested) const {
  // ScanSettingsLock must not be held here, since ContainerLimits and Exclusions each lock it and
  // the mutex is not recursive.
  return TScanContext{.Signatures = Signatures(),
                      .ExtLists = Filters,
                      .Events = Events,
                      .Stages = Stages,
                      .StopRequested = std::move(StopRequested),
                      .Threads = ScanThreads(),
                      .Containers = ContainerLimits(),
                      .Exclusions = Exclusions()};
}

void TAvEngine::ScanFile(const std::string& FilePath) const {
  // The fq:: prefix is needed because the member of the same name hides the free function.
  fq::ScanFile(ScanContext(), FilePath);
}

TFolderTally TAvEngine::ScanDir(const std::string& DirPath) const {
  return fq::ScanDir(ScanContext(), DirPath);
}

// --- facade ---

void LoadDataBase(const std::string& Dir) { LoadDataBaseDir(Dir); }

std::string KernelVersion() { return "v0.01"; }

std::string KernelBuildDate() { return "1 June 2008"; }

std::int32_t DataBaseRecordCount() { return RecordCount; }

std::vector<TInvalidRecords> DataBaseInvalidRecords() {
  return DefaultEngine().DataBase().InvalidRecords();
}

// --- tests ---

void ReopenKernelForTesting() {
  // Hooks stay installed; only the slot and the closed flag are reset.
  AvScanner.Set(nullptr);
  Closed = false;
}

}  // namespace fq
