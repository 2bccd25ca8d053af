// Scan events on their way from the scanner thread (or a plug-in's thread) to the UI thread.
// The engine's hooks only push records here; the UI thread takes them in order and shows
// them in time-capped batches, so a flood of events never freezes the window.
#pragma once

#include <deque>
#include <mutex>
#include <string>

namespace fq::app {

// One scan event as the engine raised it, waiting to be shown.
struct TScanEvent {
  enum class TKind { FileChecked, VirFound, ReadError, Log, ScanStart, ScanComplete };
  TKind Kind;
  std::string Text;  // the path, or the line of Log
  std::string VirName;
  int LineKind = 0;    // Log: the line's kind; ReadError: the skip code
  std::string Detail{};  // VirFound: the container member; ReadError: the reason
};

// Filled on any thread, emptied by the UI thread. The hooks hold it by a shared pointer, so a
// scanner still running when the window is gone touches nothing else.
class TScanEventQueue {
 public:
  void Push(TScanEvent Event);
  // Moves every waiting event to the end of Into, in order.
  void TakeAll(std::deque<TScanEvent>& Into);
  void Clear();

 private:
  std::mutex Lock;
  std::deque<TScanEvent> Items;
};

}  // namespace fq::app
