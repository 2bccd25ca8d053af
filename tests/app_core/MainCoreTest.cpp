// The main window's core driven through a fake view, as a face drives it: start-up, scans of
// real folder trees with a real signature database, Stop and the next scan, the order of
// events across batches, deleting an infected file, moving infected files into the quarantine
// and its page, and the shell registration at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <thread>

#include "ArchiveFixtures.h"
#include "DesktopFixtures.h"
#include "HeldFiles.h"
#include "MainCore.h"
#include "ReportFile.h"
#include "ShellMenu.h"
#include "ShownPath.h"
#include "TempDir.h"
#include "avDataBase.h"
#include "avEngine.h"
#include "avHash.h"
#include "avReport.h"
#include "avScanner.h"
#include "avTypes.h"
#include "fqBundle.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqQuarantine.h"

namespace fq::app {
namespace {

using test::TempDir;
using namespace std::chrono_literals;

// A line with its time stamp replaced by "T", so lines compare exactly.
std::string Unstamped(const std::string& Line) {
  static const std::regex Stamp("^\\[\\d\\d:\\d\\d:\\d\\d\\]");
  return std::regex_replace(Line, Stamp, "T", std::regex_constants::format_first_only);
}

// The face: it records what the core asks of it and answers questions as told.
class TFakeView : public TMainView {
 public:
  void ResultRowsAppended(std::size_t) override { ++Batches; }
  void ResultRowsCleared() override {}
  void ResultRowChanged(std::size_t Row) override { ChangedRows.push_back(Row); }
  void ReportLinesAppended(std::size_t) override {}
  void ReportReplaced() override {}
  void ShowStatus(const std::string& Text) override { Status = Text; }
  void ShowProgress(const std::string& Text) override { Progress = Text; }
  void ScanStateChanged(TScanState State) override { States.push_back(State); }
  void ShowPage(TPage Shown) override { Page = Shown; }
  void ScanAreasChanged() override {}
  bool ShowMessage(const TMessage& Message) override {
    Messages.push_back(Message.Text);
    if (Message.Kind != TMessage::TKind::Question) return true;
    if (Answers.empty()) return Answer;
    const bool Next = Answers.front();
    Answers.erase(Answers.begin());
    return Next;
  }
  void Beep() override { ++Beeps; }
  std::string AskResultsFileName() override { return ResultsFile; }
  std::string AskBundleFileName() override { return BundleFile; }
  bool ShowDocument(const std::string&) override { return true; }
  bool DialogOpen() const override { return DialogShown; }
  void QuarantineRowsChanged() override { ++QuarantineShown; }
  std::string AskRestoreFolder() override { return RestoreFolder; }

  int Batches = 0;
  std::vector<std::size_t> ChangedRows;
  std::string Status, Progress;
  std::vector<TScanState> States;
  TPage Page = TPage::ScanAreas;
  std::vector<std::string> Messages;
  bool Answer = true;
  std::vector<bool> Answers;  // the next questions' answers, before Answer
  int QuarantineShown = 0;
  std::string RestoreFolder;
  int Beeps = 0;
  std::string ResultsFile;
  std::string BundleFile;
  bool DialogShown = false;
};

class MainCoreTest : public testing::Test {
 protected:
  TempDir Program;  // DataBases/, Options.ini
  TempDir Work;     // the current folder, where FQReport.Log lives
  TempDir Area;     // folders to scan
  TFakeView View;
  std::unique_ptr<TMainCore> Core;
  TMemoryRegistry Reg;
  test::CurrentFolderScope InWork{Work.Path()};

  ~MainCoreTest() override {
    if (Core) Core->FormClose();
    Core.reset();
  }

  std::string Slash() const { return std::string(1, platform::PathDelim); }

  void WriteOptions(const std::vector<std::string>& Lines) {
    test::WriteOptionsFile(Program, Lines);
  }

  // The EICAR test file as Area/Relative, with a fingerprint record for it in the database.
  std::string PlantInfected(const std::string& Relative) {
    return test::PlantInfected(Program, Area, Relative);
  }

  void Start() { Core = StartCore(View, Program, Reg); }

  // A core of the program in Program, on Engine, started up; its shell entries go to Registry
  // and below Program.
  static std::unique_ptr<TMainCore> StartCore(TFakeView& Face, const TempDir& Folder,
                                              TMemoryRegistry& Registry,
                                              TAvEngine& Engine = DefaultEngine()) {
    auto Made = std::make_unique<TMainCore>(Face, Folder.Path(), Engine);
    Made->Options.ExecutablePath = Folder.Path() + "ferroquill";
    Made->Options.FileManagerDataHome = Folder.Path() + "data";
    Made->Options.ShellRegistry = &Registry;
    Made->InitScannerKernel();
    return Made;
  }

  int AreaRow(const std::string& Caption) const {
    const auto& Rows = Core->ScanAreas();
    for (std::size_t I = 0; I < Rows.size(); ++I)
      if (Rows[I].Caption == Caption) return static_cast<int>(I);
    ADD_FAILURE() << "no scan-area row " << Caption;
    return -1;
  }

  // Starts, and scans one clean file: the results list holds the rows of a whole scan.
  void StartWithOneFileScanned() {
    test::WriteEicarDataBase(Program);
    Area.Write("clean.exe", "x");
    WriteOptions({"EXT=*.exe"});
    Start();
    Core->StartScan(Area.Path() + "clean.exe");
    WaitForScan();
  }

