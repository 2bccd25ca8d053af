// The plug-in host: the registry of loaded plug-in modules and their loader, the three plug-in
// stages of a scan, and the wait for a plug-in. The eleven host functions that plug-ins call
// are exported by name (avAPIExports.cpp); the rules plug-in authors rely on are in fqplugin.h.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "avKernel.h"
#include "fqDynLib.h"
#include "fqGuardedCall.h"
#include "fqPluginText.h"
#include "fqplugin.h"

namespace fq {

inline constexpr std::int32_t PlugTypeFileScan = FQ_PLUG_TYPE_FILE_SCAN;
inline constexpr std::int32_t PlugTypeScanInit = FQ_PLUG_TYPE_SCAN_INIT;
inline constexpr std::int32_t PlugTypeFileScanAlt = FQ_PLUG_TYPE_FILE_SCAN_ALT;

inline constexpr std::int32_t PlugResultScanDir = FQ_PLUG_RESULT_SCAN_DIR;
inline constexpr std::int32_t PlugResultScanFile = FQ_PLUG_RESULT_SCAN_FILE;
inline constexpr std::int32_t PlugResultWait = FQ_PLUG_RESULT_WAIT;
inline constexpr std::int32_t PlugResultWaitSkip = FQ_PLUG_RESULT_WAIT_SKIP;

// Longest text kept of a plug-in's name and author, in bytes.
inline constexpr std::size_t PluginTextCapacity = 255;

// One registered module; immutable once it has joined the list.
struct TApiPlugin {
  std::string FileName;        // full path of the module, as the walk found it
  std::string Name;            // at most 255 bytes
  std::string Autor;           // at most 255 bytes
  const char* Info = nullptr;  // the module's own text, read at every use; null reads as ""
  std::int32_t PlugType = 0;
  platform::ModuleHandle Handle = nullptr;
  TFqAPIPlugInitOnScan PlugInitOnScan = nullptr;
  void* PlugMessage = nullptr;  // looked up, never called
  void* PlugScanDir = nullptr;  // looked up, never called
  TFqApiPlugScanFile PlugScanFile = nullptr;
  TFqApiPlugGetScanFile PlugGetScanFile = nullptr;
  TFqApiPlugGetScanDir PlugGetScanDir = nullptr;
  TFqApiPlugSendInfected PlugSendInfected = nullptr;
};

// The plug-ins in load order. Records are appended during start-up and never removed or
// changed, so a reference handed out stays valid for the whole run. A plug-in may start threads
// from InitApiPlug that scan while later modules still load, hence the lock.
class TApiPlugins {
 public:
  void Add(TApiPlugin Plugin);
  std::size_t Count() const;
  // Index from 0 to Count() - 1.
  const TApiPlugin& At(std::size_t Index) const;
  // Records a module file that did not become a plug-in.
  void AddFailure(TModuleFailure Failure);
  std::vector<TModuleFailure> Failures() const;
  // Forgets every record and failure (the modules stay loaded); for tests only.
  void Clear();

 private:
  mutable std::mutex Lock;
  std::deque<TApiPlugin> Records;  // appending keeps references to earlier records valid
  std::vector<TModuleFailure> FailedModules;
};
extern TApiPlugins ApiPlugins;

// Walks Dir (ending with the separator) at any depth in listing order and loads every file
// whose extension, ASCII-lower-cased, is the module extension (".so", ".dll"). Raises nothing for a
// module; the walk's own errors reach the caller.
void FindApiModules(const std::string& Dir);
// Loads one module and registers it when it is a plug-in; absorbs every failure of the module
// and keeps its reason.
void LoadApiModule(const std::string& FileName);

// A text from a plug-in copied into a host string (UTF-8); null reads as empty.
inline std::string PluginText(const char* Text) { return platform::TextFromPlugin(Text); }

// The name or author text as kept: at most 255 bytes, never cut inside a UTF-8 character.
std::string CutPluginText(const char* Text);

// Makes the engine call the plug-ins: the offer pass, the detection notice, the start-of-scan
// call (avScanner.h, SetPluginStages).
void InstallPluginStages();

// Marks the calling thread as being inside a call into Module while it lives (an inner call
// restores the outer one), so a host function knows which plug-in calls it.
class TInPluginCall {
 public:
  explicit TInPluginCall(platform::ModuleHandle Module);
  ~TInPluginCall();
  TInPluginCall(const TInPluginCall&) = delete;
  TInPluginCall& operator=(const TInPluginCall&) = delete;

 private:
  platform::ModuleHandle Outer;
};

// Calls an entry point of Module (Call()) inside TInPluginCall and returns what it returns. Where
// the system allows it (Windows), a hardware exception the call does not handle itself is
// thrown as platform::TCallFault, so a crash inside a plug-in has the effect of an error raised
// in the call; on Linux it ends the program.
template <typename TCall>
auto CallPlugin(platform::ModuleHandle Module, TCall Call) {
  const TInPluginCall InModule(Module);
  return platform::CallGuarded(Call);
}

// How a user is told which plug-in a scan is inside: its name and module file, "Stuck
// (stuck.so)"; the file name alone for a plug-in without a name.
std::string PluginCallName(const TApiPlugin& Plugin);

// CallPlugin for a registered plug-in; the running scanner also notes that it is inside a call
// of this plug-in (TAvScanner::PluginInCall), for as long as the call lasts.
template <typename TCall>
auto CallPlugin(const TApiPlugin& Plugin, TCall Call) {
  const TPluginCallNote InPlugin(PluginCallName(Plugin));
  return CallPlugin(Plugin.Handle, Call);
}

// True while the host waits for a plug-in's ExitWaitForPlugin. Armed before each file offer,
// and kept after an answer 1103 or 1104 only for a plug-in that has called ExitWaitForPlugin
// from inside one of its own calls before (InitApiPlug included): a plug-in that never does is
// never waited for.
extern std::atomic<bool> WaitingForPlugin;
// Returns once WaitingForPlugin is false or the calling thread's scanner is asked to stop,
// testing at least every 100 ms.
void WaitForPlugin();
// Clears WaitingForPlugin and wakes a wait in progress; called from inside a plug-in's call, it
// marks that plug-in as one whose waits are kept.
void EndPluginWait();
// Forgets which plug-ins end their waits; for tests only.
void ResetPluginWaitsForTesting();

// Every host function counts itself while it runs and does nothing once the kernel has shut
// down (ShutDownKernel). WaitForHostCalls waits up to Grace until no host call runs; false when
// some still do.
class THostCall {
 public:
  THostCall();
  ~THostCall();
  THostCall(const THostCall&) = delete;
  THostCall& operator=(const THostCall&) = delete;
  // False once the kernel has shut down: the call must return at once.
  bool Admitted() const { return Open; }

 private:
  bool Open;
};
bool WaitForHostCalls(std::chrono::milliseconds Grace);

// Runs Scan as a scan nested on the calling thread. Does nothing when FQ_MAX_NESTED_SCANS
// nested scans already run there, or when the outermost request on this thread has already led
// to FQ_MAX_NESTED_FILE_SCANS nested file scans (one report line per outermost request says so).
void RunNestedScan(const std::function<void()>& Scan);

// The verdict on one file for a plug-in: the UTF-8 name of the first matching record, or
// "NONE". No offer pass, no detection notice, no event except OnReadError.
std::string ScanFileForPlugin(const std::string& Path);

}  // namespace fq
