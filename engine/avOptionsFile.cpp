/*
 * Turns the text of an options file into a TOptionsFile and back, and converts its archive
 * settings to and from TContainerLimits. Parsing cuts each line at its first "=" and files the
 * decoded value under its key; formatting sends every value through OptionLine, which encodes it.
 * Reading is lenient and writing strict: a line that is not understood is passed over, while one
 * value that cannot be stored ends the formatting with an exception.
 */
#include "avOptionsFile.h"

#include <algorithm>
#include <stdexcept>

#include "fqCodePage.h"
#include "fqFile.h"

namespace fq {
namespace {

constexpr const char* ExcludeKey = "EXCLUDE";

// The UTF-8 test comes first because text in Windows-1251 has no structure to test for. ASCII
// values pass it unchanged, being the same bytes in both encodings.
std::string DecodeValue(const std::string& Raw) {
  return platform::IsValidUtf8(Raw) ? Raw : platform::Cp1251ToUtf8(Raw);
}

// "KEY=value" in Windows-1251 with CR LF, refusing a value the file cannot hold as it is.
std::string OptionLine(const std::string& Key, const std::string& Value) {
  if (const auto Reason = UnstorableOptionValue(Value))
    throw EUnstorableOption(Key, Value, *Reason);
  return Key + '=' + platform::Utf8ToCp1251(Value) + "\r\n";
}

// An unset option gives an empty string, so callers append the result without a test and no line
// appears.
std::string OnOffLine(const std::string& Key, const std::optional<bool>& On) {
  return On ? OptionLine(Key, *On ? "ON" : "OFF") : std::string();
}

}  // namespace

std::string OptionKey(const std::string& Line) {
  const auto Eq = Line.find('=');
  return Eq == std::string::npos ? std::string() : Line.substr(0, Eq);
}

// Later "=" characters stay in the value: "PATH=C:\a=b" gives "C:\a=b".
std::string OptionValue(const std::string& Line) {
  const auto Eq = Line.find('=');
  return Eq == std::string::npos ? std::string() : Line.substr(Eq + 1);
}

TOptionsFile ParseOptionsFile(const std::string& Content) {
  TOptionsFile Options;
  for (const std::string& Line : platform::SplitLines(Content)) {
    if (Line.find('=') == std::string::npos) continue;
    const std::string Key = OptionKey(Line);
    const std::string Value = DecodeValue(OptionValue(Line));
    // For the switches, any value but exactly "ON", such as "on" or "ON" with a trailing space,
    // sets false rather than leaving the option unset.
    if (Key == "EXT")
      Options.Ext.push_back(Value);
    else if (Key == "PATH")
      Options.Path.push_back(Value);
    else if (Key == ExcludeKey)
      Options.Exclude.push_back(Value);
    else if (Key == "AUTOSAVEREPORT")
      Options.AutoSaveReport = Value == "ON";
    else if (Key == "DISPLAYSCANFILES")
      Options.DisplayScnFiles = Value == "ON";
    else if (Key == "REGISTERSYSMENU")
      Options.RegisterSysMenu = Value == "ON";
    else if (Key == "AUTOSAVEREPORTTO")
      Options.ReportSavePath = Value;
    else if (Key == ScanArchivesKey)
      Options.ScanArchives = Value == "ON";
    else
      for (const TContainerLimitOption& Limit : ContainerLimitOptions)
        if (Key == Limit.Key)
          if (const auto Number = ParseLimitNumber(Value))
            Options.ArchiveLimits.emplace_back(&Limit, *Number);
  }
  return Options;
}

TContainerLimits TOptionsFile::ContainerLimits() const {
  TContainerLimits Limits;
  if (ScanArchives) Limits.Enabled = *ScanArchives;
  // Entries apply in file order, so of two lines for one limit the later overwrites the earlier.
  // Number counts units: with a Unit of 1024, 10 becomes 10240.
  for (const auto& [Limit, Number] : ArchiveLimits) Limits.*(Limit->Field) = Number * Limit->Unit;
  return Limits;
}

void TOptionsFile::SetContainerLimits(const TContainerLimits& Limits) {
  const TContainerLimits Defaults;
  ScanArchives.reset();
  if (Limits.Enabled != Defaults.Enabled) ScanArchives = Limits.Enabled;
  ArchiveLimits.clear();
  // Division drops the remainder, and the floor of 1 keeps a limit below one unit from being
  // written as 0, which would read back as unset. With a Unit of 1024, 2500 is kept as 2 and 500
  // as 1.
  for (const TContainerLimitOption& Limit : ContainerLimitOptions)
    if (Limits.*(Limit.Field) != Defaults.*(Limit.Field))
      ArchiveLimits.emplace_back(&Limit,
                                 std::max<std::uint64_t>(1, Limits.*(Limit.Field) / Limit.Unit));
}

std::optional<std::string> UnstorableOptionValue(const std::string& Value) {
  // Needs its own test: Windows-1251 has both characters, so the conversion below would call them
  // lossless.
  if (Value.find_first_of("\r\n") != std::string::npos) return "содержит перевод строки";
  bool Lossless = false;
  platform::Utf8ToCp1251(Value, &Lossless);
  if (!Lossless) return "содержит символы, которых нет в кодировке Windows-1251";
  return std::nullopt;
}

std::string UnstorableOptionText(const std::string& Key, const std::string& Value,
                                 const std::string& Reason) {
  return "Настройки не сохранены: значение \"" + Value + "\" (" + Key + ") " + Reason + ".";
}

std::string FormatOptionsFile(const TOptionsFile& Options) {
  std::string Content = OnOffLine("AUTOSAVEREPORT", Options.AutoSaveReport);
  if (Options.ReportSavePath) Content += OptionLine("AUTOSAVEREPORTTO", *Options.ReportSavePath);
  Content += OnOffLine("DISPLAYSCANFILES", Options.DisplayScnFiles) +
             OnOffLine("REGISTERSYSMENU", Options.RegisterSysMenu);
  for (const std::string& Ext : Options.Ext) Content += OptionLine("EXT", Ext);
  for (const std::string& Path : Options.Path) Content += OptionLine("PATH", Path);
  Content += OnOffLine(ScanArchivesKey, Options.ScanArchives);
  for (const auto& [Limit, Number] : Options.ArchiveLimits)
    Content += OptionLine(Limit->Key, std::to_string(Number));
  for (const std::string& Entry : Options.Exclude) Content += OptionLine(ExcludeKey, Entry);
  return Content;
}

}  // namespace fq
