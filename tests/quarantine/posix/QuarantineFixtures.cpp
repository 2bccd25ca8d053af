/*
 * Sets up two failures for the quarantine tests: a file that refuses deletion, and a move cut off
 * before a chosen step. The first takes write permission from the file's folder. The second runs
 * the move in a forked child that exits at the step.
 */
#include "QuarantineFixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace fq::test {

TUndeletableFile::TUndeletableFile(const std::string& Path)
    : Held(Path.substr(0, Path.find_last_of('/'))) {
  ::chmod(Held.c_str(), 0555);
  Rights.emplace();
  // The check uses the effective ids, since those decide whether a file can be unlinked.
  if (::faccessat(AT_FDCWD, Held.c_str(), W_OK, AT_EACCESS) == 0)
    Why = "running as root, and the right to write any folder cannot be dropped";
}

TUndeletableFile::~TUndeletableFile() {
  Rights.reset();
  ::chmod(Held.c_str(), 0755);
}

bool MoveEndedBefore(const std::string& Folder, const std::string& Path, TMoveStep Step) {
  const pid_t Child = ::fork();
  EXPECT_GE(Child, 0);
  if (Child == 0) {
    try {
      TQuarantine Store(Folder);
      Store.OnMoveStep([Step](TMoveStep Next) {
        // _Exit skips destructors and handlers, so the store cleans up nothing, as after a kill.
        if (Next == Step) std::_Exit(0);
      });
      Store.MoveIn(Path, "EICAR-Test-File");
    } catch (...) {
    }
    std::_Exit(1);  // the move was not ended where it should
  }
  int Status = 0;
  EXPECT_EQ(::waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0)
      << "the move failed before it reached its step";
  return false;
}

// Beyond the largest process id Linux hands out (2^22).
std::string WriterTempOf(const std::string& Name, bool Running) {
  return Name + ".tmp" + std::to_string(Running ? ::getpid() : 2147483632) + "-0";
}

}  // namespace fq::test
