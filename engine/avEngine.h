// The engine object TAvEngine, and the engine's half of the kernel facade over the default
// engine: the scanner thread TAvScanner, the engine's start-up calls, and the hooks through which a
// layer above (the plug-in host) takes part in every scanner run and in the shut-down. The programs
// use the whole facade, which adds the plug-in host's half to this one.
//
// Start-up order: CreateExtLists, SetScanEvents, LoadDataBase, (a start-up scanner),
// CreateApiPlugins, LoadApiModules. The database is read-only after start-up and shared by
// every scan.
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
#include "avSignatures.h"
#include "avTypes.h"

namespace fq {

// One engine: its signature database, its extension filters, the handlers of its six scan
// events, its plug-in stages and its folder-scan threads. Each scan takes its context from the
// engine when it starts, so engines never share state and any number may live in one process
// (a test makes its own). The kernel facade, the six Raise functions, AvScanFile, AvScanDir and
// the loader procedures work on the default engine, DefaultEngine().
//
// Set the handlers, stages and threads before the engine's first scan; loading and the filters
// may change between scans, and a scan keeps the signatures it started with. An engine outlives
// its scans.
class TAvEngine {
 public:
  TAvEngine();
  TAvEngine(const TAvEngine&) = delete;
  TAvEngine& operator=(const TAvEngine&) = delete;

  // The default engine's database is changed only through the loader procedures
  // (LoadDataBaseDir, AddVirusRecord, ClearDataBase, ...), which keep DataBase and RecordCount
  // showing it.
  TSignatureDataBase& DataBase() { return Loaded; }
  const TSignatureDataBase& DataBase() const { return Loaded; }
  // The set built from the loaded records, shared by every scan that starts until the next load.
  std::shared_ptr<const TSignatureSet> Signatures() const;

  TExtLists& ExtLists() { return *Filters; }

  void SetScanEvents(TScanEvents Handlers) { Events = std::move(Handlers); }
  const TScanEvents& ScanEvents() const { return Events; }
  void SetPluginStages(TPluginStages NewStages) { Stages = std::move(NewStages); }
  const TPluginStages& PluginStages() const { return Stages; }
  // The threads of a folder scan; 0 (the default) means one per core.
  void SetScanThreads(unsigned Threads) { ThreadCount = Threads; }
  unsigned ScanThreads() const;
  // Which containers the engine's scans open, and how far; may change between scans.
  void SetContainerLimits(const TContainerLimits& Limits);
  TContainerLimits ContainerLimits() const;
  // What the engine's folder walks pass over; may change between scans.
  void SetExclusions(const std::vector<std::string>& Entries);
  std::shared_ptr<const TExclusions> Exclusions() const;

  // What a scan of this engine starting now works with; StopRequested as in TScanContext.
  TScanContext ScanContext(std::function<bool()> StopRequested = nullptr) const;
  // ScanFile and ScanDir (avScanner.h) with ScanContext(): events on the calling thread.
  void ScanFile(const std::string& FilePath) const;
  TFolderTally ScanDir(const std::string& DirPath) const;

 private:
  friend TAvEngine& DefaultEngine();
  // For the default engine, whose scans match the first RecordCount records, as the callers of
  // AddVirusRecord count them.
  explicit TAvEngine(const std::int32_t& CountedRecords);

  TSignatureDataBase Loaded;
  const std::int32_t* CountedRecords = nullptr;  // null: every loaded record counts
  std::shared_ptr<TExtLists> Filters;
  TScanEvents Events;
  TPluginStages Stages;
  std::atomic<unsigned> ThreadCount{0};
  mutable std::mutex ScanSettingsLock;
  TContainerLimits Containers;
  std::shared_ptr<const TExclusions> Excluded;
};

// The engine of the kernel facade; created at first use, never destroyed.
TAvEngine& DefaultEngine();

// One scan on its own thread. Created suspended; Resume starts it once.
//
//   Execute: [InitPlugins: start-of-scan call of the type-1002 plug-ins]
//            ScanMode 0: AvScanFile(FilePath) | 1: AvScanDir(DirPath) | other: nothing
//            OnScanComplete
//
// After RequestStop the run raises no further event (OnScanComplete included), makes no
// further plug-in call and ends at its next check point: the start of a file scan, before
// each folder entry, inside a plug-in wait. An error escaping the run ends it quietly: no event
// tells of it, and FailureReason keeps its text for the layer above.
class TAvScanner : public std::enable_shared_from_this<TAvScanner> {
 public:
  std::string FilePath;       // scanned when ScanMode is 0
  std::string DirPath;        // scanned when ScanMode is 1; ends with '/'
  bool InitPlugins = false;   // run the start-of-scan call first
  std::uint8_t ScanMode = 0;  // 0 file, 1 folder, other: nothing

