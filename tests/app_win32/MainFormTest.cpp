// The main window driven as its user drives it, with window messages: start-up, scans of real
// folders with a real signature database, Stop and Back, deleting an infected file, the results
// popup over several selected rows, the quarantine page, and the program itself started with a
// folder to scan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "DesktopFixtures.h"
#include "DialogDriver.h"
#include "Forms.h"
#include "HeldFiles.h"
#include "InstanceChannel.h"
#include "NavPane.h"
#include "Registry.h"
#include "TempDir.h"
#include "WinApi.h"
#include "avHash.h"
#include "avTypes.h"
#include "fqCodePage.h"
#include "fqQuarantine.h"
#include "uDialogs.h"
#include "uMain.h"
#include "win32/WindowsFixtures.h"

namespace fq::app {
namespace {

using fq::test::TempDir;

constexpr DWORD ScanTimeoutMs = 30000;
const std::string Separator(79, '=');

// A report or results line with its time stamp replaced by "T", so lines compare exactly.
std::string Unstamped(const std::string& Line) {
  static const std::regex Stamp(R"(^\[\d\d:\d\d:\d\d\])");
  return std::regex_replace(Line, Stamp, "T", std::regex_constants::format_first_only);
}

std::vector<std::string> SplitLines(const std::string& Text, const std::string& Break) {
  std::vector<std::string> Lines;
  size_t Start = 0;
  while (Start <= Text.size()) {
    const size_t End = Text.find(Break, Start);
    Lines.push_back(Unstamped(Text.substr(Start, End == std::string::npos ? End : End - Start)));
    if (End == std::string::npos) break;
    Start = End + Break.size();
  }
  return Lines;
}

bool Contains(const std::vector<std::string>& Lines, const std::string& Line) {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

// A path of the build machine (a Linux path) as the programs under Wine reach it.
std::string HostPath(std::string Path) {
  for (char& Char : Path)
    if (Char == '/') Char = '\\';
  return "Z:" + Path;
}

// The program, copied into the program folder, started with Arguments from the folder Current;
// ended by force if a test leaves it running.
class TProgramRun {
 public:
  TProgramRun(const TempDir& Program, const std::string& Current,
              const std::vector<std::string>& Arguments) {
    const std::string Exe = Program.Path() + "ferroquill.exe";
    if (!std::filesystem::exists(fq::test::FsPath(Exe)))
      CopyFileW(Wide(HostPath(FQ_PROGRAM)).c_str(), Wide(Exe).c_str(), FALSE);
    std::string CommandLine = "\"" + Exe + "\"";
    for (const std::string& Argument : Arguments) CommandLine += " \"" + Argument + "\"";
    std::wstring Command = Wide(CommandLine);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof(Startup);
    Started = CreateProcessW(nullptr, Command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             Wide(Current).c_str(), &Startup, &Process);
  }
  ~TProgramRun() {
    if (!Started) return;
    if (WaitForSingleObject(Process.hProcess, 0) != WAIT_OBJECT_0)
      TerminateProcess(Process.hProcess, 1);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
  }
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;

  // Runs the test's message loop until the program has ended, at most TimeoutMs.
  bool WaitEnded(DWORD TimeoutMs) const {
    return Started &&
           PumpMessagesUntil(
               [this] { return WaitForSingleObject(Process.hProcess, 0) == WAIT_OBJECT_0; },
               TimeoutMs);
  }
  DWORD ExitCode() const {
    DWORD Code = STILL_ACTIVE;
    GetExitCodeProcess(Process.hProcess, &Code);
    return Code;
  }

  bool Started = false;

 private:
  PROCESS_INFORMATION Process{};
};

class MainFormTest : public ::testing::Test {
 protected:
  TempDir Program;  // the program folder: DataBases\, ModulesAPI\, Options.ini
  TempDir Work;     // the current folder, where FQReport.Log lives
  TempDir Area;     // folders to scan
  // The shell entries of the window Start makes.
  TMemoryRegistry ShellEntries;
  std::unique_ptr<TMainForm> Main;
  std::vector<std::pair<UINT, std::string>> Messages;
  bool ConfirmAnswer = true;
  std::vector<std::string> Asked;        // the questions answered with ConfirmAnswer
  std::vector<std::string> Information;  // texts the information dialog was shown with

  void SetUp() override {
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(Work.Path()).c_str()));
    auto& Seam = Dialogs::Seam();
    Seam.Message = [this](UINT Icon, const std::string& Text) { Messages.push_back({Icon, Text}); };
    Seam.Confirm = [this](const std::string& Text) {
      Asked.push_back(Text);
      return ConfirmAnswer;
    };
  }

  void TearDown() override {
    if (Main && Main->Handle()) {
      SendMessageW(Main->Handle(), WM_CLOSE, 0, 0);
      PumpMessagesUntil([this] { return Main->Handle() == nullptr; }, 15000);
    }
    Dialogs::Seam() = {};
    SetCurrentDirectoryW(L"C:\\");
  }

  std::string OptionsFile() const { return Program.Path() + "Options.ini"; }

  // Writes Options.ini from "KEY=VALUE" lines (UTF-8 here, Windows-1251 in the file).
  void WriteOptions(const std::vector<std::string>& Lines) {
    fq::test::WriteOptionsFile(Program, Lines);
  }

  // The EICAR test file as Area/Relative, with a fingerprint record for it in the database.
  std::string PlantInfected(const std::string& Relative) {
    return fq::test::PlantInfected(Program, Area, Relative);
  }

  void Start() {
    Main = std::make_unique<TMainForm>(Program.Path());
    Main->ShowInformationDialog = [this](const std::string& Text) { Information.push_back(Text); };
    // The system's shell entries belong to the registry tests, which run one at a time: a
    // window started here beside them applies its options to a registry of its own.
    Main->Core.Options.ShellRegistry = &ShellEntries;
    Main->Core.InitScannerKernel();
    Main->Show();
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> Texts;
    const int Count = ListView_GetItemCount(Main->ScanList);
    for (int Row = 0; Row < Count; ++Row) Texts.push_back(Unstamped(ItemText(Main->ScanList, Row)));
    return Texts;
  }

  static std::string ItemText(HWND List, int Row) {
    wchar_t Text[4096] = L"";
    ListView_GetItemText(List, Row, 0, Text, 4096);
    return Utf8(Text);
  }

  static int ItemImage(HWND List, int Row) {
    LVITEMW Item{};
    Item.mask = LVIF_IMAGE;
    Item.iItem = Row;
    ListView_GetItem(List, &Item);
    return Item.iImage;
  }

