// fqscan: scans files and folder trees from a terminal or a script and prints what the
// desktop program's results list and report show.
//
// With --quarantine, the infected files are moved into the program's quarantine once the scans
// have ended (no scanner holds a file then).
//
// Exit status: 130 when interrupted (Ctrl-C, or Ctrl-Break on Windows); otherwise 2 when an
// infected file could not be moved into the quarantine; otherwise 1 when any file was infected,
// even if a PATH was missing, a scan failed, the output or the report could not be written;
// otherwise 2 after such an error, or when nothing at all was scanned because the filter was empty
// or let none of the files found through; otherwise 0. A bad command line or a signature database
// that fails to load is always 2, and then nothing is scanned.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "avDataBase.h"
#include "avExt.h"
#include "avKernel.h"
#include "avOptionsFile.h"
#include "avReport.h"
#include "avScanRequests.h"
#include "avScanner.h"
#include "fqBundle.h"
#include "fqConsole.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqProcessEnd.h"
#include "fqProgramDir.h"
#include "fqQuarantine.h"
#include "fqQuarantineCommands.h"
#include "fqScanArgs.h"
#include "fqScanPrinter.h"
#include "fqVisibleText.h"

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

// Messages name files, whose names may hold control characters: they are shown escaped.
void Complain(const std::string& Message) {
  platform::WriteText(stderr, "fqscan: " + cli::VisibleText(Message) + "\n");
}

std::string OrDefault(const std::string& Dir, const char* Default) {
  return platform::WithTrailingDelim(Dir.empty() ? platform::ProgramDir() + Default : Dir);
}

std::string OptionsFileName() { return platform::ProgramDir() + "Options.ini"; }

// The options file beside fqscan; nothing when there is none.
std::optional<TOptionsFile> ReadOptionsFile() {
  const std::string FileName = OptionsFileName();
  if (!platform::FileExists(FileName)) return std::nullopt;
  return ParseOptionsFile(platform::ReadWholeFile(FileName));
}

// The filter captions; an options file without EXT lines gives none, and a warning says so
// when folder scans depend on them.
std::vector<std::string> ExtCaptions(const cli::TScanArgs& Args,
                                     const std::optional<TOptionsFile>& Options) {
  if (Args.ExtList) return platform::SplitOn(*Args.ExtList, ',');
  if (!Options) return {std::begin(DefaultExtCaptions), std::end(DefaultExtCaptions)};
  if (Options->Ext.empty() && !Args.AllFiles && !Args.Version && !Args.ListPlugins)
    Complain("предупреждение: в " + OptionsFileName() +
             " нет строк EXT, и в папках не проверяется ни один файл (используйте --ext или "
             "--all-files)");
  return Options->Ext;
}

// The EXCLUDE lines of the options file, then the command line's --exclude.
std::vector<std::string> Exclusions(const cli::TScanArgs& Args,
                                    const std::optional<TOptionsFile>& Options) {
  std::vector<std::string> Entries = Options ? Options->Exclude : std::vector<std::string>();
  Entries.insert(Entries.end(), Args.Exclude.begin(), Args.Exclude.end());
  return Entries;
}

// The options file's container settings, then the command line's.
TContainerLimits ContainerLimits(const cli::TScanArgs& Args,
                                 const std::optional<TOptionsFile>& Options) {
  TContainerLimits Limits = Options ? Options->ContainerLimits() : TContainerLimits();
  if (Args.ScanArchives) Limits.Enabled = *Args.ScanArchives;
  for (const auto& [Limit, Number] : Args.ArchiveLimits)
    Limits.*(Limit->Field) = Number * Limit->Unit;
  return Limits;
}

// The version block; a signature folder installed from a bundle adds its version line.
void PrintVersion(const std::string& DataBaseDir) {
  const std::string BundleLine = bundle::BundleVersionLine(DataBaseDir);
  platform::WriteText(stdout,
                      std::string("Версия FerroQuill: ") + ProgramVersion + "\nВерсия ядра ZIZO: " +
                          KernelVersion() + "\nВерсия сборки: " + KernelBuildDate() +
                          "\nРазмер базы данных: " + std::to_string(DataBaseRecordCount()) + "\n" +
                          (BundleLine.empty() ? "" : BundleLine + "\n"));
}

