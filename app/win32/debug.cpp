// The program entry: the windows, the engine start-up, a scan of the first command-line
// argument, then the message loop until the main window closes.
//
// FQ_SHOW_AT_START in the environment names what to show once the scan of the argument has
// ended, for screenshots: "report", "areas", "about" or "options:<tab>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Forms.h"
#include "WinApi.h"
#include "avKernel.h"
#include "fqProgramDir.h"

namespace {

// The first command-line argument, as Windows hands it over in UTF-16; empty for none.
std::string FirstArgument() {
  int Count = 0;
  LPWSTR* Arguments = CommandLineToArgvW(GetCommandLineW(), &Count);
  std::string First = Arguments && Count > 1 ? fq::app::Utf8(Arguments[1]) : std::string();
  LocalFree(Arguments);
  return First;
}

// Runs What once no scan runs any more (see the top of this file).
void ShowAtStart(fq::app::TForms& Forms, const std::string& What, fq::app::TUiTimer& Timer) {
  if (What.empty() || Forms.MainForm->Core.Scanning) return;
  Timer.Stop();
  fq::app::TMainForm& Main = *Forms.MainForm;
  if (What == "report") Main.ReportShowBTNClick();
  if (What == "areas") Main.ScanShowBTNClick();
  if (What == "about") Main.AboutBTNClick();
  if (What.rfind("options:", 0) == 0) {
    // The tab is chosen once the dialog is up; the hook then steps aside.
    const int Tab = std::atoi(What.c_str() + 8);
    fq::app::TDialog::OnShown = [&Forms, Tab](fq::app::TDialog& Shown) {
      if (&Shown == Forms.OptionsForm.get()) Forms.OptionsForm->SelectTab(Tab);
      fq::app::TDialog::OnShown = nullptr;
    };
    Main.OptionsShowBTNClick();
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int ShowCommand) {
  fq::app::TForms Forms = fq::app::CreateForms(fq::platform::ProgramDir());
  fq::app::TMainForm& MainForm = *Forms.MainForm;
  MainForm.Core.InitScannerKernel();
  if (const std::string Argument = FirstArgument(); !Argument.empty())
    MainForm.Core.StartScan(Argument);
  MainForm.Show(ShowCommand);

  const char* Show = std::getenv("FQ_SHOW_AT_START");
  const std::string ShowWhat = Show ? Show : "";
  fq::app::TUiTimer ShowTimer([&] { ShowAtStart(Forms, ShowWhat, ShowTimer); });
  if (!ShowWhat.empty()) ShowTimer.Start(200);

  MSG Message{};
  while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
    if (MainForm.PreTranslate(Message)) continue;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  const int Result = static_cast<int>(Message.wParam);
  // From here on the host refuses plug-in calls. A call still running after the grace, or a
  // scanner that did not stop in time (a read that hangs), still uses engine state that the
  // static destructors would free under it: end the process without them.
  const bool HostQuiet = fq::ShutDownKernel(std::chrono::seconds(2));
  if (!HostQuiet || MainForm.Core.ScanThreadRunning()) {
    std::fflush(nullptr);
    std::_Exit(Result);
  }
  return Result;
}
