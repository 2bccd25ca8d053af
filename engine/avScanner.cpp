#include "avScanner.h"

#include "avDataBase.h"
#include "avEngine.h"
#include "avExclusions.h"
#include "avExt.h"
#include "avHash.h"
#include "avHex.h"
#include "avMatcher.h"
#include "avReport.h"
#include "avSignatures.h"
#include "avVerdictQueue.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"

namespace fq {
namespace {

bool Stopped(const TScanContext& Scan) { return Scan.StopRequested && Scan.StopRequested(); }

// Calls the handler of one of the scan's events unless it is unset or the scan was asked to stop.
template <typename THook, typename... TArgs>
void RaiseIn(const TScanContext& Scan, THook TScanEvents::*Hook, const TArgs&... Args) {
  if (Scan.Events.*Hook && !Stopped(Scan)) (Scan.Events.*Hook)(Args...);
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
  DefaultEngine().SetScanEvents(TScanEvents{std::move(FileChecked), std::move(VirFound),
                                            std::move(ReadError), std::move(ScanStart),
                                            std::move(AddToLogString), std::move(ScanComplete)});
}

void RaiseFileChecked(const std::string& Path, int Code) {
  DefaultEngine().RaiseFileChecked(Path, Code);
}
void RaiseVirFound(const std::string& Path, const std::string& VirName, const std::string& Member) {
  DefaultEngine().RaiseVirFound(Path, VirName, Member);
}
void RaiseReadError(const std::string& Path, int Code, const std::string& Reason) {
  DefaultEngine().RaiseReadError(Path, Code, Reason);
}
void RaiseScanStart() { DefaultEngine().RaiseScanStart(); }
void RaiseAddToLogString(const std::string& Text, int Kind) {
  DefaultEngine().RaiseAddToLogString(Text, Kind);
}
void RaiseScanComplete() { DefaultEngine().RaiseScanComplete(); }

void SetPluginStages(TPluginStages Stages) { DefaultEngine().SetPluginStages(std::move(Stages)); }

// The reference walk, step by step as the scan is defined: one fingerprint, one stream of the
// walk's own, one pattern search per pattern record. The fast matcher must agree with it.
TWalkOutcome SignatureWalk(const TSignatureSet& Signatures, const std::string& Path,
                           const std::function<void(const TVirusRecord&)>& OnMatch) {
  std::string Fingerprint;
  try {
    Fingerprint = LowerAscii(FileFingerprint(Path));
  } catch (const EFileOpenError&) {
    return TWalkOutcome::ReadError;
  }
  TScanStream Stream;
  Stream.OpenScanStream(Path);
  for (std::int32_t Index = 0; Index < Signatures.Count(); ++Index) {
    const TVirusRecord& Rec = Signatures.Record(Index);
    if (RecordMatches(Rec, Fingerprint, Stream)) {
      OnMatch(Rec);
      return TWalkOutcome::Infected;
    }
  }
  return TWalkOutcome::Clean;
}

namespace {

// The verdict of the signatures on an open file, and on its members when it is a container; a
// file that could not be opened (null) is a read error, for the reason the system gave (Refused).
TFileVerdict FileVerdict(const TSignatureSet& Signatures, const TContainerLimits& Containers,
                         platform::File* File, const platform::OpenFailure& Refused,
                         const std::string& Path) {
  if (!File) return {TWalkOutcome::ReadError, -1, {}, CannotOpenReason(Refused)};
  TContainerKind Kind = TContainerKind::None;
  THeadSink OnHead;
  if (Containers.Enabled)
    OnHead = [&](std::span<const unsigned char> Head) { Kind = RecogniseContainer(Head); };
  const std::int32_t Index = Signatures.FirstMatch(*File, OnHead);
  if (Index >= 0) return {TWalkOutcome::Infected, Index, {}, {}};
  // A read that failed left bytes unsearched: such a file is not checked, only skipped.
  if (const std::error_code Error = File->LastError())
    return {TWalkOutcome::ReadError, -1, {}, CannotReadReason(platform::FailureOf(Error))};
  TMemberVerdict Members =
      ScanContainer(Signatures, *File, platform::ExtractFileName(Path), Kind, Containers);
  if (Members.RecordIndex >= 0)
    return {TWalkOutcome::Infected, Members.RecordIndex, std::move(Members.Member), {}};
  if (!Members.SkipReason.empty())
    return {TWalkOutcome::Incomplete, -1, {}, std::move(Members.SkipReason)};
  return {};
}

platform::File* Opened(std::optional<platform::File>& File) { return File ? &*File : nullptr; }

std::optional<platform::File> OpenToScan(const std::string& Path, platform::OpenFailure& Refused,
                                         platform::Listed Kind = platform::Listed::Unknown) {
  return platform::File::Open(Path, platform::Access::Read, platform::Share::None, Refused, Kind);
}

}  // namespace

TFileVerdict FileVerdictOf(const TScanContext& Scan, const std::string& Path,
                           platform::Listed Kind) {
  platform::OpenFailure Refused;
  auto File = OpenToScan(Path, Refused, Kind);
  return FileVerdict(*Scan.Signatures, Scan.Containers, Opened(File), Refused, Path);
}

namespace {

// The fast walk through the given signatures, the file alone; OnMatch runs while the file is
// still open.
TWalkOutcome WalkThrough(const TSignatureSet& Signatures, const std::string& Path,
                         const std::function<void(const TVirusRecord&)>& OnMatch) {
  platform::OpenFailure Refused;
  auto File = OpenToScan(Path, Refused);
  const TFileVerdict Verdict =
      FileVerdict(Signatures, TContainerLimits{.Enabled = false}, Opened(File), Refused, Path);
  if (Verdict.Outcome == TWalkOutcome::Infected) OnMatch(Signatures.Record(Verdict.RecordIndex));
  return Verdict.Outcome;
}

// The events that end a file's scan for its verdict, the detection notice excepted.
void RaiseVerdict(const TScanContext& Scan, const std::string& Path, const TFileVerdict& Verdict) {
  switch (Verdict.Outcome) {
    case TWalkOutcome::ReadError:
      RaiseIn(Scan, &TScanEvents::ReadError, Path, int(SkipUnreadable), Verdict.Reason);
      break;
    case TWalkOutcome::Incomplete:
      RaiseIn(Scan, &TScanEvents::ReadError, Path, int(SkipIncomplete), Verdict.Reason);
      break;
    case TWalkOutcome::Clean:
      RaiseIn(Scan, &TScanEvents::FileChecked, Path, 0);
      break;
    case TWalkOutcome::Infected:
      RaiseIn(Scan, &TScanEvents::VirFound, Path,
              platform::Cp1251ToUtf8(Scan.Signatures->Record(Verdict.RecordIndex).VirNameText()),
              Verdict.Member);
      break;
  }
}

}  // namespace

TWalkOutcome FastSignatureWalk(const TSignatureSet& Signatures, const std::string& Path,
                               const std::function<void(const TVirusRecord&)>& OnMatch) {
  return WalkThrough(Signatures, Path, OnMatch);
}

void ScanFile(const TScanContext& Scan, const std::string& FilePath, platform::Listed Kind) {
  if (Stopped(Scan)) return;
  const std::string Path = FilePath;
  const TPluginStages& Stages = Scan.Stages;
  if (Stages.OfferPass && !Stages.OfferPass(Path)) return;
  platform::OpenFailure Refused;
  auto File = OpenToScan(Path, Refused, Kind);
  const TFileVerdict Verdict =
      FileVerdict(*Scan.Signatures, Scan.Containers, Opened(File), Refused, Path);
  if (Verdict.Outcome == TWalkOutcome::Infected) {
    // The detection is raised and notified while the file is still open.
    RaiseVerdict(Scan, Path, Verdict);
    if (Stages.DetectionNotice && !Stopped(Scan)) Stages.DetectionNotice(Path);
    return;
  }
  // Any other end comes once the file is released.
  File.reset();
  RaiseVerdict(Scan, Path, Verdict);
}

void AvScanFile(const std::string& FilePath) { ScanFile(DefaultScanContext(), FilePath); }

namespace {

// The verdict on a folder of the tree that could not be listed, for the system's Reason.
TFileVerdict UnlistedFolderVerdict(const platform::OpenFailure& Reason) {
  return {TWalkOutcome::ReadError, -1, {}, CannotOpenFolderReason(Reason)};
}

// Hands every file of the tree that passes the filters to Scan, once per matching entry, and
// every folder that could not be listed to Unlisted with its verdict; returns what it met.
TFolderTally WalkFilesToScan(
    const TScanContext& Context, const std::string& DirPath,
    const std::function<void(const std::string&, platform::Listed)>& Scan,
    const std::function<void(const std::string&, const TFileVerdict&)>& Unlisted) {
  TFolderTally Tally;
  const TExclusions Excluded =
      Context.Exclusions ? Context.Exclusions->Inside(DirPath) : TExclusions();
  platform::WalkVisitor Visitor;
  Visitor.ShouldStop = [&] { return Stopped(Context); };
  Visitor.ShouldEnter = [&](const std::string& Dir) { return !Excluded.Excludes(Dir); };
  Visitor.OnFile = [&](const platform::WalkEntry& Entry) {
    if (Excluded.Excludes(Entry.Path)) return;
    ++Tally.Found;
    const TExtLists* Filters = Context.ExtLists.get();
    if (!Filters) return;
    if (Filters->ScanAllFiles()) {
      ++Tally.Passed;
      Scan(Entry.Path, Entry.Kind);
      return;
    }
    bool Passed = false;
    Filters->ForEachMatchingExt(LowerAscii(platform::ExtractFileExt(Entry.Path)), [&] {
      Passed = true;
      Scan(Entry.Path, Entry.Kind);
    });
    if (Passed) ++Tally.Passed;
  };
  Visitor.OnFolderError = [&](const std::string& Dir, const platform::OpenFailure& Reason) {
    Unlisted(Dir, UnlistedFolderVerdict(Reason));
  };
  platform::WalkTree(DirPath, Visitor);
  return Tally;
}

// Whether the file stages would call a plug-in; without the host's answer, whenever they exist.
bool PluginsTakePart(const TPluginStages& Stages) {
  if (!Stages.OfferPass && !Stages.DetectionNotice) return false;
  return !Stages.TakesPartInFileScans || Stages.TakesPartInFileScans();
}

// The events ScanFile raises for a verdict when no plug-in takes part: the same, in the same
// order, on the walking thread.
void ReportVerdict(const TScanContext& Scan, const std::string& Path, const TFileVerdict& Verdict) {
  if (Stopped(Scan)) return;  // the check point at the start of each file
  RaiseVerdict(Scan, Path, Verdict);
}

}  // namespace

TFolderTally ScanDir(const TScanContext& Scan, const std::string& DirPath) {
  const auto ScanOne = [&](const std::string& Path, platform::Listed Kind) {
    ScanFile(Scan, Path, Kind);
  };
  const auto ReportOne = [&](const std::string& Path, const TFileVerdict& Verdict) {
    ReportVerdict(Scan, Path, Verdict);
  };
  if (Scan.Threads <= 1 || PluginsTakePart(Scan.Stages))
    return WalkFilesToScan(Scan, DirPath, ScanOne, ReportOne);
  // The walk queues the files, the workers and this thread compute their verdicts, and this
  // thread raises their events in walk order. Once a stop is asked for, the files not yet taken
  // are dropped.
  TVerdictQueue Queue(
      Scan.Threads - 1, 64 * std::size_t(Scan.Threads),
      [&](const std::string& Path, platform::Listed Kind) {
        return FileVerdictOf(Scan, Path, Kind);
      },
      ReportOne);
  // A file that several filter entries match comes in turn once per entry. Its verdict is
  // computed once: two workers opening it at once would collide where a scan's open shares the
  // file with nobody.
  std::string Pending;
  platform::Listed PendingKind = platform::Listed::Unknown;
  unsigned Times = 0;
  const auto PushPending = [&] {
    if (Times != 0) Queue.Push(std::move(Pending), PendingKind, Times);
    Times = 0;
  };
  const TFolderTally Tally = WalkFilesToScan(
      Scan, DirPath,
      [&](const std::string& Path, platform::Listed Kind) {
        if (Times != 0 && Path != Pending) PushPending();
        if (Times == 0) {
          Pending = Path;
          PendingKind = Kind;
        }
        ++Times;
      },
      [&](const std::string& Path, const TFileVerdict& Verdict) {
        PushPending();
        Queue.PushKnown(Path, Verdict);
      });
  if (Stopped(Scan)) return Tally;
  PushPending();
  Queue.Finish();
  return Tally;
}

TFolderTally AvScanDir(const std::string& DirPath) {
  return ScanDir(DefaultScanContext(), DirPath);
}

TScanContext DefaultScanContext() { return DefaultEngine().ScanContext(); }

void SetScanThreads(unsigned Threads) { DefaultEngine().SetScanThreads(Threads); }

unsigned ScanThreads() { return DefaultEngine().ScanThreads(); }

}  // namespace fq
