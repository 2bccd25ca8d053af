// The windows of the program, created in the program's order (the main window first) and
// bound to each other: the main window opens the dialogs through its hooks.
#pragma once

#include <memory>
#include <string>

#include "uMain.h"

namespace fq::app {

struct TForms {
  std::unique_ptr<TMainForm> MainForm;
};

// ProgramDir: the folder of the signatures, plug-ins, options and help file.
TForms CreateForms(const std::string& ProgramDir);

}  // namespace fq::app
