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
FqTestHostApi Host{};  // as found in InitApiPlug

// The host functions called from this module's code, as a plug-in's own thread calls them: the
// host tells its plug-ins apart by where a call comes from. Built without sibling calls, so each
// call leaves from here.
void OnVirFound(const char* Path, const char* VirName) { Host.OnVirFound(Path, VirName); }
void OnAddToLogString(const char* Text) { Host.OnAddToLogString(Text); }
void AddToExtList(const char* Ext) { Host.AddToExtList(Ext); }
void ScanFile(const char* Path) { Host.ScanFile(Path); }
void ScanDir(const char* Path) { Host.ScanDir(Path); }
void OnScanStart() { Host.OnScanStart(); }
std::int32_t ScanFileInPlugin(const char* Path, const char** VirName) {
  return Host.ScanFileInPlugin(Path, VirName);
}
void ExitWaitForPlugin() { Host.ExitWaitForPlugin(); }
void ScanDirInThread(const char* Path) { Host.ScanDirInThread(Path); }
void ScanFileInThread(const char* Path) { Host.ScanFileInThread(Path); }
void OnReadError(const char* Path) { Host.OnReadError(Path); }
const FqTestHostApi FromModule{
    OnVirFound,       OnAddToLogString,  AddToExtList,    ScanFile,         ScanDir,    OnScanStart,
    ScanFileInPlugin, ExitWaitForPlugin, ScanDirInThread, ScanFileInThread, OnReadError};

template <typename TFunction>
TFunction HostFunction(void* Module, const char* Name) {
  return reinterpret_cast<TFunction>(FQ_HOST_FUNCTION(Module, Name));
}
}  // namespace

FQ_PLUGIN_EXPORT void FqTestSetHooks(const FqTestHooks* NewHooks) { Hooks = *NewHooks; }
FQ_PLUGIN_EXPORT const FqTestHostApi* FqTestHost() { return &FromModule; }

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
