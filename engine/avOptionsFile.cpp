#include "avOptionsFile.h"

#include "fqCodePage.h"
#include "fqFile.h"

namespace fq {
namespace {

std::string DecodeValue(const std::string& Raw) {
  return platform::IsValidUtf8(Raw) ? Raw : platform::Cp1251ToUtf8(Raw);
}

}  // namespace

std::string OptionKey(const std::string& Line) {
  const auto Eq = Line.find('=');
  return Eq == std::string::npos ? std::string() : Line.substr(0, Eq);
}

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
    if (Key == "EXT")
      Options.Ext.push_back(Value);
    else if (Key == "PATH")
      Options.Path.push_back(Value);
    else if (Key == "AUTOSAVEREPORT")
      Options.AutoSaveReport = Value == "ON";
    else if (Key == "DISPLAYSCANFILES")
      Options.DisplayScnFiles = Value == "ON";
    else if (Key == "REGISTERSYSMENU")
      Options.RegisterSysMenu = Value == "ON";
    else if (Key == "AUTOSAVEREPORTTO")
      Options.ReportSavePath = Value;
  }
  return Options;
}

}  // namespace fq
