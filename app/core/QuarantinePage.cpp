/*
 * Turns an entry of the quarantine store into the one-line texts and the icon the page lists, and
 * keeps the raw entry beside them so later actions can use its id and unaltered path.
 */
#include "QuarantinePage.h"

#include "ImageIndex.h"
#include "avReport.h"
#include "fqDirWalk.h"

namespace fq::app {

TQuarantineRow QuarantineRowOf(const TQuarantineEntry& Entry) {
  TQuarantineRow Row;
  Row.Entry = Entry;
  Row.OriginalPath = LinePath(Entry.OriginalPath);
  // Without a recorded path there is no file name to take.
  Row.Name = Entry.OriginalPath.empty() ? Entry.Id : platform::ExtractFileName(Row.OriginalPath);
  Row.Date = Entry.MovedAt;
  Row.Damaged = Entry.Damaged();
  Row.Image = Row.Damaged ? imgSkipped : imgQuarantined;
  Row.Virus = Row.Damaged ? "Повреждена: " + LinePath(Entry.Damage)
                          : LinePath(DetectionName(Entry.VirusName, Entry.Member));
  return Row;
}

const std::vector<std::string>& QuarantineColumns() {
  static const std::vector<std::string> Columns = {"Имя", "Исходный путь", "Вирус", "Дата"};
  return Columns;
}

}  // namespace fq::app
