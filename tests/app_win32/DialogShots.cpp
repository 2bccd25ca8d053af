// Not a test: shows each dialog of the program (every options tab, the add-scan-area tree, the
// small dialogs) and the main window after a scan of a folder with a detection in it, and saves
// a picture of each as a BMP file in <folder>, for a look by eye.
//   dialog_shots <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AboutFrm.h"
#include "DesktopFixtures.h"
#include "DialogDriver.h"
#include "TempDir.h"
#include "uAddPath.h"
#include "uDialogs.h"
#include "uImages.h"
#include "uMain.h"
#include "uOptions.h"
#include "uPluginInfo.h"
#include "uSelInfo.h"

namespace fq::app {
namespace {

// Writes what the screen shows in Place as a 24-bit BMP file.
bool SaveScreenPicture(RECT Place, const std::wstring& File) {
  // Only what is on the screen can be read back from it.
  const RECT Desktop{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  IntersectRect(&Place, &Place, &Desktop);
  const int Width = Place.right - Place.left;
  const int Height = Place.bottom - Place.top;
  HDC Screen = GetDC(nullptr);
  HDC Memory = CreateCompatibleDC(Screen);
  BITMAPINFO Info{};
  Info.bmiHeader = {sizeof(BITMAPINFOHEADER), Width, Height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* Bits = nullptr;
  HBITMAP Picture = CreateDIBSection(Screen, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  const HGDIOBJ Old = SelectObject(Memory, Picture);
  BitBlt(Memory, 0, 0, Width, Height, Screen, Place.left, Place.top, SRCCOPY);
  GdiFlush();
  const DWORD Stride = ((static_cast<DWORD>(Width) * 3 + 3) / 4) * 4;
  const DWORD Size = Stride * static_cast<DWORD>(Height);
  BITMAPFILEHEADER Head{
      0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + Size), 0, 0,
      sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  std::ofstream Out(std::filesystem::path(File), std::ios::binary);
  Out.write(reinterpret_cast<const char*>(&Head), sizeof Head);
  Out.write(reinterpret_cast<const char*>(&Info.bmiHeader), sizeof Info.bmiHeader);
  Out.write(static_cast<const char*>(Bits), Size);
  SelectObject(Memory, Old);
  DeleteObject(Picture);
  DeleteDC(Memory);
  ReleaseDC(nullptr, Screen);
  return Out.good();
}

// Writes what the screen shows of Window (frame included) as a 24-bit BMP file.
bool SaveWindowPicture(HWND Window, const std::wstring& File) {
  RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpMessagesUntil([] { return false; }, 500);  // the display catches up with the drawing
  RECT Place{};
  GetWindowRect(Window, &Place);
  return SaveScreenPicture(Place, File);
}

// The results list's popup menu opened over the selected rows of Main: saves the window with
// the open menu over it as File.
bool SavePopupPicture(TMainForm& Main, const std::wstring& File) {
  bool Saved = false;
  test::DrivePopupMenu(
      [&] {
        SendMessageW(Main.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Main.ScanList),
                     MAKELPARAM(-1, -1));  // from the keyboard: under the selected row
      },
      "",
      [&](HWND Menu) {
        PumpMessagesUntil([] { return false; }, 300);
        RECT Window{}, Popup{}, Both{};
        GetWindowRect(Main.Handle(), &Window);
        GetWindowRect(Menu, &Popup);
        UnionRect(&Both, &Window, &Popup);
        Saved = SaveScreenPicture(Both, File);
      });
  return Saved;
}

// Shows Dialog, runs Prepare on it once it is on screen, and saves its picture as Name.bmp.
void Shoot(
    TDialog& Dialog, const std::wstring& Folder, const std::wstring& Name,
    const std::function<void()>& Prepare = [] {}) {
  test::RunModal(Dialog, [&] {
    Prepare();
    PumpMessagesUntil([] { return false; }, 300);
    SaveWindowPicture(Dialog.Handle(), Folder + L"\\" + Name + L".bmp");
    Dialog.Close();
  });
}

// The main window as the program shows it when started with a folder to scan: the folder holds
// a clean file and two planted detections. Saves the window once the scan has ended
// (main-scan), with the results popup open over both detections (main-popup), on the report
// page (main-report), on the quarantine page once both files were moved there
// (main-quarantine) and on the scan-area page (main-areas); false when the scan did not end or
// a picture was not saved.
bool ShootMainWindow(const std::wstring& Folder) {
  const fq::test::TempDir Program;  // DataBases\, Quarantine\, Options.ini
  const fq::test::TempDir Work;     // the current folder, where the report file lives
  const fq::test::TempDir Area;
  fq::test::PlantInfected(Program, Area, "Проверка/eicar.com");
  fq::test::PlantInfected(Program, Area, "Проверка/setup.exe");
  Area.Write("Проверка/readme.txt", "Обычный текстовый файл\r\n");
  const std::string Target = Area.In("Проверка");  // as the command line names it
  fq::test::WriteOptionsFile(Program, {"EXT=*.exe", "EXT=*.com", "PATH=" + Target + "\\"});
  SetCurrentDirectoryW(Wide(Work.Path()).c_str());
  Dialogs::Seam().Confirm = [](const std::string&) { return true; };

  bool Saved = false;
  {
    TMainForm Main(Program.Path());
    Main.Core.InitScannerKernel();
    Main.Core.StartScan(Target);
    Main.Show();
    if (PumpMessagesUntil([&] { return Main.Core.ScanFinished(); }, 30000)) {
      Saved = SaveWindowPicture(Main.Handle(), Folder + L"\\main-scan.bmp");
      ListView_SetItemState(Main.ScanList, -1, LVIS_SELECTED, LVIS_SELECTED);  // as Ctrl+A
      Saved = SavePopupPicture(Main, Folder + L"\\main-popup.bmp") && Saved;
      Main.QuarantineClick();
      Main.ReportShowBTNClick();
      Saved = SaveWindowPicture(Main.Handle(), Folder + L"\\main-report.bmp") && Saved;
      Main.QuarantineShowBTNClick();
      ListView_SetItemState(Main.QuarantineList, 0, LVIS_SELECTED | LVIS_FOCUSED,
                            LVIS_SELECTED | LVIS_FOCUSED);
      SetFocus(Main.QuarantineList);
      Saved = SaveWindowPicture(Main.Handle(), Folder + L"\\main-quarantine.bmp") && Saved;
      Main.ScanShowBTNClick();
      Saved = SaveWindowPicture(Main.Handle(), Folder + L"\\main-areas.bmp") && Saved;
    }
    SendMessageW(Main.Handle(), WM_CLOSE, 0, 0);
    PumpMessagesUntil([&] { return Main.Handle() == nullptr; }, 15000);
  }
  Dialogs::Seam() = {};
  SetCurrentDirectoryW(L"C:\\");  // the temporary folders can go
  return Saved;
}

}  // namespace
}  // namespace fq::app

int wmain(int Count, wchar_t** Arguments) {
  using namespace fq::app;
  if (Count < 2) {
    std::fputs("usage: dialog_shots <folder>\n", stderr);
    return 2;
  }
  const std::wstring Folder = Arguments[1];
  InitUi();

  TOptions Options;
  Options.DisplayScnFiles = true;
  Options.ReportSavePath = "C:\\Отчеты\\FQReport.Log";
  Options.Paths = {{"C:\\users\\", imgUserFolder}, {"D:\\Архив\\", imgUserFolderMissing}};
  Options.Modules = {{"Test", "C:\\FerroQuill\\ModulesAPI\\sub\\t.dll", "Автор", "Описание"}};
  Options.Exclusions = {"C:\\VM", "*.iso", "*\\node_modules\\*"};
  TOptionsForm OptionsForm;
  OptionsForm.Model.Values = &Options;
  for (int Tab = 0; Tab <= TOptionsForm::TabSheet6; ++Tab)
    Shoot(OptionsForm, Folder, L"options-" + std::to_wstring(Tab),
          [&] { OptionsForm.SelectTab(Tab); });

  TAddUserPathForm AddPath;
  Shoot(AddPath, Folder, L"addpath");
  TAboutForm About;
  About.SetVersion("v1.0.2");
  Shoot(About, Folder, L"about");
  TPluginAPIForm PluginInfo;
  PluginInfo.SetModule(Options.Modules[0].Caption(), "Автор", "Первая строка\nВторая строка",
                       Options.Modules[0].Path);
  Shoot(PluginInfo, Folder, L"plugininfo");
  TInformationForm Information;
  fq::app::test::TModalAnswers Answer([&](TDialog& Shown) {
    PumpMessagesUntil([] { return false; }, 300);
    SaveWindowPicture(Shown.Handle(), Folder + L"\\information.bmp");
    static_cast<TInformationForm&>(Shown).Close();
  });
  Information.ShowText(nullptr, "[12:00:01] C:\\test\\eicar.com >> Инфицирован: EICAR-Test-File");

  // Last: the main window's close ends the message loop of the thread.
  if (!ShootMainWindow(Folder)) {
    std::fputs("dialog_shots: the main window's scan did not end or its pictures were not saved\n",
               stderr);
    return 1;
  }
  return 0;
}
