#include "avVerdictQueue.h"

namespace fq {

TVerdictQueue::TVerdictQueue(unsigned Workers, std::size_t Depth, TVerdictFn Verdict,
                             TDeliverFn Deliver)
    : Verdict(std::move(Verdict)),
      Deliver(std::move(Deliver)),
      Slots(std::max<std::size_t>(Depth, 1)) {
  try {
    for (unsigned K = 0; K < std::max(Workers, 1u); ++K) Threads.emplace_back([this] { Work(); });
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

void TVerdictQueue::Push(std::string Path, unsigned Times) {
  std::unique_lock<std::mutex> Guard(Lock);
  DeliverDone(Guard, false);
  TSlot& Slot = Slots[Tail % Slots.size()];
  Slot.Path = std::move(Path);
  Slot.Times = Times;
  Slot.Done = false;
  Slot.Error = nullptr;
  ++Tail;
  Guard.unlock();
  WorkReady.notify_one();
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
      SlotDone.wait(Guard, [&] { return Slot.Done; });
    }
    // No worker touches a done slot, and Push reuses it only once Head has passed it.
    Guard.unlock();
    // An error of the verdict leaves the scan as it would on one thread.
    if (Slot.Error) std::rethrow_exception(Slot.Error);
    for (unsigned I = 0; I < Slot.Times; ++I) Deliver(Slot.Path, Slot.Verdict);
    Guard.lock();
    ++Head;
  }
}

void TVerdictQueue::Work() {
  std::unique_lock<std::mutex> Guard(Lock);
  for (;;) {
    WorkReady.wait(Guard, [&] { return Closing || Taken < Tail; });
    if (Closing) return;
    TSlot& Slot = Slots[Taken++ % Slots.size()];
    Guard.unlock();
    TFileVerdict Result{};
    std::exception_ptr Error;
    try {
      Result = Verdict(Slot.Path);
    } catch (...) {
      Error = std::current_exception();
    }
    Guard.lock();
    Slot.Verdict = Result;
    Slot.Error = Error;
    Slot.Done = true;
    SlotDone.notify_all();
  }
}

}  // namespace fq
