/*
 * Makes a file that refuses deletion and ends a move before a chosen step, all within the test
 * process. The file resists by being read-only. The move ends by an exception from the step
 * callback, so MoveIn unwinds and can undo its work.
 */
#include "QuarantineFixtures.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "TempDir.h"

namespace fq::test {

namespace fs = std::filesystem;

TUndeletableFile::TUndeletableFile(const std::string& Path) : Held(Path) {
  fs::permissions(FsPath(Held),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

TUndeletableFile::~TUndeletableFile() {
  fs::permissions(FsPath(Held), fs::perms::owner_write, fs::perm_options::add);
}

namespace {
struct TEndedHere {};
}  // namespace

bool MoveEndedBefore(const std::string& Folder, const std::string& Path, TMoveStep Step) {
  TQuarantine Store(Folder);
  Store.OnMoveStep([Step](TMoveStep Next) {
    if (Next == Step) throw TEndedHere();
  });
  EXPECT_THROW(Store.MoveIn(Path, "EICAR-Test-File"), TEndedHere);
  // True tells the caller to expect no entry, even for a move ended before RemoveOriginal.
  return true;
}

// A multiple of 4, as Windows process ids are, far beyond those it hands out.
std::string WriterTempOf(const std::string& Name, bool Running) {
  const unsigned long Id = Running ? ::GetCurrentProcessId() : 0x7FFFFFF0ul;
  return Name + "." + std::to_string(Id) + "-0.tmp";
}

}  // namespace fq::test