  static void SelectRow(HWND List, int Row) {
    ListView_SetItemState(List, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(List, Row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }

  int AreaRow(const std::string& Caption) const {
    const int Count = ListView_GetItemCount(Main->PathList);
    for (int Row = 0; Row < Count; ++Row)
      if (ItemText(Main->PathList, Row) == Caption) return Row;
    return -1;
  }

  int RowWith(const std::string& Part) const {
    const std::vector<std::string> Texts = Rows();
    for (size_t Row = 0; Row < Texts.size(); ++Row)
      if (Texts[Row].find(Part) != std::string::npos) return static_cast<int>(Row);
    return -1;
  }

  std::vector<std::string> ReportLines() const {
    return SplitLines(GetText(Main->ReportMemo), "\r\n");
  }

  // The report lines from First on, sorted: files of one folder come in the system's order.
  std::vector<std::string> SortedReportLinesFrom(size_t First) const {
    const std::vector<std::string> All = ReportLines();
    std::vector<std::string> Lines(All.begin() + static_cast<long>(First), All.end());
    std::sort(Lines.begin(), Lines.end());
    return Lines;
  }

  void Click(HWND Button) { SendMessageW(Button, BM_CLICK, 0, 0); }

  bool WaitFinished() {
    return PumpMessagesUntil([this] { return Main->Core.ScanFinished(); }, ScanTimeoutMs);
  }

  // The started window takes later starts from the program folder, as the program's does.
  void ListenForLaterStarts(TInstanceChannel& Channel) {
    ASSERT_EQ(Channel.Claim(""), TInstanceClaim::Listening);
    Main->TakeSecondStarts(Channel);
  }

  // The program started again from the program folder with Arguments: it must end at once.
  void StartAgain(const std::vector<std::string>& Arguments) {
    const TProgramRun Later(Program, Work.Path(), Arguments);
    ASSERT_TRUE(Later.Started);
    ASSERT_TRUE(Later.WaitEnded(ScanTimeoutMs));
    EXPECT_EQ(Later.ExitCode(), 0u);
  }

  // The results list's popup opened from the keyboard over the selected rows, its item Choose
  // clicked (none: closed again); the items it offered.
  std::vector<std::string> PopupOnResults(const std::string& Choose) {
    return test::DrivePopupMenu(
        [this] {
          SendMessageW(Main->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Main->ScanList),
                       MAKELPARAM(-1, -1));
        },
        Choose);
  }

  std::string QuarantineFolder() const { return Program.Path() + "Quarantine\\"; }

  // The entries the quarantine folder holds on disk (their records).
  size_t EntriesOnDisk() const {
    size_t Count = 0;
    std::error_code Error;
    for (const auto& File :
         std::filesystem::directory_iterator(fq::test::FsPath(QuarantineFolder()), Error))
      if (File.path().extension() == ".qinfo") ++Count;
    return Count;
  }

  // The quarantine page's rows: name, original path, virus, date.
  std::vector<std::vector<std::string>> QuarantineRows() const {
    std::vector<std::vector<std::string>> Texts;
    for (int Row = 0; Row < ListView_GetItemCount(Main->QuarantineList); ++Row) {
      Texts.emplace_back();
      for (int Column = 0; Column < 4; ++Column) {
        wchar_t Text[4096] = L"";
        ListView_GetItemText(Main->QuarantineList, Row, Column, Text, 4096);
        Texts.back().push_back(Utf8(Text));
      }
    }
    return Texts;
  }

  int QuarantineRowNamed(const std::string& Name) const {
    const auto Texts = QuarantineRows();
    for (size_t Row = 0; Row < Texts.size(); ++Row)
      if (Texts[Row][0] == Name) return static_cast<int>(Row);
    return -1;
  }

  // Which of the quarantine page's buttons are enabled: "Восстановить", "Восстановить в...",
  // "Удалить".
  std::vector<bool> QuarantineButtonsEnabled() const {
    return {IsWindowEnabled(Main->RestoreBTN) != FALSE,
            IsWindowEnabled(Main->RestoreToBTN) != FALSE,
            IsWindowEnabled(Main->DeleteEntryBTN) != FALSE};
  }

  void ScanArea(const std::string& Caption) {
    const int Row = AreaRow(Caption);
    ASSERT_GE(Row, 0) << Caption;
    SelectRow(Main->PathList, Row);
    Click(Main->ScanBTN);
    ASSERT_TRUE(WaitFinished()) << "checked " << Main->Core.FilesChecked() << ", shown "
                                << testing::PrintToString(Rows()) << ", status "
                                << GetText(Main->ScanFile);
  }
};

TEST_F(MainFormTest, StartUpWithoutOptionsFileWritesTheDefaults) {
  Start();
  const std::vector<std::string> Expected = {
      Separator,
      "T Инициализация сканера...",
      "T Инициализация процедур сканирования.",
      "T Загрузка файла конфигурации.",
      "T Файл конфигураци не наиден!",
      "T Создание списка устройств.",
      "T Загрузка базы данных.",
      "T Загрузка API модулей.",
      "",
      "T Версия FerroQuill: v1.0.2",
      "T Версия ядра ZIZO: v0.01",
      "T Версия сборки: 1 June 2008",
      "T Размер базы данных: 0",
      Separator,
      "",
  };
  EXPECT_EQ(ReportLines(), Expected);
  EXPECT_NE(fq::test::ReadWholeFile(OptionsFile()).find("EXT=*.exe\r\n"), std::string::npos);
  // The window comes up idle on the scan-area page, drives first, the results list empty.
  EXPECT_EQ(Main->ActivePage(), TPage::ScanAreas);
  EXPECT_TRUE(IsWindowVisible(Main->PathList));
  EXPECT_FALSE(IsWindowVisible(Main->ScanList));
  EXPECT_EQ(GetText(Main->VersionLabel), "v1.0.2");
  EXPECT_EQ(GetText(Main->Handle()), "FerroQuill Antivirus");
  EXPECT_EQ(GetText(Main->ScanBTN), "Сканировать");
  EXPECT_EQ(GetText(Main->SaveBTN), "Сохранить отчет");
  EXPECT_EQ(GetText(Main->ExitBTN), "Выход");
  EXPECT_EQ(ListView_GetItemCount(Main->ScanList), 0);
  ASSERT_GT(ListView_GetItemCount(Main->PathList), 0);
  EXPECT_TRUE(std::regex_match(ItemText(Main->PathList, 0), std::regex(R"([A-Z]:\\)")));
  RECT Client;
  GetClientRect(Main->Handle(), &Client);
  const UINT Dpi = WindowDpi(Main->Handle());
  EXPECT_EQ(Client.right, Scaled(709, Dpi));
  EXPECT_EQ(Client.bottom, Scaled(514, Dpi));
}

// What a change of DPI scales in the main window.
struct TDpiLook {
  RECT Frame;
  LONG FontHeight;  // of the scan button
  SIZE ScanButton, ResultsList;
  int ResultsColumn;
  int ResultsPicture;  // the side of the results list's pictures
  LONG NavItemHeight;
  LONG WindowIcon;  // the side of the caption's icon
  // The quarantine page's column "Исходный путь" and its button "Восстановить в...".
  int QuarantineColumn;
  SIZE RestoreToButton;
};

TDpiLook LookOf(const TMainForm& Main) {
  TDpiLook Look{};
  GetWindowRect(Main.Handle(), &Look.Frame);
  Look.FontHeight = std::abs(test::FontOf(Main.ScanBTN).lfHeight);
  Look.ScanButton = test::WindowSize(Main.ScanBTN);
  Look.ResultsList = test::WindowSize(Main.ScanList);
  Look.ResultsColumn = ListView_GetColumnWidth(Main.ScanList, 0);
  Look.QuarantineColumn = ListView_GetColumnWidth(Main.QuarantineList, 1);
  Look.RestoreToButton = test::WindowSize(Main.RestoreToBTN);
  int Height = 0;
  ImageList_GetIconSize(ListView_GetImageList(Main.ScanList, LVSIL_SMALL), &Look.ResultsPicture,
                        &Height);
  const RECT Item = Main.NavPane->ItemRect(cmdAbout);
  Look.NavItemHeight = Item.bottom - Item.top;
  ICONINFO Icon{};
  GetIconInfo(reinterpret_cast<HICON>(SendMessageW(Main.Handle(), WM_GETICON, ICON_SMALL, 0)),
              &Icon);
  BITMAP Bits{};
  GetObjectW(Icon.hbmColor, sizeof Bits, &Bits);
  Look.WindowIcon = Bits.bmWidth;
  DeleteObject(Icon.hbmColor);
  DeleteObject(Icon.hbmMask);
  return Look;
}

// Near Before scaled by 3 / 2, give or take the rounding of a few sums.
void ExpectGrownByHalf(LONG Before, LONG After, const char* What) {
  EXPECT_NEAR(After, Before * 3 / 2, 3) << What;
}

TEST_F(MainFormTest, FollowsAChangeOfDpiAndBack) {
  Start();
  ASSERT_EQ(WindowDpi(Main->Handle()), 96u);
  const TDpiLook Before = LookOf(*Main);
  const LONG Width = Before.Frame.right - Before.Frame.left;
  const LONG Height = Before.Frame.bottom - Before.Frame.top;

  RECT Larger{0, 0, Width * 3 / 2, Height * 3 / 2};
  test::SendDpiChanged(Main->Handle(), 144, Larger);
  const TDpiLook After = LookOf(*Main);
  EXPECT_TRUE(EqualRect(&After.Frame, &Larger));
  ExpectGrownByHalf(Before.FontHeight, After.FontHeight, "font");
  ExpectGrownByHalf(Before.ScanButton.cx, After.ScanButton.cx, "button width");
  ExpectGrownByHalf(Before.ScanButton.cy, After.ScanButton.cy, "button height");
  ExpectGrownByHalf(Before.ResultsList.cx, After.ResultsList.cx, "list width");
  ExpectGrownByHalf(Before.ResultsList.cy, After.ResultsList.cy, "list height");
  EXPECT_GT(After.ResultsColumn, Before.ResultsColumn * 4 / 3);
  EXPECT_EQ(After.ResultsPicture, 24);
  EXPECT_EQ(After.WindowIcon, 24);
  ExpectGrownByHalf(Before.NavItemHeight, After.NavItemHeight, "navigation item");
  ExpectGrownByHalf(Before.QuarantineColumn, After.QuarantineColumn, "quarantine column");
  ExpectGrownByHalf(Before.RestoreToButton.cx, After.RestoreToButton.cx, "restore button width");

  test::SendDpiChanged(Main->Handle(), 96, Before.Frame);
  const TDpiLook Again = LookOf(*Main);
  EXPECT_TRUE(EqualRect(&Again.Frame, &Before.Frame));
  EXPECT_EQ(Again.FontHeight, Before.FontHeight);
  EXPECT_EQ(Again.ScanButton.cx, Before.ScanButton.cx);
  EXPECT_EQ(Again.ScanButton.cy, Before.ScanButton.cy);
  EXPECT_EQ(Again.ResultsList.cx, Before.ResultsList.cx);
  EXPECT_EQ(Again.ResultsList.cy, Before.ResultsList.cy);
  EXPECT_EQ(Again.ResultsColumn, Before.ResultsColumn);
  EXPECT_EQ(Again.ResultsPicture, 16);
  EXPECT_EQ(Again.WindowIcon, 16);
  EXPECT_EQ(Again.NavItemHeight, Before.NavItemHeight);
  EXPECT_EQ(Again.QuarantineColumn, Before.QuarantineColumn);
  EXPECT_EQ(Again.RestoreToButton.cx, Before.RestoreToButton.cx);
}

TEST_F(MainFormTest, StartUpReadsTheOptionsAndTheEarlierReport) {
  PlantInfected("infected.exe");
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path(), "PATH=C:\\no\\such\\folder\\"});
  Work.Write("FQReport.Log", "earlier run\r\n\xc3\xee\xf2\xee\xe2\xee\r\n");  // "Готово"
  Start();
  const std::vector<std::string> Report = ReportLines();
  ASSERT_GE(Report.size(), 7u);
  EXPECT_EQ(
      std::vector<std::string>(Report.begin(), Report.begin() + 7),
      (std::vector<std::string>{"earlier run", "Готово", Separator, "T Инициализация сканера...",
                                "T Инициализация процедур сканирования.",
                                "T Загрузка файла конфигурации.", "T Создание списка устройств."}));
  EXPECT_TRUE(Contains(Report, "T Размер базы данных: 1"));
  // The user folders follow the drives, with their images decided when they were read.
  const int Count = ListView_GetItemCount(Main->PathList);
  ASSERT_GE(Count, 2);
  EXPECT_EQ(ItemText(Main->PathList, Count - 2), Area.Path());
  EXPECT_EQ(ItemImage(Main->PathList, Count - 2), imgUserFolder);
  EXPECT_EQ(ItemImage(Main->PathList, Count - 1), imgUserFolderMissing);
  EXPECT_EQ(ItemImage(Main->PathList, 0), imgFixedDrive);
}

