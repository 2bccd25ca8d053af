// The shell context-menu entry "Сканировать в FerroQuill..." as registry keys below
// HKEY_CLASSES_ROOT:  <class>\Shell\ZIZO.Scan = caption,  ...\ZIZO.Scan\Command = command.
#pragma once

#include <string>

#include "Registry.h"

namespace fq::app {

inline constexpr const char* ShellVerb = "ZIZO.Scan";
inline constexpr const char* ShellMenuCaption = "Сканировать в FerroQuill...";

// "\"<ExePath>\" \"%1\"": the shell puts the chosen item in place of %1, as one argument.
std::string ShellCommand(const std::string& ExePath);

// Creates or overwrites the entry Verb (Caption when Verb is empty) of the file class
// FileType (".ext" stands for the class "ext_auto_file"). A failing registry call ends the
// operation quietly, keeping what was written before it.
void FileTAddAction(Registry& Reg, std::string FileType, std::string Verb,
                    const std::string& Caption, const std::string& Command);
// Removes the entry Verb with everything below it from the file class FileType; an entry
// that does not exist, or a failing registry call, ends it quietly.
void FileTDelAction(Registry& Reg, std::string FileType, const std::string& Verb);

// The entry for every file, folder and drive: added for "*", "Directory", "Drive" in this
// order, removed from "Drive", "Directory", "*" in this order.
void RegisterShellMenu(Registry& Reg, const std::string& ExePath);
void UnregisterShellMenu(Registry& Reg);

}  // namespace fq::app
