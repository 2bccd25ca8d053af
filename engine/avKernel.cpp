// Placeholder so that the kernel links while the scanner thread is being written; replaced
// by the real scanner thread and facade.
#include "avKernel.h"

#include "avDataBase.h"

namespace fq {

TScannerSlot AvScanner;

std::shared_ptr<TAvScanner> TScannerSlot::Get() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Current;
}
void TScannerSlot::Set(std::shared_ptr<TAvScanner> Scanner) {
  std::lock_guard<std::mutex> Guard(Lock);
  Current = std::move(Scanner);
}

std::shared_ptr<TAvScanner> TAvScanner::Create() { return std::shared_ptr<TAvScanner>(new TAvScanner()); }
TAvScanner::~TAvScanner() = default;
void TAvScanner::Resume() {}
void TAvScanner::RequestStop() { StopRequest = true; }
bool TAvScanner::StopRequested() const { return StopRequest; }
bool TAvScanner::WaitFor(std::chrono::milliseconds) { return true; }
TAvScanner::TState TAvScanner::State() const { return CurrentState; }

bool ScanStopRequested() { return false; }

void LoadDataBase(const std::string& Dir) { LoadDataBaseDir(Dir); }
void CreateApiPlugins() {}
void LoadApiModules(const std::string&) {}
std::int32_t PluginLastIndex() { return -1; }
std::string PluginNameAt(std::int32_t) { return {}; }
std::string PluginPathAt(std::int32_t) { return {}; }
std::string PluginAutorAt(std::int32_t) { return {}; }
std::string PluginInfoAt(std::int32_t) { return {}; }
std::int32_t PluginTypeAt(std::int32_t) { return 0; }
std::string KernelVersion() { return "v0.01"; }
std::string KernelBuildDate() { return "1 June 2008"; }
std::int32_t DataBaseRecordCount() { return RecordCount; }

}  // namespace fq
