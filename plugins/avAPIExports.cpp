// The eleven host functions that the program exports to plug-ins by name (fqhost.dynlist).
// They run on the calling plug-in's thread. No exception leaves them: a plug-in may be
// written in C, and an error of an event handler must not unwind through its frames. Each
// serves the host that THostCall finds for its caller (avAPI.h: the host whose call the thread
// is inside, else the host that loaded the calling module, else the default engine's); once
// that host's engine has shut down they return at once (ApiScanFileInPlugin answers 0).
#include <string>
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

// Runs Body with the host that serves the code at Caller unless its engine has shut down; no
// exception leaves it.
template <typename TBody>
void Guarded(const void* Caller, TBody&& Body) noexcept {
  try {
    const THostCall Call(Caller);
    if (!Call.Admitted()) return;
    Body(Call.Host());
  } catch (...) {
  }
}

// Prepares a new scanner of Host's engine as its current one and raises OnScanStart, whose
// handler starts it.
TScanStart NewScannerStart(TPluginHost& Host, std::uint8_t ScanMode, const std::string& Target) {
  return [&Engine = Host.Engine(), ScanMode, Target] {
    std::shared_ptr<TAvScanner> Scanner = TAvScanner::Create(Engine);
    Scanner->InitPlugins = true;
    Scanner->ScanMode = ScanMode;
    (ScanMode == 0 ? Scanner->FilePath : Scanner->DirPath) = Target;
    Engine.Scanner().Set(std::move(Scanner));
    Engine.RaiseScanStart();
  };
}

// What ApiScanFileInPlugin hands out: valid until the next call of it on the same thread,
// whichever host that call serves.
thread_local std::string LastVirName;

}  // namespace
}  // namespace fq

using namespace fq;

// Each passes its return address: the calling code tells which host it belongs to.
#define FQ_CALLER __builtin_return_address(0)

FQ_PLUGIN_EXPORT void ApiOnVirFound(const char* Path, const char* VirName) {
  Guarded(FQ_CALLER, [&](TPluginHost& Host) {
    Host.Engine().RaiseVirFound(PluginText(Path), PluginText(VirName));
  });
}

FQ_PLUGIN_EXPORT void ApiOnAddToLogString(const char* Text) {
  Guarded(FQ_CALLER, [&](TPluginHost& Host) {
    Host.Engine().RaiseAddToLogString(PluginText(Text), lkSkipped);
  });
}

FQ_PLUGIN_EXPORT void ApiAddToExtList(const char* Ext) {
  Guarded(FQ_CALLER,
          [&](TPluginHost& Host) { Host.Engine().ExtLists().AddApiExt(PluginText(Ext)); });
}

FQ_PLUGIN_EXPORT void ApiScanFile(const char* Path) {
  Guarded(FQ_CALLER, [&](TPluginHost& Host) {
    if (Path != nullptr) Host.ScanRequests().Request(NewScannerStart(Host, 0, PluginText(Path)));
  });
}

FQ_PLUGIN_EXPORT void ApiScanDir(const char* Path) {
  Guarded(FQ_CALLER, [&](TPluginHost& Host) {
    // An empty folder path names no folder: no scan is started for it.
    if (Path != nullptr && *Path != '\0')
      Host.ScanRequests().Request(
          NewScannerStart(Host, 1, platform::WithTrailingDelim(PluginText(Path))));
  });
}

FQ_PLUGIN_EXPORT void ApiOnScanStart() {
  Guarded(FQ_CALLER, [](TPluginHost& Host) {
    Host.ScanRequests().Request([&Engine = Host.Engine()] { Engine.RaiseScanStart(); });
  });
}

FQ_PLUGIN_EXPORT std::int32_t ApiScanFileInPlugin(const char* Path, const char** VirName) {
  std::int32_t Infected = 0;
  Guarded(FQ_CALLER, [&](TPluginHost& Host) {
    std::string Name = Host.ScanFileForPlugin(PluginText(Path));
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
  Guarded(FQ_CALLER, [](TPluginHost& Host) { Host.EndPluginWait(); });
}

FQ_PLUGIN_EXPORT void ApiScanDirInThread(const char* Path) {
  Guarded(FQ_CALLER, [&](TPluginHost& Host) {
    Host.RunNestedScan([&] { Host.Engine().ScanDir(PluginText(Path)); });
  });
}

FQ_PLUGIN_EXPORT void ApiScanFileInThread(const char* Path) {
  Guarded(FQ_CALLER, [&](TPluginHost& Host) {
    Host.RunNestedScan([&] { Host.Engine().ScanFile(PluginText(Path)); });
  });
}

FQ_PLUGIN_EXPORT void ApiOnReadError(const char* Path) {
  Guarded(FQ_CALLER, [&](TPluginHost& Host) {
    Host.Engine().RaiseReadError(PluginText(Path), SkipUnreadable, TxtSkippedByPlugin);
  });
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
