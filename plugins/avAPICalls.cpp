// The plug-in stages of a scan (the offer pass, the detection notice, the start-of-scan call),
// the wait for a plug-in, nesting, and the verdict service behind ApiScanFileInPlugin.
#include <chrono>
#include <condition_variable>

#include "avAPI.h"
#include "avKernel.h"
#include "avReport.h"
#include "avScanner.h"
#include "fqCodePage.h"

namespace fq {

std::atomic<bool> WaitingForPlugin{false};

namespace {

std::mutex WaitLock;
std::condition_variable WaitWake;
thread_local int NestedScanDepth = 0;

bool OffersFiles(const TApiPlugin& Plugin) {
  return Plugin.PlugType == PlugTypeFileScan || Plugin.PlugType == PlugTypeFileScanAlt;
}

bool IsWaitAnswer(std::int32_t Answer) {
  return Answer == PlugResultWait || Answer == PlugResultWaitSkip;
}

// Runs what a plug-in's answer asks for. A plug-in that lacks the entry point naming the target
// of a 1101 or 1102 is passed over: its answer still counts, and the pass goes on.
void RunRequestedScan(const TApiPlugin& Plugin, std::int32_t Answer) {
  if (Answer == PlugResultScanDir && Plugin.PlugGetScanDir != nullptr) {
    const std::string Dir = PluginText(Plugin.PlugGetScanDir());
    // An empty folder path names no folder; it must not turn into the root of the disk.
    if (!Dir.empty()) RunNestedScan([&] { AvScanDir(Dir); });
  } else if (Answer == PlugResultScanFile && Plugin.PlugGetScanFile != nullptr) {
    const std::string File = PluginText(Plugin.PlugGetScanFile());
    RunNestedScan([&] { AvScanFile(File); });
  } else if (IsWaitAnswer(Answer)) {
    WaitForPlugin();
  }
}

// The path as plug-ins receive it, taken when the first call needs it. A path their code page
// cannot hold (nor its short form) is not handed over: those calls are skipped for this file,
// and a report line says why.
class TPathForPlugins {
 public:
  explicit TPathForPlugins(const std::string& Path) : Path(Path) {}

  const char* Text() {
    if (!Asked) {
      Asked = true;
      Converted = platform::TextForPlugin(Path);
      if (!Converted)
        RaiseAddToLogString(
            "Путь не передан модулям: в нём есть знаки вне кодировки Windows-1251: " + Path,
            lkSkipped);
    }
    return Converted ? Converted->c_str() : nullptr;
  }

 private:
  const std::string& Path;
  bool Asked = false;
  std::optional<std::string> Converted;
};

// The offer pass: true when the file goes on to the signature walk. Only the last answer
// counts; a plug-in without ApiPlugScanFile is passed over, and an error raised inside a call
// ends the pass with the file going on.
bool OfferPass(const std::string& Path) {
  std::int32_t LastAnswer = 0;
  TPathForPlugins PluginPath(Path);
  try {
    for (std::size_t I = 0; I < ApiPlugins.Count(); ++I) {
      if (ScanStopRequested()) return false;  // the run ends; nothing more is reported
      const TApiPlugin& Plugin = ApiPlugins.At(I);
      if (!OffersFiles(Plugin)) continue;
      if (Plugin.PlugScanFile == nullptr) continue;
      if (PluginPath.Text() == nullptr) return true;
      // Armed before the call, so an ExitWaitForPlugin made while the plug-in still runs
      // (from inside the call or from its own thread) ends the wait that follows the answer.
      WaitingForPlugin = true;
      const std::int32_t Answer = Plugin.PlugScanFile(PluginPath.Text());
      if (!IsWaitAnswer(Answer)) WaitingForPlugin = false;
      LastAnswer = Answer;
      RunRequestedScan(Plugin, Answer);
      WaitingForPlugin = false;
    }
  } catch (...) {
    WaitingForPlugin = false;
    return true;
  }
  return LastAnswer != PlugResultWaitSkip;
}

// Every plug-in is told, whatever its type; one without the entry point is passed over, and an
// error raised inside a call ends the notice.
void DetectionNotice(const std::string& Path) {
  TPathForPlugins PluginPath(Path);
  for (std::size_t I = 0; I < ApiPlugins.Count(); ++I) {
    if (ScanStopRequested()) return;
    const TApiPlugin& Plugin = ApiPlugins.At(I);
    if (Plugin.PlugSendInfected == nullptr) continue;
    if (PluginPath.Text() == nullptr) return;
    try {
      Plugin.PlugSendInfected(PluginPath.Text());
    } catch (...) {
      return;
    }
  }
}

// An error raised inside a call ends the scanner's run (its thread absorbs it).
void StartOfScanCall() {
  for (std::size_t I = 0; I < ApiPlugins.Count(); ++I) {
    if (ScanStopRequested()) return;
    const TApiPlugin& Plugin = ApiPlugins.At(I);
    if (Plugin.PlugType != PlugTypeScanInit || Plugin.PlugInitOnScan == nullptr) continue;
    Plugin.PlugInitOnScan();
  }
}

}  // namespace

void InstallPluginStages() {
  SetPluginStages(TPluginStages{.OfferPass = OfferPass,
                                .DetectionNotice = DetectionNotice,
                                .StartOfScanCall = StartOfScanCall});
}

void WaitForPlugin() {
  using namespace std::chrono_literals;
  std::unique_lock<std::mutex> Guard(WaitLock);
  while (WaitingForPlugin && !ScanStopRequested()) WaitWake.wait_for(Guard, 100ms);
}

void EndPluginWait() {
  {
    std::lock_guard<std::mutex> Guard(WaitLock);
    WaitingForPlugin = false;
  }
  WaitWake.notify_all();
}

void RunNestedScan(const std::function<void()>& Scan) {
  if (NestedScanDepth >= FQ_MAX_NESTED_SCANS) return;
  struct TDepth {
    TDepth() { ++NestedScanDepth; }
    ~TDepth() { --NestedScanDepth; }
  } Depth;
  Scan();
}

std::string ScanFileForPlugin(const std::string& Path) {
  std::string VirName = "NONE";
  const TWalkOutcome Outcome = FastSignatureWalk(Path, [&](const TVirusRecord& Record) {
    VirName = platform::Cp1251ToUtf8(Record.VirNameText());
  });
  if (Outcome == TWalkOutcome::ReadError) RaiseReadError(Path, 1);
  return VirName;
}

}  // namespace fq
