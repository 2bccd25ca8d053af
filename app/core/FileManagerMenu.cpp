/*
 * Builds small text files that launch the given executable, and writes them below a data folder or
 * removes them again. Installing and removing both take their paths from FileManagerEntryPaths,
 * and installing matches contents to paths by position, so reordering that list would put the
 * wrong content in a file. The executable's path is quoted by DesktopExecArgument for desktop
 * files and by ShellWord for the script, because the two formats escape differently.
 */
#include "FileManagerMenu.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ShellMenu.h"
#include "fqFile.h"

namespace fq::app {

namespace fs = std::filesystem;

namespace {

const char* const ServiceMenuName = "ferroquill-scan.desktop";
const char* const ApplicationEntryName = "ferroquill.desktop";

std::string ExecLine(const std::string& ExePath) {
  // %f is added after the quoting, since inside DesktopExecArgument its percent sign would be
  // doubled and become literal text.
  return "Exec=" + DesktopExecArgument(ExePath) + " %f\n";
}

std::string ServiceMenu(const std::string& ExePath) {
  return std::string(
             "[Desktop Entry]\n"
             "Type=Service\n"
             "ServiceTypes=KonqPopupMenu/Plugin\n"
             "MimeType=all/all;inode/directory;\n"
             "Actions=FerroQuillScan;\n"
             "X-KDE-Priority=TopLevel\n"
             "\n"
             "[Desktop Action FerroQuillScan]\n"
             "Name=") +
         ShellMenuCaption + "\nIcon=security-high\n" + ExecLine(ExePath);
}

std::string ApplicationEntry(const std::string& ExePath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=FerroQuill Antivirus\n"
         "GenericName=Антивирусный сканер\n"
         "Comment=Проверка файлов и папок на известные вирусы\n"
         "Icon=security-high\n"
         "Terminal=false\n"
         "Categories=System;Security;\n" +
         ExecLine(ExePath);
}

// Nautilus runs the script with the chosen items as arguments (names relative to the shown
// folder, which is the current folder) and their full paths, one a line, in a variable.
std::string NautilusScript(const std::string& ExePath) {
  // The variable is cut at its first line feed, so "/a/x" and "/a/y" on two lines give "/a/x". If
  // it is empty, $1 is used, and if that is empty too, the program starts without an argument. A
  // relative name gets $PWD in front, so a file called "-x" arrives as a path and not as an
  // option.
  return "#!/bin/sh\n"
         "# Scans the first chosen file or folder with FerroQuill Antivirus.\n"
         "nl='\n"
         "'\n"
         "target=${NAUTILUS_SCRIPT_SELECTED_FILE_PATHS%%\"$nl\"*}\n"
         "[ -n \"$target\" ] || target=$1\n"
         "case $target in\n"
         "  '') exec " +
         ShellWord(ExePath) +
         " ;;\n"
         "  /*) ;;\n"
         "  *) target=$PWD/$target ;;\n"
         "esac\n"
         "exec " +
         ShellWord(ExePath) + " \"$target\"\n";
}

bool WriteEntry(const std::string& Path, const std::string& Content, bool Executable) {
  std::error_code Error;
  fs::create_directories(fs::path(Path).parent_path(), Error);
  // Only Error tells of failure here: create_directories also returns false when the folder
  // already exists.
  if (Error) return false;
  try {
    platform::WriteFileAtomically(Path, Content);
  } catch (const std::exception&) {
    return false;
  }
  // Newer Dolphin releases ignore a service menu outside the system folders unless it is
  // executable, like the Nautilus script.
  if (Executable)
    fs::permissions(Path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, Error);
  // For an entry that is not executable, Error is still clear from the folder step, so a finished
  // write returns true.
  return !Error;
}

}  // namespace

std::string XdgDataHome() {
  // A relative value counts as unset and falls through to HOME.
  if (const char* Data = std::getenv("XDG_DATA_HOME"); Data && Data[0] == '/') {
    // "/data//" becomes "/data", while a lone "/" is kept.
    std::string Home = Data;
    while (Home.size() > 1 && Home.ends_with('/')) Home.pop_back();
    return Home;
  }
  const char* Home = std::getenv("HOME");
  return std::string(Home ? Home : "") + "/.local/share";
}

std::vector<std::string> FileManagerEntryPaths(const std::string& DataHome) {
  return {DataHome + "/kio/servicemenus/" + ServiceMenuName,
          DataHome + "/kservices5/ServiceMenus/" + ServiceMenuName,
          DataHome + "/nautilus/scripts/" + ShellMenuCaption,
          DataHome + "/applications/" + ApplicationEntryName};
}

bool InstallFileManagerMenu(const std::string& DataHome, const std::string& ExePath) {
  const auto Paths = FileManagerEntryPaths(DataHome);
  bool Ok = WriteEntry(Paths[0], ServiceMenu(ExePath), true);
  // The call stands left of &&, so an earlier failure cannot skip this write.
  Ok = WriteEntry(Paths[1], ServiceMenu(ExePath), true) && Ok;
  Ok = WriteEntry(Paths[2], NautilusScript(ExePath), true) && Ok;
  Ok = WriteEntry(Paths[3], ApplicationEntry(ExePath), false) && Ok;
  return Ok;
}

bool RemoveFileManagerMenu(const std::string& DataHome) {
  bool Ok = true;
  for (const std::string& Path : FileManagerEntryPaths(DataHome)) {
    std::error_code Error;
    // Removing a file that does not exist sets no error, so a repeated removal still succeeds.
    fs::remove(Path, Error);
    Ok = Ok && !Error;
  }
  return Ok;
}

std::string DesktopExecArgument(const std::string& Arg) {
  // Inside a quoted argument '"', '`', '$' and '\' take a backslash, and a literal '%' is
  // written "%%"; then the value's own string escapes double every backslash again.
  std::string Quoted = "\"";
  for (const char Ch : Arg) {
    if (Ch == '"' || Ch == '`' || Ch == '$' || Ch == '\\') Quoted += '\\';
    if (Ch == '%') Quoted += '%';
    Quoted += Ch;
  }
  Quoted += '"';
  std::string Value;
  // The second pass works on the quoted text: a$b% is first "a\$b%%" and then "a\\$b%%", and one
  // backslash in Arg ends up as four.
  for (const char Ch : Quoted) {
    switch (Ch) {
      case '\\':
        Value += "\\\\";
        break;
      case '\n':
        Value += "\\n";
        break;
      case '\r':
        Value += "\\r";
        break;
      case '\t':
        Value += "\\t";
        break;
      default:
        Value += Ch;
    }
  }
  return Value;
}

std::string ShellWord(const std::string& Arg) {
  std::string Word = "'";
  for (const char Ch : Arg) {
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'. Other characters are literal
    // there, and an empty Arg still yields the word ''.
    if (Ch == '\'')
      Word += "'\\''";
    else
      Word += Ch;
  }
  return Word + "'";
}

}  // namespace fq::app
