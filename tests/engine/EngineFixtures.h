// Helpers shared by the engine tests: signature records and files, a database loaded from
// records, and a recorder of the scan events.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "avEngine.h"
#include "avScanner.h"
#include "avTypes.h"

namespace fq::test {

// A record with the given texts; texts longer than the fields are cut.
TVirusRecord MakeRecord(std::string_view VirName, std::int32_t SignType,
                        std::string_view Signature);
// The 312-byte images of records, one after the other, as a signature file holds them.
std::string SignatureFileBytes(std::initializer_list<TVirusRecord> Records);
// Empties the database and appends Records as the loader would.
void UseDataBase(const std::vector<TVirusRecord>& Records);
// The same in an engine of its own.
void UseDataBase(TAvEngine& Engine, const std::vector<TVirusRecord>& Records);

// The record a signature walk (SignatureWalk, FastSignatureWalk) through the default engine's
// signatures reports for Path, as its index in DataBase, or -1 when none matches; -2 for an
// unreadable file, -3 when the outcome and the record reported disagree.
std::int64_t WalkVerdict(TWalkOutcome (*Walk)(const TSignatureSet&, const std::string&,
                                              const std::function<void(const TVirusRecord&)>&),
                         const std::string& Path);

// The non-folder entries under Dir (ending with '/'), depth first in the order readdir lists
// them: what a walk must visit, without assuming any sorting.
std::vector<std::string> ReaddirOrder(const std::string& Dir);

// Registers all six scan events of Engine and records each as one line:
//   "checked <path> <code>", "found <path> <name>", "error <path> <code> <reason>",
//   "start", "log <text> <kind>", "complete".
// Unregisters them when destroyed.
class EventRecorder {
 public:
  explicit EventRecorder(TAvEngine& Engine = DefaultEngine());
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  std::vector<std::string> Lines;

 private:
  TAvEngine& Engine;
};

}  // namespace fq::test
