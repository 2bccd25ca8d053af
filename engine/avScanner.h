// The file scan, the folder scan and the signature walk they share, and the engine's six
// event hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "avContainer.h"
#include "avTypes.h"
#include "fqFile.h"

namespace fq {

struct TVirusRecord;
class TSignatureSet;
class TExtLists;
class TExclusions;

// The handlers of the six events; an unset one is not called.
struct TScanEvents {
  TOnFileChecked FileChecked;
  TOnVirFound VirFound;
  TOnReadError ReadError;
  TOnScanStart ScanStart;
  TOnAddToLogString AddToLogString;
  TOnScanComplete ScanComplete;
};

// --- the six hooks of the default engine (registered with SetScanEvents, avEngine.h) ---
// Raising an event while the calling thread's scanner has been asked to stop does nothing.
void RaiseFileChecked(const std::string& Path, int Code);
void RaiseVirFound(const std::string& Path, const std::string& VirName,
                   const std::string& Member = {});
void RaiseReadError(const std::string& Path, int Code, const std::string& Reason);
void RaiseScanStart();
void RaiseAddToLogString(const std::string& Text, int Kind);
void RaiseScanComplete();

// --- the plug-in stages, filled by the plug-in host; each does nothing until installed ---
struct TPluginStages {
  // Offers the file to the scanning plug-ins; false when one took it over (answer 1104).
  std::function<bool(const std::string& Path)> OfferPass;
  // Tells every plug-in of a detection.
  std::function<void(const std::string& Path)> DetectionNotice;
  // The start-of-scan call of the type-1002 plug-ins.
  std::function<void()> StartOfScanCall;
  // True while some loaded plug-in is offered files or told of detections: a folder scan then
  // runs on one thread, so that those calls come in the order one thread makes them. Unset,
  // the offer pass and the detection notice are taken to call plug-ins whenever they are set.
  std::function<bool()> TakesPartInFileScans;
};
// The default engine's plug-in stages (TAvEngine::SetPluginStages).
void SetPluginStages(TPluginStages Stages);

// The reference signature walk through Signatures, step by step as the scan is defined:
// fingerprint, a read stream of its own, then the records in load order until the first match.
// The fast matcher is held to it (tests, fuzzers, benchmarks); no scan uses it.
// Incomplete: no detection, but some part of the file (a container's member) could not be
// checked; the file counts as skipped, never as clean.
enum class TWalkOutcome { ReadError, Clean, Infected, Incomplete };
// OnMatch runs with the matching record while the walk's stream is still open.
TWalkOutcome SignatureWalk(const TSignatureSet& Signatures, const std::string& Path,
                           const std::function<void(const TVirusRecord&)>& OnMatch);
// The same walk with the same outcome and the same record, through the fast matcher: the file
// is opened once, hashed only when a fingerprint record names its size, and read once for all
// pattern records, as every file scan matches. OnMatch runs while the file is still open.
TWalkOutcome FastSignatureWalk(const TSignatureSet& Signatures, const std::string& Path,
                               const std::function<void(const TVirusRecord&)>& OnMatch);
// The verdict on a file, its containers' members included, for a verdict computed on one
// thread and reported on another.
struct TFileVerdict {
  TWalkOutcome Outcome = TWalkOutcome::Clean;
  std::int32_t RecordIndex = -1;  // the matching record when Infected
  std::string Member;             // Infected inside a container: where
  std::string Reason;             // ReadError and Incomplete: why, in words
};

// What one scan works with: the signatures it matches against, the extension filters of its
// folder walks, the handlers of its events, the plug-in stages and its stop request. Any number
// of scans with contexts of their own may run at once.
struct TScanContext {
  std::shared_ptr<const TSignatureSet> Signatures;
  std::shared_ptr<const TExtLists> ExtLists;  // unset, a folder walk passes no file
  TScanEvents Events;
  TPluginStages Stages;
  // Asked at the scan's check points; unset, the scan is never stopped.
  std::function<bool()> StopRequested;
  unsigned Threads = 1;         // the threads of a folder scan
  TContainerLimits Containers;  // which containers are opened, and how far
  // What folder walks pass over (unset: nothing); a file scan is never refused.
  std::shared_ptr<const TExclusions> Exclusions;
};
// The context of a scan of the default engine (TAvEngine::ScanContext).
TScanContext DefaultScanContext();

// The verdict on one file as a scan with this context gives it: the file itself, then, while
// it is clean, the members of the container it is.
// Kind: what the folder listing said of the file, if one did.
TFileVerdict FileVerdictOf(const TScanContext& Scan, const std::string& Path,
                           platform::Listed Kind = platform::Listed::Unknown);

// Scans one file: offer pass, signature walk, then exactly one of OnVirFound (followed by
// the detection notice), OnFileChecked or OnReadError.
void ScanFile(const TScanContext& Scan, const std::string& Path,
              platform::Listed Kind = platform::Listed::Unknown);
// The same in the default instance.
void AvScanFile(const std::string& FilePath);
// What the walk of a folder scan met: the files it found, and how many of them passed the
// extension filters (each once, however many entries it matched). Excluded files and what is
// under excluded folders are not found.
struct TFolderTally {
  std::uint64_t Found = 0;
  std::uint64_t Passed = 0;
  // Files were found, and the filters let none of them through.
  bool FilterPassedNothing() const { return Found != 0 && Passed == 0; }
  TFolderTally& operator+=(const TFolderTally& Other) {
    Found += Other.Found;
    Passed += Other.Passed;
    return *this;
  }
};

// Scans a folder tree (DirPath ends with '/'; one is appended when missing), handing every
// file whose extension passes the filters to ScanFile once per matching entry. A folder of the
// tree that exists but cannot be listed is reported as a file that cannot be read is
// (OnReadError, SkipUnreadable), at its place in the walk, with its path ending with the
// separator. The walk neither enters an excluded folder nor hands on an excluded file; the
// entries that exclude DirPath itself are set aside, since it was named to be scanned. Unless a
// plug-in takes part in file scans, the files are scanned on the context's
// threads while the events come in exactly the order, and on the thread, of a scan on one
// thread.
TFolderTally ScanDir(const TScanContext& Scan, const std::string& DirPath);
// The same in the default instance.
TFolderTally AvScanDir(const std::string& DirPath);

// The threads of a folder scan of the default engine; 0 (the default) means one per core.
void SetScanThreads(unsigned Threads);
unsigned ScanThreads();

}  // namespace fq
