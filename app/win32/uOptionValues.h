// Stand-in for the core's option values until the core is merged.
#pragma once

#include <string>
#include <vector>

namespace fq::app {

struct TPathEntry {
  std::string Caption;
  int Image = 4;
};

struct TModuleInfo {
  std::string Name;
  std::string Path;
  std::string Autor;
  std::string Info;
  // The name with the file part of Path in brackets: Name "Mail" and Path "C:\Plug\mail.dll" give
  // "Mail (mail.dll)". The colon also cuts "C:mail.dll"; a path with neither separator is shown
  // whole.
  std::string Caption() const {
    const auto Cut = Path.find_last_of("\\:");
    return Name + " (" + (Cut == std::string::npos ? Path : Path.substr(Cut + 1)) + ")";
  }
};

struct TOptions {
  bool DisplayScnFiles = false;
  bool AutoSaveReport = false;
  bool RegisterSysMenu = false;
  std::string ReportSavePath = "FQReport.Log";
  std::vector<std::string> Ext{"*.exe", "*.dll", "*.com", "*.scr", "*.bat"};
  std::vector<TPathEntry> Paths;
  std::vector<TModuleInfo> Modules;
};

}  // namespace fq::app
