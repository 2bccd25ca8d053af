// The plug-in host of one engine: the registry of loaded plug-in modules and their loader, the
// three plug-in stages of its scans, the waits for a plug-in, the scans plug-ins asked for and
// the host calls in progress. The eleven host functions that plug-ins call are exported by name
// (avAPIExports.cpp); the rules plug-in authors rely on are in fqplugin.h.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "avEngine.h"
#include "avKernel.h"
#include "avScanRequests.h"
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

// The plug-ins in load order. Records are appended while the host loads and never removed or
// changed, so a reference handed out stays valid for the host's life. A plug-in may start
// threads from InitApiPlug that scan while later modules still load, hence the lock.
class TApiPlugins {
 public:
  void Add(TApiPlugin Plugin);
  std::size_t Count() const;
  // Index from 0 to Count() - 1.
  const TApiPlugin& At(std::size_t Index) const;
  // Records a module file that did not become a plug-in.
  void AddFailure(TModuleFailure Failure);
  std::vector<TModuleFailure> Failures() const;

 private:
  mutable std::mutex Lock;
  std::deque<TApiPlugin> Records;  // appending keeps references to earlier records valid
  std::vector<TModuleFailure> FailedModules;
};

// A text from a plug-in copied into a host string (UTF-8); null reads as empty.
inline std::string PluginText(const char* Text) { return platform::TextFromPlugin(Text); }

// The name or author text as kept: at most 255 bytes, never cut inside a UTF-8 character.
std::string CutPluginText(const char* Text);

// How a user is told which plug-in a scan is inside: its name and module file, "Stuck
// (stuck.so)"; the file name alone for a plug-in without a name.
std::string PluginCallName(const TApiPlugin& Plugin);

struct TPluginWait;

// The plug-in host of one engine, attached to it (PluginHostOf) and owned by it. Made before
// the engine's first scanner starts, it counts every scanner run of the engine as busy for the
// scans plug-ins ask for, and takes part in the engine's shut-down.
//
// Host functions reach a host this way (avAPIExports.cpp): called from inside a call that a host
// makes into a plug-in, they serve that host; called from elsewhere (a plug-in's own thread),
// the host that loaded the module the call comes from (the first one, should two have loaded
// the same module file); otherwise the default engine's host. A
// plug-in finds the host functions by name in the executable, so that is as far as the plug-in
// interface lets a host be told apart.
class TPluginHost final : public TEngineAttachment {
 public:
  explicit TPluginHost(TAvEngine& Engine);
  ~TPluginHost() override;
  TPluginHost(const TPluginHost&) = delete;
  TPluginHost& operator=(const TPluginHost&) = delete;

  TAvEngine& Engine() const { return Owner; }
  const TApiPlugins& Plugins() const { return Registry; }
  TScanRequests& ScanRequests() { return Requests; }

  // Makes the engine call the plug-ins in every scan: the offer pass, the detection notice, the
  // start-of-scan call (TAvEngine::SetPluginStages).
  void InstallPluginStages();
  // LoadApiModules of the facade: FindApiModules with every error swallowed; the scans plug-ins
  // ask for meanwhile wait until it has ended.
  void LoadApiModules(const std::string& Dir);
  // Walks Dir (ending with the separator) at any depth in listing order and loads every file
  // whose extension, ASCII-lower-cased, is the module extension (".so", ".dll"). Raises nothing
  // for a module; the walk's own errors reach the caller.
  void FindApiModules(const std::string& Dir);
  // Loads one module and registers it when it is a plug-in; absorbs every failure of the module
  // and keeps its reason.
  void LoadApiModule(const std::string& FileName);

  // The facade's accessors over this host's list (avKernel.h).
  std::int32_t PluginLastIndex() const;
  std::string PluginNameAt(std::int32_t Index) const;
  std::string PluginPathAt(std::int32_t Index) const;
  std::string PluginAutorAt(std::int32_t Index) const;
  std::string PluginInfoAt(std::int32_t Index) const;
  std::int32_t PluginTypeAt(std::int32_t Index) const;

  // True while some scan of this host waits for a plug-in's ExitWaitForPlugin. A scanning
  // thread's wait is armed before each file offer, and kept after an answer 1103 or 1104 only
  // for a plug-in that has called ExitWaitForPlugin from inside one of its own calls before
  // (InitApiPlug included): a plug-in that never does is never waited for. Each thread that
  // scans has a wait of its own, which the nested scans on that thread share.
  bool WaitingForPlugin() const;
  // Ends every wait of this host in progress; called from inside a plug-in's call, it marks
  // that plug-in as one whose waits are kept.
  void EndPluginWait();

  // Runs Scan as a scan nested on the calling thread. Does nothing when FQ_MAX_NESTED_SCANS
  // nested scans already run there, or when the outermost request on this thread has already led
  // to FQ_MAX_NESTED_FILE_SCANS nested file scans (one report line per outermost request says
  // so).
  void RunNestedScan(const std::function<void()>& Scan);