  // Ticks as the face's timer does until the scan has finished.
  void WaitForScan() {
    const auto Deadline = std::chrono::steady_clock::now() + 30s;
    while (!Core->ScanFinished() && std::chrono::steady_clock::now() < Deadline) {
      Core->Tick();
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(Core->ScanFinished());
  }

  std::vector<std::string> RowTexts() const {
    std::vector<std::string> Texts;
    for (const TResultRow& Row : Core->ResultRows()) Texts.push_back(Unstamped(Row.Text));
    return Texts;
  }
  std::vector<std::string> ReportFrom(std::size_t First) const {
    std::vector<std::string> Lines;
    for (std::size_t I = First; I < Core->Report().Count(); ++I)
      Lines.push_back(Unstamped(std::string(Core->Report().Line(I))));
    return Lines;
  }
  static long CountOf(const std::vector<std::string>& Lines, const std::string& Line) {
    return std::count(Lines.begin(), Lines.end(), Line);
  }
};

// --- start-up --------------------------------------------------------------------------------

TEST_F(MainCoreTest, StartUpWithoutOptionsFileWritesTheDefaults) {
  Start();
  const std::vector<std::string> Report = ReportFrom(0);
  const std::vector<std::string> Stages(Report.begin() + 1, Report.begin() + 9);
  EXPECT_EQ(Report.front(), std::string(79, '='));
  EXPECT_EQ(Stages, (std::vector<std::string>{
                        "T Инициализация сканера...", "T Инициализация процедур сканирования.",
                        "T Загрузка файла конфигурации.", "T Файл конфигураци не наиден!",
                        "T Создание списка устройств.", "T Загрузка базы данных.",
                        "T Загрузка API модулей.", ""}));
  EXPECT_EQ(Report[9], "T Версия FerroQuill: v1.0.2");
  EXPECT_TRUE(platform::FileExists(Program.Path() + "Options.ini"));
  EXPECT_TRUE(Core->Options.OptionsRead);
  EXPECT_EQ(Core->ScanAreas().front().Caption.back(), platform::PathDelim);
  EXPECT_EQ(Core->DriveCount(), Core->ScanAreas().size());  // no user folders yet
}

TEST_F(MainCoreTest, StartUpReadsTheOptionsAndRegistersTheShellEntry) {
  WriteOptions({"DISPLAYSCANFILES=ON", "REGISTERSYSMENU=ON", "EXT=*.exe", "PATH=" + Area.Path()});
  Start();
  EXPECT_EQ(CountOf(ReportFrom(0), "T Файл конфигураци не наиден!"), 0);
  EXPECT_TRUE(Core->Options.DisplayScnFiles);
  EXPECT_EQ(Core->Options.Ext, std::vector<std::string>{"*.exe"});
  EXPECT_EQ(Core->ScanAreas().back().Caption, Area.Path());
  EXPECT_EQ(Core->ScanAreas().back().Image, imgUserFolder);
  EXPECT_TRUE(Reg.KeyExists(std::string("Directory\\Shell\\") + ShellVerb));

  // Turned off and applied, the entry goes.
  ASSERT_TRUE(Core->OptionsShowBTNClick());
  Core->Options.RegisterSysMenu = false;
  ASSERT_TRUE(Core->ApplyOptions());
  EXPECT_FALSE(Reg.KeyExists(std::string("Directory\\Shell\\") + ShellVerb));
}

// An options file that cannot be read ends start-up early; the user's file stays as it is, the
// entries registered before stay, and a scan still runs with the engine set up all the same.
TEST_F(MainCoreTest, StartUpWithAnUnreadableOptionsFileKeepsItAndStillScans) {
  Reg.CreateKey(std::string("Directory\\Shell\\") + ShellVerb);
  const std::string Infected = PlantInfected("infected.exe");
  const test::TUnreadableFile Broken(Program.Path() + "Options.ini");
  Start();
  const std::vector<std::string> Report = ReportFrom(0);
  // The line says why: the file and the file system's answer ("не удается открыть файл: " and
  // then the answer, in a skip reason).
  const std::string Answer = std::string(test::UnreadableSkipReason)
                                 .substr(std::string("не удается открыть файл: ").size());
  EXPECT_EQ(CountOf(Report,
                    "T При инициализации сканера произошла ошибка! Не удалось прочитать "
                    "файл настроек \"" +
                        Program.Path() + "Options.ini\": " + Answer + "."),
            1);
  EXPECT_FALSE(Core->Options.OptionsRead);
  EXPECT_TRUE(Reg.KeyExists(std::string("Directory\\Shell\\") + ShellVerb));
  Core->Delete1Click(-1);  // writes the options file: refused
  EXPECT_FALSE(Core->Options.OptionsRead);

  Core->StartScan(Infected);
  WaitForScan();
  EXPECT_EQ(Core->FilesInfected(), 1);
}

// A signature file of records that cannot be valid (random bytes) loads whole, as every file
// does; the start-up report names it with the count of such records, after the database stage.
TEST_F(MainCoreTest, StartUpNamesASignatureFileOfInvalidRecords) {
  ClearDataBase();
  Program.Write("DataBases/noise.av", test::RandomBytes(100 * sizeof(TVirusRecord), 16));
  Start();
  const std::vector<std::string> Report = ReportFrom(0);
  const auto Stage = std::find(Report.begin(), Report.end(), "T Загрузка базы данных.");
  ASSERT_NE(Stage, Report.end());
  ASSERT_NE(Stage + 1, Report.end());
  EXPECT_EQ(*(Stage + 1), "T Неверные записи в файле сигнатур \"" + Program.Path() + "DataBases" +
                              Slash() + "noise.av\": 100 из 100 (файл поврежден или не является " +
                              "файлом сигнатур).");
  ClearDataBase();
}

// --- the scan run ----------------------------------------------------------------------------

TEST_F(MainCoreTest, ScanShowsInfectedCleanAndUnreadableAndSavesTheReport) {
  const std::string Infected = PlantInfected("sub" + Slash() + "заражен.exe");
  Area.Write("clean.exe", "just some bytes");
  Area.Write("ignored.txt", "not in the filter");
  const test::TUnreadableFile Unreadable(Area.Path() + "held.exe");
  const std::string Saved = Work.Path() + "auto.log";
  WriteOptions({"DISPLAYSCANFILES=ON", "AUTOSAVEREPORT=ON", "AUTOSAVEREPORTTO=" + Saved,
                "EXT=*.exe", "PATH=" + Area.Path()});
  Start();
  const std::size_t ReportBefore = Core->Report().Count();

  Core->ScanBTNClick(AreaRow(Area.Path()));
  EXPECT_EQ(View.Page, TPage::Scanning);
  EXPECT_EQ(Core->ScanButtonCaption(), "Остановить");
  WaitForScan();

  EXPECT_EQ(Core->FilesChecked(), 1);
  EXPECT_EQ(Core->FilesSkipped(), 1);
  EXPECT_EQ(Core->FilesInfected(), 1);
  EXPECT_EQ(View.Progress.substr(0, View.Progress.find("   Время:")),
            "Проверено: 1   Пропущено: 1   Заражено: 1");
  std::vector<std::string> Rows = RowTexts();
  ASSERT_EQ(Rows.size(), 11u);
  // The walk order inside the folder is the system's: the two found rows in either order.
  std::vector<std::string> Found(Rows.begin() + 3, Rows.begin() + 5);
  std::sort(Found.begin(), Found.end());
  EXPECT_EQ(Found, (std::vector<std::string>{"T  [Заражен - EICAR-Test ] " + Infected,
                                             "T  [Пропущен] " + Area.Path() + "held.exe"}));
  Rows.erase(Rows.begin() + 3, Rows.begin() + 5);
  EXPECT_EQ(Rows, (std::vector<std::string>{
                      "T  Сканирование запущено", "T  Объект сканирования: " + Area.Path(), "", "",
                      "T  Сканирование завершено", "", "T  Файлов проверено: 1",
                      "T  Файлов пропущено: 1", "T  Файлов заражено: 1"}));
  for (const TResultRow& Row : Core->ResultRows())
    EXPECT_EQ(Row.KeptPath, Row.Image == imgInfected ? Infected : std::string()) << Row.Text;

  const std::vector<std::string> Report = ReportFrom(ReportBefore);
  EXPECT_EQ(CountOf(Report, " >> Проверка файла >> " + Area.Path() + "clean.exe"), 1);
  EXPECT_EQ(CountOf(Report, "T  Файлов заражено: 1"), 1);
  EXPECT_EQ(Report.back(), std::string(79, '='));

  EXPECT_EQ(View.States, (std::vector<TScanState>{TScanState::Scanning, TScanState::Finished}));
  EXPECT_EQ(View.Beeps, 1);
  EXPECT_EQ(View.Status, "Сканирование завершено");
  EXPECT_EQ(Core->ScanButtonCaption(), "Назад");
  EXPECT_TRUE(Core->SaveEnabled());

  // The automatic save holds the whole report in Windows-1251, the infected name included.
  ASSERT_TRUE(Core->FormClose());
  const std::string Stored = test::ReadWholeFile(Saved);
  EXPECT_NE(Stored.find(platform::Utf8ToCp1251("[Заражен - EICAR-Test ] " + Infected) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(std::count(Stored.begin(), Stored.end(), '\n'),
            static_cast<long>(Core->Report().Count()));
}

// A ZIP that a folder walk meets (its extension in the filter) is opened and the row names the
// member; switched off in the options and applied, the archive is a plain file again.
TEST_F(MainCoreTest, ArchivesAreOpenedUnlessSwitchedOff) {
  test::WriteFingerprintDataBase(Program, "EICAR-Test-File",
                                 Program.Write("eicar.com", test::EicarTestString()));
  const std::string Zip = Area.Write(
      "docs.zip", test::WriteArchive("zip", "none", {{"eicar.com", test::EicarTestString()}}));
  WriteOptions({"EXT=*.zip", "PATH=" + Area.Path()});
  Start();
  const std::string Found = "T  [Заражен - EICAR-Test-File (eicar.com) ] " + Zip;
  for (const bool On : {true, false}) {
    SCOPED_TRACE(On ? "on" : "off");
    ASSERT_TRUE(Core->OptionsShowBTNClick());
    Core->Options.Containers.Enabled = On;
    ASSERT_TRUE(Core->ApplyOptions());
    if (Core->ScanFinished()) Core->ScanBTNClick(-1);  // Back
    Core->ScanBTNClick(AreaRow(Area.Path()));
    WaitForScan();
    EXPECT_EQ(CountOf(RowTexts(), Found), On ? 1 : 0);
    EXPECT_EQ(Core->FilesInfected(), On ? 1 : 0);
    EXPECT_EQ(Core->FilesChecked(), On ? 0 : 1);
  }
}

// The EXCLUDE lines read at start-up keep a folder scan out of a folder and off a pattern's
// files: no row, no count. The scan area itself is walked although an entry takes it in.
TEST_F(MainCoreTest, ExcludedFilesAndFoldersAreNeitherScannedNorCounted) {
  test::WriteEicarDataBase(Program);
  const std::string Kept = Area.Write("kept.com", test::EicarTestString());
  Area.Write("vm/disk.com", test::EicarTestString());
  Area.Write("old.bak.com", test::EicarTestString());
  WriteOptions({"EXT=*.com", "PATH=" + Area.Path(), "EXCLUDE=" + Area.In("vm"), "EXCLUDE=*.bak.com",
                "EXCLUDE=" + Area.Path()});
  Start();
  Core->ScanBTNClick(AreaRow(Area.Path()));
  WaitForScan();
  EXPECT_EQ(Core->FilesInfected(), 1);
  EXPECT_EQ(Core->FilesChecked() + Core->FilesSkipped(), 0);
  const std::vector<std::string> Rows = RowTexts();
  EXPECT_EQ(std::count_if(Rows.begin(), Rows.end(),
                          [&](const std::string& Row) { return Row.ends_with(Kept); }),
            1);
}

// Every refusal of the file system reaches the user with its own reason, told by the system when
// it refused, never guessed afterwards: the box for the results file written, and the one for
// the options file read before the options dialog is shown.
TEST_F(MainCoreTest, FileErrorsReachTheUserWithTheirReason) {
  enum TSystems { Both, LinuxOnly, WindowsOnly };
  enum TAction { SaveResults, ReadOptions };
  using THeld = std::vector<std::shared_ptr<void>>;
  struct TCase {
    const char* Name;
    TSystems Systems;
    TAction Action;
    // Sets the case up; returns the results file to write (the options file is fixed).
    std::function<std::string(THeld&)> Make;
    const char* Reason;
  };
  const auto Results = [this] { return Work.Path() + "results.log"; };
  const auto Options = [this] { return Program.Path() + "Options.ini"; };
  const auto ReadOnly = [](const std::string& Path) {
    std::filesystem::permissions(test::FsPath(Path), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
  };
  const auto AsAnOrdinaryUser = [](THeld& Held) {
    Held.push_back(std::make_shared<test::TWithoutRootRights>());
  };
  const TCase Cases[] = {
      {"results into a missing folder", Both, SaveResults,
       [&](THeld&) { return Work.Path() + "no" + Slash() + "such" + Slash() + "results.log"; },
       "папка не найдена"},
      {"results over a folder", Both, SaveResults,
       [&](THeld&) { return Work.MakeDir("results.log"); }, "это папка"},
      {"results over a file without the right to write it", Both, SaveResults,
       [&](THeld& Held) {
         const std::string File = Work.Write("results.log", "old");
         ReadOnly(File);
         AsAnOrdinaryUser(Held);
         return File;
       },
       "нет доступа"},
      {"results onto a full disk", LinuxOnly, SaveResults,
       [&](THeld&) { return std::string("/dev/full"); }, "на диске нет места"},
      {"results over a file another program holds", WindowsOnly, SaveResults,
       [&](THeld& Held) {
         Held.push_back(std::make_shared<test::TUnreadableFile>(Results()));
         return Results();
       },
       "занят другой программой"},
      {"options missing", Both, ReadOptions,
       [&](THeld&) {
         std::filesystem::remove(test::FsPath(Options()));
         return std::string();
       },
       "не найден"},
      {"options without the right to read them", LinuxOnly, ReadOptions,
       [&](THeld& Held) {
         std::filesystem::permissions(test::FsPath(Options()), std::filesystem::perms::none);
         AsAnOrdinaryUser(Held);
         return std::string();
       },
       "нет доступа"},
      {"options a FIFO", LinuxOnly, ReadOptions,
       [&](THeld& Held) {
         std::filesystem::remove(test::FsPath(Options()));
         Held.push_back(std::make_shared<test::TUnreadableFile>(Options()));
         return std::string();
       },
       "это не обычный файл"},
      {"options held by another program", WindowsOnly, ReadOptions,
       [&](THeld& Held) {
         Held.push_back(std::make_shared<test::TUnreadableFile>(Options()));
         return std::string();
       },
       "занят другой программой"},
  };
  const bool OnWindows = platform::PathDelim == '\\';
  StartWithOneFileScanned();  // rows to write: a full disk takes an empty file
  for (const TCase& C : Cases) {
    if (C.Systems == (OnWindows ? LinuxOnly : WindowsOnly)) continue;
    SCOPED_TRACE(C.Name);
    WriteOptions({"EXT=*.exe"});
    View.Messages.clear();
    {
      THeld Held;
      const std::string File = C.Make(Held);
      if (C.Action == SaveResults) {
        View.ResultsFile = File;
        Core->SaveBTNClick();
      } else {
        EXPECT_FALSE(Core->OptionsShowBTNClick());
      }
    }
    const std::string Expected =
        C.Action == SaveResults
            ? "Не удалось сохранить результаты в файл \"" + ShownPath(View.ResultsFile) + "\": "
            : "Не удалось прочитать файл настроек \"" + ShownPath(Options()) + "\": ";
    EXPECT_EQ(View.Messages, std::vector<std::string>{Expected + C.Reason + "."});
    // A read-only file is not removed on Windows: its right to be written comes back first.
    std::error_code Ignored;
    std::filesystem::permissions(test::FsPath(Results()), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, Ignored);
    std::filesystem::remove_all(test::FsPath(Results()), Ignored);
  }
}

TEST_F(MainCoreTest, ResultsFileHoldsTheRows) {
  StartWithOneFileScanned();
  View.ResultsFile = Work.Path() + "results.log";
  Core->SaveBTNClick();
  std::string Expected;
  for (const TResultRow& Row : Core->ResultRows()) Expected += Row.Text + "\r\n";
  EXPECT_EQ(platform::Cp1251ToUtf8(test::ReadWholeFile(View.ResultsFile)), Expected);
  View.ResultsFile = Work.Path() + "no" + Slash() + "such" + Slash() + "results.log";
  Core->SaveBTNClick();
  ASSERT_EQ(View.Messages.size(), 1u);
  EXPECT_EQ(View.Messages[0].rfind("Не удалось сохранить результаты в файл", 0), 0u);
}

TEST_F(MainCoreTest, ScanWithoutAnAreaIsRefused) {
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path() + "gone" + Slash()});
  Start();
  Core->ScanBTNClick(-1);
  Core->ScanBTNClick(AreaRow(Area.Path() + "gone" + Slash()));
  EXPECT_EQ(View.Messages,
            std::vector<std::string>(
                2, "Область сканирования не выбранна, \nили указанного пути не существует!"));
  EXPECT_FALSE(Core->Scanning());
}

// A database without any record would report every file clean: a scan is refused with a
// message, from the scan button and from the command line alike, whether the signature folder is
// missing, empty, or holds only files without records.
TEST_F(MainCoreTest, ScanWithoutAnySignatureIsRefused) {
  Area.Write("a.exe", "x");
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path()});
  const std::string Refusal =
      "Сканирование невозможно: базы сигнатур не содержат ни одной записи (в папке DataBases "
      "нет файлов сигнатур, или в них нет записей). Без сигнатур зараженные файлы не будут "
      "найдены.";
  const std::pair<const char*, std::function<void()>> Cases[] = {
      {"no signature folder", [] {}},
      {"an empty signature folder", [&] { Program.MakeDir("DataBases"); }},
      {"a signature file without records", [&] { Program.Write("DataBases/empty.av", ""); }},
  };
  for (const auto& [What, Lay] : Cases) {
    SCOPED_TRACE(What);
    Lay();
    ClearDataBase();
    View.Messages.clear();
    Start();
    Core->ScanBTNClick(AreaRow(Area.Path()));
    Core->StartScan(Area.Path() + "a.exe");
    EXPECT_EQ(View.Messages, std::vector<std::string>(2, Refusal));
    EXPECT_FALSE(Core->Scanning());
    EXPECT_TRUE(Core->ResultRows().empty());
    Core->FormClose();
    Core.reset();
  }
}

// A folder scan that checked no file says why in its summary and the report: the extension list
// is empty, or it let none of the files found through. A folder without files, or a filter that
// some file passed, gets no such line.
TEST_F(MainCoreTest, AFolderScanThatChecksNoFileSaysWhy) {
  test::WriteEicarDataBase(Program);
  WriteOptions({"EXT=*.exe"});
  Start();
  struct Case {
    const char* What;
    std::vector<std::string> Ext;
    std::vector<std::string> Files;
    std::string Note;  // the line after "Сканирование завершено", when there is one
  } Cases[] = {
      {"no entry matches",
       {"*.COM"},
       {"a.com", "sub/b.exe"},
       "T  Ни один из найденных файлов (2) не прошел фильтр расширений: проверено 0 файлов."},
      {"no extension at all",
       {},
       {"a.com"},
       "T  Список расширений пуст (в Options.ini нет строк EXT): ни один файл не проверен."},
      {"an empty folder", {"*.com"}, {}, ""},
      {"a file passes", {"*.com"}, {"a.com", "b.exe"}, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    const TempDir Folder;
    for (const std::string& File : C.Files) Folder.Write(File, "x");
    ASSERT_TRUE(Core->OptionsShowBTNClick());
    Core->Options.Ext = C.Ext;
    ASSERT_TRUE(Core->ApplyOptions());
    if (Core->ScanFinished()) Core->ScanBTNClick(-1);  // Back
    Core->StartScan(Folder.Path().substr(0, Folder.Path().size() - 1));
    WaitForScan();
    const std::vector<std::string> Rows = RowTexts();
    const auto Complete = std::find(Rows.begin(), Rows.end(), "T  Сканирование завершено");
    ASSERT_NE(Complete, Rows.end());
    ASSERT_NE(Complete + 1, Rows.end());
    EXPECT_EQ(*(Complete + 1), C.Note);
    if (!C.Note.empty()) {
      EXPECT_EQ(CountOf(ReportFrom(0), C.Note), 1);
    }
  }
}

// A folder that cannot be listed is a skipped row whose details tell why; nothing in it is
// scanned.
TEST_F(MainCoreTest, AFolderThatCannotBeListedIsASkippedRowWithItsReason) {
  PlantInfected("locked" + Slash() + "eicar.exe");
  Area.Write("clean.exe", "x");
  WriteOptions({"EXT=*.exe"});
  Start();
  const std::string Locked = Area.Path() + "locked" + Slash();
  const test::TUnreadableFolder Unlistable(Locked, test::TUnreadableFolder::TReader::ThisThread);
  if (!Unlistable.Refused().empty()) GTEST_SKIP() << Unlistable.Refused();
  Core->StartScan(Area.Path().substr(0, Area.Path().size() - 1));
  WaitForScan();
  EXPECT_EQ(Core->FilesChecked(), 1);
  EXPECT_EQ(Core->FilesSkipped(), 1);
  EXPECT_EQ(Core->FilesInfected(), 0);
  const std::vector<std::string> Rows = RowTexts();
  const auto Skipped = std::find(Rows.begin(), Rows.end(), "T  [Пропущен] " + Locked);
  ASSERT_NE(Skipped, Rows.end());
  const TResultRow& Row = Core->ResultRows()[static_cast<std::size_t>(Skipped - Rows.begin())];
  EXPECT_EQ(Row.Image, imgSkipped);
  EXPECT_EQ(Row.Detail, "Причина: " + std::string(test::UnlistableSkipReason));
}

// The report file read at start is saved back byte for byte, followed by the lines of this run:
// bytes that are no Windows-1251 text, any line ends, and a last line without an end (which gets
// one) stay as they were.
TEST_F(MainCoreTest, TheReportFileReadAtStartIsSavedBackByteForByte) {
  using namespace std::string_literals;
  const struct {
    const char* What;
    std::string Earlier;
    std::size_t Lines;
    std::string Joint;  // between the earlier bytes and the new lines
  } Cases[] = {
      {"bytes no character stands for", "0x98 \x98 here\r\nand \x98\x98\r\n"s, 2, ""},
      {"any line ends and a NUL", "lone LF\nlone CR\rNUL \0 \xC0\xFF\r\n\r\n"s, 4, ""},
      {"no end after the last line", "\xCE\xF2\xF7\xE5\xF2 \x98"s, 1, "\r\n"},
  };
  WriteOptions({"AUTOSAVEREPORT=ON", "AUTOSAVEREPORTTO=" + Work.Path() + "FQReport.Log"});
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const std::string ReportFile = Work.Write("FQReport.Log", C.Earlier);
    Start();
    ASSERT_EQ(Core->Report().Line(C.Lines), std::string(79, '='));
    std::string Expected = C.Earlier + C.Joint;
    for (std::size_t I = C.Lines; I < Core->Report().Count(); ++I)
      Expected += platform::Utf8ToCp1251(Core->Report().Line(I)) + "\r\n";
    ASSERT_TRUE(Core->FormClose());
    EXPECT_EQ(test::ReadWholeFile(ReportFile), Expected);
    Core.reset();
  }
}

// A report file larger than the part the program holds is shown from the first line that starts
// within that part, after a line that says how much is not shown and where the whole report is;
// a smaller one is shown whole. Saves (here one after each of two scans) keep the file's bytes
// as they were and add this run's lines after them.
TEST_F(MainCoreTest, ALargeReportShowsItsEndAndIsSavedAfterItsBytes) {
  using namespace std::string_literals;
  // Lines of 64 bytes: "line NNNNNNN", dots, CR LF.
  const auto FileLine = [](std::size_t Number) {
    std::string Line = "line " + std::to_string(10000000 + Number).substr(1);
    return Line + std::string(62 - Line.size(), '.');
  };
  constexpr std::size_t SixMegabytes = 98304;  // lines of 64 bytes: the end shown starts at
  constexpr std::size_t CutLine = 32768;       // this one when nothing follows them
  static_assert(ShownReportBytes == (SixMegabytes - CutLine) * 64);
  const struct {
    const char* What;
    std::size_t Lines;
    std::string After;  // the last bytes of the file, after the lines
    std::size_t FirstShown;
    const char* Notice;  // where the end alone is shown
    std::string Joint;   // between the file's bytes and the new lines
  } Cases[] = {
      {"a small report", 1000, "\xC0\x98 last\r\n"s, 0, nullptr, ""},
      {"cut at a line start", SixMegabytes, "", CutLine, "2", ""},
      {"cut inside a line", SixMegabytes, "\xC0\x98 last\r\n"s, CutLine + 1, "2", ""},
      {"cut between CR and LF", SixMegabytes, std::string(61, 'x') + "\r\n", CutLine + 1, "2", ""},
      {"no end after the last line", SixMegabytes, "\xCE\xF2\x98 no end"s, CutLine + 1, "2",
       "\r\n"},
  };
  test::WriteEicarDataBase(Program);
  WriteOptions({"AUTOSAVEREPORT=ON", "AUTOSAVEREPORTTO=" + Work.Path() + "FQReport.Log"});
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string Earlier;
    Earlier.reserve(C.Lines * 64 + C.After.size());
    for (std::size_t I = 0; I < C.Lines; ++I) Earlier += FileLine(I) + "\r\n";
    Earlier += C.After;
    const std::string ReportFile = Work.Write("FQReport.Log", Earlier);
    Start();
    const TReportLines& Report = Core->Report();
    std::size_t Shown = 0;
    if (C.Notice) {
      EXPECT_EQ(Report.Line(Shown++), "... начало отчета ("s + C.Notice +
                                          " МБ) не показано: полный отчет в файле " + ReportFile);
    }
    EXPECT_EQ(Report.Line(Shown), FileLine(C.FirstShown));
    EXPECT_EQ(Report.FileLines(), Shown + C.Lines - C.FirstShown + (C.After.empty() ? 0 : 1));
    EXPECT_EQ(Report.Line(Report.FileLines()), std::string(79, '='));
    for (int Scan = 0; Scan < 2; ++Scan) {
      if (Core->ScanFinished()) Core->ScanBTNClick(-1);  // Back
      Core->StartScan(Area.Path().substr(0, Area.Path().size() - 1));
      WaitForScan();
    }
    std::string Expected = Earlier + C.Joint;
    for (std::size_t I = Report.FileLines(); I < Report.Count(); ++I)
      Expected += platform::Utf8ToCp1251(Report.Line(I)) + "\r\n";
    ASSERT_TRUE(Core->FormClose());
    EXPECT_TRUE(test::ReadWholeFile(ReportFile) == Expected);  // megabytes: no dump
    Core.reset();
  }
}

// The part of a large report that is not held is never lost: when its file no longer holds it,
// a save is refused with a message and leaves the file as it is.
TEST_F(MainCoreTest, ALargeReportIsNotSavedWithoutItsBeginning) {
  test::WriteEicarDataBase(Program);
  WriteOptions({"AUTOSAVEREPORT=ON", "AUTOSAVEREPORTTO=" + Work.Path() + "FQReport.Log"});
  const std::string ReportFile =
      Work.Write("FQReport.Log", std::string(ShownReportBytes + 4096, 'x') + "\r\n");
  Start();
  const std::string Replaced = Work.Write("FQReport.Log", "cleared by hand\r\n");
  Core->StartScan(Area.Path().substr(0, Area.Path().size() - 1));
  WaitForScan();
  Core->DrainScanEvents();
  const auto Deadline = std::chrono::steady_clock::now() + 30s;
  while (View.Messages.empty() && std::chrono::steady_clock::now() < Deadline) {
    Core->Tick();
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(View.Messages.size(), 1u);
  EXPECT_EQ(View.Messages[0], "Не удалось сохранить отчет в файл \"" + ReportFile +
                                  "\": начало отчета в файле \"" + ReportFile +
                                  "\" изменено или недоступно.");
  EXPECT_EQ(test::ReadWholeFile(ReportFile), "cleared by hand\r\n");
}

// Stop gives one summary at once; what the stopped scanner still raises never reaches the next
// scan, which starts only after the stopped one has ended.
TEST_F(MainCoreTest, StopThenBackThenTheNextScan) {
  for (int I = 0; I < 400; ++I) Area.Write("big" + Slash() + std::to_string(I) + ".exe", "x");
  Area.Write("small" + Slash() + "one.exe", "x");
  test::WriteEicarDataBase(Program);
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path() + "big" + Slash(),
                "PATH=" + Area.Path() + "small" + Slash()});
  Start();
  Core->ScanBTNClick(AreaRow(Area.Path() + "big" + Slash()));
  ASSERT_TRUE(Core->Scanning());
  Core->ScanBTNClick(-1);  // Stop
  EXPECT_FALSE(Core->Scanning());
  EXPECT_TRUE(Core->ScanFinished());
  EXPECT_EQ(Core->ScanButtonCaption(), "Назад");
  EXPECT_EQ(Core->ScanButtonImage(), btnBack);
  const auto Deadline = std::chrono::steady_clock::now() + 30s;
  while (Core->ScanThreadRunning() && std::chrono::steady_clock::now() < Deadline) Core->Tick();
  for (int I = 0; I < 5; ++I) Core->Tick();
  EXPECT_EQ(CountOf(RowTexts(), "T  Сканирование завершено"), 1);
  EXPECT_EQ(View.Beeps, 1);

