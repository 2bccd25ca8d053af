// The quarantine page of the main window: the rows it lists for the entries of the program's
// quarantine, its column headers and button captions, and which buttons a selection enables.
// TMainCore holds the rows and acts on the buttons; a face draws them.
#pragma once

#include <string>
#include <vector>

#include "fqQuarantine.h"

namespace fq::app {

// One entry as the page lists it; every text is UTF-8, one line.
struct TQuarantineRow {
  TQuarantineEntry Entry;    // as the store listed it
  std::string Name;          // the file's name (a damaged entry without a record: its id)
  std::string OriginalPath;  // where it was taken from
  std::string Virus;         // "NAME (MEMBER)"; for a damaged entry "Повреждена: REASON"
  std::string Date;          // when it was moved in
  int Image = 0;             // imgQuarantined, or imgSkipped for a damaged entry
  bool Damaged = false;      // it cannot be restored, only deleted
};

TQuarantineRow QuarantineRowOf(const TQuarantineEntry& Entry);

// "Имя", "Исходный путь", "Вирус", "Дата".
const std::vector<std::string>& QuarantineColumns();
inline constexpr const char* TxtRestoreButton = "Восстановить";
inline constexpr const char* TxtRestoreToButton = "Восстановить в...";
inline constexpr const char* TxtQuarantineDeleteButton = "Удалить";
// The title of the folder dialog of "Восстановить в...".
inline constexpr const char* TxtRestoreFolderTitle = "Восстановить в папку";

// The page's buttons a selection enables.
struct TQuarantineButtons {
  bool Restore = false;  // "Восстановить" and "Восстановить в...": a whole entry is selected
  bool RestoreTo = false;
  bool Delete = false;  // "Удалить": any entry is selected
  friend bool operator==(const TQuarantineButtons&, const TQuarantineButtons&) = default;
};

}  // namespace fq::app