TEST_F(MainFormTest, ScanShowsInfectedCleanAndUnreadableFiles) {
  const std::string Infected = PlantInfected("sub\\infected.exe");
  Area.Write("clean.exe", "just some bytes");
  Area.Write("ignored.txt", "not in the filter");
  const std::string Held = Area.Write("held.exe", "held open without sharing");
  fq::test::TUnreadableFile Holder(Held);
  WriteOptions({"DISPLAYSCANFILES=ON", "EXT=*.exe", "PATH=" + Area.Path()});
  Start();
  const size_t ReportBefore = ReportLines().size();

  // Enter on a scan area starts its scan.
  SelectRow(Main->PathList, AreaRow(Area.Path()));
  SetFocus(Main->PathList);
  MSG Enter{Main->PathList, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(Main->PreTranslate(Enter));
  EXPECT_EQ(Main->ActivePage(), TPage::Scanning);
  EXPECT_EQ(GetText(Main->ScanBTN), "Остановить");
  ASSERT_TRUE(WaitFinished());

  std::vector<std::string> Results = Rows();
  ASSERT_EQ(Results.size(), 11u);
  // The walk order inside the folder is the system's: compare the found lines as a set.
  std::vector<std::string> Found(Results.begin() + 3, Results.begin() + 5);
  std::sort(Found.begin(), Found.end());
  EXPECT_EQ(Found, (std::vector<std::string>{"T  [Заражен - EICAR-Test ] " + Infected,
                                             "T  [Пропущен] " + Held}));
  Results.erase(Results.begin() + 3, Results.begin() + 5);
  EXPECT_EQ(Results, (std::vector<std::string>{
                         "T  Сканирование запущено", "T  Объект сканирования: " + Area.Path(), "",
                         "", "T  Сканирование завершено", "", "T  Файлов проверено: 1",
                         "T  Файлов пропущено: 1", "T  Файлов заражено: 1"}));
  EXPECT_EQ(ItemImage(Main->ScanList, RowWith("[Заражен")), imgInfected);
  EXPECT_EQ(ItemImage(Main->ScanList, RowWith("[Пропущен")), imgSkipped);
  EXPECT_EQ(ItemImage(Main->ScanList, 0), imgInfo);

  // The report holds the timed lines and one untimed line per checked file.
  const std::vector<std::string> All = ReportLines();
  const std::vector<std::string> Report(All.begin() + static_cast<long>(ReportBefore), All.end());
  EXPECT_TRUE(Contains(Report, " >> Проверка файла >> " + Area.Path() + "clean.exe"));
  EXPECT_TRUE(Contains(Report, "T  Файлов заражено: 1"));
  EXPECT_EQ(Report.back(), Separator);

  EXPECT_EQ(GetText(Main->ScanBTN), "Назад");
  EXPECT_TRUE(IsWindowEnabled(Main->SaveBTN));
  EXPECT_EQ(GetText(Main->ScanFile), "Сканирование завершено");
  const std::string Progress = GetText(Main->ScanProgress);
  EXPECT_EQ(Progress.substr(0, Progress.find("   Время:")),
            "Проверено: 1   Пропущено: 1   Заражено: 1");

  // A double click shows the row in full in the information dialog.
  SelectRow(Main->ScanList, RowWith("[Заражен"));
  NMHDR DoubleClick{Main->ScanList, idScanList, NM_DBLCLK};
  SendMessageW(Main->Handle(), WM_NOTIFY, idScanList, reinterpret_cast<LPARAM>(&DoubleClick));
  ASSERT_EQ(Information.size(), 1u);
  EXPECT_EQ(Unstamped(Information[0]), "T  [Заражен - EICAR-Test ] " + Infected);

  // Back: the scan-area page again, and with no row selected or remembered (a finished scan
  // forgets its area) the next click is refused.
  ListView_SetItemState(Main->PathList, -1, 0, LVIS_SELECTED);
  Click(Main->ScanBTN);
  EXPECT_EQ(GetText(Main->ScanBTN), "Сканировать");
  EXPECT_EQ(Main->ActivePage(), TPage::ScanAreas);
  EXPECT_FALSE(IsWindowEnabled(Main->SaveBTN));
  Click(Main->ScanBTN);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].first, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(Messages[0].second,
            "Область сканирования не выбранна, \nили указанного пути не существует!");
  EXPECT_FALSE(Main->Core.Scanning());
}

