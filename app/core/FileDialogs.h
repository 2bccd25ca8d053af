// The texts of the program's file dialogs, once for both faces; each face writes the file type
// in its toolkit's filter form.
#pragma once

#include <string>

#include "SignatureSets.h"

namespace fq::app {

struct TFileType {
  const char* Name;     // "FerroQuill AV отчет"
  const char* Pattern;  // "*.log"
};

struct TSaveDialog {
  const char* ProposedName;  // without its extension
  TFileType Type;
};

// The results file of "Сохранить отчет" and the report file of the options' automatic save.
inline constexpr TSaveDialog ReportSaveDialog{"FQA Report", {"FerroQuill AV отчет", "*.log"}};
// The signature bundles of "Обновить базы из файла...".
inline constexpr TFileType BundleFileType{BundleFileTypeName, BundleFilePattern};

// The extension a name typed without one gets: the pattern's text after its last dot ("log").
inline std::string DefaultExtension(const TFileType& Type) {
  const std::string Pattern = Type.Pattern;
  return Pattern.substr(Pattern.rfind('.') + 1);
}

}  // namespace fq::app
