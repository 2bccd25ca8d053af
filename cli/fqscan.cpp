// fqscan: scans files and folder trees from a terminal or a script and prints what the
// desktop program's results list and report show.
//
// Exit status: 130 when interrupted (SIGINT); otherwise 1 when any file was infected, even if
// a PATH was missing or the report could not be written; otherwise 2 after such an error;
// otherwise 0. A bad command line or a signature database that fails to load is always 2,
// and then nothing is scanned.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "avDataBase.h"
#include "avExt.h"
#include "avKernel.h"
#include "avOptionsFile.h"
#include "avReport.h"
#include "avScanRequests.h"
#include "fqConsole.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqProgramDir.h"
#include "fqScanArgs.h"
#include "fqScanPrinter.h"

namespace {

using namespace fq;

enum TExitCode : int { ExitClean = 0, ExitInfected = 1, ExitError = 2, ExitInterrupted = 130 };

constexpr auto PollInterval = std::chrono::milliseconds(20);
// After a stop request the scanner ends within one file; a huge file is not waited for.
constexpr auto StopGrace = std::chrono::seconds(10);
constexpr auto HandOutPause = std::chrono::milliseconds(1);

std::atomic<bool> InterruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnInterrupt() { InterruptRequested.store(true); }

void Complain(const std::string& Message) { std::fprintf(stderr, "fqscan: %s\n", Message.c_str()); }

std::string OrDefault(const std::string& Dir, const char* Default) {
  return platform::WithTrailingDelim(Dir.empty() ? platform::ProgramDir() + Default : Dir);
}

std::vector<std::string> ExtCaptions(const cli::TScanArgs& Args) {
  if (Args.ExtList) return platform::SplitOn(*Args.ExtList, ',');
  const std::string OptionsFile = platform::ProgramDir() + "Options.ini";
  if (platform::FileExists(OptionsFile))
    return ParseOptionsFile(platform::ReadWholeFile(OptionsFile)).Ext;
  return {std::begin(DefaultExtCaptions), std::end(DefaultExtCaptions)};
}

void PrintVersion() {
  std::printf("Версия FerroQuill: %s\n", ProgramVersion);
  std::printf("Версия ядра ZIZO: %s\n", KernelVersion().c_str());
  std::printf("Версия сборки: %s\n", KernelBuildDate().c_str());
  std::printf("Размер базы данных: %d\n", DataBaseRecordCount());
}

void PrintPlugins() {
  for (std::int32_t I = 0; I <= PluginLastIndex(); ++I)
    std::printf("%s\t%s\t%d\t%s\n", PluginNameAt(I).c_str(), PluginAutorAt(I).c_str(),
                PluginTypeAt(I), PluginPathAt(I).c_str());
}

// Drives the scans of one run: one scanner per PATH, plus the scans plug-ins request.
class TScanRun {
 public:
  explicit TScanRun(cli::TScanPrinter& Printer) : Printer(Printer) {}

  // The OnScanStart handler: starts a scanner a plug-in has prepared. A scanner that already
  // runs (or ran) is not started again.
  void StartPrepared() {
    const auto Scanner = AvScanner.Get();
    if (!Scanner || Scanner->State() != TAvScanner::TState::Created) return;
    Printer.ScanStarted(Scanner->ScanMode == 1 ? Scanner->DirPath : Scanner->FilePath);
    Scanner->Resume();
  }

  // Scans one PATH; false when it names nothing.
  bool Scan(const std::string& Path) {
    const auto Scanner = TAvScanner::Create();
    Scanner->InitPlugins = true;
    if (platform::DirectoryExists(Path)) {
      Scanner->ScanMode = 1;
      Scanner->DirPath = platform::WithTrailingDelim(Path);
    } else if (platform::FileExists(Path)) {
      Scanner->ScanMode = 0;
      Scanner->FilePath = Path;
    } else {
      return false;
    }
    AvScanner.Set(Scanner);
    StartPrepared();
    WaitUntilIdle();
    return true;
  }

  bool Interrupted() const { return WasInterrupted; }
  // True when a stopped scanner had not ended within the grace period.
  bool Abandoned() const { return WasAbandoned; }

  // Waits until the current scanner has ended and no scan a plug-in asked for is left.
  void WaitUntilIdle() {
    for (;;) {
      if (InterruptRequested.load()) return Stop();
      const auto Scanner = AvScanner.Get();
      if (Scanner && !Scanner->WaitFor(PollInterval)) continue;
      if (ScanRequestsIdle()) return;
      // A kept request is being handed out: its scanner becomes current in a moment.
      std::this_thread::sleep_for(HandOutPause);
    }
  }

 private:
  // Stops the current scan, and any scan a plug-in had queued behind it, before the counters.
  void Stop() {
    WasInterrupted = true;
    auto Scanner = AvScanner.Get();
    if (Scanner) Scanner->RequestStop();
    Complain("interrupted");
    Printer.Interrupt();
    while (Scanner) {
      if (!Scanner->WaitFor(StopGrace)) {
        WasAbandoned = true;
        return;
      }
      const auto Next = AvScanner.Get();
      if (Next == Scanner) return;
      Scanner = Next;
      if (Scanner) Scanner->RequestStop();
    }
  }