TEST_F(MainFormTest, StopThenBackThenASecondScan) {
  // A plug-in lets five files of the big tree through and then holds the scan until it is
  // stopped, so the scan is surely still running when Stop is pressed.
  for (int Dir = 0; Dir < 2; ++Dir)
    for (int File = 0; File < 10; ++File)
      Area.Write("big\\d" + std::to_string(Dir) + "\\f" + std::to_string(File) + ".exe", "x");
  std::filesystem::create_directories(fq::test::FsPath(Program.Path() + "ModulesAPI"));
  ASSERT_TRUE(CopyFileW(Wide(HostPath(FQ_HOLD_PLUGIN)).c_str(),
                        Wide(Program.Path() + "ModulesAPI\\hold.dll").c_str(), FALSE));
  PlantInfected("small\\infected.exe");
  const std::string Big = Area.Path() + "big\\", Small = Area.Path() + "small\\";
  WriteOptions({"EXT=*.exe", "PATH=" + Big, "PATH=" + Small});
  Start();

  SelectRow(Main->PathList, AreaRow(Big));
  Click(Main->ScanBTN);
  ASSERT_TRUE(PumpMessagesUntil([this] { return Main->Core.FilesChecked() == 5; }, ScanTimeoutMs));
  EXPECT_TRUE(Main->Core.Scanning());
  // Navigation to other pages has no effect while scanning.
  Main->ReportShowBTNClick();
  EXPECT_EQ(Main->ActivePage(), TPage::Scanning);

  Click(Main->ScanBTN);  // Stop
  EXPECT_EQ(GetText(Main->ScanBTN), "Назад");
  EXPECT_FALSE(Main->Core.Scanning());
  const std::vector<std::string> AtStop = Rows();
  ASSERT_GE(AtStop.size(), 3u);
  EXPECT_EQ(AtStop.back(), "T  Файлов заражено: 0");
  EXPECT_EQ(AtStop[AtStop.size() - 3], "T  Файлов проверено: 5");
  // Nothing of the stopped scan arrives afterwards.
  PumpMessagesUntil([] { return false; }, 300);
  EXPECT_EQ(Rows(), AtStop);

  Click(Main->ScanBTN);  // Back
  EXPECT_EQ(Main->ActivePage(), TPage::ScanAreas);
  ScanArea(Small);
  const std::vector<std::string> Second = Rows();
  EXPECT_EQ(Second.front(), "T  Сканирование запущено");
  EXPECT_TRUE(Contains(Second, "T  Файлов заражено: 1"));
  // The report keeps both runs.
  const std::vector<std::string> Report = ReportLines();
  EXPECT_EQ(std::count(Report.begin(), Report.end(), "T  Сканирование запущено"), 2);
}

TEST_F(MainFormTest, DeletesAnInfectedFileAfterTheScan) {
  const std::string Infected = PlantInfected("заражённый.exe");
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path()});
  Start();
  ScanArea(Area.Path());
  const int Row = RowWith("[Заражен");
  ASSERT_GE(Row, 0);

  // Only an infected row offers the deletion.
  SelectRow(Main->ScanList, 0);
  Main->DelMenuPopup();
  EXPECT_FALSE(Main->DelOffered());
  SelectRow(Main->ScanList, Row);
  Main->DelMenuPopup();
  EXPECT_TRUE(Main->DelOffered());

  // Cancelled: nothing changes.
  ConfirmAnswer = false;
  SendMessageW(Main->Handle(), WM_COMMAND, cmdDelFile, 0);
  EXPECT_TRUE(std::filesystem::exists(fq::test::FsPath(Infected)));

  ConfirmAnswer = true;
  SendMessageW(Main->Handle(), WM_COMMAND, cmdDelFile, 0);
  EXPECT_FALSE(std::filesystem::exists(fq::test::FsPath(Infected)));
  EXPECT_EQ(ItemImage(Main->ScanList, Row), imgDeleted);
  EXPECT_EQ(ReportLines().back(), "T Удален пользователем >> " + Infected);
  Main->DelMenuPopup();
  EXPECT_FALSE(Main->DelOffered()) << "a deleted row offers nothing";
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Asked, std::vector<std::string>(2, "Вы уверены что хотите удалить этот файл?"));
}

// A left click on a row of List with the modifier keys Keys (MK_CONTROL, MK_SHIFT) held, as
// the mouse gives it.
void ClickRow(HWND List, int Row, WPARAM Keys = 0) {
  RECT Box{};
  ListView_GetItemRect(List, Row, &Box, LVIR_LABEL);
  const LPARAM At = MAKELPARAM((Box.left + Box.right) / 2, (Box.top + Box.bottom) / 2);
  SendMessageW(List, WM_LBUTTONDOWN, MK_LBUTTON | Keys, At);
  SendMessageW(List, WM_LBUTTONUP, Keys, At);
}

// Ctrl+A pressed in List, which has the focus.
void PressCtrlA(TMainForm& Window, HWND List) {
  SetFocus(List);
  BYTE Keys[256]{};
  GetKeyboardState(Keys);
  Keys[VK_CONTROL] = 0x80;
  SetKeyboardState(Keys);
  MSG Down{List, WM_KEYDOWN, 'A', 1, 0, {}};
  if (!Window.PreTranslate(Down)) {
    TranslateMessage(&Down);
    DispatchMessageW(&Down);
  }
  Keys[VK_CONTROL] = 0;
  SetKeyboardState(Keys);
}

TEST_F(MainFormTest, ResultsRowsAreSelectedWithCtrlShiftAndCtrlA) {
  for (const char* Name : {"a.exe", "b.exe", "c.exe"}) PlantInfected(Name);
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path()});
  Start();
  ScanArea(Area.Path());
  const int Count = ListView_GetItemCount(Main->ScanList);
  ClickRow(Main->ScanList, 1);
  EXPECT_EQ(TMainForm::SelectedRows(Main->ScanList), std::vector<int>{1});
  ClickRow(Main->ScanList, 3, MK_SHIFT);
  EXPECT_EQ(TMainForm::SelectedRows(Main->ScanList), (std::vector<int>{1, 2, 3}));
  ClickRow(Main->ScanList, 5, MK_CONTROL);
  EXPECT_EQ(TMainForm::SelectedRows(Main->ScanList), (std::vector<int>{1, 2, 3, 5}));
  ClickRow(Main->ScanList, 2);
  EXPECT_EQ(TMainForm::SelectedRows(Main->ScanList), std::vector<int>{2});
  PressCtrlA(*Main, Main->ScanList);
  EXPECT_EQ(TMainForm::SelectedRows(Main->ScanList).size(), static_cast<size_t>(Count));
}

const std::vector<std::string> ResultActions = {"Удалить файл", "Поместить в карантин"};

