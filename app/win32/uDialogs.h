// Every message box and file dialog of the program goes through here, so that tests
// can answer them instead of leaving a modal box that nobody closes. Texts are UTF-8.
#pragma once

#include <functional>
#include <string>

#include "FileDialogs.h"
#include "WinApi.h"

namespace fq::app::Dialogs {

// The caption of the program's boxes (the application title).
inline constexpr const char* Caption = "FerroQuill AV";

// An error box with one OK button.
void ShowError(HWND Owner, const std::string& Text);
// A warning box with one OK button.
void ShowWarning(HWND Owner, const std::string& Text);
// An information box with the buttons Yes and Cancel; true only for Yes.
bool AskYesCancel(HWND Owner, const std::string& Text);
// A file-save dialog with one file type (Filter as "name|*.ext"); the chosen full path, or
// empty when the user cancels.
std::string AskSaveFileName(HWND Owner, const std::string& ProposedName, const std::string& Filter,
                            const std::string& DefaultExtension);
// The same for a dialog the core describes: its name, its one file type and that type's
// extension for a name typed without one.
std::string AskSaveFileName(HWND Owner, const TSaveDialog& Dialog);
// A file-open dialog for an existing file of one type (Filter as "name|*.ext"); the chosen
// full path, or empty when the user cancels.
std::string AskOpenFileName(HWND Owner, const std::string& Filter);
std::string AskOpenFileName(HWND Owner, const TFileType& Type);
// A folder dialog with Title over its tree; the chosen folder, or empty when the user cancels.
std::string AskFolder(HWND Owner, const std::string& Title);

// Answers installed by tests; while one is set, no window opens for that kind of question.
// Message gets the box's icon flag (MB_ICONERROR or MB_ICONWARNING) and its text.
struct TSeam {
  std::function<void(UINT Icon, const std::string& Text)> Message;
  std::function<bool(const std::string& Text)> Confirm;
  std::function<std::string(const std::string& ProposedName)> SaveFileName;
  std::function<std::string(const std::string& Filter)> OpenFileName;
  std::function<std::string(const std::string& Title)> Folder;
};
TSeam& Seam();

}  // namespace fq::app::Dialogs
