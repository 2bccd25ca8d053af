// Scans that plug-ins ask for (ApiScanFile, ApiScanDir, ApiOnScanStart) never run beside
// another: while a scanner thread runs, or while start-up loads the plug-ins, a request is kept
// and started once the last of these has ended, in the order of asking.
//
//   busy = running scanner threads + loading + a start being handed out
//   RequestScanStart(S): busy ? keep S : run S now; refused (with one report line) once
//                        FQ_MAX_QUEUED_SCANS requests were taken since the host was last idle,
//                        and after the kernel has shut down
//   LeaveBusy():         not busy any more ? hand out the kept requests, one at a time: a
//                        request that starts a scanner makes the host busy again and the rest
//                        wait
#pragma once

#include <functional>

namespace fq {

// A start prepares a scanner (or not) and raises OnScanStart; errors it raises are absorbed.
using TScanStart = std::function<void()>;

void RequestScanStart(TScanStart Start);

// Brackets a scanner thread's run or the loading of the plug-ins. When nothing else keeps the
// host busy, LeaveBusy returns the first kept request, which the caller hands out with HandOut
// once it has finished its own business (a scanner first marks its run as ended, so that an
// OnScanStart handler waiting for the previous scan never waits for its own thread).
void EnterBusy();
[[nodiscard]] TScanStart LeaveBusy();
// Runs Start, then every further kept request while nothing keeps the host busy.
void HandOut(TScanStart Start);

// True when no scanner thread runs, nothing is loading and no kept request waits or is being
// handed out: a run that must end with every scan a plug-in asked for waits for this.
bool ScanRequestsIdle();

// Drops the kept requests: they will never start (the program is ending).
void DiscardScanRequests();

// Forgets the kept requests and the busy count; for tests only, when no scan runs.
void ResetScanRequests();

}  // namespace fq
