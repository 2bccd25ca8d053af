// TOptions: the program's live option values for the whole run, and the options file
// "Options.ini" that persists them (the file's syntax is read by the engine's ParseOptionsFile,
// which fqscan shares). A face's options dialog edits these values; it holds none of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "avContainer.h"

namespace fq {
class TPluginHost;
}

namespace fq::app {

class Registry;

// A user folder (PATH entry): its caption as stored, and image 4 when a folder existed at the
// caption when the entry was read or added, else 5.
struct TPathEntry {
  std::string Caption;
  int Image;
};

// Which of the options dialog's small list buttons (add, delete, edit) a tab enables.
struct TListButtons {
  bool Add;
  bool Delete;
  bool Edit;
  bool operator==(const TListButtons&) const = default;
};

// One loaded plug-in as the module list shows it.
struct TModuleInfo {
  std::string Name;
  std::string Path;
  std::string Autor;
  std::string Info;
  // "Name (file)": the caption of its row.
  std::string Caption() const;
};

class TOptions {
 public:
  TOptions();

  bool DisplayScnFiles = false;  // DISPLAYSCANFILES
  bool AutoSaveReport = false;   // AUTOSAVEREPORT
  std::string ReportSavePath;    // AUTOSAVEREPORTTO
  bool RegisterSysMenu = false;  // REGISTERSYSMENU
  std::vector<std::string> Ext;  // EXT captions, in row order
  std::vector<TPathEntry> Paths;
  TContainerLimits Containers;          // SCANARCHIVES and the container limits
  std::vector<std::string> Exclusions;  // EXCLUDE entries, in row order
  std::vector<TModuleInfo> Modules;     // the loaded plug-ins (read-only)

  // Cleared when start-up ended before the options file was read: the values are then only
  // defaults, so ApplyShellRegistration removes nothing and SaveOptions refuses to replace an
  // existing options file with them. A successful LoadOptions or SaveOptions sets it again.
  bool OptionsRead = true;

  // Writes every value to FileName, whole or not at all. Raises std::runtime_error with a
  // message for the user when it cannot (or must not, see OptionsRead).
  void SaveOptions(const std::string& FileName);
  // Reads FileName into the values. The whole file is read first: a file that cannot be read
  // raises std::runtime_error with a message for the user and leaves every value as it was.
  void LoadOptions(const std::string& FileName);

  // Appends a PATH entry with its image tested now. Returns false, adding nothing, for a
  // caption the options file cannot hold.
  bool AddPathEntry(const std::string& Caption);
  // Removes the PATH entry at Position when it has Caption, else the first entry with
  // Caption; never another folder. False when none has it.
  bool RemovePathEntry(std::size_t Position, const std::string& Caption);
  std::vector<std::string> UserFolders() const;

  // Puts Entry (a folder or a pattern, avExclusions.h) into the exclusion row Row, or after the
  // last row when Row is past it; an empty Entry removes the row instead. Returns why Entry is
  // refused, in words for the user, leaving the rows as they were: the options file cannot hold
  // it. Nothing when it was taken.
  std::optional<std::string> SetExclusion(std::size_t Row, const std::string& Entry);
  void RemoveExclusion(std::size_t Row);

  // Fills Modules from the plug-ins Host loaded (start-up stage 8); without, from the default
  // engine's.
  void FillModuleList(const TPluginHost& Host);
  void FillModuleList();

  // Registers or removes the shell entries as RegisterSysMenu says (start-up and apply): the
  // context-menu keys of ShellRegistry, and on Linux the file-manager entries. Failures are
  // silent.
  void ApplyShellRegistration();
  // Where the shell entries lead and live: empty means the running executable and the
  // platform's place ($XDG_DATA_HOME or ~/.local/share on Linux); tests point them elsewhere.
  std::string ExecutablePath;
  std::string FileManagerDataHome;
  // The context-menu keys: the system registry on Windows, none on Linux; tests set a
  // TMemoryRegistry.
  Registry* ShellRegistry;
};

}  // namespace fq::app
