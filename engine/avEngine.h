// The engine object TAvEngine, and the engine's half of the kernel facade: the specified
// procedures, each a thin call on the default engine (avKernelLifecycle.cpp). The programs use
// the whole facade, which adds the plug-in host's half (avKernel.h) to this one. The scanner
// thread is avScannerThread.h.
//
// Start-up order: CreateExtLists, SetScanEvents, LoadDataBase, (a start-up scanner),
// CreateApiPlugins, LoadApiModules. A scan works with the signatures loaded when it started.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avDataBase.h"
#include "avExt.h"
#include "avScanner.h"
#include "avScannerThread.h"
#include "avSignatures.h"
#include "avTypes.h"

namespace fq {

// What a layer above the engine does around every scanner run of an engine and at its
// shut-down. Set before the engine's first scanner starts; each hook left empty does nothing.
struct TKernelHooks {
  // Before a scanner's thread is started.
  std::function<void()> RunStarting;
  // When the run has ended, just before its end state is set (also for a run whose thread could
  // not start); what it returns runs once the end state is set.
  std::function<std::function<void()>()> RunEnded;
  // ShutDown, once the engine is closed and before the current scan is asked to stop.
  std::function<void()> Closing;
  // ShutDown, last: waits up to Grace for the work of that layer still in progress; false when
  // some still runs.
  std::function<bool(std::chrono::milliseconds Grace)> Closed;
};

// What a layer above attaches to an engine (the plug-in host): the engine owns it and destroys
// it first, so it may refer to the engine for its whole life.
class TEngineAttachment {
 public:
  virtual ~TEngineAttachment() = default;
};

// One engine: its signature database, its extension filters, the handlers of its six scan
// events, its plug-in stages, its folder-scan threads, its current scanner, its closed flag and
// kernel hooks, and what the layer above attached to it. Engines share no state: any number may
// live in one process, each with its own scans (a test makes its own). The kernel facade, the six
// Raise functions, AvScanFile, AvScanDir and the loader procedures work on the default engine,
// DefaultEngine().
//
// Set the handlers, stages, hooks and threads before the engine's first scan; loading and the
// filters may change between scans, and a scan keeps the signatures it started with.
// Destroying an engine shuts it down and waits until every scanner run of it has ended.
class TAvEngine {
 public:
  TAvEngine();
  ~TAvEngine();
  TAvEngine(const TAvEngine&) = delete;
  TAvEngine& operator=(const TAvEngine&) = delete;

  // The default engine's records are changed only through the loader procedures
  // (LoadDataBaseDir, AddVirusRecord, ClearDataBase, ...), which keep the DataBase and
  // RecordCount globals showing them: those two are the facade's view of the default engine.
  TSignatureDataBase& DataBase() { return Loaded; }
  const TSignatureDataBase& DataBase() const { return Loaded; }
  // The set built from the loaded records, shared by every scan that starts until the next load.
  std::shared_ptr<const TSignatureSet> Signatures() const;

  TExtLists& ExtLists() { return *Filters; }

  void SetScanEvents(TScanEvents Handlers) { Events = std::move(Handlers); }
  const TScanEvents& ScanEvents() const { return Events; }
  // The six events of this engine, raised on the calling thread; nothing happens when the
  // handler is unset or the calling thread's scan was asked to stop (StopRequested).
  void RaiseFileChecked(const std::string& Path, int Code) const;
  void RaiseVirFound(const std::string& Path, const std::string& VirName,
                     const std::string& Member = {}) const;
  void RaiseReadError(const std::string& Path, int Code, const std::string& Reason) const;
  void RaiseScanStart() const;
  void RaiseAddToLogString(const std::string& Text, int Kind) const;
  void RaiseScanComplete() const;

  void SetPluginStages(TPluginStages NewStages) { Stages = std::move(NewStages); }
  const TPluginStages& PluginStages() const { return Stages; }
  void SetKernelHooks(TKernelHooks NewHooks) { Hooks = std::move(NewHooks); }
  // The threads of a folder scan; 0 (the default) means one per core.
  void SetScanThreads(unsigned Threads) { ThreadCount = Threads; }
  unsigned ScanThreads() const;
  // Which containers the engine's scans open, and how far; may change between scans.
  void SetContainerLimits(const TContainerLimits& Limits);
  TContainerLimits ContainerLimits() const;
  // What the engine's folder walks pass over; may change between scans.
  void SetExclusions(const std::vector<std::string>& Entries);
  std::shared_ptr<const TExclusions> Exclusions() const;