// One line per module: name, author, type, path, and "loaded" or why it is no plug-in (the
// first three columns are then empty). A module's texts may hold any bytes: control characters
// are shown escaped, so none drives the terminal or splits a column.
void PrintPlugins() {
  using cli::VisibleText;
  for (std::int32_t I = 0; I <= PluginLastIndex(); ++I)
    platform::WriteText(stdout, VisibleText(PluginNameAt(I)) + "\t" +
                                    VisibleText(PluginAutorAt(I)) + "\t" +
                                    std::to_string(PluginTypeAt(I)) + "\t" +
                                    VisibleText(PluginPathAt(I)) + "\tloaded\n");
  for (const TModuleFailure& Failure : FailedModules())
    platform::WriteText(stdout, "\t\t\t" + VisibleText(Failure.FileName) + "\t" +
                                    VisibleText(Failure.Reason) + "\n");
}

struct TDetection {
  std::string Path;
  std::string VirName;
  std::string Member;
};

// Drives the scans of one run: one scanner per PATH, plus the scans plug-ins request.
class TScanRun {
 public:
  explicit TScanRun(cli::TScanPrinter& Printer) : Printer(Printer) {}

  // The OnScanStart handler: starts a scanner a plug-in has prepared. A scanner that already
  // runs (or ran) is not started again.
  void StartPrepared() {
    const auto Scanner = AvScanner.Get();
    if (!Scanner || Scanner->State() != TAvScanner::TState::Created) return;
    Printer.ScanStarted(Target(*Scanner));
    {
      std::lock_guard<std::mutex> Guard(StartedLock);
      Started.push_back(Scanner);
    }
    Scanner->Resume();
  }

  // A scan that ended by an error: its target and the error's text.
  struct TFailedScan {
    std::string Target;
    std::string Reason;
  };

  // Takes in the scans that ended since the last call: adds what their folder walks met to
  // Walked(), and returns those that ended by an error (a plug-in's start-of-scan call raised
  // one, or an event handler did): they never completed.
  std::vector<TFailedScan> TakeEndedScans() {
    std::lock_guard<std::mutex> Guard(StartedLock);
    std::vector<TFailedScan> Failed;
    std::erase_if(Started, [&](const std::shared_ptr<TAvScanner>& Scanner) {
      const TAvScanner::TState State = Scanner->State();
      if (State == TAvScanner::TState::Running) return false;
      if (State == TAvScanner::TState::Failed)
        Failed.push_back({Target(*Scanner), Scanner->FailureReason()});
      WalkedSoFar += Scanner->FolderTally();
      return true;
    });
    return Failed;
  }

