// The windows of the program, created in the program's order (the main window first, then the
// information, options, plug-in information, add-scan-area and About dialogs) and bound to each
// other: the main window opens the dialogs through its hooks, the dialogs act through its core.
#pragma once

#include <memory>
#include <string>

#include "AboutFrm.h"
#include "uAddPath.h"
#include "uMain.h"
#include "uOptions.h"
#include "uPluginInfo.h"
#include "uSelInfo.h"

namespace fq::app {

struct TForms {
  std::unique_ptr<TMainForm> MainForm;
  std::unique_ptr<TInformationForm> InformationForm;
  std::unique_ptr<TOptionsForm> OptionsForm;
  std::unique_ptr<TPluginAPIForm> PluginAPIForm;
  std::unique_ptr<TAddUserPathForm> AddUserPathForm;
  std::unique_ptr<TAboutForm> AboutForm;
};

// ProgramDir: the folder of the signatures, plug-ins, options and help file.
TForms CreateForms(const std::string& ProgramDir);

}  // namespace fq::app
