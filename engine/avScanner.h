// The file scan, the folder scan and the signature walk they share, and the engine's six
// event hooks.
#pragma once

#include <functional>
#include <string>

#include "avTypes.h"

namespace fq {

struct TVirusRecord;

// --- the six hooks (registered with SetScanEvents, avKernel.h) ---
// Raising an event while the calling thread's scanner has been asked to stop does nothing.
void RaiseFileChecked(const std::string& Path, int Code);
void RaiseVirFound(const std::string& Path, const std::string& VirName);
void RaiseReadError(const std::string& Path, int Code);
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
};
void SetPluginStages(TPluginStages Stages);
const TPluginStages& PluginStages();

// The signature walk, shared by the file scan and the plug-in verdict service: fingerprint,
// a read stream of its own, then the records in load order until the first match.
enum class TWalkOutcome { ReadError, Clean, Infected };
// OnMatch runs with the matching record while the walk's stream is still open.
TWalkOutcome SignatureWalk(const std::string& Path,
                           const std::function<void(const TVirusRecord&)>& OnMatch);
// The same walk with the same outcome and the same record, through the fast matcher: the file
// is opened once, hashed only when a fingerprint record names its size, and read once for all
// pattern records. AvScanFile uses it; OnMatch runs while the file is still open.
TWalkOutcome FastSignatureWalk(const std::string& Path,
                               const std::function<void(const TVirusRecord&)>& OnMatch);

// Scans one file: offer pass, signature walk, then exactly one of OnVirFound (followed by
// the detection notice), OnFileChecked or OnReadError.
void AvScanFile(const std::string& FilePath);
// Scans a folder tree (DirPath ends with '/'; one is appended when missing), handing every
// file whose extension passes the filters to AvScanFile once per matching entry.
void AvScanDir(const std::string& DirPath);

}  // namespace fq