  // The verdict on one file for a plug-in: the UTF-8 name of the first matching record, or
  // "NONE". No offer pass, no detection notice, no event except OnReadError.
  std::string ScanFileForPlugin(const std::string& Path);

  // The host that a host function called from the code at Caller serves, counted as in a host
  // call until LeaveHostCall.
  static TPluginHost& EnterHostCall(const void* Caller);
  void LeaveHostCall();
  // Waits up to Grace until no host call of this host runs; false when some still do.
  bool WaitForHostCalls(std::chrono::milliseconds Grace) const;

 private:
  friend class TInPluginCall;

  bool OfferPass(const std::string& Path);
  void DetectionNotice(const std::string& Path);
  void StartOfScanCall();
  bool TakesPartInFileScans() const;
  void RunRequestedScan(const TApiPlugin& Plugin, std::int32_t Answer, TPluginWait& Wait);
  // Returns once Wait is disarmed or the calling thread's scan is asked to stop, testing at
  // least every 100 ms.
  void WaitForPlugin(TPluginWait& Wait);
  void SetArmed(TPluginWait& Wait, bool Armed);
  bool EndsItsWaits(platform::ModuleHandle Module) const;
  // Whether Image (platform::ModuleImage) is a module whose code this host has called.
  bool HasCalled(const void* Image) const;
  void NoteFailure(const std::string& FileName, const std::string& Reason);

  TAvEngine& Owner;
  TApiPlugins Registry;
  TScanRequests Requests;

  mutable std::mutex ModulesLock;
  std::set<const void*> CalledImages;  // modules whose code ran, registered or not

  mutable std::mutex WaitLock;
  std::condition_variable WaitWake;
  std::vector<TPluginWait*> Waits;  // in progress, one per scanning thread
  // The modules that have called ExitWaitForPlugin from inside one of their own calls: only
  // their answers 1103 and 1104 are waited for.
  mutable std::mutex WaitUsersLock;
  std::set<platform::ModuleHandle> WaitUsers;

  std::atomic<int> HostCallsInProgress{0};
};

// The host of Engine, made and attached at the first call.
TPluginHost& PluginHostOf(TAvEngine& Engine);
// The host of the default engine, which the kernel facade and the host functions serve.
TPluginHost& DefaultPluginHost();

// Marks the calling thread as being inside a call of Host into Module while it lives (an inner
// call restores the outer one), so a host function knows which host and which plug-in call it.
class TInPluginCall {
 public:
  TInPluginCall(TPluginHost& Host, platform::ModuleHandle Module);
  ~TInPluginCall();
  TInPluginCall(const TInPluginCall&) = delete;
  TInPluginCall& operator=(const TInPluginCall&) = delete;
  // The host and module of the call the calling thread is inside; null outside every call.
  static TPluginHost* Host();
  static platform::ModuleHandle Module();

 private:
  TPluginHost* OuterHost;
  platform::ModuleHandle OuterModule;
};

// Calls an entry point of Module (Call()) inside TInPluginCall and returns what it returns. Where
// the system allows it (Windows), a hardware exception the call does not handle itself is
// thrown as platform::TCallFault, so a crash inside a plug-in has the effect of an error raised
// in the call; on Linux it ends the program.
template <typename TCall>
auto CallPlugin(TPluginHost& Host, platform::ModuleHandle Module, TCall Call) {
  const TInPluginCall InModule(Host, Module);
  return platform::CallGuarded(Call);
}

// CallPlugin for a registered plug-in; the running scanner also notes that it is inside a call
// of this plug-in (TAvScanner::PluginInCall), for as long as the call lasts.
template <typename TCall>
auto CallPlugin(TPluginHost& Host, const TApiPlugin& Plugin, TCall Call) {
  const TPluginCallNote InPlugin(PluginCallName(Plugin));
  return CallPlugin(Host, Plugin.Handle, Call);
}

// Every host function counts itself in its host while it runs and does nothing once that host's
// engine has shut down.
class THostCall {
 public:
  explicit THostCall(const void* Caller) : Serving(TPluginHost::EnterHostCall(Caller)) {}
  ~THostCall() { Serving.LeaveHostCall(); }
  THostCall(const THostCall&) = delete;
  THostCall& operator=(const THostCall&) = delete;
  TPluginHost& Host() const { return Serving; }
  // False once the engine has shut down: the call must return at once. Read after the call was
  // counted, and ShutDown sets the flag before it reads the count (both sequentially
  // consistent): a call either sees the engine closed or is waited for.
  bool Admitted() const { return !Serving.Engine().Closed(); }

 private:
  TPluginHost& Serving;
};

}  // namespace fq
