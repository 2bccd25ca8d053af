// A test plug-in for fqscan's end-to-end tests. FQ_TEST_PLUGIN chooses what it does:
//   throw  (type 1002) raises an error in APIPlugInitOnScan, which ends the scan.
//   hold   (type 1001) ends its waits (it says so from InitApiPlug); writes "offer PATH" to
//          stderr for every file offered; at the first offer asks for a scan of
//          FQ_TEST_QUEUED_DIR and answers "wait" without ever ending it: only a stop does.
//   busy   (type 7) starts threads at load that ask for verdicts on FQ_TEST_BUSY_FILE and end
//          waits without pause until the process is gone; each round allocates, so at any
//          moment one of them may hold a lock of the heap or of the system's wait queues.
//   crash-init  (type 7) dereferences null in InitApiPlug.
//   crash-scan  (type 1001) dereferences null in ApiPlugScanFile.
// FQ_TEST_PLUGIN_NAME, when set, is the name it gives.
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "fqplugin.h"

namespace {

std::string Mode() {
  const char* Value = std::getenv("FQ_TEST_PLUGIN");
  return Value ? Value : "";
}

template <typename TFunction>
TFunction Host(void* Module, const char* Name) {
  return reinterpret_cast<TFunction>(FQ_HOST_FUNCTION(Module, Name));
}

constexpr int BusyThreads = 4;

TFqApiScanDir ScanDir;
bool Asked;
int* volatile Nowhere = nullptr;  // volatile: the compiler may not see that it stays null

// An access violation, as a faulty plug-in makes one.
void Crash() { *Nowhere = 1; }

// Asks once for a threaded scan of FQ_TEST_QUEUED_DIR; the host keeps it behind the running one.
void AskForQueuedScan() {
  const char* Folder = std::getenv("FQ_TEST_QUEUED_DIR");
  if (Asked || ScanDir == nullptr || Folder == nullptr) return;
  Asked = true;
  ScanDir(Folder);
}

}  // namespace

FQ_PLUGIN_EXPORT const char* ApiPluginGetName() {
  const char* Name = std::getenv("FQ_TEST_PLUGIN_NAME");
  return Name ? Name : "CliTest";
}
FQ_PLUGIN_EXPORT const char* ApiPluginGetAutor() { return "FerroQuill tests"; }
FQ_PLUGIN_EXPORT const char* ApiPluginGetInfo() { return "Scripted by FQ_TEST_PLUGIN"; }
FQ_PLUGIN_EXPORT std::int32_t ApiPluginGetType() {
  const std::string M = Mode();
  if (M == "hold" || M == "crash-scan") return FQ_PLUG_TYPE_FILE_SCAN;
  if (M == "throw") return FQ_PLUG_TYPE_SCAN_INIT;
  return 7;
}

FQ_PLUGIN_EXPORT void InitApiPlug(void* HostModule) {
  ScanDir = Host<TFqApiScanDir>(HostModule, "ApiScanDir");
  const std::string M = Mode();
  if (M == "hold") Host<TFqExitWaitForPlugin>(HostModule, "ExitWaitForPlugin")();
  if (M == "crash-init") Crash();
  if (M == "busy") {
    const auto Verdict = Host<TFqApiScanFileInPlugin>(HostModule, "ApiScanFileInPlugin");
    const auto EndWait = Host<TFqExitWaitForPlugin>(HostModule, "ExitWaitForPlugin");
    const char* File = std::getenv("FQ_TEST_BUSY_FILE");
    for (int Thread = 0; Thread < BusyThreads; ++Thread)
      std::thread([Verdict, EndWait, Path = std::string(File ? File : "")] {
        for (;;) {
          const std::string Copy = Path;
          const char* Name = nullptr;
          Verdict(Copy.c_str(), &Name);
          EndWait();
        }
      }).detach();
  }
}

FQ_PLUGIN_EXPORT void APIPlugInitOnScan() {
  if (Mode() == "throw") throw std::runtime_error("start-of-scan failure");
}

FQ_PLUGIN_EXPORT std::int32_t ApiPlugScanFile(const char* Path) {
  if (Mode() == "crash-scan") Crash();
  std::fprintf(stderr, "offer %s\n", Path);
  AskForQueuedScan();
  return FQ_PLUG_RESULT_WAIT;
}
