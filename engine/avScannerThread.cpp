// The scanner thread and an engine's slot for its current scanner.
#include "avScannerThread.h"

#include <utility>

#include "avEngine.h"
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
}  // namespace

const TAvScanner* TAvScanner::OnThisThread() { return RunningScanner; }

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
  if (Engine.Hooks.RunStarting) Engine.Hooks.RunStarting();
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
  if (!Reason.empty()) {
    std::lock_guard<std::mutex> Guard(StateLock);
    Failure = std::move(Reason);
  }
  // A run that the engine's shut-down overtook is stopped as well: from then on it raised
  // nothing, and its own stop request may come a moment after it has ended.
  if (StopRequested() || Engine.Closed()) End = TState::Stopped;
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
  Outer = std::exchange(Scanner->CalledPlugin, Plugin);
}

TPluginCallNote::~TPluginCallNote() {
  if (!Scanner) return;
  std::lock_guard<std::mutex> Guard(Scanner->StateLock);
  Scanner->CalledPlugin = std::move(Outer);
}

}  // namespace fq
