/*
 * Keeps the option values in memory and moves them to and from the options file, the folder and
 * exclusion rows, the module list and the shell entries. Loading parses the whole text before it
 * changes a member, and saving formats the whole text before it touches the file, so a refusal at
 * that stage leaves the old state. OptionsRead ties the operations together: a successful load or
 * save sets it, and both overwriting a file and removing shell entries depend on it.
 */
#include "Options.h"

#include <algorithm>
#include <stdexcept>

#include "ImageIndex.h"
#include "ShellMenu.h"
#include "ShellPlatform.h"
#include "ShownPath.h"
#include "avAPI.h"
#include "avOptionsFile.h"
#include "avReport.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqProgramDir.h"

namespace fq::app {

namespace {

TPathEntry PathEntry(const std::string& Caption) {
  return {Caption, platform::DirectoryExists(Caption) ? imgUserFolder : imgUserFolderMissing};
}

}  // namespace

std::string TModuleInfo::Caption() const {
  return Name + " (" + platform::ExtractFileName(Path) + ")";
}

TOptions::TOptions()
    : ReportSavePath(DefaultReportFile),
      Ext(std::begin(DefaultExtCaptions), std::end(DefaultExtCaptions)),
      ShellRegistry(SystemShellRegistry()) {}

void TOptions::SaveOptions(const std::string& FileName) {
  // A missing file passes this test, so defaults can still create a first options file.
  if (!OptionsRead && platform::FileExists(FileName))
    throw std::runtime_error("Настройки не были прочитаны при запуске программы, поэтому файл \"" +
                             ShownPath(FileName) + "\" не перезаписан.");
  // The values are matched by position, so their order must follow the fields of TOptionsFile.
  // Folder images are left out; LoadOptions works them out again.
  TOptionsFile File{AutoSaveReport, ReportSavePath, DisplayScnFiles, RegisterSysMenu, Ext,
                    UserFolders()};
  File.SetContainerLimits(Containers);
  File.Exclude = Exclusions;
  std::string Content;
  try {
    Content = FormatOptionsFile(File);
  } catch (const EUnstorableOption& Refused) {
    // A value is mostly a path (a user folder, the report file): shown shortened in the box.
    throw std::runtime_error(
        UnstorableOptionText(Refused.Key, ShownPath(Refused.Value), Refused.Reason));
  }
  try {
    platform::WriteFileAtomically(FileName, Content);
  } catch (const std::exception& Error) {
    throw std::runtime_error("Не удалось сохранить настройки в файл \"" + ShownPath(FileName) +
                             "\": " + WriteFailureReason(Error) + ".");
  }
  OptionsRead = true;
}

void TOptions::LoadOptions(const std::string& FileName) {
  std::string Content;
  try {
    Content = platform::ReadWholeFile(FileName);
  } catch (const std::exception& Error) {
    throw std::runtime_error("Не удалось прочитать файл настроек \"" + ShownPath(FileName) +
                             "\": " + ReadFailureReason(Error) + ".");
  }
  // Parsing stands outside the try block and before the first assignment: an exception from it
  // would pass on unwrapped, with the members still unchanged.
  const TOptionsFile File = ParseOptionsFile(Content);
  Ext = File.Ext;
  Paths.clear();
  for (const std::string& Caption : File.Path) Paths.push_back(PathEntry(Caption));
  // A switch or path absent from the file keeps its present value, whereas the extensions, folders
  // and exclusions are replaced as whole lists.
  if (File.AutoSaveReport) AutoSaveReport = *File.AutoSaveReport;
  if (File.DisplayScnFiles) DisplayScnFiles = *File.DisplayScnFiles;
  if (File.RegisterSysMenu) RegisterSysMenu = *File.RegisterSysMenu;
  if (File.ReportSavePath) ReportSavePath = *File.ReportSavePath;
  Containers = File.ContainerLimits();
  Exclusions = File.Exclude;
  OptionsRead = true;
}

bool TOptions::AddPathEntry(const std::string& Caption) {
  if (UnstorableOptionValue(Caption)) return false;
  Paths.push_back(PathEntry(Caption));
  return true;
}

bool TOptions::RemovePathEntry(std::size_t Position, const std::string& Caption) {
  // Clamping keeps the iterator within the vector: Position 7 with 3 entries gives end(), and the
  // search by caption takes over. When two entries share a caption, a matching Position decides
  // which one goes.
  auto Entry = Paths.begin() + static_cast<std::ptrdiff_t>(std::min(Position, Paths.size()));
  if (Entry == Paths.end() || Entry->Caption != Caption)
    Entry = std::find_if(Paths.begin(), Paths.end(),
                         [&](const TPathEntry& Path) { return Path.Caption == Caption; });
  if (Entry == Paths.end()) return false;
  Paths.erase(Entry);
  return true;
}

std::vector<std::string> TOptions::UserFolders() const {
  std::vector<std::string> Captions;
  for (const TPathEntry& Entry : Paths) Captions.push_back(Entry.Caption);
  return Captions;
}

std::optional<std::string> TOptions::SetExclusion(std::size_t Row, const std::string& Entry) {
  // The empty case comes first, so clearing a row past the end changes nothing instead of
  // appending an empty exclusion.
  if (Entry.empty()) {
    RemoveExclusion(Row);
    return std::nullopt;
  }
  if (const auto Reason = UnstorableOptionValue(Entry))
    return "Исключение \"" + Entry + "\" не добавлено: оно " + *Reason + ".";
  if (Row < Exclusions.size())
    Exclusions[Row] = Entry;
  else
    Exclusions.push_back(Entry);
  return std::nullopt;
}

void TOptions::RemoveExclusion(std::size_t Row) {
  if (Row < Exclusions.size())
    Exclusions.erase(Exclusions.begin() + static_cast<std::ptrdiff_t>(Row));
}

void TOptions::FillModuleList(const TPluginHost& Host) {
  Modules.clear();
  // The last index is inclusive, so the counter is signed: a last index of -1 gives an empty list.
  for (std::int32_t I = 0; I <= Host.PluginLastIndex(); ++I)
    Modules.push_back(
        {Host.PluginNameAt(I), Host.PluginPathAt(I), Host.PluginAutorAt(I), Host.PluginInfoAt(I)});
}

void TOptions::FillModuleList() { FillModuleList(DefaultPluginHost()); }

void TOptions::ApplyShellRegistration() {
  // Defaults that stand in for unread options must not take the user's entries away.
  if (!RegisterSysMenu && !OptionsRead) return;
  const std::string Exe = ExecutablePath.empty() ? platform::ExecutablePath() : ExecutablePath;
  if (ShellRegistry) {
    if (RegisterSysMenu)
      RegisterShellMenu(*ShellRegistry, Exe);
    else
      UnregisterShellMenu(*ShellRegistry);
  }
  // This stands outside the registry test, so the file-manager entries are also handled when
  // ShellRegistry is null.
  ApplyFileManagerEntries(RegisterSysMenu, FileManagerDataHome, Exe);
}

}  // namespace fq::app
