// The Linux counterpart of the shell context-menu entry: while it is on, the common file
// managers offer "Сканировать в FerroQuill..." on files and folders, starting the program
// with the chosen item as its one argument.
//
//   <data home>/kio/servicemenus/ferroquill-scan.desktop          Dolphin (KDE 6, and 5.85+)
//   <data home>/kservices5/ServiceMenus/ferroquill-scan.desktop   Dolphin (older KDE 5)
//   <data home>/nautilus/scripts/Сканировать в FerroQuill...      Nautilus "Scripts" menu
//   <data home>/applications/ferroquill.desktop                   the program in the menus
//
// No shell command line is ever built from the chosen item's path: desktop files pass it
// with %f, the Nautilus script with "$1" (or its selection variable) to exec.
#pragma once

#include <string>
#include <vector>

namespace fq::app {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; no trailing '/'.
std::string XdgDataHome();

// The full paths of the files below DataHome, in the order of the table above.
std::vector<std::string> FileManagerEntryPaths(const std::string& DataHome);

// Writes every entry (each replaced whole), creating the folders on the way. Returns false
// when one could not be written; the others are written all the same.
bool InstallFileManagerMenu(const std::string& DataHome, const std::string& ExePath);
// Removes every entry; false when one exists and could not be removed.
bool RemoveFileManagerMenu(const std::string& DataHome);

// Arg as one quoted argument of a desktop file's Exec value ("Desktop Entry" quoting inside
// the string escapes of the key's value).
std::string DesktopExecArgument(const std::string& Arg);
// Arg as one single-quoted word of a POSIX shell script.
std::string ShellWord(const std::string& Arg);

}  // namespace fq::app
