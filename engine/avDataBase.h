// The signature database: every ".av" file under the database folder, loaded in walk order
// into one array that is read-only once start-up is over.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "avTypes.h"
#include "fqMemory.h"

namespace fq {

struct TStreamDB {
  std::int32_t LastIndex = 0;  // index of the last record appended
  // Load order; 105,000 records take 32 MB, hence the large-block allocator.
  std::vector<TVirusRecord, platform::LargeAllocator<TVirusRecord>> Records;
};

extern TStreamDB DataBase;
extern std::int32_t RecordCount;

// A signature file that cannot be opened, read or held in memory; what() names the file and
// says why.
class EDataBaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Loads every ".av" file (extension compared without ASCII case) under Dir, which ends with
// '/', depth first in listing order. A missing folder loads nothing and is no error. Raises
// EDataBaseError at the first file that fails; records loaded before it stay.
void LoadDataBaseDir(const std::string& Dir);
// Appends the whole 312-byte records of one file; bytes after the last whole record are ignored.
// A file whose records would take RecordCount past 2147483647, or that does not fit in memory,
// raises EDataBaseError before any of its records is read.
void LoadDataBaseFile(const std::string& FileName);
// Sets LastIndex and stores a copy at index RecordCount; the caller then increments RecordCount.
void AddVirusRecord(const TVirusRecord& Rec);

// Empties the database. The program never does; tests and tools that load another database do.
void ClearDataBase();
// Changes whenever the database changes, so that what is derived from it knows to rebuild.
std::uint64_t DataBaseGeneration();

// Reads the records of one signature file without touching DataBase (fqsig list, tests).
std::vector<TVirusRecord> ReadSignatureFile(const std::string& FileName);

}  // namespace fq
