/*
 * Builds the menu entry's backslash-separated key paths and writes or deletes them through the
 * Registry passed in. Registering and unregistering each run the single-entry function once per
 * class of one shared table, so both cover the same classes under the same verb. Failures are not
 * returned, and one class failing does not stop the next.
 */
#include "ShellMenu.h"

#include <iterator>

#include "fqDirWalk.h"

namespace fq::app {

namespace {

// A class given as a file extension names the class the shell makes for it.
std::string ClassOfFileType(std::string FileType) {
  if (FileType.starts_with('.')) return FileType.substr(1) + "_auto_file";
  return FileType;
}

// Registry keys are separated by a backslash on every system.
std::string WithBackslash(std::string Name) {
  return platform::WithTrailingSeparator(std::move(Name), "\\");
}

constexpr const char* ShellClasses[] = {"*", "Directory", "Drive"};

}  // namespace

std::string ShellCommand(const std::string& ExePath) { return '"' + ExePath + "\" \"%1\""; }

void FileTAddAction(Registry& Reg, std::string FileType, std::string Verb,
                    const std::string& Caption, const std::string& Command) {
  if (Verb.empty()) Verb = Caption;
  // Class ".txt" with verb "Open" gives "txt_auto_file\Shell\Open\"; the closing backslash lets
  // "Command\" be appended directly.
  const std::string VerbKey = WithBackslash(ClassOfFileType(std::move(FileType))) + "Shell\\" +
                              WithBackslash(std::move(Verb));
  if (!Reg.CreateKey(VerbKey) || !Reg.SetDefaultValue(VerbKey, Caption)) return;
  const std::string CommandKey = VerbKey + "Command\\";
  if (!Reg.CreateKey(CommandKey)) return;
  Reg.SetDefaultValue(CommandKey, Command);
}

void FileTDelAction(Registry& Reg, std::string FileType, const std::string& Verb) {
  const std::string ShellKey = WithBackslash(ClassOfFileType(std::move(FileType))) + "shell\\";
  if (!Reg.CreateKey(ShellKey)) return;
  // Only the verb's own subtree goes, so other programs' entries under the same shell key stay.
  if (Reg.HasSubKey(ShellKey, Verb)) Reg.DeleteKeyTree(ShellKey + Verb);
}

void RegisterShellMenu(Registry& Reg, const std::string& ExePath) {
  for (const char* Class : ShellClasses)
    FileTAddAction(Reg, Class, ShellVerb, ShellMenuCaption, ShellCommand(ExePath));
}

void UnregisterShellMenu(Registry& Reg) {
  for (auto It = std::rbegin(ShellClasses); It != std::rend(ShellClasses); ++It)
    FileTDelAction(Reg, *It, ShellVerb);
}

}  // namespace fq::app