  enum class TState { Created, Running, Completed, Failed, Stopped };

  static std::shared_ptr<TAvScanner> Create();
  ~TAvScanner();

  // Starts the thread; a scanner runs once, so a second call is ignored.
  void Resume();
  // Asks the run to end early; no effect once it has ended.
  void RequestStop();
  bool StopRequested() const;
  // Waits until the thread has ended; true when it has (or was never started).
  bool WaitFor(std::chrono::milliseconds Timeout);
  TState State() const;
  // What the folder walk of the run met (ScanMode 1): set before OnScanComplete is raised,
  // zero until then.
  TFolderTally FolderTally() const;
  // Why the run ended in TState::Failed: the text of the error that escaped it; empty otherwise.
  std::string FailureReason() const;
  // The plug-in the run is calling at this moment, as the plug-in host names it (TPluginCallNote);
  // empty while the run is in no plug-in call. Tells a user which plug-in holds a stopped scan.
  std::string PluginInCall() const;

 private:
  friend class TPluginCallNote;

  TAvScanner() = default;
  void Run();  // the thread: Execute under the thread's guard, then the end state
  void Execute();
  void Finish(TState End);
  std::function<void()> RunEnded();  // the hook of that name, if set

  std::atomic<bool> StopRequest{false};
  std::atomic<bool> StartedOnce{false};
  mutable std::mutex StateLock;
  std::condition_variable Ended;
  TState CurrentState = TState::Created;
  TFolderTally Walked;       // under StateLock
  std::string CalledPlugin;  // under StateLock
  std::string Failure;       // under StateLock
};

// Marks the run of the scanner on the calling thread as inside a call into the plug-in named
// Plugin while it lives (a nested call restores the outer name when it ends). Does nothing on a
// thread that runs no scanner.
class TPluginCallNote {
 public:
  explicit TPluginCallNote(const std::string& Plugin);
  ~TPluginCallNote();
  TPluginCallNote(const TPluginCallNote&) = delete;
  TPluginCallNote& operator=(const TPluginCallNote&) = delete;

 private:
  TAvScanner* Scanner;
  std::string Outer;
};

// The engine's reference to the current scanner, read and replaced from any thread.
class TScannerSlot {
 public:
  std::shared_ptr<TAvScanner> Get() const;
  void Set(std::shared_ptr<TAvScanner> Scanner);

 private:
  mutable std::mutex Lock;
  std::shared_ptr<TAvScanner> Current;
};
extern TScannerSlot AvScanner;

// The stop request of the scanner whose run the calling thread is executing; false on a
// thread that runs no scanner (ApiScanFileInThread, fqscan's direct calls, tests). True on
// every thread once the kernel has shut down.
bool ScanStopRequested();

// Ends the engine's service before the program's own objects (the event handlers' targets) go
// away; plug-in threads may still call host functions at any moment. Stops the current scan,
// drops the scans plug-ins asked for, makes every scan still running end at its next check
// point and every host function called from now on return at once doing nothing, then waits up
// to Grace for the host calls in progress. False when some still run after Grace: the program
// must then end without running its exit handlers. A call refused this way reads only two
// atomics that exit never destroys, so it is safe while exit handlers run.
bool ShutDownKernel(std::chrono::milliseconds Grace);
bool KernelClosed();

// What a layer above the engine does around every scanner run and at shut-down. Set once,
// before the first scanner starts; each hook left empty does nothing.
struct TKernelHooks {
  // Before a scanner's thread is started.
  std::function<void()> RunStarting;
  // When the run has ended, just before its end state is set (also for a run whose thread could
  // not start); what it returns runs once the end state is set.
  std::function<std::function<void()>()> RunEnded;
  // ShutDownKernel, once the kernel is closed and before the current scan is asked to stop.
  std::function<void()> Closing;
  // ShutDownKernel, last: waits up to Grace for the work of that layer still in progress; false
  // when some still runs.
  std::function<bool(std::chrono::milliseconds Grace)> Closed;
};
void SetKernelHooks(TKernelHooks Hooks);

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

void AddUserExt(const std::string& Ext);
void ClearUserExt();

}  // namespace fq