// The popup's actions take the infected rows among the selected ones: one question for all, a
// report line for each file; for one file the question is the single file's.
TEST_F(MainFormTest, PopupMovesTheSelectedInfectedFilesIntoTheQuarantine) {
  const std::string A = PlantInfected("a.exe"), B = PlantInfected("b.exe"),
                    C = PlantInfected("c.exe");
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path()});
  Start();
  ScanArea(Area.Path());
  const int RowA = RowWith(A), RowB = RowWith(B), RowC = RowWith(C);
  ASSERT_GE(std::min({RowA, RowB, RowC}), 0);

  // A row without a file offers nothing; one infected row offers both actions.
  ClickRow(Main->ScanList, 0);
  EXPECT_TRUE(PopupOnResults("").empty());
  ClickRow(Main->ScanList, RowA);
  ConfirmAnswer = false;
  EXPECT_EQ(PopupOnResults("Поместить в карантин"), ResultActions);
  EXPECT_EQ(Asked,
            std::vector<std::string>{"Вы уверены, что хотите поместить этот файл в карантин?"});
  EXPECT_TRUE(std::filesystem::exists(fq::test::FsPath(A)));
  EXPECT_EQ(EntriesOnDisk(), 0u);

  // Two infected rows and a plain one, Ctrl-clicked: the two files go.
  ConfirmAnswer = true;
  ClickRow(Main->ScanList, 0);
  ClickRow(Main->ScanList, RowA, MK_CONTROL);
  ClickRow(Main->ScanList, RowB, MK_CONTROL);
  const size_t ReportBefore = ReportLines().size();
  EXPECT_EQ(PopupOnResults("Поместить в карантин"), ResultActions);
  EXPECT_EQ(Asked.back(), "Вы уверены, что хотите поместить в карантин зараженные файлы (2)?");
  EXPECT_FALSE(std::filesystem::exists(fq::test::FsPath(A)));
  EXPECT_FALSE(std::filesystem::exists(fq::test::FsPath(B)));
  EXPECT_TRUE(std::filesystem::exists(fq::test::FsPath(C)));
  EXPECT_EQ(EntriesOnDisk(), 2u);
  EXPECT_EQ(
      SortedReportLinesFrom(ReportBefore),
      (std::vector<std::string>{"T Помещен в карантин >> " + A, "T Помещен в карантин >> " + B}));
  EXPECT_EQ(ItemImage(Main->ScanList, RowA), imgQuarantined);
  EXPECT_EQ(ItemImage(Main->ScanList, RowB), imgQuarantined);
  EXPECT_EQ(ItemImage(Main->ScanList, RowC), imgInfected);
  // Rows whose files are gone offer nothing more.
  EXPECT_TRUE(PopupOnResults("").empty());
  EXPECT_TRUE(Messages.empty());
}

// The scan-area list's popup opened from the keyboard: its items in order, "Сканировать" the
// default, and each item doing what its navigation twin or the scan button does.
TEST_F(MainFormTest, ScanAreaPopupRunsItsItems) {
  PlantInfected("keep\\infected.exe");
  const std::string Keep = Area.Path() + "keep\\";
  const std::string Drop = Area.MakeDir("drop");
  WriteOptions({"EXT=*.exe", "PATH=" + Keep, "PATH=" + Drop});
  Start();
  const auto Popup = [this](const std::string& Choose) {
    return test::DrivePopupMenu(
        [this] {
          SendMessageW(Main->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Main->PathList),
                       MAKELPARAM(-1, -1));
        },
        Choose);
  };
  EXPECT_EQ(GetMenuDefaultItem(Main->PathMenu, FALSE, 0), static_cast<UINT>(cmdScan));

  ASSERT_GE(AreaRow(Drop), 0);
  SelectRow(Main->PathList, AreaRow(Drop));
  EXPECT_EQ(Popup("Удалить область сканирования"),
            (std::vector<std::string>{"Сканировать", "Добавить область сканирования",
                                      "Удалить область сканирования", "Обновить список"}));
  EXPECT_LT(AreaRow(Drop), 0);
  Popup("Обновить список");
  EXPECT_LT(AreaRow(Drop), 0);

  ASSERT_GE(AreaRow(Keep), 0);
  SelectRow(Main->PathList, AreaRow(Keep));
  Popup("Сканировать");
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(GetText(Main->ScanBTN), "Назад");
  EXPECT_GE(RowWith("infected.exe"), 0);
}

TEST_F(MainFormTest, PopupDeletesEverySelectedInfectedFileAfterOneQuestion) {
  const std::string A = PlantInfected("a.exe"), B = PlantInfected("b.exe");
  Area.Write("clean.exe", "just some bytes");
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path()});
  Start();
  ScanArea(Area.Path());
  const size_t ReportBefore = ReportLines().size();
  PressCtrlA(*Main, Main->ScanList);
  EXPECT_EQ(PopupOnResults("Удалить файл"), ResultActions);
  EXPECT_EQ(Asked,
            std::vector<std::string>{"Вы уверены, что хотите удалить зараженные файлы (2)?"});
  EXPECT_FALSE(std::filesystem::exists(fq::test::FsPath(A)));
  EXPECT_FALSE(std::filesystem::exists(fq::test::FsPath(B)));
  EXPECT_TRUE(std::filesystem::exists(fq::test::FsPath(Area.Path() + "clean.exe")));
  EXPECT_EQ(SortedReportLinesFrom(ReportBefore),
            (std::vector<std::string>{"T Удален пользователем >> " + A,
                                      "T Удален пользователем >> " + B}));
  EXPECT_EQ(ItemImage(Main->ScanList, RowWith(A)), imgDeleted);
  EXPECT_TRUE(Messages.empty());
}

// The navigation item opens the quarantine page; its buttons restore an entry where it was or
// into a chosen folder, never over an existing file without asking, and delete entries.
TEST_F(MainFormTest, QuarantinePageRestoresAndDeletesEntries) {
  const std::string A = PlantInfected("a.exe"), B = PlantInfected("sub\\b.exe"),
                    C = PlantInfected("c.exe"), D = PlantInfected("d.exe");
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path()});
  Start();
  ScanArea(Area.Path());
  PressCtrlA(*Main, Main->ScanList);
  PopupOnResults("Поместить в карантин");
  ASSERT_EQ(EntriesOnDisk(), 4u);
  std::filesystem::remove_all(fq::test::FsPath(Area.Path() + "sub"));

  Click(Main->ScanBTN);  // back to the scan areas, from where the navigation leads on
  HWND Pane = Main->NavPane->Handle();
  const RECT Item = Main->NavPane->ItemRect(cmdQuarantineShow);
  const LPARAM At = MAKELPARAM((Item.left + Item.right) / 2, (Item.top + Item.bottom) / 2);
  EXPECT_EQ(Main->NavPane->ItemText(cmdQuarantineShow), "Карантин");
  SendMessageW(Pane, WM_LBUTTONDOWN, MK_LBUTTON, At);
  SendMessageW(Pane, WM_LBUTTONUP, 0, At);
  ASSERT_EQ(Main->ActivePage(), TPage::Quarantine);
  EXPECT_TRUE(IsWindowVisible(Main->QuarantineList));
  EXPECT_TRUE(IsWindowVisible(Main->RestoreToBTN));
  EXPECT_FALSE(IsWindowVisible(Main->ScanList));
  std::vector<std::string> Headers;
  for (int Column = 0; Column < 4; ++Column) {
    wchar_t Text[64] = L"";
    LVCOLUMNW Header{};
    Header.mask = LVCF_TEXT;
    Header.pszText = Text;
    Header.cchTextMax = 64;
    ListView_GetColumn(Main->QuarantineList, Column, &Header);
    Headers.push_back(Utf8(Text));
  }
  EXPECT_EQ(Headers, (std::vector<std::string>{"Имя", "Исходный путь", "Вирус", "Дата"}));
  EXPECT_EQ((std::vector<std::string>{GetText(Main->RestoreBTN), GetText(Main->RestoreToBTN),
                                      GetText(Main->DeleteEntryBTN)}),
            (std::vector<std::string>{"Восстановить", "Восстановить в...", "Удалить"}));
  auto Rows = QuarantineRows();
  ASSERT_EQ(Rows.size(), 4u);
  const int RowB = QuarantineRowNamed("b.exe");
  ASSERT_GE(RowB, 0);
  EXPECT_EQ(Rows[static_cast<size_t>(RowB)][1], B);
  EXPECT_EQ(Rows[static_cast<size_t>(RowB)][2], "EICAR-Test");
  EXPECT_TRUE(std::regex_match(Rows[static_cast<size_t>(RowB)][3],
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
  EXPECT_EQ(QuarantineButtonsEnabled(), (std::vector<bool>{false, false, false}));

  // "Восстановить": back where it was, its folder made again.
  ClickRow(Main->QuarantineList, RowB);
  EXPECT_EQ(QuarantineButtonsEnabled(), (std::vector<bool>{true, true, true}));
  Click(Main->RestoreBTN);
  EXPECT_EQ(fq::test::ReadWholeFile(B), fq::test::EicarTestString());
  EXPECT_EQ(QuarantineRows().size(), 3u);
  EXPECT_EQ(EntriesOnDisk(), 3u);
  EXPECT_EQ(QuarantineButtonsEnabled(), (std::vector<bool>{false, false, false}));

  // "Восстановить в...": into the folder the folder dialog gives.
  const std::string Into = Work.MakeDir("restored");
  std::vector<std::string> FolderTitles;
  Dialogs::Seam().Folder = [&](const std::string& Title) {
    FolderTitles.push_back(Title);
    return Into;
  };
  ClickRow(Main->QuarantineList, QuarantineRowNamed("a.exe"));
  Click(Main->RestoreToBTN);
  EXPECT_EQ(FolderTitles, std::vector<std::string>{"Восстановить в папку"});
  EXPECT_EQ(fq::test::ReadWholeFile(Into + "a.exe"), fq::test::EicarTestString());
  EXPECT_FALSE(std::filesystem::exists(fq::test::FsPath(A)));
  EXPECT_EQ(QuarantineRows().size(), 2u);

  // A file at the original path stays when the user says no, and the entry stays listed; it
  // is replaced when the user says yes.
  Area.Write("c.exe", "the user's own file");
  Asked.clear();
  ConfirmAnswer = false;
  ClickRow(Main->QuarantineList, QuarantineRowNamed("c.exe"));
  Click(Main->RestoreBTN);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], "Файл \"" + C + "\" уже существует. Заменить его?");
  EXPECT_EQ(fq::test::ReadWholeFile(C), "the user's own file");
  ASSERT_EQ(QuarantineRows().size(), 2u);
  ConfirmAnswer = true;
  ClickRow(Main->QuarantineList, QuarantineRowNamed("c.exe"));
  Click(Main->RestoreBTN);
  EXPECT_EQ(Asked.size(), 2u);
  EXPECT_EQ(fq::test::ReadWholeFile(C), fq::test::EicarTestString());
  EXPECT_EQ(ReportLines().back(), "T Восстановлен из карантина >> " + C);
  ASSERT_EQ(QuarantineRows().size(), 1u);

  // "Удалить": after its question the entry is gone for good.
  ClickRow(Main->QuarantineList, 0);
  Click(Main->DeleteEntryBTN);
  EXPECT_EQ(Asked.size(), 3u);
  EXPECT_TRUE(QuarantineRows().empty());
  EXPECT_EQ(EntriesOnDisk(), 0u);
  EXPECT_FALSE(std::filesystem::exists(fq::test::FsPath(D)));
  EXPECT_EQ(ReportLines().back(), "T Удален из карантина >> " + D);
  // Nothing but the restored files is left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fq::test::FsPath(Area.Path())),
                          std::filesystem::directory_iterator()),
            2);
  EXPECT_TRUE(Messages.empty());
}

