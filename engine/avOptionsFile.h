// The options file "Options.ini": lines "KEY=value" in Windows-1251, read and written by the
// desktop program (every option) and read by fqscan (the EXT filter captions).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "avContainer.h"

namespace fq {

// The defaults of a program that has no options file yet.
inline constexpr const char* DefaultExtCaptions[] = {"*.exe", "*.dll", "*.com", "*.scr", "*.bat"};
inline constexpr const char* DefaultReportFile = "FQReport.Log";

// The values one options file sets; an option without a line stays unset. EXT, PATH and EXCLUDE
// lines accumulate in file order, duplicates included; for the other keys the last line wins.
struct TOptionsFile {
  std::optional<bool> AutoSaveReport;
  std::optional<std::string> ReportSavePath;
  std::optional<bool> DisplayScnFiles;
  std::optional<bool> RegisterSysMenu;
  std::vector<std::string> Ext;
  std::vector<std::string> Path;
  // SCANARCHIVES and the container limits (ARCHIVEDEPTH, ...); a limit whose value is no whole
  // number from 1 on is taken as unset.
  std::optional<bool> ScanArchives{};
  std::vector<std::pair<const TContainerLimitOption*, std::uint64_t>> ArchiveLimits{};
  // EXCLUDE lines, in file order: what folder walks pass over (avExclusions.h).
  std::vector<std::string> Exclude{};

  // The defaults with what this file sets.
  TContainerLimits ContainerLimits() const;
  // Sets SCANARCHIVES and the limits from Limits where they differ from the defaults, so a
  // file of default values holds none of these lines.
  void SetContainerLimits(const TContainerLimits& Limits);
};

// The text of Line before its first "=", and the text after it; both empty without a "=".
std::string OptionKey(const std::string& Line);
std::string OptionValue(const std::string& Line);

// Parses the content of an options file. Keys are compared exactly; lines without "=" and
// unknown keys are ignored; values keep their spaces. Values are decoded from Windows-1251,
// except one a user saved as UTF-8 by hand, which is taken as it is.
TOptionsFile ParseOptionsFile(const std::string& Content);

// Why Value cannot be stored in an options file as it is, in words for the user: a line break
// would start another option, a character outside Windows-1251 would be changed. Nothing when
// it can.
std::optional<std::string> UnstorableOptionValue(const std::string& Value);
// "Настройки не сохранены: значение "VALUE" (KEY) REASON."
std::string UnstorableOptionText(const std::string& Key, const std::string& Value,
                                 const std::string& Reason);
// A value the options file cannot hold; what() is UnstorableOptionText with the whole value, and
// the parts let a window show the value shortened.
struct EUnstorableOption : std::runtime_error {
  EUnstorableOption(const std::string& Key, const std::string& Value, const std::string& Reason)
      : std::runtime_error(UnstorableOptionText(Key, Value, Reason)),
        Key(Key),
        Value(Value),
        Reason(Reason) {}
  std::string Key, Value, Reason;
};
// The content of an options file with every value of Options that is set: AUTOSAVEREPORT,
// AUTOSAVEREPORTTO, DISPLAYSCANFILES, REGISTERSYSMENU, then the EXT lines and the PATH lines,
// then SCANARCHIVES and the container limits, then the EXCLUDE lines;
// Windows-1251, each line ended by CR LF. Raises EUnstorableOption for a value the file cannot
// hold.
std::string FormatOptionsFile(const TOptionsFile& Options);

}  // namespace fq
