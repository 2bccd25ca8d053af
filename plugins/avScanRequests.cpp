#include "avScanRequests.h"

#include <deque>
#include <mutex>
#include <optional>

namespace fq {
namespace {

std::mutex Lock;
int Busy = 0;             // scanner runs and loading in progress
bool HandingOut = false;  // a start runs right now; its scanner has perhaps not resumed yet
std::deque<TScanStart> Kept;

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
      Start();
    } catch (...) {
      // A failing OnScanStart handler loses only its own scan.
    }
    std::lock_guard<std::mutex> Guard(Lock);
    HandingOut = false;
    std::optional<TScanStart> Next = TakeNextLocked();
    if (!Next) return;
    Start = std::move(*Next);
  }
}

void RequestScanStart(TScanStart Start) {
  {
    std::lock_guard<std::mutex> Guard(Lock);
    if (Busy > 0 || HandingOut) {
      Kept.push_back(std::move(Start));
      return;
    }
    HandingOut = true;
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
  return TakeNextLocked().value_or(TScanStart());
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
}

}  // namespace fq