// An entry whose data was altered is listed as damaged: it can be deleted, never restored.
TEST_F(MainFormTest, QuarantinePageListsADamagedEntryThatCanOnlyBeDeleted) {
  const std::string Whole = PlantInfected("whole.exe"), Broken = PlantInfected("broken.exe");
  TQuarantine Store(QuarantineFolder());
  Store.MoveIn(Whole, "EICAR-Test");
  const std::string BrokenId = Store.MoveIn(Broken, "EICAR-Test").Id;
  Program.Write("Quarantine\\" + BrokenId + ".qdata", "cut short");
  WriteOptions({"EXT=*.exe"});
  Start();
  SendMessageW(Main->Handle(), WM_COMMAND, cmdQuarantineShow, 0);
  ASSERT_EQ(QuarantineRows().size(), 2u);
  const int RowWhole = QuarantineRowNamed("whole.exe"), RowBroken = 1 - RowWhole;
  ASSERT_GE(RowWhole, 0) << testing::PrintToString(QuarantineRows());
  EXPECT_EQ(QuarantineRows()[static_cast<size_t>(RowBroken)][2],
            "Повреждена: размер файла данных не совпадает с записью");
  EXPECT_EQ(ItemImage(Main->QuarantineList, RowBroken), imgSkipped);
  EXPECT_EQ(ItemImage(Main->QuarantineList, RowWhole), imgQuarantined);

  ClickRow(Main->QuarantineList, RowBroken);
  EXPECT_EQ(QuarantineButtonsEnabled(), (std::vector<bool>{false, false, true}));
  // Both selected: "Восстановить" takes the whole entry only.
  ClickRow(Main->QuarantineList, RowWhole, MK_CONTROL);
  EXPECT_EQ(QuarantineButtonsEnabled(), (std::vector<bool>{true, true, true}));
  Click(Main->RestoreBTN);
  EXPECT_EQ(fq::test::ReadWholeFile(Whole), fq::test::EicarTestString());
  EXPECT_FALSE(std::filesystem::exists(fq::test::FsPath(Broken)));
  ASSERT_EQ(QuarantineRows().size(), 1u);

  ClickRow(Main->QuarantineList, 0);
  Click(Main->DeleteEntryBTN);
  EXPECT_TRUE(QuarantineRows().empty());
  EXPECT_EQ(EntriesOnDisk(), 0u);
}

// The navigation items and the popup open the dialogs of the program's windows, and help
// opens the help page.
TEST_F(MainFormTest, NavigationOpensTheDialogsAndTheHelpPage) {
  TForms Forms = CreateForms(Program.Path());
  TMainForm& Window = *Forms.MainForm;
  Window.Core.InitScannerKernel();
  Window.Show();
  std::vector<std::string> Shown;  // the captions of the dialogs, with About's version
  TDialog::OnShown = [&](TDialog& Dialog) {
    Shown.push_back(GetText(Dialog.Handle()));
    if (&Dialog == Forms.AboutForm.get())
      Shown.push_back(GetText(Dialog.Item(TAboutForm::idLabel1)));
    Dialog.Close();
  };
  for (int Command : {cmdAbout, cmdOptionsShow, cmdAddFolder})
    SendMessageW(Window.Handle(), WM_COMMAND, Command, 0);
  TDialog::OnShown = nullptr;
  EXPECT_EQ(Shown, (std::vector<std::string>{"О программе", "v1.0.2", "Настройка",
                                             "Область сканирования"}));

  std::vector<std::string> Opened;
  Window.OpenDocument = [&](const std::string& Path) {
    Opened.push_back(Path);
    return true;
  };
  SendMessageW(Window.Handle(), WM_COMMAND, cmdHelp, 0);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].second, "Файл помощи не найден!");
  EXPECT_TRUE(Opened.empty());
  Program.Write("Help.htm", "<html></html>");
  SendMessageW(Window.Handle(), WM_COMMAND, cmdHelp, 0);
  EXPECT_EQ(Opened, std::vector<std::string>{Program.Path() + "Help.htm"});
  EXPECT_EQ(Messages.size(), 1u);
  SendMessageW(Window.Handle(), WM_CLOSE, 0, 0);
}