  cli::TScanPrinter& Printer;
  bool WasInterrupted = false;
  bool WasAbandoned = false;
};

cli::TPrinterSettings PrinterSettings(const cli::TScanArgs& Args) {
  cli::TPrinterSettings Settings;
  Settings.Json = Args.Json;
  Settings.Verbose = Args.Verbose;
  Settings.InfectedOnly = Args.InfectedOnly;
  Settings.Progress = platform::StderrIsTerminal();
  return Settings;
}

void RegisterScanEvents(cli::TScanPrinter& Printer, TScanRun& ScanRun) {
  SetScanEvents(
      [&](const std::string& Path, int) { Printer.FileChecked(Path); },
      [&](const std::string& Path, const std::string& Name) { Printer.VirFound(Path, Name); },
      [&](const std::string& Path, int) { Printer.ReadError(Path); },
      [&] { Printer.ScanComplete(); },
      [&](const std::string& Text, int Kind) { Printer.LogLine(Text, Kind); },
      [&] { ScanRun.StartPrepared(); });
}

// The signature database, then the plug-ins, as the desktop program's start-up loads them;
// false (reported) when the database fails.
bool LoadKernel(const cli::TScanArgs& Args) {
  const std::string DataBaseDir = OrDefault(Args.DataBaseDir, "DataBases");
  if (!platform::DirectoryExists(DataBaseDir)) {
    Complain("signature folder " + DataBaseDir + " does not exist");
    return false;
  }
  try {
    LoadDataBase(DataBaseDir);
  } catch (const std::exception& Error) {
    Complain(std::string("cannot load the signature database: ") + Error.what());
    return false;
  }
  CreateApiPlugins();
  if (!Args.NoPlugins) LoadApiModules(OrDefault(Args.PluginDir, "ModulesAPI"));
  return true;
}

int Run(const cli::TScanArgs& Args) {
  CreateExtLists();
  std::vector<std::string> Captions;
  try {
    Captions = ExtCaptions(Args);
  } catch (const std::exception& Error) {
    Complain(Error.what());
    return ExitError;
  }
  FillUserExt(Captions);
  SetScanAllFiles(Args.AllFiles);

  cli::TScanPrinter Printer(PrinterSettings(Args), stdout);
  TScanRun ScanRun(Printer);
  const bool Scanning = !Args.Version && !Args.ListPlugins;
  // Registered before the plug-ins load, so a scan one asks for at load is part of the run.
  if (Scanning) RegisterScanEvents(Printer, ScanRun);
  if (!LoadKernel(Args)) return ExitError;
  if (!Scanning) {
    if (Args.Version) PrintVersion();
    if (Args.ListPlugins) PrintPlugins();
    return ExitClean;
  }

  bool RunFailed = false;
  ScanRun.WaitUntilIdle();
  for (const std::string& Path : Args.Paths) {
    if (InterruptRequested.load() || ScanRun.Interrupted()) break;
    FillUserExt(Captions);
    if (!ScanRun.Scan(Path)) {
      Complain(Path + ": no such file or folder");
      RunFailed = true;
    }
  }
  const bool Interrupted = ScanRun.Interrupted() || InterruptRequested.load();
  Printer.Finish();

  if (!Args.ReportFile.empty()) {
    try {
      WriteReportFile(Args.ReportFile, Printer.ReportLines());
    } catch (const std::exception& Error) {
      Complain(Error.what());
      RunFailed = true;
    }
  }
  // A scanner still busy with one huge file must not outlive the objects its events reach.
  if (ScanRun.Abandoned()) std::_Exit(ExitInterrupted);
  if (Interrupted) return ExitInterrupted;
  if (Printer.Totals().Infected > 0) return ExitInfected;
  return RunFailed ? ExitError : ExitClean;
}

}  // namespace

int main(int Argc, char** Argv) {
  platform::PrepareConsole();
  platform::OnInterrupt(OnInterrupt);
  std::vector<std::string> Arguments = platform::CommandLineArguments(Argc, Argv);
  static char ProgramName[] = "fqscan";
  std::vector<char*> ArgPointers{ProgramName};
  for (std::string& Argument : Arguments) ArgPointers.push_back(Argument.data());
  ArgPointers.push_back(nullptr);
  const cli::TParseResult Parsed =
      cli::ParseScanArgs(static_cast<int>(ArgPointers.size() - 1), ArgPointers.data());
  if (!Parsed.Error.empty()) {
    Complain(Parsed.Error);
    std::fputs("Try 'fqscan --help' for more information.\n", stderr);
    return ExitError;
  }
  if (Parsed.Args.Help) {
    std::fputs(cli::ScanUsage().c_str(), stdout);
    return ExitClean;
  }
  return Run(Parsed.Args);
}
