// The main window core's start-up: the stages of InitScannerKernel with their report lines, the
// signature database and the scan events of its engine, and what a start-up cut short leaves
// usable.
#include <stdexcept>

#include "MainCore.h"
#include "ReportFile.h"
#include "ShownPath.h"
#include "avAPI.h"
#include "avOptionsFile.h"
#include "avReport.h"
#include "fqBundle.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqMemory.h"

namespace fq::app {

namespace {

// Why start-up failed, as a sentence for the report: the stages' own errors are worded so
// already; the signature loader's are worded here from the file system's answer.
std::string StartUpFailure(const std::exception& Error) {
  const auto* DataBaseError = dynamic_cast<const EDataBaseError*>(&Error);
  if (!DataBaseError || !DataBaseError->Problem) return Error.what();
  return "Не удалось загрузить файл сигнатур \"" + ShownPath(DataBaseError->FileName) +
         "\": " + ProblemWords(*DataBaseError->Problem) + ".";
}

}  // namespace

void TMainCore::InitScannerKernel() {
  // Until stage 4 has read (or first written) the options, the option values are defaults
  // that must not replace the user's options file nor remove the shell entries.
  Options.OptionsRead = false;
  try {
    // The options are not read yet: the report file is always the default one.
    const std::string StartReportFile = DefaultReportFile;
    if (platform::FileExists(StartReportFile)) {
      ReportStore = ReadReportFile(StartReportFile);
      ShownReportLines = ReportStore.Count();
      View.ReportReplaced();
      platform::ReturnFreedMemory();
    }
    AppendReportLine(ReportSeparator());

    AddStampedReportLine(" Инициализация сканера...");
    Engine.ExtLists().Create();
    ExtListsCreated = true;

    AddStampedReportLine(" Инициализация процедур сканирования.");
    RegisterScanEvents();

    AddStampedReportLine(" Загрузка файла конфигурации.");
    if (platform::FileExists(OptionsFileName())) {
      Options.LoadOptions(OptionsFileName());
    } else {
      AddStampedReportLine(" Файл конфигураци не наиден!");
      Options.SaveOptions(OptionsFileName());
    }

    AddStampedReportLine(" Создание списка устройств.");
    CreateDrivesList();

    AddStampedReportLine(" Загрузка базы данных.");
    LoadSignatures();
    Engine.Scanner().Set(TAvScanner::Create(Engine));
    PluginHostOf(Engine).InstallPluginStages();
    PluginListCreated = true;

    AddStampedReportLine(" Загрузка API модулей.");
    PluginHostOf(Engine).LoadApiModules(ProgramFolder + "ModulesAPI" + platform::PathDelim);

    Options.FillModuleList(PluginHostOf(Engine));
  } catch (const std::exception& Error) {
    const std::string Reason = StartUpFailure(Error);
    AddStampedReportLine(" При инициализации сканера произошла ошибка!" +
                         (Reason.empty() ? "" : " " + Reason));
  }
  MakeEngineUsable();

  AppendReportLine("");
  AddStampedReportLine(std::string(" Версия FerroQuill: ") + ProgramVersion);
  AddStampedReportLine(" Версия ядра ZIZO: " + KernelVersion());
  AddStampedReportLine(" Версия сборки: " + KernelBuildDate());
  AddStampedReportLine(" Размер базы данных: " + std::to_string(DataBaseRecordCount(Engine)));
  if (const std::string Line = bundle::BundleVersionLine(DataBaseFolder()); !Line.empty())
    AddStampedReportLine(" " + Line);
  AppendReportLine(ReportSeparator());
  AppendReportLine("");

  Options.ApplyShellRegistration();
}

std::string TMainCore::DataBaseFolder() const {
  return ProgramFolder + "DataBases" + platform::PathDelim;
}

// The database stage: loads the signature folder, then names every file in it that held records
// that cannot be valid. Loader errors reach the caller.
void TMainCore::LoadSignatures() {
  DataBaseAttempted = true;
  // An install cut short leaves the old set in use; one under way elsewhere is waited for.
  const auto SetLock = bundle::RecoverBeforeLoad(DataBaseFolder());
  LoadDataBase(Engine, DataBaseFolder());
  DataBaseLoaded = true;
  for (const TInvalidRecords& File : Engine.DataBase().InvalidRecords())
    AddStampedReportLine(" Неверные записи в файле сигнатур \"" + File.FileName + "\": " +
                         std::to_string(File.Invalid) + " из " + std::to_string(File.Records) +
                         " (файл поврежден или не является файлом сигнатур).");
}

void TMainCore::RegisterScanEvents() {
  using TKind = TScanEvent::TKind;
  auto Queue = Events;
  Engine.SetScanEvents(TScanEvents{
      .FileChecked =
          [Queue](const std::string& Path, int) {
            Queue->Push({TKind::FileChecked, Path, {}});
          },
      .VirFound =
          [Queue](const std::string& Path, const std::string& VirName, const std::string& Member) {
            Queue->Push({TKind::VirFound, Path, VirName, 0, Member});
          },
      .ReadError =
          [Queue](const std::string& Path, int Code, const std::string& Reason) {
            Queue->Push({TKind::ReadError, Path, {}, Code, Reason});
          },
      .ScanStart =
          [Queue] {
            Queue->Push({TKind::ScanStart, {}, {}});
          },
      .AddToLogString =
          [Queue](const std::string& Text, int Kind) {
            Queue->Push({TKind::Log, Text, {}, Kind});
          },
      .ScanComplete =
          [Queue] {
            Queue->Push({TKind::ScanComplete, {}, {}});
          }});
  EventsRegistered = true;
}

// Whatever start-up stage failed, a scan request must find the engine pieces it uses. A
// failure before the database stage (an options file that cannot be read, say) must not leave
// the scans without signatures: the database is loaded all the same. One that failed while
// loading stays incomplete, and scans are refused (DoScanStart).
void TMainCore::MakeEngineUsable() {
  if (!DataBaseAttempted) {
    try {
      LoadSignatures();
    } catch (const std::exception& Error) {
      // The version block shows how much was loaded; a scan gets the refusal.
      if (const std::string Reason = StartUpFailure(Error); !Reason.empty())
        AddStampedReportLine(" " + Reason);
    }
  }
  if (!ExtListsCreated) Engine.ExtLists().Create();
  ExtListsCreated = true;
  if (!EventsRegistered) RegisterScanEvents();
  if (!Engine.Scanner().Get()) Engine.Scanner().Set(TAvScanner::Create(Engine));
  if (!PluginListCreated) PluginHostOf(Engine).InstallPluginStages();
  PluginListCreated = true;
}

}  // namespace fq::app