// The options dialog's tab "Базы сигнатур": an update from a bundle picked in the file
// dialog, then the previous set back; each time the next scan uses the set on disk, the report
// says so, and the tab shows the sets with the buttons enabled accordingly.
TEST_F(MainFormTest, SignaturesAreUpdatedAndRolledBackFromTheOptionsDialog) {
  PlantInfected("infected.exe");
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path()});
  TForms Forms = CreateForms(Program.Path());
  TMainForm& Window = *Forms.MainForm;
  Window.Core.InitScannerKernel();
  Window.Show();
  TempDir Source;
  const std::string Bundle = fq::test::WriteOtherBundle(Source, "2027.1");
  std::string Filter;
  Dialogs::Seam().OpenFileName = [&](const std::string& Asked) {
    Filter = Asked;
    return Bundle;
  };
  TOptionsForm& Options = *Forms.OptionsForm;
  const auto LastReportLine = [&] {
    std::vector<std::string> Lines = SplitLines(GetText(Window.ReportMemo), "\r\n");
    while (!Lines.empty() && Lines.back().empty()) Lines.pop_back();
    return Lines.empty() ? std::string() : Lines.back();
  };
  // Scans the area from the window, as a user does, and goes back; the infected files found.
  const auto ScanFinds = [&] {
    const int Row = [&] {
      for (int At = 0; At < ListView_GetItemCount(Window.PathList); ++At)
        if (ItemText(Window.PathList, At) == Area.Path()) return At;
      return -1;
    }();
    EXPECT_GE(Row, 0);
    SelectRow(Window.PathList, Row);
    Click(Window.ScanBTN);
    EXPECT_TRUE(PumpMessagesUntil([&] { return Window.Core.ScanFinished(); }, ScanTimeoutMs));
    Click(Window.ScanBTN);  // back
    return Window.Core.FilesInfected();
  };
  // Opens the dialog, shows the tab, clicks Button and closes; the tab's text and button states
  // before and after the click.
  const auto ClickInTab = [&](int Button) {
    std::vector<std::string> Seen;
    const auto Note = [&] {
      Seen.push_back(GetText(Options.Control(TOptionsForm::idSignatureSetLabel)));
      Seen.push_back(std::to_string(IsWindowEnabled(Options.Control(TOptionsForm::idUpdateSignaturesBTN))));
      Seen.push_back(std::to_string(IsWindowEnabled(Options.Control(TOptionsForm::idRollBackSignaturesBTN))));
    };
    TDialog::OnShown = [&](TDialog& Dialog) {
      if (&Dialog != &Options) return;
      Options.SelectTab(TOptionsForm::TabSheet6);
      Note();
      Click(Options.Control(Button));
      Note();
      Click(Options.Control(TOptionsForm::idCanselBTN));
    };
    SendMessageW(Window.Handle(), WM_COMMAND, cmdOptionsShow, 0);
    TDialog::OnShown = nullptr;
    return Seen;
  };
  const std::string Plain = "Установленные базы: без версии (не из пакета)";
  const std::string Installed = "Установленные базы: версия 2027.1 от 2027-01-04 10:55 UTC";
  EXPECT_EQ(ClickInTab(TOptionsForm::idUpdateSignaturesBTN),
            (std::vector<std::string>{Plain + "\nПрежние базы: нет", "1", "0",
                                      Installed + "\nПрежние базы: без версии (не из пакета)",
                                      "1", "1"}));
  EXPECT_EQ(Filter, "Пакет баз FerroQuill|*.fqb");
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(LastReportLine(),
            "T Базы сигнатур обновлены из файла \"" + Bundle +
                "\": версия 2027.1 от 2027-01-04 10:55 UTC, записей загружено: 1.");
  EXPECT_TRUE(platform::FileExists(Program.Path() + "DataBases\\manifest"));
  EXPECT_TRUE(platform::FileExists(Program.Path() + "DataBases.previous\\test.av"));
  EXPECT_EQ(ScanFinds(), 0);

  EXPECT_EQ(ClickInTab(TOptionsForm::idRollBackSignaturesBTN),
            (std::vector<std::string>{Installed + "\nПрежние базы: без версии (не из пакета)", "1",
                                      "1",
                                      Plain + "\nПрежние базы: версия 2027.1 от 2027-01-04 10:55 UTC",
                                      "1", "1"}));
  EXPECT_EQ(LastReportLine(), "T Возвращены прежние базы сигнатур, записей загружено: 1.");
  EXPECT_FALSE(platform::FileExists(Program.Path() + "DataBases\\manifest"));
  EXPECT_EQ(ScanFinds(), 1);
  SendMessageW(Window.Handle(), WM_CLOSE, 0, 0);
}

// A key pressed and released in the window that has the focus, through the program's own
// message loop.
void PressKey(TMainForm& Window, WORD Key) {
  MSG Down{GetFocus(), WM_KEYDOWN, Key, 1, 0, {}};
  MSG Up{GetFocus(), WM_KEYUP, Key, static_cast<LPARAM>(0xC0000001u), 0, {}};
  for (MSG* Message : {&Down, &Up}) {
    if (Window.PreTranslate(*Message)) continue;
    TranslateMessage(Message);
    DispatchMessageW(Message);
  }
}

// Without a mouse: Tab reaches the navigation pane, the arrows move inside it, Enter and Space
// open what a click opens, and Esc closes the dialog.
TEST_F(MainFormTest, KeyboardDrivesTheNavigationPane) {
  TForms Forms = CreateForms(Program.Path());
  TMainForm& Window = *Forms.MainForm;
  Window.Core.InitScannerKernel();
  Window.Show();
  HWND Pane = Window.NavPane->Handle();
  SetFocus(Window.PathList);
  for (int Tab = 0; Tab < 10 && GetFocus() != Pane; ++Tab) PressKey(Window, VK_TAB);
  ASSERT_EQ(GetFocus(), Pane);

  // From the first group's header, "Отчет" is the sixth stop down, and "Карантин" follows
  // "Настройка".
  for (int Step = 0; Step < 6; ++Step) PressKey(Window, VK_DOWN);
  PressKey(Window, VK_RETURN);
  EXPECT_EQ(Window.ActivePage(), TPage::Report);
  for (int Step = 0; Step < 2; ++Step) PressKey(Window, VK_DOWN);
  PressKey(Window, VK_RETURN);
  EXPECT_EQ(Window.ActivePage(), TPage::Quarantine);
  PressKey(Window, VK_UP);

  std::vector<std::string> Shown;
  const test::TModalAnswers Answers([&](TDialog& Dialog) {
    Shown.push_back(GetText(Dialog.Handle()));
    test::PressKey(Dialog.Handle(), VK_ESCAPE);
  });
  PressKey(Window, VK_SPACE);
  EXPECT_EQ(Shown, std::vector<std::string>{"Настройка"});
  SendMessageW(Window.Handle(), WM_CLOSE, 0, 0);
}

// The program itself, started with a folder and automatic saving on, scans at once, saves the
// report when the scan ends and ends cleanly when its window is closed.
TEST_F(MainFormTest, ProgramScansItsArgumentAndSavesTheReport) {
  const std::string Infected = PlantInfected("infected.exe");
  const std::string Report = Work.Path() + "saved.log";
  WriteOptions({"AUTOSAVEREPORT=ON", "AUTOSAVEREPORTTO=" + Report, "EXT=*.exe"});
  std::string Folder = Area.Path();
  Folder.pop_back();  // the program appends the separator itself
  const TProgramRun Run(Program, Work.Path(), {Folder});
  ASSERT_TRUE(Run.Started);
  const bool Saved = PumpMessagesUntil(
      [&] {
        return std::filesystem::exists(fq::test::FsPath(Report)) &&
               fq::test::ReadWholeFile(Report).find(platform::Utf8ToCp1251("Файлов заражено: 1")) !=
                   std::string::npos;
      },
      ScanTimeoutMs);
  HWND Window = nullptr;
  PumpMessagesUntil(
      [&] {
        Window = FindWindowW(nullptr, L"FerroQuill Antivirus");
        return Window != nullptr;
      },
      ScanTimeoutMs);
  if (Window) PostMessageW(Window, WM_CLOSE, 0, 0);
  const bool Ended = Run.WaitEnded(20000);
  ASSERT_TRUE(Saved);
  EXPECT_NE(Window, nullptr);
  EXPECT_TRUE(Ended);
  EXPECT_EQ(Run.ExitCode(), 0u);

  const std::vector<std::string> Lines =
      SplitLines(platform::Cp1251ToUtf8(fq::test::ReadWholeFile(Report)), "\r\n");
  EXPECT_TRUE(Contains(Lines, "T  Объект сканирования: " + Area.Path()));
  EXPECT_TRUE(Contains(Lines, "T  [Заражен - EICAR-Test ] " + Infected));
  EXPECT_TRUE(Contains(Lines, Separator));
}

