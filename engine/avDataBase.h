// The signature database: every ".av" file under the database folder, loaded in name order
// into one array per engine; a scan keeps the set of records it started with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "avSignatures.h"
#include "avTypes.h"
#include "fqFile.h"

namespace fq {

// A record that no maker of signature files writes: a name length byte over 51, a kind other
// than 0 and 1, or a kind-1 pattern text that is empty or holds a character other than a hex
// digit. (A signature length byte cannot pass 255.) Such a record loads all the same, as every
// record does, but a file of them is damaged or no signature file at all.
bool CannotBeValid(const TVirusRecord& Rec);

// A signature file that held records that cannot be valid: how many, of how many it held.
struct TInvalidRecords {
  std::string FileName;
  std::uint64_t Invalid = 0;
  std::uint64_t Records = 0;
};

// The records one engine loads, in load order, kept compactly (TRecordStore), and the signature
// set its scans use. The set shares the records instead of copying them: loading appends in
// place while no scan holds the set, and to a copy of the records while one does, so a scan
// never sees them change.
class TSignatureDataBase {
 public:
  TSignatureDataBase();

  // As LoadDataBaseDir and LoadDataBaseFile below, into this database.
  void LoadDir(const std::string& Dir);
  void LoadFile(const std::string& FileName);
  void Add(const TVirusRecord& Rec);
  // Makes the records Index + 1 long (zeroed records added, the records after Index dropped) and
  // stores Rec last: AddVirusRecord's store at RecordCount.
  void StoreRecord(std::int32_t Index, const TVirusRecord& Rec);
  void Clear();

  std::int32_t Count() const;
  // The files loaded since the last Clear that held records that cannot be valid, in load order.
  std::vector<TInvalidRecords> InvalidRecords() const;
  // The records, valid until the next change.
  TRecordView Records() const;
  // The set of the first Count records (all when there are fewer), built once per change.
  std::shared_ptr<const TSignatureSet> Signatures(std::int32_t Count) const;

 private:
  // The records, copied first when a set built from them is still held elsewhere.
  TRecordStore& Writable();

  mutable std::mutex Lock;
  std::shared_ptr<TRecordStore> Stored;
  mutable std::shared_ptr<const TSignatureSet> Built;  // dropped at every change
  std::vector<TInvalidRecords> Invalid;
};

// The default engine's database as the loader procedures see it: a view of its records, each
// given back whole when indexed.
struct TStreamDB {
  std::int32_t LastIndex = 0;  // index of the last record appended
  TRecordView Records;         // load order; valid until the next load
};

extern TStreamDB DataBase;
extern std::int32_t RecordCount;

// A signature file that cannot be opened, read or held in memory; what() names the file and
// says why. When the file system refused it, Problem holds its answer (ProblemWords words it).
class EDataBaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  EDataBaseError(const std::string& Message, std::string File, platform::OpenFailure Refusal)
      : std::runtime_error(Message), FileName(std::move(File)), Problem(std::move(Refusal)) {}

  std::string FileName;
  std::optional<platform::OpenFailure> Problem;
};

// Calls Load for every ".av" file (extension compared without ASCII case) under Dir, depth
// first, each folder's entries in name order as NTFS lists them (fqDirWalk.h), so that one
// folder of signature files loads in one order, and gives the same verdicts, on every system.
void ForEachSignatureFile(const std::string& Dir,
                          const std::function<void(const std::string&)>& Load);
// Loads every ".av" file under Dir, which ends with '/', in the order of ForEachSignatureFile.
// A missing folder loads nothing and is no error. Raises EDataBaseError at the first file that
// fails; records loaded before it stay.
void LoadDataBaseDir(const std::string& Dir);
// Appends the whole 312-byte records of one file; bytes after the last whole record are ignored.
// A file whose records would take RecordCount past 2147483647, or whose offsets and smallest
// entries do not fit in memory, raises EDataBaseError before any of its records is read.
void LoadDataBaseFile(const std::string& FileName);
// Sets LastIndex and stores a copy at index RecordCount; the caller then increments RecordCount.
void AddVirusRecord(const TVirusRecord& Rec);

// Empties the database. The program never does; tests and tools that load another database do.
void ClearDataBase();

// The set of the first RecordCount records of DataBase, built anew when the database has
// changed since.
std::shared_ptr<const TSignatureSet> LoadedSignatures();

// Reads the records of one signature file without touching DataBase (fqsig list, tests).
std::vector<TVirusRecord> ReadSignatureFile(const std::string& FileName);

}  // namespace fq