  Core->ScanBTNClick(-1);  // Back
  EXPECT_EQ(View.Page, TPage::ScanAreas);
  EXPECT_EQ(Core->ScanButtonCaption(), "Сканировать");
  EXPECT_EQ(Core->ScanButtonImage(), btnScan);
  Core->ScanBTNClick(AreaRow(Area.Path() + "small" + Slash()));
  WaitForScan();
  EXPECT_EQ(Core->FilesChecked(), 1);
  const std::vector<std::string> Rows = RowTexts();
  EXPECT_EQ(Rows[1], "T  Объект сканирования: " + Area.Path() + "small" + Slash());
  EXPECT_EQ(CountOf(Rows, "T  Сканирование завершено"), 1);
  EXPECT_EQ(Rows.back(), "T  Файлов заражено: 0");
}

// Showing the window brings the scan areas to the front, but not over the scanning page of a
// scan started from the command line before the window was shown.
TEST_F(MainCoreTest, ShowingTheWindowBringsTheAreasUnlessAScanRuns) {
  for (int I = 0; I < 400; ++I) Area.Write("big" + Slash() + std::to_string(I) + ".exe", "x");
  test::WriteEicarDataBase(Program);
  WriteOptions({"EXT=*.exe"});
  Start();
  View.Page = TPage::Report;
  Core->FormShow();
  EXPECT_EQ(View.Page, TPage::ScanAreas);

  ASSERT_TRUE(Core->StartScan(Area.Path() + "big"));
  EXPECT_EQ(Core->ScanButtonImage(), btnStop);
  Core->FormShow();
  EXPECT_EQ(View.Page, TPage::Scanning);
  Core->ScanBTNClick(-1);  // Stop
}

