// The options dialog's tab of signature sets, as both faces show it: its captions, and what it
// shows and enables (TMainCore::SignatureSetView decides it; the faces only draw it).
#pragma once

#include <string>

namespace fq::app {

inline constexpr const char* SignatureSetsTabCaption = "Базы сигнатур";
inline constexpr const char* UpdateSignaturesCaption = "Обновить базы из файла...";
inline constexpr const char* RollBackSignaturesCaption = "Вернуть прежние базы";
// The single file type of the dialog that picks a bundle.
inline constexpr const char* BundleFileTypeName = "Пакет баз FerroQuill";
inline constexpr const char* BundleFilePattern = "*.fqb";

struct TSignatureSetView {
  std::string Text;          // the set in use and the previous one, a line each
  bool CanUpdate = false;    // "Обновить базы из файла...": no scan runs
  bool CanRollBack = false;  // "Вернуть прежние базы": no scan runs, and a previous set exists
  bool operator==(const TSignatureSetView&) const = default;
};

}  // namespace fq::app