  // What the folder walks of the scans taken in so far met.
  TFolderTally Walked() const {
    std::lock_guard<std::mutex> Guard(StartedLock);
    return WalkedSoFar;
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

  // Keeps the first detection of each file, for --quarantine.
  void NoteInfected(const std::string& Path, const std::string& VirName,
                    const std::string& Member) {
    std::lock_guard<std::mutex> Guard(StartedLock);
    if (InfectedPaths.insert(Path).second) Infected.push_back({Path, VirName, Member});
  }

  // The infected files in the order they were reported.
  std::vector<TDetection> InfectedFiles() const {
    std::lock_guard<std::mutex> Guard(StartedLock);
    return Infected;
  }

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
  // Stops the current scan and drops every scan a plug-in had queued behind it, before the
  // counters; returns once no scanner thread runs and no request is being handed out.
  void Stop() {
    WasInterrupted = true;
    Complain("прервано");
    Printer.Interrupt();
    ShutDownKernel(StopGrace);
    const auto Deadline = std::chrono::steady_clock::now() + StopGrace;
    while (!ScanRequestsIdle()) {
      if (std::chrono::steady_clock::now() >= Deadline) break;
      std::this_thread::sleep_for(HandOutPause);
    }
  }

  static const std::string& Target(const TAvScanner& Scanner) {
    return Scanner.ScanMode == 1 ? Scanner.DirPath : Scanner.FilePath;
  }

  cli::TScanPrinter& Printer;
  mutable std::mutex StartedLock;
  std::vector<std::shared_ptr<TAvScanner>> Started;  // until seen ended
  TFolderTally WalkedSoFar;
  std::vector<TDetection> Infected;
  std::set<std::string> InfectedPaths;
  bool WasInterrupted = false;
};

// Moves each file into the program's quarantine, a line for each; false when any stayed where
// it was (a complaint says why).
bool MoveIntoQuarantine(const std::vector<TDetection>& Found, cli::TScanPrinter& Printer) {
  TQuarantine Store(TQuarantine::ProgramQuarantineDir());
  bool AllMoved = true;
  for (const TDetection& File : Found) {
    try {
      Printer.Quarantined(File.Path, Store.MoveIn(File.Path, File.VirName, File.Member).Id);
    } catch (const EQuarantineError& Error) {
      Complain(File.Path + ": не помещен в карантин: " + Error.what());
      AllMoved = false;
    }
  }
  return AllMoved;
}

// Why a run that scanned no file is an error: the filter had no entry, or it let none of the
// files the folder walks found through; the filter's source is named. Empty when nothing was
// there to scan.
std::string WhyNothingWasScanned(const cli::TScanArgs& Args, bool FilterFromOptionsFile,
                                 const std::vector<std::string>& Captions,
                                 const TFolderTally& Walked) {
  if (Args.AllFiles) return {};
  if (Captions.empty()) return "ничего не проверено";
  if (!Walked.FilterPassedNothing()) return {};
  const std::string Hint = Args.ExtList ? "проверьте --ext или используйте --all-files"
                           : FilterFromOptionsFile ? "проверьте строки EXT в " + OptionsFileName() +
                                                         " или используйте --ext или --all-files"
                                                   : "используйте --ext или --all-files";
  return "ничего не проверено: найдено файлов: " + std::to_string(Walked.Found) +
         ", прошли фильтр расширений: 0 (" + Hint + ")";
}

cli::TPrinterSettings PrinterSettings(const cli::TScanArgs& Args) {
  cli::TPrinterSettings Settings;
  Settings.Json = Args.Json;
  Settings.Verbose = Args.Verbose;
  Settings.InfectedOnly = Args.InfectedOnly;
  Settings.Progress = platform::StderrIsTerminal();
  return Settings;
}

void RegisterScanEvents(cli::TScanPrinter& Printer, TScanRun& ScanRun) {
  SetScanEvents([&](const std::string& Path, int) { Printer.FileChecked(Path); },
                [&](const std::string& Path, const std::string& Name, const std::string& Member) {
                  Printer.VirFound(Path, Name, Member);
                  ScanRun.NoteInfected(Path, Name, Member);
                },
                [&](const std::string& Path, int Code, const std::string& Reason) {
                  Printer.ReadError(Path, Code, Reason);
                },
                [&] { Printer.ScanComplete(); },
                [&](const std::string& Text, int Kind) { Printer.LogLine(Text, Kind); },
                [&] { ScanRun.StartPrepared(); });
}

// The signature folder's set, kept from changing while it is read; false (reported) when it
// fails.
bool LoadSignatureFolder(const std::string& DataBaseDir) {
  // An install cut short leaves the old set in use; one under way elsewhere is waited for.
  const auto SetLock = bundle::RecoverBeforeLoad(DataBaseDir);
  if (!platform::DirectoryExists(DataBaseDir)) {
    Complain("папка сигнатур " + DataBaseDir + " не существует");
    return false;
  }
  try {
    LoadDataBase(DataBaseDir);
  } catch (const EDataBaseError& Error) {
    Complain("не удается загрузить базу сигнатур: " +
             (Error.Problem ? "файл \"" + Error.FileName + "\": " + ProblemWords(*Error.Problem)
                            : std::string(Error.what())));
    return false;
  } catch (const std::exception& Error) {
    Complain(std::string("не удается загрузить базу сигнатур: ") + Error.what());
    return false;
  }
  return true;
}

// The signature database, then the plug-ins, as the desktop program's start-up loads them;
// false (reported) when the database fails.
bool LoadKernel(const cli::TScanArgs& Args) {
  const std::string DataBaseDir = OrDefault(Args.DataBaseDir, "DataBases");
  if (!LoadSignatureFolder(DataBaseDir)) return false;
  // Without a signature every file would be reported clean.
  if (DataBaseRecordCount() == 0 && !Args.Version && !Args.ListPlugins) {
    Complain("в папке сигнатур " + DataBaseDir + " нет ни одной сигнатуры: найти нечего");
    return false;
  }
  for (const TInvalidRecords& File : DataBaseInvalidRecords())
    Complain("предупреждение: " + File.FileName + ": " + std::to_string(File.Invalid) + " из " +
             std::to_string(File.Records) +
             " записей не могут быть сигнатурами (файл поврежден или это не файл сигнатур)");
  CreateApiPlugins();
  if (!Args.NoPlugins) LoadApiModules(OrDefault(Args.PluginDir, "ModulesAPI"));
  return true;
}

// Ends the program with Exit once the output is out, without the clean-up of static objects,
// of the thread library or of the modules: the detached scanner thread may still be ending
// after it reported its end (the MinGW thread library deadlocks when its key clean-up meets an
// ending thread), a scanner thread or a plug-in's call that did not stop in time must not
// outlive the objects its events reach, and a plug-in's own threads may go on calling host
// functions until the process is gone.
[[noreturn]] void Leave(int Exit) { platform::EndProcess(Exit); }

int Run(const cli::TScanArgs& Args) {
  CreateExtLists();
  std::vector<std::string> Captions;
  bool FilterFromOptionsFile = false;
  try {
    const std::optional<TOptionsFile> Options = ReadOptionsFile();
    Captions = ExtCaptions(Args, Options);
    FilterFromOptionsFile = Options && !Args.ExtList;
    DefaultEngine().SetContainerLimits(ContainerLimits(Args, Options));
    DefaultEngine().SetExclusions(Exclusions(Args, Options));
  } catch (const platform::FileError& Error) {
    Complain("не удается прочитать настройки \"" + Error.Path() +
             "\": " + ReadFailureReason(Error));
    return ExitError;
  } catch (const std::exception& Error) {
    Complain(Error.what());
    return ExitError;
  }
  FillUserExt(Captions);
  SetScanAllFiles(Args.AllFiles);
  SetScanThreads(Args.Jobs);

  cli::TScanPrinter Printer(PrinterSettings(Args), stdout);
  TScanRun ScanRun(Printer);
  const bool Scanning = !Args.Version && !Args.ListPlugins;
  // Registered before the plug-ins load, so a scan one asks for at load is part of the run.
  if (Scanning) RegisterScanEvents(Printer, ScanRun);
  if (!LoadKernel(Args)) return ExitError;
  if (!Scanning) {
    if (Args.Version) PrintVersion(OrDefault(Args.DataBaseDir, "DataBases"));
    if (Args.ListPlugins) PrintPlugins();
    ShutDownKernel(StopGrace);
    Leave(ExitClean);
  }

  bool RunFailed = false;
  auto ReportFailedScans = [&] {
    for (const auto& [Target, Reason] : ScanRun.TakeEndedScans()) {
      Complain("сканирование " + Target + " прервано ошибкой и не завершено: " + Reason);
      RunFailed = true;
    }
  };
  ScanRun.WaitUntilIdle();
  ReportFailedScans();
  for (const std::string& Path : Args.Paths) {
    if (InterruptRequested.load() || ScanRun.Interrupted()) break;
    FillUserExt(Captions);
    if (!ScanRun.Scan(Path)) {
      Complain(Path + ": " + CannotOpenReason(platform::WhyFileFailsToOpen(Path)));
      RunFailed = true;
    }
    ReportFailedScans();
  }
  const bool Interrupted = ScanRun.Interrupted() || InterruptRequested.load();
  // Plug-in threads may still call host functions; from here on they do nothing.
  ShutDownKernel(StopGrace);
  const bool MoveFailed =
      Args.Quarantine && !Interrupted && !MoveIntoQuarantine(ScanRun.InfectedFiles(), Printer);
  Printer.Finish();
  if (const std::error_code Error = Printer.OutputError()) {
    Complain("не удается вывести результаты: " + ProblemWords(platform::FailureOf(Error)));
    RunFailed = true;
  }
  const cli::TScanCounts Totals = Printer.Totals();
  if (Totals.Checked + Totals.Skipped + Totals.Infected == 0) {
    if (const std::string Why =
            WhyNothingWasScanned(Args, FilterFromOptionsFile, Captions, ScanRun.Walked());
        !Why.empty()) {
      Complain(Why);
      RunFailed = true;
    }
  }

  if (!Args.ReportFile.empty()) {
    try {
      WriteReportFile(Args.ReportFile, Printer.ReportLines());
    } catch (const std::exception& Error) {
      Complain("не удается записать отчет \"" + Args.ReportFile + "\": " +
               WriteFailureReason(Error));
      RunFailed = true;
    }
  }
  const int Exit = Interrupted           ? ExitInterrupted
                   : MoveFailed          ? ExitError
                   : Totals.Infected > 0 ? ExitInfected
                   : RunFailed           ? ExitError
                                         : ExitClean;
  Leave(Exit);
}

}  // namespace

int main(int Argc, char** Argv) {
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
    platform::WriteText(stderr, "Подробнее: fqscan --help\n");
    return ExitError;
  }
  if (Parsed.Args.Help) {
    platform::WriteText(stdout, cli::ScanUsage());
    return ExitClean;
  }
  if (Parsed.Args.QuarantineCommand != cli::TQuarantineCommand::None) {
    TQuarantine Store(TQuarantine::ProgramQuarantineDir());
    return cli::RunQuarantineCommand(Parsed.Args, Store, stdout, stderr);
  }
  return Run(Parsed.Args);
}
