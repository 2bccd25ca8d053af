// The scanner thread and the kernel facade.
#include "avKernel.h"

#include <thread>

#include "avAPI.h"
#include "avDataBase.h"
#include "avScanRequests.h"
#include "avScanner.h"
#include "avTesting.h"

namespace fq {

TScannerSlot AvScanner;

std::shared_ptr<TAvScanner> TScannerSlot::Get() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Current;
}

void TScannerSlot::Set(std::shared_ptr<TAvScanner> Scanner) {
  std::lock_guard<std::mutex> Guard(Lock);
  Current = std::move(Scanner);
}

namespace {
// The scanner whose run the calling thread executes; null on every other thread.
thread_local const TAvScanner* RunningScanner = nullptr;
std::atomic<bool> Closed{false};
}  // namespace

bool ScanStopRequested() {
  return Closed || (RunningScanner != nullptr && RunningScanner->StopRequested());
}

bool KernelClosed() { return Closed; }

bool ShutDownKernel(std::chrono::milliseconds Grace) {
  Closed = true;
  DiscardScanRequests();
  if (const auto Scanner = AvScanner.Get()) Scanner->RequestStop();
  EndPluginWait();
  return WaitForHostCalls(Grace);
}

// --- TAvScanner ---

std::shared_ptr<TAvScanner> TAvScanner::Create() {
  return std::shared_ptr<TAvScanner>(new TAvScanner());
}

TAvScanner::~TAvScanner() = default;

void TAvScanner::Resume() {
  if (StartedOnce.exchange(true)) return;
  {
    std::lock_guard<std::mutex> Guard(StateLock);
    CurrentState = TState::Running;
  }
  // Counted before the thread exists, so a plug-in's scan request made meanwhile waits.
  EnterBusy();
  try {
    // The thread owns a reference: the scanner lives while it runs, whoever drops theirs.
    std::thread([Self = shared_from_this()] { Self->Run(); }).detach();
  } catch (const std::system_error&) {
    Finish(TState::Failed);
    HandOut(LeaveBusy());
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
  TScanStart Next = LeaveBusy();
  Finish(End);
  // A plug-in's scan kept while this one ran starts now, with this run already ended.
  HandOut(std::move(Next));
}

void TAvScanner::Execute() {
  const TPluginStages& Stages = PluginStages();
  if (InitPlugins && Stages.StartOfScanCall) Stages.StartOfScanCall();
  if (ScanMode == 0) {
    AvScanFile(FilePath);
  } else if (ScanMode == 1) {
    AvScanDir(DirPath);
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

bool TAvScanner::WaitFor(std::chrono::milliseconds Timeout) {
  std::unique_lock<std::mutex> Guard(StateLock);
  return Ended.wait_for(Guard, Timeout, [this] { return CurrentState != TState::Running; });
}

TAvScanner::TState TAvScanner::State() const {
  std::lock_guard<std::mutex> Guard(StateLock);
  return CurrentState;
}

// --- facade ---

void LoadDataBase(const std::string& Dir) { LoadDataBaseDir(Dir); }

void CreateApiPlugins() { InstallPluginStages(); }

void LoadApiModules(const std::string& Dir) {
  // Scans that plug-ins ask for from InitApiPlug wait until every module is loaded.
  EnterBusy();
  try {
    FindApiModules(Dir);
  } catch (...) {
    // The modules registered so far stay; start-up goes on.
  }
  HandOut(LeaveBusy());
}

std::int32_t PluginLastIndex() { return static_cast<std::int32_t>(ApiPlugins.Count()) - 1; }

std::string PluginNameAt(std::int32_t Index) { return ApiPlugins.At(Index).Name; }

std::string PluginPathAt(std::int32_t Index) { return ApiPlugins.At(Index).FileName; }

std::string PluginAutorAt(std::int32_t Index) { return ApiPlugins.At(Index).Autor; }

std::string PluginInfoAt(std::int32_t Index) { return PluginText(ApiPlugins.At(Index).Info); }

std::int32_t PluginTypeAt(std::int32_t Index) { return ApiPlugins.At(Index).PlugType; }

std::vector<TModuleFailure> FailedModules() { return ApiPlugins.Failures(); }

std::string KernelVersion() { return "v0.01"; }

std::string KernelBuildDate() { return "1 June 2008"; }

std::int32_t DataBaseRecordCount() { return RecordCount; }

// --- tests ---

void ResetPluginHostForTesting() {
  ApiPlugins.Clear();
  ResetScanRequests();
  ResetPluginWaitsForTesting();
  WaitingForPlugin = false;
  AvScanner.Set(nullptr);
  Closed = false;
}

}  // namespace fq
