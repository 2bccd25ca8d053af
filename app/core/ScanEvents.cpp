/*
 * Guards one deque with one mutex that is held just while records are moved or dropped, so a
 * pushing thread waits for a transfer, not for the display.
 */
#include "ScanEvents.h"

namespace fq::app {

void TScanEventQueue::Push(TScanEvent Event) {
  std::lock_guard<std::mutex> Guard(Lock);
  Items.push_back(std::move(Event));
}

void TScanEventQueue::TakeAll(std::deque<TScanEvent>& Into) {
  std::lock_guard<std::mutex> Guard(Lock);
  for (TScanEvent& Event : Items) Into.push_back(std::move(Event));
  Items.clear();
}

void TScanEventQueue::Clear() {
  std::lock_guard<std::mutex> Guard(Lock);
  Items.clear();
}

}  // namespace fq::app
