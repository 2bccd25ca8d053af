// Every message box and file dialog of the program goes through here, so that tests
// can answer them instead of leaving a modal box that nobody closes.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

#include "FileDialogs.h"

class QWidget;

namespace fq::app::Dialogs {

// An error box with one OK button.
void ShowError(QWidget* Parent, const QString& Text);
// A warning box with one OK button.
void ShowWarning(QWidget* Parent, const QString& Text);
// An information box with the buttons Yes and Cancel; true only for Yes.
bool AskYesCancel(QWidget* Parent, const QString& Text);
// A file-save dialog; the chosen full path, or empty when the user cancels.
QString AskSaveFileName(QWidget* Parent, const QString& ProposedName, const QString& Filter,
                        const QString& DefaultSuffix);
// The same for a dialog the core describes: its name, its one file type and that type's
// extension for a name typed without one.
QString AskSaveFileName(QWidget* Parent, const TSaveDialog& Dialog);
// A file-open dialog for an existing file of the types in Filter ("name (*.ext)"); the chosen
// full path, or empty when the user cancels.
QString AskOpenFileName(QWidget* Parent, const QString& Filter);
QString AskOpenFileName(QWidget* Parent, const TFileType& Type);
// A folder dialog; the chosen folder, or empty when the user cancels.
QString AskFolder(QWidget* Parent, const QString& Title);

// Answers installed by tests; while one is set, no window opens for that kind of question.
struct TSeam {
  std::function<void(QMessageBox::Icon Icon, const QString& Text)> Message;
  std::function<bool(const QString& Text)> Confirm;
  std::function<QString(const QString& ProposedName)> SaveFileName;
  std::function<QString(const QString& Filter)> OpenFileName;
  std::function<QString(const QString& Title)> Folder;
};
TSeam& Seam();

}  // namespace fq::app::Dialogs