// Events raised on another thread while the face drains them come out in the order raised,
// across the batches of both halves.
TEST_F(MainCoreTest, EventsKeepTheirOrderAcrossBatches) {
  Start();
  constexpr int Half = 10000;
  for (int First : {0, Half}) {
    std::thread Raiser([First] {
      for (int I = First; I < First + Half; ++I)
        RaiseAddToLogString("line " + std::to_string(I), lkInfo);
    });
    const auto Deadline = std::chrono::steady_clock::now() + 30s;
    while (Core->ResultRows().size() < static_cast<std::size_t>(First + Half) &&
           std::chrono::steady_clock::now() < Deadline)
      Core->Tick();
    Raiser.join();
  }
  const std::vector<TResultRow>& Rows = Core->ResultRows();
  ASSERT_EQ(Rows.size(), static_cast<std::size_t>(2 * Half));
  for (int I = 0; I < 2 * Half; ++I)
    ASSERT_EQ(Unstamped(Rows[static_cast<std::size_t>(I)].Text), "T  line " + std::to_string(I));
  EXPECT_GE(View.Batches, 2);
}

// Two cores, the program's on the default engine and another on an engine of its own, scan two
// folders at once: each counts and lists its own scan's files and no other's, and a line a
// plug-in writes through one engine reaches only the core of that engine.
TEST_F(MainCoreTest, TwoCoresOnTwoEnginesScanAtOnceAndKeepTheirOwnEvents) {
  struct TFolders {
    int Clean;
    std::vector<std::string> Infected;
  };
  const auto Fill = [this](const TempDir& Into, int Clean, const std::vector<std::string>& Names) {
    for (int I = 0; I < Clean; ++I) Into.Write("clean" + std::to_string(I) + ".exe", "x");
    for (const std::string& Name : Names) Into.Write(Name, test::EicarTestString());
  };
  const TFolders Mine{300, {"a.exe"}};
  const TFolders Theirs{200, {"b1.exe", "b2.exe"}};
  test::WriteEicarDataBase(Program);
  WriteOptions({"EXT=*.exe"});
  Fill(Area, Mine.Clean, Mine.Infected);
  TempDir OtherProgram, OtherArea;
  test::WriteEicarDataBase(OtherProgram);
  test::WriteOptionsFile(OtherProgram, {"EXT=*.exe"});
  Fill(OtherArea, Theirs.Clean, Theirs.Infected);

  Start();
  TAvEngine OtherEngine;  // outlives the core below
  TFakeView OtherView;
  TMemoryRegistry OtherReg;
  std::unique_ptr<TMainCore> Other = StartCore(OtherView, OtherProgram, OtherReg, OtherEngine);
  const auto Folder = [](const TempDir& Dir) {
    return Dir.Path().substr(0, Dir.Path().size() - 1);
  };
  ASSERT_TRUE(Core->StartScan(Folder(Area)));
  ASSERT_TRUE(Other->StartScan(Folder(OtherArea)));
  const auto Deadline = std::chrono::steady_clock::now() + 30s;
  while (!(Core->ScanFinished() && Other->ScanFinished()) &&
         std::chrono::steady_clock::now() < Deadline) {
    Core->Tick();
    Other->Tick();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(Core->ScanFinished());
  ASSERT_TRUE(Other->ScanFinished());

  const auto InfectedRows = [](const TMainCore& Of) {
    std::vector<std::string> Paths;
    for (const TResultRow& Row : Of.ResultRows())
      if (Row.Image == imgInfected) Paths.push_back(Row.KeptPath);
    std::sort(Paths.begin(), Paths.end());
    return Paths;
  };
  const auto PathsIn = [](const TempDir& Dir, std::vector<std::string> Names) {
    for (std::string& Name : Names) Name = Dir.Path() + Name;
    return Names;
  };
  EXPECT_EQ(Core->FilesChecked(), Mine.Clean);
  EXPECT_EQ(Core->FilesInfected(), 1);
  EXPECT_EQ(InfectedRows(*Core), PathsIn(Area, Mine.Infected));
  EXPECT_EQ(Other->FilesChecked(), Theirs.Clean);
  EXPECT_EQ(Other->FilesInfected(), 2);
  EXPECT_EQ(InfectedRows(*Other), PathsIn(OtherArea, Theirs.Infected));
  for (const TMainCore* Each : {Core.get(), Other.get()}) {
    EXPECT_EQ(Each->FilesSkipped(), 0);
    std::vector<std::string> Texts;
    for (const TResultRow& Row : Each->ResultRows()) Texts.push_back(Unstamped(Row.Text));
    EXPECT_EQ(CountOf(Texts, "T  Сканирование завершено"), 1);
  }

  RaiseAddToLogString("line of the default engine", lkInfo);
  OtherEngine.RaiseAddToLogString("line of the other engine", lkInfo);
  Core->DrainScanEvents();
  Other->DrainScanEvents();
  EXPECT_EQ(Unstamped(Core->ResultRows().back().Text), "T  line of the default engine");
  EXPECT_EQ(Unstamped(Other->ResultRows().back().Text), "T  line of the other engine");
  EXPECT_EQ(CountOf(RowTexts(), "T  line of the other engine"), 0);
  Other->FormClose();
}

// A scan that an error ends raises nothing more (no summary, the window stays in its scan), but
// the user still learns why: a results row and a report line with the error's own text.
TEST_F(MainCoreTest, AScanEndedByAnErrorSaysWhy) {
  PlantInfected("a.exe");
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path()});
  TAvEngine Engine;  // the core below goes first (the test's last line)
  Core = StartCore(View, Program, Reg, Engine);
  TPluginStages Failing;
  Failing.StartOfScanCall = [] { throw std::runtime_error("start-of-scan failure"); };
  Engine.SetPluginStages(Failing);
  const std::size_t ReportBefore = Core->Report().Count();
  Core->ScanBTNClick(AreaRow(Area.Path()));
  const std::string Told = "T  Сканирование прервано ошибкой: start-of-scan failure";
  const auto Deadline = std::chrono::steady_clock::now() + 30s;
  while (CountOf(RowTexts(), Told) == 0 && std::chrono::steady_clock::now() < Deadline) {
    Core->Tick();
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(CountOf(RowTexts(), Told), 1) << testing::PrintToString(RowTexts());
  for (int I = 0; I < 5; ++I) Core->Tick();  // told once
  EXPECT_EQ(CountOf(ReportFrom(ReportBefore), Told), 1);
  EXPECT_TRUE(Core->Scanning());
  EXPECT_EQ(Core->FilesChecked() + Core->FilesInfected(), 0);
  Core.reset();
}

