#include "avScanRequests.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "avKernel.h"
#include "avReport.h"
#include "avScanner.h"
#include "fqplugin.h"

namespace fq {
namespace {

std::mutex Lock;
int Busy = 0;             // scanner runs and loading in progress
bool HandingOut = false;  // a start runs right now; its scanner has perhaps not resumed yet
std::deque<TScanStart> Kept;
// Requests taken since the host was last idle; a plug-in that asks for a scan from every scan
// would otherwise keep the host busy for ever.
int ChainLength = 0;
bool ChainCutReported = false;

// Once nothing runs and nothing waits, the next request begins a new chain.
void EndChainIfIdleLocked() {
  if (Busy > 0 || HandingOut || !Kept.empty()) return;
  ChainLength = 0;
  ChainCutReported = false;
}

// Takes the next kept request when nothing keeps the host busy; the caller then hands it out.
std::optional<TScanStart> TakeNextLocked() {
  if (Busy > 0 || HandingOut || Kept.empty()) return std::nullopt;
  TScanStart Next = std::move(Kept.front());
  Kept.pop_front();
  HandingOut = true;
  return Next;
}

}  // namespace

void HandOut(TScanStart Start) {
  if (!Start) return;
  while (true) {
    try {
      if (!KernelClosed()) Start();
    } catch (...) {
      // A failing OnScanStart handler loses only its own scan.
    }
    std::lock_guard<std::mutex> Guard(Lock);
    HandingOut = false;
    std::optional<TScanStart> Next = TakeNextLocked();
    if (!Next) return EndChainIfIdleLocked();
    Start = std::move(*Next);
  }
}

void RequestScanStart(TScanStart Start) {
  bool Refused = false;
  bool Report = false;
  {
    std::lock_guard<std::mutex> Guard(Lock);
    if (KernelClosed()) return;
    if (ChainLength >= FQ_MAX_QUEUED_SCANS) {
      Refused = true;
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
      RaiseAddToLogString("Сканирование по запросу модуля отклонено: подряд запрошено " +
                              std::to_string(FQ_MAX_QUEUED_SCANS) + " сканирований",
                          lkInfo);
    return;
  }
  HandOut(std::move(Start));
}

void EnterBusy() {
  std::lock_guard<std::mutex> Guard(Lock);
  ++Busy;
}

TScanStart LeaveBusy() {
  std::lock_guard<std::mutex> Guard(Lock);
  --Busy;
  std::optional<TScanStart> Next = TakeNextLocked();
  if (!Next) EndChainIfIdleLocked();
  return std::move(Next).value_or(TScanStart());
}

void DiscardScanRequests() {
  std::lock_guard<std::mutex> Guard(Lock);
  Kept.clear();
}

bool ScanRequestsIdle() {
  std::lock_guard<std::mutex> Guard(Lock);
  return Busy == 0 && !HandingOut && Kept.empty();
}

void ResetScanRequests() {
  std::lock_guard<std::mutex> Guard(Lock);
  Busy = 0;
  HandingOut = false;
  Kept.clear();
  ChainLength = 0;
  ChainCutReported = false;
}

}  // namespace fq
