// The engine object.
#include "avEngine.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "avDataBase.h"
#include "avExclusions.h"
#include "avScanner.h"

namespace fq {

TAvEngine::TAvEngine() : Filters(std::make_shared<TExtLists>()) {}

TAvEngine::TAvEngine(const std::int32_t& Counted) : TAvEngine() { CountedRecords = &Counted; }

TAvEngine::~TAvEngine() {
  ShutDown(std::chrono::milliseconds(0));
  std::unique_lock<std::mutex> Guard(RunsLock);
  RunsChanged.wait(Guard, [this] { return RunsAlive == 0; });
  Guard.unlock();
  Attached.reset();  // before the state it refers to
}

TAvEngine& DefaultEngine() {
  // Never destroyed: plug-in threads may still raise events while the process exits.
  static auto& Default = *new TAvEngine(RecordCount);
  return Default;
}

void TAvEngine::RunBegins() {
  std::lock_guard<std::mutex> Guard(RunsLock);
  ++RunsAlive;
}

void TAvEngine::RunGone() {
  // Notified under the lock: a destructor waiting for it cannot end before this call has.
  std::lock_guard<std::mutex> Guard(RunsLock);
  --RunsAlive;
  RunsChanged.notify_all();
}

std::shared_ptr<const TSignatureSet> TAvEngine::Signatures() const {
  return Loaded.Signatures(CountedRecords ? *CountedRecords : Loaded.Count());
}

// Calls the engine's handler of an event unless it was never registered or the calling thread's
// scan was asked to stop.
template <typename THook, typename... TArgs>
void TAvEngine::Raise(THook TScanEvents::*Hook, const TArgs&... Args) const {
  const THook& Handler = Events.*Hook;
  if (Handler && !StopRequested()) Handler(Args...);
}

void TAvEngine::RaiseFileChecked(const std::string& Path, int Code) const {
  Raise(&TScanEvents::FileChecked, Path, Code);
}
void TAvEngine::RaiseVirFound(const std::string& Path, const std::string& VirName,
                              const std::string& Member) const {
  Raise(&TScanEvents::VirFound, Path, VirName, Member);
}
void TAvEngine::RaiseReadError(const std::string& Path, int Code, const std::string& Reason) const {
  Raise(&TScanEvents::ReadError, Path, Code, Reason);
}
void TAvEngine::RaiseScanStart() const { Raise(&TScanEvents::ScanStart); }
void TAvEngine::RaiseAddToLogString(const std::string& Text, int Kind) const {
  Raise(&TScanEvents::AddToLogString, Text, Kind);
}
void TAvEngine::RaiseScanComplete() const { Raise(&TScanEvents::ScanComplete); }

unsigned TAvEngine::ScanThreads() const {
  const unsigned Threads = ThreadCount;
  return Threads != 0 ? Threads : std::max(1u, std::thread::hardware_concurrency());
}

void TAvEngine::SetContainerLimits(const TContainerLimits& Limits) {
  std::lock_guard<std::mutex> Guard(ScanSettingsLock);
  Containers = Limits;
}

TContainerLimits TAvEngine::ContainerLimits() const {
  std::lock_guard<std::mutex> Guard(ScanSettingsLock);
  return Containers;
}

void TAvEngine::SetExclusions(const std::vector<std::string>& Entries) {
  auto Made = std::make_shared<const TExclusions>(Entries);
  std::lock_guard<std::mutex> Guard(ScanSettingsLock);
  Excluded = std::move(Made);
}

std::shared_ptr<const TExclusions> TAvEngine::Exclusions() const {
  std::lock_guard<std::mutex> Guard(ScanSettingsLock);
  return Excluded;
}

bool TAvEngine::StopRequested() const {
  const TAvScanner* Scanner = TAvScanner::OnThisThread();
  return IsClosed || (Scanner != nullptr && &Scanner->Engine == this && Scanner->StopRequested());
}

TScanContext TAvEngine::ScanContext() const {
  return TScanContext{.Signatures = Signatures(),
                      .ExtLists = Filters,
                      .Events = Events,
                      .Stages = Stages,
                      .StopRequested = [this] { return StopRequested(); },
                      .Threads = ScanThreads(),
                      .Containers = ContainerLimits(),
                      .Exclusions = Exclusions()};
}

void TAvEngine::ScanFile(const std::string& FilePath) const {
  fq::ScanFile(ScanContext(), FilePath);
}

TFolderTally TAvEngine::ScanDir(const std::string& DirPath) const {
  return fq::ScanDir(ScanContext(), DirPath);
}

bool TAvEngine::ShutDown(std::chrono::milliseconds Grace) {
  IsClosed = true;
  if (Hooks.Closing) Hooks.Closing();
  if (const auto Scanner = Current.Get()) Scanner->RequestStop();
  return !Hooks.Closed || Hooks.Closed(Grace);
}

TEngineAttachment& TAvEngine::Attachment(
    const std::function<std::unique_ptr<TEngineAttachment>(TAvEngine&)>& Make) {
  std::lock_guard<std::mutex> Guard(AttachLock);
  if (!Attached) Attached = Make(*this);
  return *Attached;
}

}  // namespace fq
