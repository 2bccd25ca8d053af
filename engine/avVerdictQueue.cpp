#include "avVerdictQueue.h"

namespace fq {

TVerdictQueue::TVerdictQueue(unsigned Workers, std::size_t Depth, TVerdictFn Verdict,
                             TDeliverFn Deliver)
    : Verdict(std::move(Verdict)),
      Deliver(std::move(Deliver)),
      Slots(std::max<std::size_t>(Depth, 1)) {
  try {
    for (unsigned K = 0; K < Workers; ++K) Threads.emplace_back([this] { Work(); });
  } catch (...) {
    Close();
    throw;
  }
}

TVerdictQueue::~TVerdictQueue() { Close(); }

void TVerdictQueue::Close() {
  {
    std::lock_guard<std::mutex> Guard(Lock);
    Closing = true;
  }
  WorkReady.notify_all();
  for (std::thread& Thread : Threads) Thread.join();
  Threads.clear();
}

void TVerdictQueue::Push(std::string Path, platform::Listed Kind, unsigned Times) {
  Queue(std::move(Path), Kind, Times, std::nullopt);
}

void TVerdictQueue::PushKnown(std::string Path, TFileVerdict Known) {
  Queue(std::move(Path), platform::Listed::Unknown, 1, std::move(Known));
}

void TVerdictQueue::Queue(std::string Path, platform::Listed Kind, unsigned Times,
                          std::optional<TFileVerdict> Known) {
  std::unique_lock<std::mutex> Guard(Lock);
  DeliverDone(Guard, false);
  TSlot& Slot = Slots[Tail % Slots.size()];
  Slot.Path = std::move(Path);
  Slot.Kind = Kind;
  Slot.Times = Times;
  Slot.Known = Known.has_value();
  if (Known) Slot.Verdict = std::move(*Known);
  Slot.Done = false;
  Slot.Error = nullptr;
  ++Tail;
  // An idle worker is woken for a handful of paths at a time, not for each one.
  const bool Wake = IdleWorkers > 0 && Tail - Taken >= WakeBatch;
  Guard.unlock();
  if (Wake) WorkReady.notify_one();
}

void TVerdictQueue::Finish() {
  std::unique_lock<std::mutex> Guard(Lock);
  DeliverDone(Guard, true);
}

void TVerdictQueue::DeliverDone(std::unique_lock<std::mutex>& Guard, bool All) {
  while (Head < Tail) {
    TSlot& Slot = Slots[Head % Slots.size()];
    if (!Slot.Done) {
      if (!All && Tail - Head < Slots.size()) return;
      if (Taken < Tail) {
        // Paths a worker was not woken for (fewer than a batch) are taken now, here too.
        if (IdleWorkers > 0) WorkReady.notify_all();
        ComputeNext(Guard);
        continue;
      }
      // Every path is in work: a full queue waits until a good part of it is done, so that it
      // then delivers and refills in one go instead of switching threads for every file.
      WaitingFor = All ? 1 : std::max<std::uint64_t>(Slots.size() / 4, 1);
      SlotDone.wait(Guard, [&] { return Slot.Done && Undelivered >= WaitingFor; });
      WaitingFor = 0;
    }
    // No worker touches a done slot, and Push reuses it only once Head has passed it.
    Guard.unlock();
    // An error of the verdict leaves the scan as it would on one thread.
    if (Slot.Error) std::rethrow_exception(Slot.Error);
    for (unsigned I = 0; I < Slot.Times; ++I) Deliver(Slot.Path, Slot.Verdict);
    Guard.lock();
    ++Head;
    --Undelivered;
  }
}

void TVerdictQueue::Work() {
  std::unique_lock<std::mutex> Guard(Lock);
  for (;;) {
    ++IdleWorkers;
    WorkReady.wait(Guard, [&] { return Closing || Taken < Tail; });
    --IdleWorkers;
    if (Closing) return;
    ComputeNext(Guard);
    if (WaitingFor > 0 && Slots[Head % Slots.size()].Done && Undelivered >= WaitingFor)
      SlotDone.notify_one();
  }
}

void TVerdictQueue::ComputeNext(std::unique_lock<std::mutex>& Guard) {
  TSlot& Slot = Slots[Taken++ % Slots.size()];
  if (Slot.Known) {  // nothing to compute
    Slot.Done = true;
    ++Undelivered;
    return;
  }
  Guard.unlock();
  TFileVerdict Result{};
  std::exception_ptr Error;
  try {
    Result = Verdict(Slot.Path, Slot.Kind);
  } catch (...) {
    Error = std::current_exception();
  }
  Guard.lock();
  Slot.Verdict = std::move(Result);
  Slot.Error = Error;
  Slot.Done = true;
  ++Undelivered;
}

}  // namespace fq
