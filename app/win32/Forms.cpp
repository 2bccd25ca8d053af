#include "Forms.h"

namespace fq::app {

TForms CreateForms(const std::string& ProgramDir) {
  TForms Forms;
  Forms.MainForm = std::make_unique<TMainForm>(ProgramDir);
  return Forms;
}

}  // namespace fq::app
