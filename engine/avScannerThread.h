// The scanner thread TAvScanner, one scan of one engine away from the thread that asked for it,
// and an engine's slot for its current scanner.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "avScanner.h"

namespace fq {

class TAvEngine;
class TAvScanner;

// An engine's reference to its current scanner, read and replaced from any thread.
class TScannerSlot {
 public:
  std::shared_ptr<TAvScanner> Get() const;
  void Set(std::shared_ptr<TAvScanner> Scanner);

 private:
  mutable std::mutex Lock;
  std::shared_ptr<TAvScanner> Current;
};

// One scan of one engine on its own thread. Created suspended; Resume starts it once.
//
//   Execute: [InitPlugins: start-of-scan call of the type-1002 plug-ins]
//            ScanMode 0: ScanFile(FilePath) | 1: ScanDir(DirPath) | other: nothing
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

  // A scanner of Engine, which must outlive the scanner's run; of the default engine without.
  static std::shared_ptr<TAvScanner> Create(TAvEngine& Engine);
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
  friend class TAvEngine;

  explicit TAvScanner(TAvEngine& Engine) : Engine(Engine) {}
  // The scanner whose run the calling thread executes; null on every other thread.
  static const TAvScanner* OnThisThread();
  void Run();  // the thread: Execute under the thread's guard, then the end state
  void Execute();
  void Finish(TState End);
  std::function<void()> RunEnded();  // the hook of that name, if set

  TAvEngine& Engine;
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

}  // namespace fq