// A first start's argument that names nothing scans nothing, and one report line says so.
TEST_F(MainCoreTest, AFirstStartWithNothingAtItsPathSaysSo) {
  const std::string Missing = Area.Path() + "missing.exe";
  Start();
  const std::size_t Before = Core->Report().Count();
  Core->FirstStart("");
  EXPECT_TRUE(ReportFrom(Before).empty());
  Core->FirstStart(Missing);
  EXPECT_FALSE(Core->Scanning());
  EXPECT_EQ(ReportFrom(Before),
            std::vector<std::string>{"T Запуск: сканирование не начато, объект не найден >> " +
                                     Missing});
}

// A later start's argument is scanned as the first start's is; when it cannot be, one report line
// says why, and nothing is kept for a later scan.
TEST_F(MainCoreTest, ASecondStartScansItsArgumentOrSaysWhyNot) {
  const std::string Infected = PlantInfected("infected.exe");
  const std::string Missing = Area.Path() + "missing.exe";
  Start();
  const std::string Refused = "T Повторный запуск: сканирование отклонено, ";
  const auto Lines = [this](const std::function<void()>& Act) {
    const std::size_t Before = Core->Report().Count();
    Act();
    return ReportFrom(Before);
  };

  // No argument: the face brings the window to the front, the core has nothing to do.
  EXPECT_TRUE(Lines([&] { Core->SecondStart(""); }).empty());
  EXPECT_EQ(Lines([&] { Core->SecondStart(Missing); }),
            std::vector<std::string>{Refused + "объект не найден >> " + Missing});
  View.DialogShown = true;
  EXPECT_EQ(Lines([&] { Core->SecondStart(Infected); }),
            std::vector<std::string>{Refused + "открыто диалоговое окно >> " + Infected});
  EXPECT_FALSE(Core->Scanning());
  View.DialogShown = false;

  Core->SecondStart(Infected);
  ASSERT_TRUE(Core->Scanning());
  EXPECT_EQ(Lines([&] { Core->SecondStart(Area.Path()); }),
            std::vector<std::string>{Refused + "идет другое сканирование >> " + Area.Path()});
  WaitForScan();
  EXPECT_EQ(RowTexts()[1], "T  Объект сканирования: " + Infected);
  EXPECT_EQ(Core->FilesInfected(), 1);
  for (int I = 0; I < 5; ++I) Core->Tick();
  EXPECT_FALSE(Core->Scanning()) << "the refused folder was kept for later";

  Core->FormClose();
  EXPECT_EQ(Lines([&] { Core->SecondStart(Infected); }),
            std::vector<std::string>{Refused + "программа закрывается >> " + Infected});
  EXPECT_FALSE(Core->Scanning());
}

// --- result actions --------------------------------------------------------------------------

