// The actions on the results rows (delete, move into the quarantine) and the quarantine page's
// (restore, restore into a folder, delete): what they take from a selection, what they ask,
// and the report line and box each result gets.
#include <algorithm>
#include <utility>

#include "MainCore.h"
#include "ShownPath.h"
#include "avReport.h"
#include "fqDirWalk.h"
#include "fqFile.h"

namespace fq::app {

namespace {

// The fixed questions serve a single file; for several files the click handlers build a text with
// the count.
const char* const DeleteQuestion = "Вы уверены что хотите удалить этот файл?";
const char* const DeleteFailedText =
    "Произошла ошибка при удалении файла! Возможно файл занят другим процессом или программой.";
const char* const QuarantineQuestion = "Вы уверены, что хотите поместить этот файл в карантин?";
// How many failures a box names one by one; the report has them all.
constexpr std::size_t ListedFailures = 10;

// Callers add the closing mark themselves: "?" for a question, ":" for the heading of a list.
std::string Counted(const std::string& Text, std::size_t Count) {
  return Text + " (" + std::to_string(Count) + ")";
}

// The selected rows that exist among Count, ascending, each once.
std::vector<std::size_t> ValidRows(const std::vector<int>& Selected, std::size_t Count) {
  std::vector<std::size_t> Valid;
  // The sign is tested before the cast, since a negative int would turn into a huge index. With
  // Count 5, the selection {4, 1, -1, 1, 9} gives {1, 4}.
  for (const int Row : Selected)
    if (Row >= 0 && static_cast<std::size_t>(Row) < Count)
      Valid.push_back(static_cast<std::size_t>(Row));
  std::sort(Valid.begin(), Valid.end());
  // std::unique drops only neighbouring duplicates, so the sort has to come first.
  Valid.erase(std::unique(Valid.begin(), Valid.end()), Valid.end());
  return Valid;
}

// What an action could not do: the file (or entry) as shown, and why.
using TFailures = std::vector<std::pair<std::string, std::string>>;

// "OneFile "PATH": WHY." for one failure; "ManyFiles (N):" and a line per failure for more.
std::string FailureText(const std::string& OneFile, const std::string& ManyFiles,
                        const TFailures& Failed) {
  // Callers pass a list that is not empty; a single failure needs no count and fits on one line.
  if (Failed.size() == 1)
    return OneFile + " \"" + ShownPath(Failed[0].first) + "\": " + Failed[0].second + ".";
  std::string Text = Counted(ManyFiles, Failed.size()) + ":";
  for (std::size_t Index = 0; Index < Failed.size() && Index < ListedFailures; ++Index)
    Text += "\n" + ShownPath(Failed[Index].first) + ": " + Failed[Index].second;
  // With 12 failures the heading says 12, ten are listed and this line adds "и еще 2". The test
  // also keeps the unsigned subtraction from wrapping below zero.
  if (Failed.size() > ListedFailures)
    Text += "\n... и еще " + std::to_string(Failed.size() - ListedFailures) + " (см. отчет)";
  return Text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The results rows.

bool TMainCore::CanDeleteRow(int Row) const {
  // The range test comes first, so Rows is never indexed with a bad row. A row already marked
  // deleted or quarantined no longer has the infected image and is turned down.
  return Row >= 0 && static_cast<std::size_t>(Row) < Rows.size() &&
         Rows[static_cast<std::size_t>(Row)].Image == imgInfected && !Run.Scanning;
}

void TMainCore::DelClick(int Row) {
  // The range is checked before the question, so a row that does not exist ends the call without a
  // box.
  if (Row < 0 || static_cast<std::size_t>(Row) >= Rows.size() || !Ask(DeleteQuestion)) return;
  if (!DeleteRowFile(Rows[static_cast<std::size_t>(Row)].KeptPath)) ShowWarning(DeleteFailedText);
}

std::vector<std::size_t> TMainCore::ActionRows(const std::vector<int>& Selected) const {
  std::vector<std::size_t> Taken = ValidRows(Selected, Rows.size());
  // Rows that are not infected are dropped silently, so a mixed selection still works for the
  // rest. The ascending order from ValidRows is kept.
  std::erase_if(Taken, [this](std::size_t Row) { return Rows[Row].Image != imgInfected; });
  return Taken;
}

bool TMainCore::CanActOnRows(const std::vector<int>& Selected) const {
  return !Run.Scanning && !ActionRows(Selected).empty();
}

// Several detections in one container are rows of one file: it is acted on once.
std::vector<std::size_t> TMainCore::OneRowPerFile(const std::vector<std::size_t>& Taken) const {
  // The lowest row of each file stands for it: if rows 2 and 7 share a path, {2, 5, 7} becomes {2,
  // 5}. QuarantineClick therefore stores the virus name and member of that first row with the
  // file.
  std::vector<std::size_t> First;
  for (const std::size_t Row : Taken)
    if (std::none_of(First.begin(), First.end(),
                     [&](std::size_t Seen) { return Rows[Seen].KeptPath == Rows[Row].KeptPath; }))
      First.push_back(Row);
  return First;
}

void TMainCore::MarkRowsOf(const std::string& Path, int Image) {
  // Goes over all rows, not just the selected ones, because other detections in the same file lose
  // their file too. With the new image ActionRows no longer takes them, so the file is not acted
  // on twice.
  for (std::size_t Row = 0; Row < Rows.size(); ++Row)
    if (Rows[Row].Image == imgInfected && Rows[Row].KeptPath == Path) {
      // The image is set before the view is told, so a view that reads the row during the call
      // finds the new state.
      Rows[Row].Image = Image;
      View.ResultRowChanged(Row);
    }
}

bool TMainCore::DeleteRowFile(std::string Path) {
  // On failure the rows keep their infected image, so the user can try again. The path is a
  // parameter by value, which keeps it usable for the report line after MarkRowsOf has called the
  // view.
  if (!platform::DeleteFile(Path)) {
    AddStampedReportLine(" Ошибка при удалении >>" + LinePath(Path));
    return false;
  }
  MarkRowsOf(Path, imgDeleted);
  AddStampedReportLine(" Удален пользователем >> " + LinePath(Path));
  return true;
}

void TMainCore::DelClick(const std::vector<int>& Selected) {
  // The count is of files, not rows: three detections in one archive lead to the question about a
  // single file.
  const std::vector<std::size_t> Files = OneRowPerFile(ActionRows(Selected));
  if (Run.Scanning || Files.empty()) return;
  const std::size_t Count = Files.size();
  if (!Ask(Count == 1 ? DeleteQuestion
                      : Counted("Вы уверены, что хотите удалить зараженные файлы", Count) + "?"))
    return;
  // A failure does not stop the loop. DeleteRowFile has already put each failed path in the
  // report, so the box needs only the totals, such as "2 из 5".
  std::size_t Failed = 0;
  for (const std::size_t Row : Files)
    if (!DeleteRowFile(Rows[Row].KeptPath)) ++Failed;
  if (Failed == 0) return;
  ShowWarning(Count == 1 ? std::string(DeleteFailedText)
                         : "Не удалось удалить файлы (" + std::to_string(Failed) + " из " +
                               std::to_string(Count) +
                               "). Возможно, они заняты другим процессом или программой; "
                               "какие именно, сказано в отчете.");
}

void TMainCore::QuarantineClick(const std::vector<int>& Selected) {
  const std::vector<std::size_t> Files = OneRowPerFile(ActionRows(Selected));
  if (Run.Scanning || Files.empty()) return;
  if (!Ask(Files.size() == 1
               ? QuarantineQuestion
               : Counted("Вы уверены, что хотите поместить в карантин зараженные файлы",
                         Files.size()) +
                     "?"))
    return;
  // Reached only after the user agrees; one store object serves the whole batch.
  TQuarantine Store(QuarantineFolder());
  TFailures Failed;
  for (const std::size_t Row : Files) {
    // A copy of the row, because its path is still needed after MarkRowsOf has changed Rows and
    // called the view.
    const TResultRow Taken = Rows[Row];
    try {
      // MoveIn reports failure by throwing, so the rows are marked and the success line written
      // only for a file that was really moved in.
      Store.MoveIn(Taken.KeptPath, Taken.VirusName, Taken.Member);
      MarkRowsOf(Taken.KeptPath, imgQuarantined);
      AddStampedReportLine(QuarantinedText(Taken.KeptPath));
    } catch (const EQuarantineError& Error) {
      // Caught inside the loop, so one refused file does not keep the others from being tried; its
      // rows stay infected.
      AddStampedReportLine(std::string(" Ошибка при помещении в карантин: ") + Error.what() +
                           " >> " + LinePath(Taken.KeptPath));
      Failed.emplace_back(LinePath(Taken.KeptPath), Error.what());
    }
  }
  if (!Failed.empty())
    ShowError(FailureText("Не удалось поместить в карантин файл",
                          "Не удалось поместить в карантин файлы", Failed));
}

// ---------------------------------------------------------------------------------------------
// The quarantine page.

std::string TMainCore::QuarantineFolder() const {
  // The parts are joined as they are, so ProgramFolder must already end with a delimiter.
  return ProgramFolder + "Quarantine" + platform::PathDelim;
}

void TMainCore::QuarantineShowBTNClick() {
  if (Run.Scanning) return;
  // The page comes up before the store is read, so a box about a failed read appears after the
  // switch.
  View.ShowPage(TPage::Quarantine);
  RefreshQuarantine();
}

void TMainCore::RefreshQuarantine() {
  // Old rows go first, so a store that cannot be read leaves none of them on the page.
  Quarantined.clear();
  std::string Failure;
  try {
    for (const TQuarantineEntry& Entry : TQuarantine(QuarantineFolder()).List())
      Quarantined.push_back(QuarantineRowOf(Entry));
  } catch (const std::exception& Error) {
    Failure = Error.what();
  }
  // The view is told after a failure too, since the rows were cleared either way. The error box
  // waits until then, so it opens over an up-to-date list.
  View.QuarantineRowsChanged();
  if (!Failure.empty())
    ShowError("Не удалось прочитать карантин \"" + ShownPath(QuarantineFolder()) +
              "\": " + Failure + ".");
}

std::vector<TQuarantineRow> TMainCore::SelectedEntries(const std::vector<int>& Selected,
                                                       bool WholeOnly) const {
  // Returns copies, which stay intact when RefreshQuarantine clears Quarantined. WholeOnly leaves
  // out damaged entries.
  std::vector<TQuarantineRow> Entries;
  for (const std::size_t Row : ValidRows(Selected, Quarantined.size()))
    if (!WholeOnly || !Quarantined[Row].Damaged) Entries.push_back(Quarantined[Row]);
  return Entries;
}

TQuarantineButtons TMainCore::QuarantineButtons(const std::vector<int>& Selected) const {
  TQuarantineButtons Buttons;
  // During a scan the defaults stand and all buttons are off.
  if (Run.Scanning) return Buttons;
  Buttons.Delete = !SelectedEntries(Selected, false).empty();
  // A damaged entry alone enables only Delete; together with a whole one it enables all three, and
  // restoring then skips the damaged one.
  Buttons.Restore = Buttons.RestoreTo = !SelectedEntries(Selected, true).empty();
  return Buttons;
}

void TMainCore::RestoreClick(const std::vector<int>& Selected) {
  // A null folder means each file goes back to its original path.
  RestoreEntries(Selected, nullptr);
}

void TMainCore::RestoreToClick(const std::vector<int>& Selected) {
  // RestoreEntries makes the same checks, but here they keep the folder dialog from opening when
  // there is nothing to restore.
  if (Run.Scanning || SelectedEntries(Selected, true).empty()) return;
  const std::string Folder = View.AskRestoreFolder();
  if (!Folder.empty()) RestoreEntries(Selected, &Folder);
}

void TMainCore::RestoreEntries(const std::vector<int>& Selected, const std::string* Folder) {
  const std::vector<TQuarantineRow> Entries = SelectedEntries(Selected, true);
  if (Run.Scanning || Entries.empty()) return;
  TFailures Failed;
  for (const TQuarantineRow& Row : Entries) {
    std::string Where, Why;
    // There are three outcomes: false is a failure with its reason in Why; true with Where filled
    // is a restored file; true with Where empty means the user declined to replace a file, which
    // is neither reported nor counted as a failure.
    if (!RestoreEntry(Row, Folder, Where, Why)) {
      AddStampedReportLine(" Ошибка при восстановлении из карантина: " + Why + " >> " +
                           Row.OriginalPath);
      Failed.emplace_back(Row.OriginalPath, Why);
    } else if (!Where.empty()) {
      AddStampedReportLine(RestoredText(Where));
    }
  }
  // Runs even when some entries failed, as others may have left the store.
  RefreshQuarantine();
  if (!Failed.empty())
    ShowError(FailureText("Не удалось восстановить из карантина файл",
                          "Не удалось восстановить из карантина файлы", Failed));
}

// The store never overwrites unasked: a file at the destination is replaced only once the user
// agrees, and the store's replacing restore writes it whole before it takes that file's place, so
// a restore that fails leaves the user's file as it was.
bool TMainCore::RestoreEntry(const TQuarantineRow& Row, const std::string* Folder,
                             std::string& Where, std::string& Why) {
  TQuarantine Store(QuarantineFolder());
  const TQuarantineEntry& Entry = Row.Entry;
  try {
    // If the store throws, the assignment does not happen and Where stays empty, which
    // RestoreEntries relies on.
    Where = Folder ? Store.RestoreTo(Entry.Id, *Folder) : Store.Restore(Entry.Id);
    return true;
  } catch (const EQuarantineError& Error) {
    Why = Error.what();
    // Only an occupied destination is worth a question; other faults end the attempt with the
    // store's reason.
    if (Error.Fault != TQuarantineFault::DestinationExists) return false;
  }
  // Rebuilds the path for the folder test and the question: an original "/home/a/x.doc" restored
  // into "/tmp/out" gives "/tmp/out/x.doc". It starts from the entry's raw path, as
  // Row.OriginalPath is altered for display.
  const std::string Destination =
      Folder ? platform::WithTrailingDelim(*Folder) + platform::ExtractFileName(Entry.OriginalPath)
             : Entry.OriginalPath;
  // Why still holds the store's text from the first attempt, and the caller reports that.
  if (platform::DirectoryExists(Destination)) return false;  // a folder is never replaced
  if (!Ask("Файл \"" + ShownPath(LinePath(Destination)) + "\" уже существует. Заменить его?"))
    return true;
  try {
    Where = Folder ? Store.RestoreToReplacing(Entry.Id, *Folder) : Store.RestoreReplacing(Entry.Id);
    return true;
  } catch (const EQuarantineError& Error) {
    // Replaces the "already exists" reason, which the user has by now answered, with what stopped
    // the second attempt.
    Why = Error.what();
    return false;
  }
}

void TMainCore::QuarantineDeleteClick(const std::vector<int>& Selected) {
  // Damaged entries are included, since deleting is the one action left for them.
  const std::vector<TQuarantineRow> Entries = SelectedEntries(Selected, false);
  if (Run.Scanning || Entries.empty()) return;
  const std::string Question = Entries.size() == 1
                                   ? "Удалить файл \"" + ShownPath(Entries[0].Name) +
                                         "\" из карантина? Восстановить его будет невозможно."
                                   : Counted("Удалить из карантина файлы", Entries.size()) +
                                         "? Восстановить их будет невозможно.";
  if (!Ask(Question)) return;
  TQuarantine Store(QuarantineFolder());
  TFailures Failed;
  for (const TQuarantineRow& Row : Entries) {
    // An entry without a recorded path is named by Row.Name, which then holds its id.
    const std::string Shown = Row.OriginalPath.empty() ? Row.Name : Row.OriginalPath;
    try {
      Store.Delete(Row.Entry.Id);
      AddStampedReportLine(" Удален из карантина >> " + Shown);
    } catch (const EQuarantineError& Error) {
      AddStampedReportLine(std::string(" Ошибка при удалении из карантина: ") + Error.what() +
                           " >> " + Shown);
      Failed.emplace_back(Shown, Error.what());
    }
  }
  RefreshQuarantine();
  if (!Failed.empty())
    ShowError(FailureText("Не удалось удалить из карантина файл",
                          "Не удалось удалить из карантина файлы", Failed));
}

}  // namespace fq::app
