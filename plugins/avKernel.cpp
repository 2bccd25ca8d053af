// The plug-in host's half of the kernel facade, and the hooks through which the host takes part
// in every scanner run and in the shut-down.
#include "avKernel.h"

#include "avAPI.h"
#include "avHostTesting.h"
#include "avReport.h"
#include "avScanRequests.h"
#include "avTesting.h"

namespace fq {
namespace {

// Installed before main: the program may run a start-up scanner before CreateApiPlugins, and its
// run must count as busy like every other, so that a plug-in's scan request waits for it. Every
// program that loads plug-ins calls into this unit, so the linker always keeps it.
[[maybe_unused]] const bool HooksInstalled = [] {
  SetKernelHooks(TKernelHooks{
      .RunStarting = EnterBusy,
      .RunEnded = [] { return std::function<void()>([Next = LeaveBusy()] { HandOut(Next); }); },
      .Closing = DiscardScanRequests,
      .Closed =
          [](std::chrono::milliseconds Grace) {
            EndPluginWait();
            return WaitForHostCalls(Grace);
          },
  });
  return true;
}();

}  // namespace

void CreateApiPlugins() { InstallPluginStages(); }

void LoadApiModules(const std::string& Dir) {
  // Scans that plug-ins ask for from InitApiPlug wait until every module is loaded.
  EnterBusy();
  try {
    FindApiModules(Dir);
  } catch (const std::exception& Error) {
    // The modules registered so far stay; start-up goes on, and the report says why no more
    // were loaded.
    RaiseAddToLogString(std::string("Загрузка модулей прервана: ") + Error.what(), lkInfo);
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

// --- tests ---

void ResetPluginHostForTesting() {
  ApiPlugins.Clear();
  ResetScanRequests();
  ResetPluginWaitsForTesting();
  WaitingForPlugin = false;
  ReopenKernelForTesting();
}

}  // namespace fq
