/*
 * Makes the window objects, then links them with raw pointers and stored callbacks. A dialog's
 * request runs into the main window's core, and the main window's hooks open the dialogs. TForms
 * alone owns the objects, so the links hold only while it lives.
 */
#include "Forms.h"

#include "avReport.h"

namespace fq::app {

TForms CreateForms(const std::string& ProgramDir) {
  TForms Forms;
  Forms.MainForm = std::make_unique<TMainForm>(ProgramDir);
  Forms.InformationForm = std::make_unique<TInformationForm>();
  Forms.OptionsForm = std::make_unique<TOptionsForm>();
  Forms.PluginAPIForm = std::make_unique<TPluginAPIForm>();
  Forms.AddUserPathForm = std::make_unique<TAddUserPathForm>();
  Forms.AboutForm = std::make_unique<TAboutForm>();

  // The objects live on the heap: the pointers stay valid when Forms is moved.
  TMainForm* Main = Forms.MainForm.get();
  TInformationForm* Information = Forms.InformationForm.get();
  TOptionsForm* Options = Forms.OptionsForm.get();
  TAddUserPathForm* AddPath = Forms.AddUserPathForm.get();
  TAboutForm* About = Forms.AboutForm.get();

  // The options dialog's model points at the core's own option values, so both work on one set.
  // TForms destroys its members in reverse order, so the main window, declared first, outlives
  // this pointer.
  Options->Model.Values = &Main->Core.Options;
  Options->Model.OptionsFileName = Main->Core.OptionsFileName();
  Options->Model.RebuildScanAreas = [Main] { Main->Core.CreateDrivesList(); };
  Options->Model.SignatureSets = [Main] { return Main->Core.SignatureSetView(); };
  Options->Model.UpdateSignatures = [Main] { Main->Core.UpdateSignaturesClick(); };
  Options->Model.RollBackSignatures = [Main] { Main->Core.RollBackSignaturesClick(); };
  // The caller passes the owner here, while the main window's hook below opens the same dialog
  // object over itself.
  Options->ShowAddScanArea = [AddPath](HWND Owner) { AddPath->ShowModal(Owner); };
  Options->PluginInfoForm = Forms.PluginAPIForm.get();
  AddPath->AddUserFolder = [Main](const std::string& Caption) {
    return Main->Core.AddUserFolder(Caption);
  };

  // Handle() is read when the hook runs, not now, so the dialog gets the window handle current at
  // that moment.
  Main->ShowOptionsDialog = [Main, Options] { Options->ShowModal(Main->Handle()); };
  Main->ShowAddFolderDialog = [Main, AddPath] { AddPath->ShowModal(Main->Handle()); };
  Main->ShowAboutDialog = [Main, About] {
    About->SetVersion(ProgramVersion);
    About->ShowModal(Main->Handle());
  };
  Main->ShowInformationDialog = [Main, Information](const std::string& Text) {
    Information->ShowText(Main->Handle(), Text);
  };
  return Forms;
}

}  // namespace fq::app
