// The program entry: the windows, the engine start-up, a scan of the first command-line
// argument, then the message loop until the main window closes. A start from a folder whose
// program already runs hands its argument to that window and ends.
#include <chrono>
#include <string>

#include "Forms.h"
#include "InstanceChannel.h"
#include "SingleInstance.h"
#include "WinApi.h"
#include "avKernel.h"
#include "fqProcessEnd.h"
#include "fqProgramDir.h"
#include "uDialogs.h"

namespace {

// The first command-line argument, as Windows hands it over in UTF-16; empty for none.
std::string FirstArgument() {
  int Count = 0;
  LPWSTR* Arguments = CommandLineToArgvW(GetCommandLineW(), &Count);
  std::string First = Arguments && Count > 1 ? fq::app::Utf8(Arguments[1]) : std::string();
  LocalFree(Arguments);
  return First;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int ShowCommand) {
  const std::string Argument = FirstArgument();
  fq::app::TInstanceChannel Channel(fq::platform::ProgramDir());
  const auto ShowError = [](const std::string& Text) {
    fq::app::Dialogs::ShowError(nullptr, Text);
  };
  if (const auto Exit = fq::app::LaterStartExit(Channel.Claim(Argument), ShowError)) return *Exit;

  fq::app::TForms Forms = fq::app::CreateForms(fq::platform::ProgramDir());
  fq::app::TMainForm& MainForm = *Forms.MainForm;
  MainForm.Core.InitScannerKernel();
  MainForm.TakeSecondStarts(Channel);
  MainForm.Core.FirstStart(Argument);
  MainForm.Show(ShowCommand);

  MSG Message{};
  while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
    if (MainForm.PreTranslate(Message)) continue;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  const int Result = static_cast<int>(Message.wParam);
  Channel.StopListening();
  // From here on the host refuses plug-in calls. The process ends without static destructors,
  // the thread library's exit clean-up or the modules' detach code: a plug-in call still running
  // after the grace, a plug-in's own thread, or a scanner thread not yet gone (a read that hangs,
  // or a run still unwinding after it reported its end), would meet engine state freed under it
  // or hold the clean-up up.
  fq::ShutDownKernel(std::chrono::seconds(2));
  fq::platform::EndProcess(Result);
}
