#include "fqExtFilter.h"

#include "avExt.h"
#include "avReport.h"
#include "fqDirWalk.h"
#include "fqFile.h"

namespace fq::cli {

std::vector<std::string> DefaultExtCaptions() {
  return {"*.exe", "*.dll", "*.com", "*.scr", "*.bat"};
}

std::vector<std::string> ReadExtCaptions(const std::string& OptionsFile) {
  // The options file shares the report file's line format, so its reader serves here.
  std::vector<std::string> Captions;
  for (const std::string& Line : ReadReportFile(OptionsFile)) {
    const auto Equal = Line.find('=');
    if (Equal != std::string::npos && Line.compare(0, Equal, "EXT") == 0)
      Captions.push_back(Line.substr(Equal + 1));
  }
  return Captions;
}

void ApplyExtCaptions(const std::vector<std::string>& Captions) {
  ClearUserExt();
  for (const std::string& Caption : Captions) AddUserExt(platform::ExtractFileExt(Caption));
}

}  // namespace fq::cli