TEST_F(MainCoreTest, DeletingAnInfectedFileAsksAndMarksTheRow) {
  const std::string Infected = PlantInfected("infected.exe");
  WriteOptions({"EXT=*.exe"});
  Start();
  Core->StartScan(Area.Path().substr(0, Area.Path().size() - 1));  // as typed, no separator
  EXPECT_FALSE(Core->CanDeleteRow(3));                             // not while scanning
  WaitForScan();
  const auto Found = std::find_if(Core->ResultRows().begin(), Core->ResultRows().end(),
                                  [](const TResultRow& Row) { return Row.Image == imgInfected; });
  ASSERT_NE(Found, Core->ResultRows().end());
  const int Row = static_cast<int>(Found - Core->ResultRows().begin());
  EXPECT_FALSE(Core->CanDeleteRow(0));
  ASSERT_TRUE(Core->CanDeleteRow(Row));
  EXPECT_EQ(Core->RowDetail(Row), Core->ResultRows()[static_cast<std::size_t>(Row)].Text);

  View.Answer = false;
  Core->DelClick(Row);
  EXPECT_TRUE(platform::FileExists(Infected));

  View.Answer = true;
  const std::size_t ReportBefore = Core->Report().Count();
  Core->DelClick(Row);
  EXPECT_FALSE(platform::FileExists(Infected));
  EXPECT_EQ(Core->ResultRows()[static_cast<std::size_t>(Row)].Image, imgDeleted);
  EXPECT_EQ(View.ChangedRows, std::vector<std::size_t>{static_cast<std::size_t>(Row)});
  EXPECT_EQ(ReportFrom(ReportBefore),
            std::vector<std::string>{"T Удален пользователем >> " + Infected});
  EXPECT_EQ(View.Messages,
            (std::vector<std::string>(2, "Вы уверены что хотите удалить этот файл?")));

  // Once gone, a second delete fails and says so.
  Core->DelClick(Row);
  EXPECT_EQ(ReportFrom(ReportBefore).back(), "T Ошибка при удалении >>" + Infected);
  EXPECT_EQ(View.Messages.back(),
            "Произошла ошибка при удалении файла! Возможно файл занят другим процессом или "
            "программой.");
}

TEST_F(MainCoreTest, UserFoldersAreAddedRefusedAndRemoved) {
  WriteOptions({"EXT=*.exe"});
  Start();
  const std::size_t Drives = Core->DriveCount();
  const std::string A = Area.MakeDir("a"), B = Area.MakeDir("b");
  EXPECT_TRUE(Core->AddUserFolder(A));
  EXPECT_TRUE(Core->AddUserFolder(B));
  EXPECT_FALSE(Core->AddUserFolder(Area.Path() + "line\nbreak" + Slash()));
  EXPECT_EQ(View.Messages.size(), 1u);
  EXPECT_EQ(Core->ScanAreas().size(), Drives + 2);
  Core->Delete1Click(static_cast<int>(Drives));  // A
  Core->Delete1Click(0);                         // a drive: nothing
  EXPECT_EQ(Core->Options.UserFolders(), std::vector<std::string>{B});
  TOptions Stored;
  Stored.LoadOptions(Core->OptionsFileName());
  EXPECT_EQ(Stored.UserFolders(), std::vector<std::string>{B});
}

// --- signature sets ----------------------------------------------------------------------

// The version block gains one line, after the database size, only when DataBases came from a
// bundle.
TEST_F(MainCoreTest, StartUpFromABundleNamesItsVersion) {
  TempDir Source;
  bundle::TSignatureFolder(Program.Path() + "DataBases")
      .Install(test::WriteOtherBundle(Source, "2027.1"));
  Start();
  const std::vector<std::string> Report = ReportFrom(0);
  const auto Size = std::find(Report.begin(), Report.end(), "T Размер базы данных: 1");
  ASSERT_NE(Size, Report.end());
  ASSERT_LT(Size + 2, Report.end());
  EXPECT_EQ(*(Size + 1), "T Версия баз сигнатур: 2027.1 от 2027-01-04 10:55 UTC");
  EXPECT_EQ(*(Size + 2), std::string(79, '='));
}

// Update from a bundle, then back: each time the next scan uses the set just put in place, the
// report says so, and the tab shows the sets and enables the buttons accordingly.
TEST_F(MainCoreTest, SignaturesAreUpdatedFromABundleAndRolledBack) {
  const std::string Infected = PlantInfected("infected.exe");
  Start();
  const auto ScanFinds = [&] {
    if (Core->ScanFinished()) Core->ScanBTNClick(-1);  // Back
    Core->StartScan(Infected);
    WaitForScan();
    return Core->FilesInfected();
  };
  EXPECT_EQ(ScanFinds(), 1);
  EXPECT_EQ(Core->SignatureSetView(),
            (TSignatureSetView{"Установленные базы: без версии (не из пакета)\nПрежние базы: нет",
                               true, false}));

  TempDir Source;
  View.BundleFile = test::WriteOtherBundle(Source, "2027.1");
  const std::size_t Before = Core->Report().Count();
  Core->UpdateSignaturesClick();
  EXPECT_EQ(ReportFrom(Before),
            (std::vector<std::string>{"T Базы сигнатур обновлены из файла \"" + View.BundleFile +
                                      "\": версия 2027.1 от 2027-01-04 10:55 UTC, записей "
                                      "загружено: 1."}));
  EXPECT_TRUE(View.Messages.empty());
  EXPECT_EQ(Core->SignatureSetView(),
            (TSignatureSetView{"Установленные базы: версия 2027.1 от 2027-01-04 10:55 UTC\n"
                               "Прежние базы: без версии (не из пакета)",
                               true, true}));
  EXPECT_EQ(ScanFinds(), 0);

  const std::size_t Updated = Core->Report().Count();
  Core->RollBackSignaturesClick();
  EXPECT_EQ(
      ReportFrom(Updated),
      (std::vector<std::string>{"T Возвращены прежние базы сигнатур, записей загружено: 1."}));
  EXPECT_EQ(ScanFinds(), 1);
  EXPECT_TRUE(platform::FileExists(Program.Path() + "DataBases.previous" + Slash() + "manifest"));

  // While a scan runs, neither button may be pressed.
  ASSERT_TRUE(Core->StartScan(Infected));
  EXPECT_FALSE(Core->SignatureSetView().CanUpdate);
  EXPECT_FALSE(Core->SignatureSetView().CanRollBack);
  WaitForScan();
}

TEST_F(MainCoreTest, ABadBundleChangesNothingAndSaysWhy) {
  const std::string Infected = PlantInfected("infected.exe");
  Start();
  View.BundleFile = Program.Write("bad.fqb", "not a bundle");
  const std::size_t Before = Core->Report().Count();
  Core->UpdateSignaturesClick();
  ASSERT_EQ(View.Messages.size(), 1u);
  EXPECT_TRUE(View.Messages[0].starts_with("Базы сигнатур не обновлены: это не пакет баз"))
      << View.Messages[0];
  EXPECT_EQ(ReportFrom(Before), std::vector<std::string>{"T " + View.Messages[0]});
  EXPECT_FALSE(Core->SignatureSetView().CanRollBack);
  Core->StartScan(Infected);
  WaitForScan();
  EXPECT_EQ(Core->FilesInfected(), 1);
}

// --- several rows and the quarantine -----------------------------------------------------------

// Three infected files and a clean one, scanned from Area: the fixture of the actions on a
// selection. Returns the infected files' paths in the order of their rows.
class ResultActionsTest : public MainCoreTest {
 protected:
  // Returns the paths of a.exe, b.exe and sub/c.exe (the rows are in the walk's order).
  std::vector<std::string> ScanThreeInfected() {
    Planted = {PlantInfected("a.exe"), PlantInfected("b.exe"),
               PlantInfected("sub" + Slash() + "c.exe")};
    Area.Write("clean.exe", "just some bytes");
    WriteOptions({"EXT=*.exe"});
    Start();
    ScanArea();
    return Planted;
  }
  void ScanArea() {
    Core->StartScan(Area.Path().substr(0, Area.Path().size() - 1));
    WaitForScan();
  }
  std::vector<std::size_t> InfectedRows() const {
    std::vector<std::size_t> Found;
    for (std::size_t Row = 0; Row < Core->ResultRows().size(); ++Row)
      if (Core->ResultRows()[Row].Image == imgInfected) Found.push_back(Row);
    return Found;
  }
  std::vector<int> AllRows() const {
    std::vector<int> All(Core->ResultRows().size());
    for (std::size_t Row = 0; Row < All.size(); ++Row) All[Row] = static_cast<int>(Row);
    return All;
  }
  // The rows of the planted files Which (indices into Planted).
  std::vector<int> Infected(std::initializer_list<std::size_t> Which) const {
    std::vector<int> Picked;
    for (const std::size_t Index : Which)
      for (std::size_t Row = 0; Row < Core->ResultRows().size(); ++Row)
        if (Core->ResultRows()[Row].KeptPath == Planted[Index])
          Picked.push_back(static_cast<int>(Row));
    return Picked;
  }
  int Images(int Image) const {
    return static_cast<int>(
        std::count_if(Core->ResultRows().begin(), Core->ResultRows().end(),
                      [&](const TResultRow& Row) { return Row.Image == Image; }));
  }
  std::vector<TQuarantineEntry> Stored() const {
    return TQuarantine(Core->QuarantineFolder()).List();
  }
  // The names in the folder of Path that begin with Path's name and a dot: what a restore that
  // replaced or was refused left beside its file.
  static std::vector<std::string> LeftBeside(const std::string& Path) {
    const std::filesystem::path File = test::FsPath(Path);
    const std::string Prefix = File.filename().string() + ".";
    std::vector<std::string> Left;
    for (const auto& Entry : std::filesystem::directory_iterator(File.parent_path()))
      if (Entry.path().filename().string().starts_with(Prefix))
        Left.push_back(Entry.path().filename().string());
    return Left;
  }
  std::vector<std::string> Planted;
  // Lines whose order is the folder walk's, sorted.
  static std::vector<std::string> Sorted(std::vector<std::string> Lines) {
    std::sort(Lines.begin(), Lines.end());
    return Lines;
  }
  int QuarantineRowNamed(const std::string& Name) const {
    const auto& Rows = Core->QuarantineRows();
    for (std::size_t Row = 0; Row < Rows.size(); ++Row)
      if (Rows[Row].Name == Name) return static_cast<int>(Row);
    ADD_FAILURE() << "no quarantine row " << Name;
    return -1;
  }
};

