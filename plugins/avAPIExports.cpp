// The eleven host functions that the program exports to plug-ins by name (fqhost.dynlist).
// They run on the calling plug-in's thread. No exception leaves them: a plug-in may be
// written in C, and an error of an event handler must not unwind through its frames. Once the
// kernel has shut down they return at once (ApiScanFileInPlugin answers 0).
#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>

#include "avAPI.h"
#include "avExt.h"
#include "avKernel.h"
#include "avReport.h"
#include "avScanRequests.h"
#include "avScanner.h"
#include "fqDirWalk.h"

namespace fq {
namespace {

// Calls in progress. It and the kernel's closed flag are trivially destructible, so exit leaves
// them readable and a plug-in thread may still test them while the process ends.
std::atomic<int> HostCallsInProgress{0};

// Runs Body unless the kernel has shut down; no exception leaves it.
template <typename TBody>
void Guarded(TBody&& Body) noexcept {
  const THostCall Call;
  if (!Call.Admitted()) return;
  try {
    Body();
  } catch (...) {
  }
}

// Prepares a new scanner as the current one and raises OnScanStart, whose handler starts it.
TScanStart NewScannerStart(std::uint8_t ScanMode, const std::string& Target) {
  return [ScanMode, Target] {
    std::shared_ptr<TAvScanner> Scanner = TAvScanner::Create();
    Scanner->InitPlugins = true;
    Scanner->ScanMode = ScanMode;
    (ScanMode == 0 ? Scanner->FilePath : Scanner->DirPath) = Target;
    AvScanner.Set(std::move(Scanner));
    RaiseScanStart();
  };
}

thread_local std::string LastVirName;  // what ApiScanFileInPlugin hands out, per thread

}  // namespace

// Counted before the closed flag is read, and ShutDownKernel sets the flag before it reads the
// count (both sequentially consistent): a call either sees the kernel closed or is waited for.
THostCall::THostCall() {
  ++HostCallsInProgress;
  Open = !KernelClosed();
}

THostCall::~THostCall() { --HostCallsInProgress; }

bool WaitForHostCalls(std::chrono::milliseconds Grace) {
  const auto Deadline = std::chrono::steady_clock::now() + Grace;
  while (HostCallsInProgress > 0) {
    if (std::chrono::steady_clock::now() >= Deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace fq

using namespace fq;

FQ_PLUGIN_EXPORT void ApiOnVirFound(const char* Path, const char* VirName) {
  Guarded([&] { RaiseVirFound(PluginText(Path), PluginText(VirName)); });
}

FQ_PLUGIN_EXPORT void ApiOnAddToLogString(const char* Text) {
  Guarded([&] { RaiseAddToLogString(PluginText(Text), lkSkipped); });
}

FQ_PLUGIN_EXPORT void ApiAddToExtList(const char* Ext) {
  Guarded([&] { AddApiExt(PluginText(Ext)); });
}

FQ_PLUGIN_EXPORT void ApiScanFile(const char* Path) {
  Guarded([&] {
    if (Path != nullptr) RequestScanStart(NewScannerStart(0, PluginText(Path)));
  });
}

FQ_PLUGIN_EXPORT void ApiScanDir(const char* Path) {
  Guarded([&] {
    // An empty folder path names no folder: no scan is started for it.
    if (Path != nullptr && *Path != '\0')
      RequestScanStart(NewScannerStart(1, platform::WithTrailingDelim(PluginText(Path))));
  });
}

FQ_PLUGIN_EXPORT void ApiOnScanStart() {
  Guarded([] { RequestScanStart([] { RaiseScanStart(); }); });
}

FQ_PLUGIN_EXPORT std::int32_t ApiScanFileInPlugin(const char* Path, const char** VirName) {
  std::int32_t Infected = 0;
  Guarded([&] {
    std::string Name = ScanFileForPlugin(PluginText(Path));
    if (Name == "NONE") return;
    Infected = 1;
    if (VirName == nullptr) return;
    // A name from the signature file always fits the plug-ins' code page.
    LastVirName = platform::TextForPlugin(Name).value_or(Name);
    *VirName = LastVirName.c_str();
  });
  return Infected;
}

FQ_PLUGIN_EXPORT void ExitWaitForPlugin() {
  Guarded([] { EndPluginWait(); });
}

FQ_PLUGIN_EXPORT void ApiScanDirInThread(const char* Path) {
  Guarded([&] { RunNestedScan([&] { AvScanDir(PluginText(Path)); }); });
}

FQ_PLUGIN_EXPORT void ApiScanFileInThread(const char* Path) {
  Guarded([&] { RunNestedScan([&] { AvScanFile(PluginText(Path)); }); });
}

FQ_PLUGIN_EXPORT void ApiOnReadError(const char* Path) {
  Guarded([&] { RaiseReadError(PluginText(Path), SkipUnreadable, TxtSkippedByPlugin); });
}

// Each export has exactly the type the plug-ins look it up as.
static_assert(std::is_same_v<decltype(&ApiOnVirFound), TFqApiOnVirFound>);
static_assert(std::is_same_v<decltype(&ApiOnAddToLogString), TFqApiOnAddToLogString>);
static_assert(std::is_same_v<decltype(&ApiAddToExtList), TFqApiAddToExtList>);
static_assert(std::is_same_v<decltype(&ApiScanFile), TFqApiScanFile>);
static_assert(std::is_same_v<decltype(&ApiScanDir), TFqApiScanDir>);
static_assert(std::is_same_v<decltype(&ApiOnScanStart), TFqApiOnScanStart>);
static_assert(std::is_same_v<decltype(&ApiScanFileInPlugin), TFqApiScanFileInPlugin>);
static_assert(std::is_same_v<decltype(&ExitWaitForPlugin), TFqExitWaitForPlugin>);
static_assert(std::is_same_v<decltype(&ApiScanDirInThread), TFqApiScanDirInThread>);
static_assert(std::is_same_v<decltype(&ApiScanFileInThread), TFqApiScanFileInThread>);
static_assert(std::is_same_v<decltype(&ApiOnReadError), TFqApiOnReadError>);
