/*
 * Forks a child that runs the change and leaves through _Exit at the chosen step, so no destructor
 * or exit handler tidies up what the change had done by then.
 */
#include "BundleFixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace fq::test {

void ChangeEndedBefore(bundle::TSignatureFolder Folder, bundle::TChangeStep Step,
                       const std::function<void(bundle::TSignatureFolder&)>& Change) {
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    try {
      Folder.OnStep([Step](bundle::TChangeStep Next) {
        if (Next == Step) std::_Exit(0);
      });
      Change(Folder);
    } catch (...) {
    }
    // Also keeps the child from returning into the test runner.
    std::_Exit(1);  // the change was not ended where it should
  }
  int Status = 0;
  EXPECT_EQ(::waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0)
      << "the change failed before it reached its step";
}

}  // namespace fq::test
