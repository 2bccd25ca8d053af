// A plug-in whose every entry point calls the hook a test gave it. Built several times; the
// compile definitions leave out chosen entry points:
//   FQ_TEST_NO_INFO        no ApiPluginGetInfo (not a plug-in at all)
//   FQ_TEST_NO_INIT        no InitApiPlug (a required entry point missing)
//   FQ_TEST_REQUIRED_ONLY  none of the optional entry points
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "TestPluginHooks.h"

namespace {
FqTestHooks Hooks{};
FqTestHostApi Host{};

template <typename TFunction>
TFunction HostFunction(void* Module, const char* Name) {
  return reinterpret_cast<TFunction>(FQ_HOST_FUNCTION(Module, Name));
}
}  // namespace

FQ_PLUGIN_EXPORT void FqTestSetHooks(const FqTestHooks* NewHooks) { Hooks = *NewHooks; }
FQ_PLUGIN_EXPORT const FqTestHostApi* FqTestHost() { return &Host; }

FQ_PLUGIN_EXPORT const char* ApiPluginGetName() { return Hooks.Name(Hooks.Context); }
FQ_PLUGIN_EXPORT const char* ApiPluginGetAutor() { return Hooks.Autor(Hooks.Context); }
#ifndef FQ_TEST_NO_INFO
FQ_PLUGIN_EXPORT const char* ApiPluginGetInfo() { return Hooks.Info(Hooks.Context); }
#endif
FQ_PLUGIN_EXPORT std::int32_t ApiPluginGetType() { return Hooks.Type(Hooks.Context); }

#ifndef FQ_TEST_NO_INIT
FQ_PLUGIN_EXPORT void InitApiPlug(void* HostModule) {
  Host = FqTestHostApi{
      HostFunction<TFqApiOnVirFound>(HostModule, "ApiOnVirFound"),
      HostFunction<TFqApiOnAddToLogString>(HostModule, "ApiOnAddToLogString"),
      HostFunction<TFqApiAddToExtList>(HostModule, "ApiAddToExtList"),
      HostFunction<TFqApiScanFile>(HostModule, "ApiScanFile"),
      HostFunction<TFqApiScanDir>(HostModule, "ApiScanDir"),
      HostFunction<TFqApiOnScanStart>(HostModule, "ApiOnScanStart"),
      HostFunction<TFqApiScanFileInPlugin>(HostModule, "ApiScanFileInPlugin"),
      HostFunction<TFqExitWaitForPlugin>(HostModule, "ExitWaitForPlugin"),
      HostFunction<TFqApiScanDirInThread>(HostModule, "ApiScanDirInThread"),
      HostFunction<TFqApiScanFileInThread>(HostModule, "ApiScanFileInThread"),
      HostFunction<TFqApiOnReadError>(HostModule, "ApiOnReadError"),
  };
  Hooks.Init(Hooks.Context);
}
#endif

#ifndef FQ_TEST_REQUIRED_ONLY
FQ_PLUGIN_EXPORT void APIPlugInitOnScan() { Hooks.InitOnScan(Hooks.Context); }
FQ_PLUGIN_EXPORT std::int32_t ApiPlugScanFile(const char* Path) {
  return Hooks.ScanFile(Hooks.Context, Path);
}
FQ_PLUGIN_EXPORT const char* ApiPlugGetScanDir() { return Hooks.GetScanDir(Hooks.Context); }
FQ_PLUGIN_EXPORT const char* ApiPlugGetScanFile() { return Hooks.GetScanFile(Hooks.Context); }
FQ_PLUGIN_EXPORT void ApiPlugSendInfected(const char* Path) {
  Hooks.SendInfected(Hooks.Context, Path);
}
#endif