// A later start of the program from the same folder, a real second process, hands its argument
// to the running window and ends; the window scans it.
TEST_F(MainFormTest, ASecondStartHandsItsArgumentToTheRunningWindow) {
  const std::string Infected = PlantInfected("infected.exe");
  Start();
  TInstanceChannel Channel(Program.Path());
  ListenForLaterStarts(Channel);
  StartAgain({Infected});
  ASSERT_TRUE(WaitFinished());
  const std::vector<std::string> Results = Rows();
  ASSERT_GE(Results.size(), 2u);
  EXPECT_EQ(Results[1], "T  Объект сканирования: " + Infected);
  EXPECT_EQ(Main->Core.FilesInfected(), 1);
  EXPECT_TRUE(Messages.empty());
}

// While a scan runs, a later start's argument is refused with a report line and not kept.
TEST_F(MainFormTest, ASecondStartWhileAScanRunsIsRefused) {
  for (int File = 0; File < 10; ++File) Area.Write("big\\f" + std::to_string(File) + ".exe", "x");
  std::filesystem::create_directories(fq::test::FsPath(Program.Path() + "ModulesAPI"));
  ASSERT_TRUE(CopyFileW(Wide(HostPath(FQ_HOLD_PLUGIN)).c_str(),
                        Wide(Program.Path() + "ModulesAPI\\hold.dll").c_str(), FALSE));
  const std::string Infected = PlantInfected("small\\infected.exe");
  const std::string Big = Area.Path() + "big\\";
  WriteOptions({"EXT=*.exe", "PATH=" + Big});
  Start();
  TInstanceChannel Channel(Program.Path());
  ListenForLaterStarts(Channel);
  SelectRow(Main->PathList, AreaRow(Big));
  Click(Main->ScanBTN);
  ASSERT_TRUE(PumpMessagesUntil([this] { return Main->Core.FilesChecked() == 5; }, ScanTimeoutMs));

  StartAgain({Infected});
  const std::string Refusal =
      "T Повторный запуск: сканирование отклонено, идет другое сканирование >> " + Infected;
  EXPECT_TRUE(PumpMessagesUntil([&] { return Contains(ReportLines(), Refusal); }, 5000));
  Click(Main->ScanBTN);  // Stop
  PumpMessagesUntil([] { return false; }, 300);
  EXPECT_FALSE(Main->Core.Scanning());
  EXPECT_EQ(Rows()[1], "T  Объект сканирования: " + Big);
  const std::vector<std::string> Report = ReportLines();
  EXPECT_EQ(std::count(Report.begin(), Report.end(), "T  Сканирование запущено"), 1);
}

// A later start without an argument brings the running window back from the task bar.
TEST_F(MainFormTest, ASecondStartWithoutArgumentRestoresTheWindow) {
  Start();
  TInstanceChannel Channel(Program.Path());
  ListenForLaterStarts(Channel);
  const std::vector<std::string> Before = ReportLines();
  ShowWindow(Main->Handle(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(Main->Handle()));
  StartAgain({});
  EXPECT_TRUE(PumpMessagesUntil([this] { return !IsIconic(Main->Handle()); }, 5000));
  EXPECT_EQ(ReportLines(), Before);
}

// Only a later start's message is taken: its tag, whole UTF-16 characters, a bounded size.
TEST(InstanceChannelTest, TakesOnlyALaterStartsMessage) {
  std::wstring Path = L"C:\\Папка\\файл.exe";
  const DWORD Bytes = static_cast<DWORD>(Path.size() * sizeof(wchar_t));
  const ULONG_PTR Tag = TInstanceChannel::ArgumentTag;
  EXPECT_EQ(TInstanceChannel::Received({Tag, Bytes, Path.data()}), "C:\\Папка\\файл.exe");
  EXPECT_EQ(TInstanceChannel::Received({Tag, 0, nullptr}), "");
  EXPECT_FALSE(TInstanceChannel::Received({Tag + 1, Bytes, Path.data()}));
  EXPECT_FALSE(TInstanceChannel::Received({Tag, Bytes - 1, Path.data()}));
  std::wstring Huge(100000, L'x');
  EXPECT_FALSE(TInstanceChannel::Received(
      {Tag, static_cast<DWORD>(Huge.size() * sizeof(wchar_t)), Huge.data()}));
}

// What the message box on screen showed, read from inside its own modal loop by a thread timer
// that then closes it.
struct TBoxSeen {
  std::string Text;
  RECT Frame{};
};
TBoxSeen BoxSeen;

BOOL CALLBACK LongestStaticText(HWND Child, LPARAM Longest) {
  wchar_t Class[16] = L"";
  GetClassNameW(Child, Class, 16);
  auto& Text = *reinterpret_cast<std::string*>(Longest);
  if (_wcsicmp(Class, L"Static") == 0 && GetText(Child).size() > Text.size()) Text = GetText(Child);
  return TRUE;
}

BOOL CALLBACK ReadAndCloseBox(HWND Window, LPARAM) {
  wchar_t Class[16] = L"";
  GetClassNameW(Window, Class, 16);
  if (std::wcscmp(Class, L"#32770") != 0 || !IsWindowVisible(Window)) return TRUE;
  EnumChildWindows(Window, LongestStaticText, reinterpret_cast<LPARAM>(&BoxSeen.Text));
  GetWindowRect(Window, &BoxSeen.Frame);
  PostMessageW(Window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK LookForBox(HWND, UINT, UINT_PTR, DWORD) {
  if (BoxSeen.Text.empty()) EnumThreadWindows(GetCurrentThreadId(), ReadAndCloseBox, 0);
}

// A results file whose path is 70,000 characters long: the real message box shows the path cut in
// the middle, so it stays readable and inside the screen.
TEST_F(MainFormTest, ABoxShowsAHugePathCutInTheMiddle) {
  fq::test::WriteEicarDataBase(Program);
  WriteOptions({"EXT=*.exe", "PATH=" + Area.Path()});
  Start();
  ScanArea(Area.Path());
  std::string Huge = Area.Path() + "missing\\";
  while (Huge.size() < 140000) Huge += "папка\\";
  Dialogs::Seam().SaveFileName = [&Huge](const std::string&) { return Huge + "results.log"; };
  Dialogs::Seam().Message = nullptr;
  BoxSeen = {};
  const UINT_PTR Timer = SetTimer(nullptr, 0, 20, LookForBox);
  Click(Main->SaveBTN);
  KillTimer(nullptr, Timer);
  const std::string& Text = BoxSeen.Text;
  EXPECT_EQ(Text.rfind("Не удалось сохранить результаты в файл \"" + Area.Path(), 0), 0u) << Text;
  EXPECT_NE(Text.find("…\\results.log\": "), std::string::npos) << Text;
  EXPECT_LT(Text.size(), 600u);
  EXPECT_LE(BoxSeen.Frame.right - BoxSeen.Frame.left, GetSystemMetrics(SM_CXSCREEN));
}

// The closing notice is longer than the status line: the line wraps and grows to hold it, the
// results list giving way; a file name brings it back to one line.
TEST_F(MainFormTest, AStatusNoticeLongerThanTheLineWraps) {
  Start();
  Main->ShowPage(TPage::Scanning);
  const auto Height = [](HWND Window) {
    RECT Client;
    GetClientRect(Window, &Client);
    return Client.bottom;
  };
  const int OneLine = Height(Main->ScanFile);
  Main->ShowStatus(
      "Остановка сканирования... Программа закроется, как только прервется проверка текущего "
      "файла.");
  RECT Client;
  GetClientRect(Main->ScanFile, &Client);
  EXPECT_GT(Client.bottom, OneLine);
  EXPECT_GE(Client.bottom, WrappedTextHeight(Main->ScanFile, Client.right));
  RECT List, Status;
  GetWindowRect(Main->ScanList, &List);
  GetWindowRect(Main->ScanFile, &Status);
  EXPECT_LE(List.bottom, Status.top);
  Main->ShowStatus("a.exe");
  EXPECT_EQ(Height(Main->ScanFile), OneLine);
}

// Its manifest lets paths past 260 characters reach every call of the program.
TEST(ProgramFileTest, TheProgramIsLongPathAware) {
  EXPECT_NE(fq::test::ManifestOf(HostPath(FQ_PROGRAM)).find(fq::test::LongPathAware),
            std::string::npos);
}

}  // namespace
}  // namespace fq::app
