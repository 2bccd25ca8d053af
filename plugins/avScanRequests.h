// Scans that plug-ins ask for (ApiScanFile, ApiScanDir, ApiOnScanStart) never run beside
// another of the same engine: while a scanner thread of it runs, or while its host loads the
// plug-ins, a request is kept and started once the last of these has ended, in the order of
// asking.
//
//   busy = running scanner threads + loading + a start being handed out
//   Request(S):  busy ? keep S : run S now; refused (with one report line) once
//                FQ_MAX_QUEUED_SCANS requests were taken since the host was last idle, and
//                after the engine has shut down
//   LeaveBusy(): not busy any more ? hand out the kept requests, one at a time: a request
//                that starts a scanner makes the host busy again and the rest wait
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace fq {

class TAvEngine;

// A start prepares a scanner (or not) and raises OnScanStart; errors it raises are absorbed.
using TScanStart = std::function<void()>;

// The kept requests of one engine's plug-in host.
class TScanRequests {
 public:
  explicit TScanRequests(const TAvEngine& Engine) : Engine(Engine) {}

  void Request(TScanStart Start);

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
  bool Idle() const;

  // Drops the kept requests: they will never start (the engine is shutting down).
  void Discard();

 private:
  void EndChainIfIdleLocked();
  bool TakeNextLocked(TScanStart& Next);

  const TAvEngine& Engine;
  mutable std::mutex Lock;
  int Busy = 0;             // scanner runs and loading in progress
  bool HandingOut = false;  // a start runs right now; its scanner has perhaps not resumed yet
  std::deque<TScanStart> Kept;
  // Requests taken since the host was last idle; a plug-in that asks for a scan from every scan
  // would otherwise keep the host busy for ever.
  int ChainLength = 0;
  bool ChainCutReported = false;
};

// The default engine's Idle.
bool ScanRequestsIdle();

}  // namespace fq
