// Verdicts of files computed on worker threads and handed back in the order the files were
// queued, so that a folder scan on several threads raises its events exactly as one thread
// would.
//
//   walking thread:  Push(a) Push(b) Push(c) ...                          Finish()
//   workers:           take the oldest path not yet taken, compute its verdict
//   walking thread:  Deliver(a), Deliver(b), ... as soon as the oldest verdicts are in
//
// At most Depth paths are queued or in work at once: Push waits for room, so the walk runs
// only that far ahead of the workers and a tree of a million files holds Depth paths. While
// it waits, the walking thread takes paths as a worker does, so a scan on N threads runs N - 1
// workers beside it and never more threads than it was given.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "avScanner.h"

namespace fq {

class TVerdictQueue {
 public:
  using TVerdictFn = std::function<TFileVerdict(const std::string& Path, platform::Listed Kind)>;
  using TDeliverFn = std::function<void(const std::string& Path, const TFileVerdict& Verdict)>;

  // Deliver runs on the thread that calls Push and Finish; Verdict runs on the workers and on
  // that thread.
  TVerdictQueue(unsigned Workers, std::size_t Depth, TVerdictFn Verdict, TDeliverFn Deliver);
  // Drops the paths no worker has taken yet and waits for the workers (each ends its file).
  ~TVerdictQueue();
  TVerdictQueue(const TVerdictQueue&) = delete;
  TVerdictQueue& operator=(const TVerdictQueue&) = delete;

  // Delivers the verdicts that are in, then queues Path (of which a listing said Kind), first
  // waiting for room. Its one verdict is delivered Times times in a row.
  void Push(std::string Path, platform::Listed Kind, unsigned Times);
  // Queues Path with its verdict known already (a folder that could not be listed), to be
  // delivered once in its turn.
  void PushKnown(std::string Path, TFileVerdict Known);
  // Delivers every remaining verdict, waiting for each in turn.
  void Finish();

 private:
  struct TSlot {
    std::string Path;
    platform::Listed Kind = platform::Listed::Unknown;
    unsigned Times = 1;
    TFileVerdict Verdict;
    bool Known = false;        // Verdict was given with the path, not computed
    std::exception_ptr Error;  // raised by Verdict, raised again on delivery
    bool Done = false;
  };

  void Queue(std::string Path, platform::Listed Kind, unsigned Times,
             std::optional<TFileVerdict> Known);
  void Work();
  // Takes the oldest path not taken (there must be one) and stores its verdict; Guard is
  // released meanwhile.
  void ComputeNext(std::unique_lock<std::mutex>& Guard);
  // Drops the paths no worker has taken and joins the workers.
  void Close();
  // Delivers from the oldest slot on while its verdict is in; while All is set, or while the
  // queue has no room, computes verdicts itself, or waits once every path is taken.
  void DeliverDone(std::unique_lock<std::mutex>& Guard, bool All);

  const TVerdictFn Verdict;
  const TDeliverFn Deliver;
  std::vector<TSlot> Slots;  // a ring: path number N lives in Slots[N % size]
  std::uint64_t Head = 0;    // the oldest path not yet delivered
  std::uint64_t Taken = 0;   // the oldest path no worker has taken
  std::uint64_t Tail = 0;    // the number of paths pushed
  bool Closing = false;
  // Wake-ups only where someone waits for them: a scan of many small files would otherwise
  // switch threads once or twice per file.
  static constexpr std::uint64_t WakeBatch = 8;
  unsigned IdleWorkers = 0;
  std::uint64_t Undelivered = 0;  // verdicts in, not yet delivered
  std::uint64_t WaitingFor = 0;   // how many the delivering thread waits for; 0: it does not
  std::mutex Lock;
  std::condition_variable WorkReady;
  std::condition_variable SlotDone;
  std::vector<std::thread> Threads;
};

}  // namespace fq
