// What the quarantine tests do differently on each system: keep a file from being removed, end
// a move in before one of its steps as a killed program would, and name a writer's temporary file.
#pragma once

#include <optional>
#include <string>

#include "HeldFiles.h"
#include "fqQuarantine.h"

namespace fq::test {

// Keeps the file Path from being removed while this object lives: on Linux its folder is closed
// for writing (with root's right to pass over that dropped in this thread); on Windows the
// file is read-only. Refused() says why that cannot be done here, or is empty.
class TUndeletableFile {
 public:
  explicit TUndeletableFile(const std::string& Path);
  ~TUndeletableFile();
  TUndeletableFile(const TUndeletableFile&) = delete;
  TUndeletableFile& operator=(const TUndeletableFile&) = delete;

  const std::string& Refused() const { return Why; }

 private:
  std::string Held;  // the folder closed on Linux, the file made read-only on Windows
  std::string Why;
  std::optional<TWithoutRootRights> Rights;
};

// Moves Path into the quarantine at Folder and ends the move before Step: on Linux a child
// process does it and is ended there at once, as a killed program is (no clean-up runs); on
// Windows the move is abandoned there by the store's step hook, and the store takes back what it
// wrote. Returns whether it did so.
bool MoveEndedBefore(const std::string& Folder, const std::string& Path, TMoveStep Step);

// The name of the temporary file an AtomicFileWriter of the file Name makes: of this process
// (Running), or of a process that no longer runs.
std::string WriterTempOf(const std::string& Name, bool Running);

}  // namespace fq::test
