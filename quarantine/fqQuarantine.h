// The quarantine: a folder of the program's own (Quarantine/ beside it) that holds infected
// files in a form that cannot run, with a small record of each, for the desktop program and
// fqscan alike.
//
// An entry is two files named by its id: ID.qdata, the file's bytes XOR-ed with a key of the
// entry's own (no program runs it, no scanner finds its virus, no double click opens it), and
// ID.qinfo, its record: UTF-8 "key=value" lines (fqQuarantineRecord.h). A move in goes
//
//   copy (to ID.qdata, flushed) -> verify (read back, MD5) -> record (ID.qinfo) -> remove original
//
// and the record, written whole or not at all, is the commit point: whenever the program is
// killed, the original is still in place, or the entry is whole, or both. A data file without a
// record is what a killed move left: nobody lists it, and List removes it once it is sure no move
// still writes it (the temporary files of a killed writer likewise). A restore writes the file
// out whole before it removes the record, so it never loses the file either.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fq {

// What went wrong, so a caller can act on a kind (ask before overwriting, say) and show the
// Russian text of the error for the rest.
enum class TQuarantineFault {
  SourceUnreadable,        // the file to move in cannot be read
  SourceNotRemovable,      // it was copied but cannot be removed: the copy is taken back
  StoreNotWritable,        // the quarantine folder cannot be made or written
  StoreUnreadable,         // the quarantine folder cannot be listed
  CopyMismatch,            // the copy read back differs from what was read
  NoSuchEntry,             // no entry has this id
  EntryDamaged,            // the entry's record or data is missing, unreadable or altered
  DestinationExists,       // restoring would overwrite a file or folder
  DestinationNotWritable,  // the restore's folder cannot be made or written
};

class EQuarantineError : public std::runtime_error {
 public:
  EQuarantineError(TQuarantineFault Fault, const std::string& Why)
      : std::runtime_error(Why), Fault(Fault) {}
  const TQuarantineFault Fault;
};

struct TQuarantineEntry {
  std::string Id;
  std::string OriginalPath;
  std::uint64_t Size = 0;
  std::string MD5;  // 32 upper-case hex digits of the original bytes
  std::string VirusName;
  std::string Member;   // the member of a container the virus was found in; empty for the file
  std::string MovedAt;  // local time of the move, "YYYY-MM-DD hh:mm:ss"
  std::string Damage;   // why the entry cannot be restored; empty for a whole entry
  bool Damaged() const { return !Damage.empty(); }
};

struct TQuarantineRecord;

// The steps of a move in, in their order; a test stops a move before any of them.
enum class TMoveStep { Copy, Flush, Verify, Record, RemoveOriginal };

class TQuarantine {
 public:
  // The program's own: Quarantine/ beside the executable.
  static std::string ProgramQuarantineDir();

  // Folder need not exist yet: the first move in makes it.
  explicit TQuarantine(std::string Folder);

  const std::string& Folder() const { return Dir; }

  // Every entry, the oldest first; damaged ones with their Damage. Never raises for an entry;
  // raises EQuarantineError (StoreUnreadable) when the folder exists but cannot be listed.
  // Removes first what killed moves left (a data file without its record, a temporary file of a
  // writer that no longer runs), and nothing of a move still under way.
  std::vector<TQuarantineEntry> List() const;
  // Moves the file Path in (for a symbolic link, the file it leads to, whose path is then the
  // original path); returns its entry. Raises EQuarantineError, and then the original is where
  // it was and no entry is left.
  TQuarantineEntry MoveIn(const std::string& Path, const std::string& VirusName,
                          const std::string& Member = {});
  // Writes the entry's file back to its original path (making the folders on the way), or into
  // Folder under its original name; returns where it went and removes the entry. An existing
  // file or folder is never overwritten, also one that appears while the file is written out:
  // DestinationExists. Raises EQuarantineError.
  std::string Restore(const std::string& Id);
  std::string RestoreTo(const std::string& Id, const std::string& Folder);
  // The same, replacing a file at the destination (once the user said so); a folder there is
  // never replaced: DestinationNotWritable.
  std::string RestoreReplacing(const std::string& Id);
  std::string RestoreToReplacing(const std::string& Id, const std::string& Folder);
  // Removes the entry for good, a damaged one too. Raises EQuarantineError (NoSuchEntry).
  void Delete(const std::string& Id);

  // Called before each step of a move in; what it raises ends the move there, as a fault would.
  // For tests of moves cut short.
  using TStepHook = std::function<void(TMoveStep)>;
  void OnMoveStep(TStepHook Hook) { StepHook = std::move(Hook); }
  // Called with the destination just before a restored file takes its place there; for tests of
  // a file that appears there meanwhile.
  using TPlaceHook = std::function<void(const std::string& Destination)>;
  void OnRestorePlace(TPlaceHook Hook) { PlaceHook = std::move(Hook); }

 private:
  std::string DataPath(const std::string& Id) const;
  std::string RecordPath(const std::string& Id) const;
  void Step(TMoveStep Next) const;
  void PrepareFolder() const;
  // Folder empty: to the original path.
  std::string RestoreAt(const std::string& Id, const std::string& Folder, bool Replace);
  std::string WriteBack(const TQuarantineRecord& Record, const std::string& Destination,
                        bool Replace);
  std::vector<std::string> FileNames() const;  // of the files in the folder itself
  void RemoveLeftovers(const std::vector<std::string>& Names) const;
  void RemoveUnrecordedData(const std::string& Id) const;

  std::string Dir;  // ends with the separator
  TStepHook StepHook;
  TPlaceHook PlaceHook;
};

}  // namespace fq
