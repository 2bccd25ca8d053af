/*
 * Lets scan starts through one at a time: Request queues a start or runs it through HandOut, and
 * LeaveBusy releases the next kept one. Lock guards the counters, flags and queue, while the
 * starts themselves run outside it. Each EnterBusy needs one LeaveBusy, whose result must go to
 * HandOut.
 */
#include "avScanRequests.h"

#include <string>
#include <utility>

#include "avAPI.h"
#include "avEngine.h"
#include "avReport.h"
#include "fqplugin.h"

namespace fq {

// Once nothing runs and nothing waits, the next request begins a new chain.
void TScanRequests::EndChainIfIdleLocked() {
  if (Busy > 0 || HandingOut || !Kept.empty()) return;
  ChainLength = 0;
  ChainCutReported = false;
}

// Takes the next kept request when nothing keeps the host busy; the caller then hands it out.
bool TScanRequests::TakeNextLocked(TScanStart& Next) {
  if (Busy > 0 || HandingOut || Kept.empty()) return false;
  Next = std::move(Kept.front());
  Kept.pop_front();
  HandingOut = true;
  return true;
}

void TScanRequests::HandOut(TScanStart Start) {
  if (!Start) return;
  while (true) {
    try {
      // Runs without Lock: a start that calls Request or EnterBusy on this thread would deadlock
      // on the non-recursive mutex.
      if (!Engine.Closed()) Start();
    } catch (...) {
      // A failing OnScanStart handler loses only its own scan.
    }
    std::lock_guard<std::mutex> Guard(Lock);
    // Cleared and, for a next start, set again under one lock, so no other thread's request slips
    // in between.
    HandingOut = false;
    if (!TakeNextLocked(Start)) return EndChainIfIdleLocked();
  }
}

void TScanRequests::Request(TScanStart Start) {
  bool Refused = false;
  bool Report = false;
  {
    std::lock_guard<std::mutex> Guard(Lock);
    if (Engine.Closed()) return;
    if (ChainLength >= FQ_MAX_QUEUED_SCANS) {
      Refused = true;
      // The old flag comes back, so only a chain's first refusal reports.
      Report = !std::exchange(ChainCutReported, true);
    } else {
      ++ChainLength;
      if (Busy > 0 || HandingOut) {
        Kept.push_back(std::move(Start));
        return;
      }
      HandingOut = true;
    }
  }
  if (Refused) {
    if (Report)
      Engine.RaiseAddToLogString("Сканирование по запросу модуля отклонено: подряд запрошено " +
                                     std::to_string(FQ_MAX_QUEUED_SCANS) + " сканирований",
                                 lkInfo);
    return;
  }
  HandOut(std::move(Start));
}

void TScanRequests::EnterBusy() {
  std::lock_guard<std::mutex> Guard(Lock);
  ++Busy;
}

TScanStart TScanRequests::LeaveBusy() {
  std::lock_guard<std::mutex> Guard(Lock);
  --Busy;
  TScanStart Next;
  // A taken start leaves HandingOut true; dropping it would keep later requests waiting for ever.
  if (!TakeNextLocked(Next)) EndChainIfIdleLocked();
  return Next;
}

void TScanRequests::Discard() {
  std::lock_guard<std::mutex> Guard(Lock);
  // A start already taken is no longer in Kept; HandOut checks Closed before running it.
  Kept.clear();
}

bool TScanRequests::Idle() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Busy == 0 && !HandingOut && Kept.empty();
}

bool ScanRequestsIdle() { return DefaultPluginHost().ScanRequests().Idle(); }

}  // namespace fq