// One question for the files of the selection's infected rows, the single-row text for one
// file; rows that are not infected, repeats and rows out of range are passed over.
TEST_F(ResultActionsTest, OneQuestionCountsTheFilesOfTheSelection) {
  ScanThreeInfected();
  View.Answer = false;
  struct TCase {
    const char* What;
    std::vector<int> Selected;
    std::string DeleteQuestion, QuarantineQuestion;  // empty: no question, nothing done
  };
  const std::string DeleteOne = "Вы уверены что хотите удалить этот файл?";
  const std::string QuarantineOne = "Вы уверены, что хотите поместить этот файл в карантин?";
  const std::vector<TCase> Cases = {
      {"one infected row", Infected({1}), DeleteOne, QuarantineOne},
      {"one infected row among plain ones", {0, 1, Infected({0})[0]}, DeleteOne, QuarantineOne},
      {"one row twice", {Infected({2})[0], Infected({2})[0]}, DeleteOne, QuarantineOne},
      {"two infected rows", Infected({0, 2}),
       "Вы уверены, что хотите удалить зараженные файлы (2)?",
       "Вы уверены, что хотите поместить в карантин зараженные файлы (2)?"},
      {"every row", AllRows(), "Вы уверены, что хотите удалить зараженные файлы (3)?",
       "Вы уверены, что хотите поместить в карантин зараженные файлы (3)?"},
      {"plain rows only", {0, 1}, "", ""},
      {"no row", {}, "", ""},
      {"rows out of range", {-1, 1000}, "", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    EXPECT_EQ(Core->CanActOnRows(Case.Selected), !Case.DeleteQuestion.empty());
    const std::vector<TCommand> Offered =
        Case.DeleteQuestion.empty()
            ? std::vector<TCommand>{}
            : std::vector<TCommand>{TCommand::DeleteFile, TCommand::QuarantineFile};
    EXPECT_EQ(Core->DelMenuOffer(Case.Selected), Offered);
    for (const auto& [Act, Question] :
         {std::pair{&TMainCore::QuarantineClick, Case.QuarantineQuestion},
          std::pair{static_cast<void (TMainCore::*)(const std::vector<int>&)>(&TMainCore::DelClick),
                    Case.DeleteQuestion}}) {
      View.Messages.clear();
      (Core.get()->*Act)(Case.Selected);
      EXPECT_EQ(View.Messages,
                Question.empty() ? std::vector<std::string>{} : std::vector<std::string>{Question});
    }
  }
  EXPECT_EQ(Images(imgInfected), 3) << "a refused question changed a row";
}

TEST_F(ResultActionsTest, QuarantineMovesEverySelectedFileAndTheStoreKeepsThem) {
  const std::vector<std::string> Paths = ScanThreeInfected();
  ASSERT_EQ(Paths.size(), 3u);
  const std::size_t ReportBefore = Core->Report().Count();
  const std::vector<int> First = Infected({0});
  Core->QuarantineClick(Infected({0, 2}));
  EXPECT_FALSE(platform::FileExists(Paths[0]));
  EXPECT_TRUE(platform::FileExists(Paths[1]));
  EXPECT_FALSE(platform::FileExists(Paths[2]));
  EXPECT_EQ(Sorted(ReportFrom(ReportBefore)),
            (std::vector<std::string>{"T Помещен в карантин >> " + Paths[0],
                                      "T Помещен в карантин >> " + Paths[2]}));
  EXPECT_EQ(Images(imgQuarantined), 2);
  EXPECT_FALSE(Core->CanActOnRows(First));  // no longer infected: nothing to act on
  EXPECT_EQ(View.Messages.size(), 1u) << "a question, no error box";

  // The page lists the store: it is the same after a restart of the program.
  Core->FormClose();
  Core.reset();
  Start();
  Core->QuarantineShowBTNClick();
  EXPECT_EQ(View.Page, TPage::Quarantine);
  ASSERT_EQ(Core->QuarantineRows().size(), 2u);
  for (const std::string& Path : {Paths[0], Paths[2]}) {
    const TQuarantineRow& Row = Core->QuarantineRows()[static_cast<std::size_t>(
        QuarantineRowNamed(platform::ExtractFileName(Path)))];
    EXPECT_EQ(Row.OriginalPath, Path);
    EXPECT_EQ(Row.Virus, "EICAR-Test");
    EXPECT_EQ(Row.Date.size(), std::string("YYYY-MM-DD hh:mm:ss").size());
    EXPECT_EQ(Row.Image, imgQuarantined);
    EXPECT_FALSE(Row.Damaged);
  }
  EXPECT_EQ(QuarantineColumns(),
            (std::vector<std::string>{"Имя", "Исходный путь", "Вирус", "Дата"}));
}

// The real file is moved; the entry records the member the detection was in.
TEST_F(ResultActionsTest, AContainerIsMovedWithTheMemberOfItsDetection) {
  test::WriteFingerprintDataBase(Program, "EICAR-Test-File",
                                 Program.Write("eicar.com", test::EicarTestString()));
  const std::string Zip = Area.Write(
      "docs.zip", test::WriteArchive("zip", "none", {{"eicar.com", test::EicarTestString()}}));
  WriteOptions({"EXT=*.zip"});
  Start();
  ScanArea();
  Core->QuarantineClick(AllRows());
  EXPECT_FALSE(platform::FileExists(Zip));
  const std::vector<TQuarantineEntry> Entries = Stored();
  ASSERT_EQ(Entries.size(), 1u);
  EXPECT_EQ(Entries[0].OriginalPath, Zip);
  EXPECT_EQ(Entries[0].VirusName, "EICAR-Test-File");
  EXPECT_EQ(Entries[0].Member, "eicar.com");
  Core->QuarantineShowBTNClick();
  ASSERT_EQ(Core->QuarantineRows().size(), 1u);
  EXPECT_EQ(Core->QuarantineRows()[0].Virus, "EICAR-Test-File (eicar.com)");
}

// A plug-in that reports a detection as a line of the engine's form is quarantined with the
// detection its line names; a line of another form moves the file all the same, with none.
TEST_F(ResultActionsTest, ARowFromAPlugInsLineKeepsTheDetectionItNames) {
  Start();
  const std::string Named = Area.Write("named.exe", test::EicarTestString());
  const std::string Bare = Area.Write("bare.exe", test::EicarTestString());
  RaiseAddToLogString("[Заражен - Plug.Found (inner.bin) ] " + Named, lkInfected);
  RaiseAddToLogString("!" + Bare, lkInfected);
  Core->DrainScanEvents();
  std::vector<int> Rows;
  for (std::size_t Row = 0; Row < Core->ResultRows().size(); ++Row)
    if (Core->ResultRows()[Row].Image == imgInfected) Rows.push_back(static_cast<int>(Row));
  ASSERT_EQ(Rows.size(), 2u);
  View.Answer = true;
  Core->QuarantineClick(Rows);
  std::map<std::string, std::string> Detections;
  for (const TQuarantineEntry& Entry : Stored()) Detections[Entry.OriginalPath] = Entry.VirusName;
  EXPECT_EQ(Detections,
            (std::map<std::string, std::string>{{Named, "Plug.Found (inner.bin)"}, {Bare, ""}}));
}

// Whatever fails, the file stays where it was, its row stays infected and the box says why.
TEST_F(ResultActionsTest, AFailedMoveKeepsTheFileAndSaysWhy) {
  const std::vector<std::string> Paths = ScanThreeInfected();
  Program.Write("Quarantine", "a file where the folder belongs");
  const std::size_t ReportBefore = Core->Report().Count();
  Core->QuarantineClick(Infected({1}));
  EXPECT_TRUE(platform::FileExists(Paths[1]));
  EXPECT_EQ(Images(imgInfected), 3);
  const std::string Why =
      "на месте папки карантина находится файл: " + Program.Path() + "Quarantine";
  EXPECT_EQ(
      ReportFrom(ReportBefore),
      std::vector<std::string>{"T Ошибка при помещении в карантин: " + Why + " >> " + Paths[1]});
  ASSERT_EQ(View.Messages.size(), 2u);
  EXPECT_EQ(View.Messages[1],
            "Не удалось поместить в карантин файл \"" + Paths[1] + "\": " + Why + ".");

  View.Messages.clear();
  Core->QuarantineClick(Infected({0, 1}));
  ASSERT_EQ(View.Messages.size(), 2u);
  EXPECT_EQ(Sorted(platform::SplitLines(View.Messages[1])),
            Sorted({"Не удалось поместить в карантин файлы (2):", Paths[0] + ": " + Why,
                    Paths[1] + ": " + Why}));
}

TEST_F(ResultActionsTest, DeleteTakesEverySelectedFileAndTellsWhichFailed) {
  const std::vector<std::string> Paths = ScanThreeInfected();
  ASSERT_TRUE(platform::DeleteFile(Paths[1]));  // gone behind the program's back
  const std::size_t ReportBefore = Core->Report().Count();
  Core->DelClick(AllRows());
  EXPECT_EQ(Sorted(ReportFrom(ReportBefore)),
            (std::vector<std::string>{"T Ошибка при удалении >>" + Paths[1],
                                      "T Удален пользователем >> " + Paths[0],
                                      "T Удален пользователем >> " + Paths[2]}));
  EXPECT_FALSE(platform::FileExists(Paths[0]));
  EXPECT_FALSE(platform::FileExists(Paths[2]));
  EXPECT_EQ(Images(imgDeleted), 2);
  EXPECT_EQ(Images(imgInfected), 1);
  ASSERT_EQ(View.Messages.size(), 2u);
  EXPECT_EQ(View.Messages[1],
            "Не удалось удалить файлы (1 из 3). Возможно, они заняты другим процессом или "
            "программой; какие именно, сказано в отчете.");
}

TEST_F(ResultActionsTest, RestoreRecreatesTheFoldersAndAsksBeforeReplacing) {
  const std::vector<std::string> Paths = ScanThreeInfected();
  Core->QuarantineClick(AllRows());
  ASSERT_EQ(Stored().size(), 3u);
  std::filesystem::remove_all(test::FsPath(Area.Path() + "sub"));
  Area.Write("b.exe", "a newer file");
  Core->QuarantineShowBTNClick();
  const int A = QuarantineRowNamed("a.exe"), B = QuarantineRowNamed("b.exe"),
            C = QuarantineRowNamed("c.exe");

  // "Восстановить" for all three: b.exe is there, and the user keeps it.
  View.Messages.clear();
  View.Answers = {false};
  const int ShownBefore = View.QuarantineShown;
  std::size_t ReportBefore = Core->Report().Count();
  Core->RestoreClick({A, B, C});
  EXPECT_EQ(View.Messages,
            std::vector<std::string>{"Файл \"" + Paths[1] + "\" уже существует. Заменить его?"});
  EXPECT_EQ(test::ReadWholeFile(Paths[0]), test::EicarTestString());
  EXPECT_EQ(test::ReadWholeFile(Paths[2]), test::EicarTestString());  // sub/ made again
  EXPECT_EQ(test::ReadWholeFile(Paths[1]), "a newer file");
  EXPECT_EQ(Sorted(ReportFrom(ReportBefore)),
            (std::vector<std::string>{"T Восстановлен из карантина >> " + Paths[0],
                                      "T Восстановлен из карантина >> " + Paths[2]}));
  EXPECT_GT(View.QuarantineShown, ShownBefore);
  ASSERT_EQ(Core->QuarantineRows().size(), 1u);

  // Asked again, the user replaces it; nothing is left beside it.
  View.Answers = {true};
  ReportBefore = Core->Report().Count();
  Core->RestoreClick({0});
  EXPECT_EQ(test::ReadWholeFile(Paths[1]), test::EicarTestString());
  EXPECT_EQ(ReportFrom(ReportBefore),
            std::vector<std::string>{"T Восстановлен из карантина >> " + Paths[1]});
  EXPECT_EQ(LeftBeside(Paths[1]), std::vector<std::string>{});
  EXPECT_TRUE(Core->QuarantineRows().empty());
  EXPECT_TRUE(Stored().empty());
}

// "Восстановить в...": the folder the face's dialog gives; none chosen, nothing happens. A
// replacing restore that fails leaves the file that was there as it was.
TEST_F(ResultActionsTest, RestoreToTakesTheChosenFolderAndAFailedReplaceKeepsTheFile) {
  const std::vector<std::string> Paths = ScanThreeInfected();
  Core->QuarantineClick(Infected({0, 1}));
  Core->QuarantineShowBTNClick();
  const int A = QuarantineRowNamed("a.exe");
  Core->RestoreToClick({A});
  EXPECT_EQ(Stored().size(), 2u) << "no folder chosen";

  const std::string Target = Work.MakeDir("restored");
  View.RestoreFolder = Target;
  const std::size_t ReportBefore = Core->Report().Count();
  Core->RestoreToClick({A});
  EXPECT_EQ(test::ReadWholeFile(Target + "a.exe"), test::EicarTestString());
  EXPECT_FALSE(platform::FileExists(Paths[0]));
  EXPECT_EQ(ReportFrom(ReportBefore),
            std::vector<std::string>{"T Восстановлен из карантина >> " + Target + "a.exe"});

  // b.exe's data altered in the store: the replace is agreed, the restore fails, the file
  // that was there stays.
  Work.Write("restored/b.exe", "the user's own b.exe");
  const TQuarantineEntry Entry =
      Core->QuarantineRows()[static_cast<std::size_t>(QuarantineRowNamed("b.exe"))].Entry;
  const std::string Data = Core->QuarantineFolder() + Entry.Id + ".qdata";
  std::string Bytes = test::ReadWholeFile(Data);
  Bytes[0] = static_cast<char>(Bytes[0] ^ 1);
  platform::WriteFileAtomically(Data, Bytes);
  View.Messages.clear();
  View.Answers = {true};
  Core->RestoreToClick({QuarantineRowNamed("b.exe")});
  EXPECT_EQ(test::ReadWholeFile(Target + "b.exe"), "the user's own b.exe");
  EXPECT_EQ(LeftBeside(Target + "b.exe"), std::vector<std::string>{});
  ASSERT_EQ(View.Messages.size(), 2u);
  EXPECT_EQ(
      View.Messages[1].rfind("Не удалось восстановить из карантина файл \"" + Paths[1] + "\": ", 0),
      0u)
      << View.Messages[1];
  EXPECT_EQ(Stored().size(), 1u);
}

// A damaged entry is listed with its reason; only "Удалить" takes it.
TEST_F(ResultActionsTest, DamagedEntriesAreListedAndOnlyDeleted) {
  ScanThreeInfected();
  Core->QuarantineClick(Infected({0, 1}));
  Core->QuarantineShowBTNClick();
  const int A = QuarantineRowNamed("a.exe"), B = QuarantineRowNamed("b.exe");
  const std::string Record = Core->QuarantineFolder() +
                             Core->QuarantineRows()[static_cast<std::size_t>(A)].Entry.Id +
                             ".qinfo";
  std::filesystem::resize_file(test::FsPath(Record), 3);
  Core->QuarantineShowBTNClick();
  ASSERT_EQ(Core->QuarantineRows().size(), 2u);
  const auto Damaged = std::find_if(Core->QuarantineRows().begin(), Core->QuarantineRows().end(),
                                    [](const TQuarantineRow& Row) { return Row.Damaged; });
  ASSERT_NE(Damaged, Core->QuarantineRows().end());
  const int D = static_cast<int>(Damaged - Core->QuarantineRows().begin());
  const int W = 1 - D;
  EXPECT_EQ(Damaged->Image, imgSkipped);
  EXPECT_EQ(Damaged->Virus.rfind("Повреждена: ", 0), 0u) << Damaged->Virus;
  EXPECT_GT(Damaged->Virus.size(), std::string("Повреждена: ").size());

  struct TCase {
    const char* What;
    std::vector<int> Selected;
    TQuarantineButtons Buttons;
  };
  const TCase Cases[] = {
      {"nothing", {}, {false, false, false}},
      {"the damaged entry", {D}, {false, false, true}},
      {"the whole entry", {W}, {true, true, true}},
      {"both", {D, W}, {true, true, true}},
      {"out of range", {7}, {false, false, false}},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(Core->QuarantineButtons(Case.Selected), Case.Buttons) << Case.What;

  const std::size_t Before = Stored().size();
  Core->RestoreClick({D});
  EXPECT_EQ(Stored().size(), Before) << "a damaged entry is not restored";

  View.Messages.clear();
  View.Answers = {false};
  Core->QuarantineDeleteClick({D, W});
  EXPECT_EQ(View.Messages,
            std::vector<std::string>{
                "Удалить из карантина файлы (2)? Восстановить их будет невозможно."});
  EXPECT_EQ(Stored().size(), 2u);
  const std::string Kept = Core->QuarantineRows()[static_cast<std::size_t>(W)].OriginalPath;
  const std::string DamagedName = Damaged->Name;
  const std::size_t ReportBefore = Core->Report().Count();
  View.Messages.clear();
  Core->QuarantineDeleteClick({D});
  EXPECT_EQ(View.Messages,
            std::vector<std::string>{"Удалить файл \"" + DamagedName +
                                     "\" из карантина? Восстановить его будет невозможно."});
  Core->QuarantineDeleteClick({0});
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(Core->QuarantineRows().empty());
  EXPECT_EQ(ReportFrom(ReportBefore),
            (std::vector<std::string>{"T Удален из карантина >> " + DamagedName,
                                      "T Удален из карантина >> " + Kept}));
  (void)B;
}

}  // namespace
}  // namespace fq::app
