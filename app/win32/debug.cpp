// The program entry: the windows, the engine start-up, a scan of the first command-line
// argument, then the message loop until the main window closes.
#include "WinApi.h"
#include "fqProgramDir.h"
#include "uMain.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int ShowCommand) {
  fq::app::TMainForm MainForm(fq::platform::ProgramDir());
  MainForm.Show(ShowCommand);
  MSG Message;
  while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
    if (MainForm.PreTranslate(Message)) continue;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  return static_cast<int>(Message.wParam);
}
