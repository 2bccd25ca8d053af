// Stand-in for the core's option values until the core is merged.
#pragma once

#include <string>
#include <vector>

namespace fq::app::win32 {

struct TUserFolder {
  std::string Caption;
  int Image = 4;
};

struct TOptionValues {
  bool DisplayScnFiles = false;
  bool AutoSaveReport = false;
  bool RegisterSysMenu = false;
  std::string ReportSavePath = "FQReport.Log";
  std::vector<std::string> Ext{"*.exe", "*.dll", "*.com", "*.scr", "*.bat"};
  std::vector<TUserFolder> Path;
};

struct TModuleInfo {
  std::string Name;
  std::string Path;
  std::string Autor;
  std::string Info;
};

}  // namespace fq::app::win32