  // The engine's current scanner (AvScanner for the default engine).
  TScannerSlot& Scanner() { return Current; }
  // True once the engine has shut down, and on a thread that runs a scanner of this engine once
  // that scanner was asked to stop; false on every other thread (ApiScanFileInThread, fqscan's
  // direct calls, tests).
  bool StopRequested() const;
  // What a scan of this engine starting now on the calling thread works with; its stop request
  // is StopRequested.
  TScanContext ScanContext() const;
  // ScanFile and ScanDir (avScanner.h) with ScanContext(): events on the calling thread.
  void ScanFile(const std::string& FilePath) const;
  TFolderTally ScanDir(const std::string& DirPath) const;

  // Ends the engine's service before the objects its event handlers reach go away; plug-in
  // threads may still call host functions at any moment. Closes the engine (every scan still
  // running ends at its next check point, every host function called from now on returns at
  // once doing nothing), runs the Closing hook, stops the current scan, then the Closed hook
  // waits up to Grace for what the layer above still runs. False when some still runs after
  // Grace: a program must then end without running its exit handlers.
  bool ShutDown(std::chrono::milliseconds Grace);
  bool Closed() const { return IsClosed; }

  // The layer above's object of this engine: made by Make at the first call, kept and returned
  // by every later one.
  TEngineAttachment& Attachment(
      const std::function<std::unique_ptr<TEngineAttachment>(TAvEngine&)>& Make);

 private:
  friend TAvEngine& DefaultEngine();
  friend class TAvScanner;
  // For the default engine, whose scans match the first RecordCount records, as the callers of
  // AddVirusRecord count them.
  explicit TAvEngine(const std::int32_t& CountedRecords);

  template <typename THook, typename... TArgs>
  void Raise(THook TScanEvents::*Hook, const TArgs&... Args) const;
  // A scanner run of this engine begins (before its thread starts) or has wholly ended.
  void RunBegins();
  void RunGone();

  TSignatureDataBase Loaded;
  const std::int32_t* CountedRecords = nullptr;  // null: every loaded record counts
  std::shared_ptr<TExtLists> Filters;
  TScanEvents Events;
  TPluginStages Stages;
  TKernelHooks Hooks;
  std::atomic<unsigned> ThreadCount{0};
  mutable std::mutex ScanSettingsLock;
  TContainerLimits Containers;
  std::shared_ptr<const TExclusions> Excluded;
  TScannerSlot Current;
  // Trivially destructible, so a plug-in thread may still test it of the default engine while
  // the process exits.
  std::atomic<bool> IsClosed{false};
  std::mutex RunsLock;
  std::condition_variable RunsChanged;
  int RunsAlive = 0;  // under RunsLock
  std::mutex AttachLock;
  std::unique_ptr<TEngineAttachment> Attached;  // last: destroyed first
};

// The engine of the kernel facade; created at first use, never destroyed.
TAvEngine& DefaultEngine();

// AvScanner: the default engine's current scanner, as the facade names it.
struct TDefaultScannerSlot {
  std::shared_ptr<TAvScanner> Get() const;
  void Set(std::shared_ptr<TAvScanner> Scanner) const;
};
inline constexpr TDefaultScannerSlot AvScanner{};

// The default engine's ShutDown and Closed. A host call refused after ShutDownKernel touches
// only objects that exit never destroys, so it is safe while exit handlers run.
bool ShutDownKernel(std::chrono::milliseconds Grace);
bool KernelClosed();

// --- facade, in start-up order ---
void CreateExtLists();
void SetScanEvents(TOnFileChecked FileChecked, TOnVirFound VirFound, TOnReadError ReadError,
                   TOnScanComplete ScanComplete, TOnAddToLogString AddToLogString,
                   TOnScanStart ScanStart);
// Loads the signature folder (ending with '/'); loader errors reach the caller.
void LoadDataBase(const std::string& Dir);

std::string KernelVersion();    // "v0.01"
std::string KernelBuildDate();  // "1 June 2008"
std::int32_t DataBaseRecordCount();
// The signature files loaded that held records that cannot be valid (CannotBeValid), which a
// program reports once the database is loaded.
std::vector<TInvalidRecords> DataBaseInvalidRecords();

// LoadDataBase, ClearDataBase and DataBaseRecordCount on any engine: on the default engine the
// calls of the facade (its DataBase and RecordCount follow), on another its own database.
void LoadDataBase(TAvEngine& Engine, const std::string& Dir);
void ClearDataBase(TAvEngine& Engine);
std::int32_t DataBaseRecordCount(const TAvEngine& Engine);

void AddUserExt(const std::string& Ext);
void ClearUserExt();

}  // namespace fq
