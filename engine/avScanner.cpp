#include "avScanner.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "avDataBase.h"
#include "avExt.h"
#include "avHash.h"
#include "avHex.h"
#include "avKernel.h"
#include "avMatcher.h"
#include "avVerdictQueue.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"

namespace fq {
namespace {

// Registered once at start-up, before any scan; read by every scanning thread afterwards.
struct TScanEvents {
  TOnFileChecked FileChecked;
  TOnVirFound VirFound;
  TOnReadError ReadError;
  TOnScanStart ScanStart;
  TOnAddToLogString AddToLogString;
  TOnScanComplete ScanComplete;
};
TScanEvents Events;
TPluginStages Stages;

// Calls Hook unless it was never registered or the calling thread's scan was asked to stop.
template <typename THook, typename... TArgs>
void Raise(const THook& Hook, const TArgs&... Args) {
  if (Hook && !ScanStopRequested()) Hook(Args...);
}

bool RecordMatches(const TVirusRecord& Rec, const std::string& LowerFingerprint,
                   TScanStream& Stream) {
  switch (Rec.SignType) {
    case SignFingerprint:
      return LowerAscii(Rec.SignatureText()) == LowerFingerprint;
    case SignHexPattern:
      return Stream.PatternSearch(Rec.SignatureText(), 0, SearchHex) != -1;
    default:
      return false;
  }
}

}  // namespace

void SetScanEvents(TOnFileChecked FileChecked, TOnVirFound VirFound, TOnReadError ReadError,
                   TOnScanComplete ScanComplete, TOnAddToLogString AddToLogString,
                   TOnScanStart ScanStart) {
  Events = TScanEvents{std::move(FileChecked), std::move(VirFound),       std::move(ReadError),
                       std::move(ScanStart),   std::move(AddToLogString), std::move(ScanComplete)};
}

void RaiseFileChecked(const std::string& Path, int Code) { Raise(Events.FileChecked, Path, Code); }
void RaiseVirFound(const std::string& Path, const std::string& VirName) {
  Raise(Events.VirFound, Path, VirName);
}
void RaiseReadError(const std::string& Path, int Code) { Raise(Events.ReadError, Path, Code); }
void RaiseScanStart() { Raise(Events.ScanStart); }
void RaiseAddToLogString(const std::string& Text, int Kind) {
  Raise(Events.AddToLogString, Text, Kind);
}
void RaiseScanComplete() { Raise(Events.ScanComplete); }

void SetPluginStages(TPluginStages NewStages) { Stages = std::move(NewStages); }
const TPluginStages& PluginStages() { return Stages; }

// The reference walk, step by step as the scan is defined: one fingerprint, one stream of the
// walk's own, one pattern search per pattern record. The fast matcher must agree with it.
TWalkOutcome SignatureWalk(const std::string& Path,
                           const std::function<void(const TVirusRecord&)>& OnMatch) {
  std::string Fingerprint;
  try {
    Fingerprint = LowerAscii(FileFingerprint(Path));
  } catch (const EFileOpenError&) {
    return TWalkOutcome::ReadError;
  }
  TScanStream Stream;
  Stream.OpenScanStream(Path);
  for (std::int32_t Index = 0; Index < RecordCount; ++Index) {
    const TVirusRecord& Rec = DataBase.Records[static_cast<std::size_t>(Index)];
    if (RecordMatches(Rec, Fingerprint, Stream)) {
      OnMatch(Rec);
      return TWalkOutcome::Infected;
    }
  }
  return TWalkOutcome::Clean;
}

TWalkOutcome FastSignatureWalk(const std::string& Path,
                               const std::function<void(const TVirusRecord&)>& OnMatch) {
  const std::shared_ptr<const TSignatureMatcher> Matcher = LoadedDataBaseMatcher();
  auto File = platform::File::Open(Path, platform::Access::Read, platform::Share::None);
  if (!File) return TWalkOutcome::ReadError;
  const std::int32_t Index = Matcher->FirstMatch(*File);
  if (Index < 0) return TWalkOutcome::Clean;
  OnMatch(DataBase.Records[static_cast<std::size_t>(Index)]);
  return TWalkOutcome::Infected;
}

TFileVerdict FastFileVerdict(const std::string& Path) {
  std::int32_t Index = -1;
  const TWalkOutcome Outcome = FastSignatureWalk(Path, [&](const TVirusRecord& Rec) {
    Index = static_cast<std::int32_t>(&Rec - DataBase.Records.data());
  });
  return {Outcome, Index};
}

void AvScanFile(const std::string& FilePath) {
  if (ScanStopRequested()) return;
  const std::string Path = FilePath;
  if (Stages.OfferPass && !Stages.OfferPass(Path)) return;
  const TWalkOutcome Outcome = FastSignatureWalk(Path, [&](const TVirusRecord& Rec) {
    RaiseVirFound(Path, platform::Cp1251ToUtf8(Rec.VirNameText()));
    if (Stages.DetectionNotice && !ScanStopRequested()) Stages.DetectionNotice(Path);
  });
  // The walk has released its stream by now, also before OnFileChecked.
  if (Outcome == TWalkOutcome::ReadError) RaiseReadError(Path, 1);
  if (Outcome == TWalkOutcome::Clean) RaiseFileChecked(Path, 0);
}

namespace {

std::atomic<unsigned> ScanThreadCount{0};

// Hands every file of the tree that passes the filters to Scan, once per matching entry.
void WalkFilesToScan(const std::string& DirPath,
                     const std::function<void(const std::string&)>& Scan) {
  platform::WalkVisitor Visitor;
  Visitor.ShouldStop = ScanStopRequested;
  Visitor.OnFile = [&](const platform::WalkEntry& Entry) {
    if (ScanAllFiles()) {
      Scan(Entry.Path);
      return;
    }
    ForEachMatchingExt(LowerAscii(platform::ExtractFileExt(Entry.Path)), [&] { Scan(Entry.Path); });
  };
  platform::WalkTree(DirPath, Visitor);
}

// Whether the file stages would call a plug-in; without the host's answer, whenever they exist.
bool PluginsTakePart() {
  if (!Stages.OfferPass && !Stages.DetectionNotice) return false;
  return !Stages.TakesPartInFileScans || Stages.TakesPartInFileScans();
}

// The events AvScanFile raises for a verdict when no plug-in takes part: the same, in the same
// order, on the walking thread.
void ReportVerdict(const std::string& Path, const TFileVerdict& Verdict) {
  if (ScanStopRequested()) return;  // the check point at the start of each file
  switch (Verdict.Outcome) {
    case TWalkOutcome::ReadError:
      RaiseReadError(Path, 1);
      break;
    case TWalkOutcome::Clean:
      RaiseFileChecked(Path, 0);
      break;
    case TWalkOutcome::Infected:
      RaiseVirFound(
          Path, platform::Cp1251ToUtf8(
                    DataBase.Records[static_cast<std::size_t>(Verdict.RecordIndex)].VirNameText()));
      break;
  }
}

}  // namespace

void AvScanDir(const std::string& DirPath) {
  const unsigned Threads = ScanThreads();
  if (Threads <= 1 || PluginsTakePart()) {
    WalkFilesToScan(DirPath, AvScanFile);
    return;
  }
  // The walk queues the files, the workers compute their verdicts, and this thread raises
  // their events in walk order. Once a stop is asked for, the files not yet taken are dropped.
  TVerdictQueue Queue(Threads, 64 * std::size_t(Threads), FastFileVerdict, ReportVerdict);
  // A file that several filter entries match comes in turn once per entry. Its verdict is
  // computed once: two workers opening it at once would collide where a scan's open shares the
  // file with nobody.
  std::string Pending;
  unsigned Times = 0;
  const auto PushPending = [&] {
    if (Times != 0) Queue.Push(std::move(Pending), Times);
    Times = 0;
  };
  WalkFilesToScan(DirPath, [&](const std::string& Path) {
    if (Times != 0 && Path != Pending) PushPending();
    if (Times == 0) Pending = Path;
    ++Times;
  });
  if (ScanStopRequested()) return;
  PushPending();
  Queue.Finish();
}

void SetScanThreads(unsigned Threads) { ScanThreadCount = Threads; }

unsigned ScanThreads() {
  const unsigned Threads = ScanThreadCount;
  return Threads != 0 ? Threads : std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace fq
