/*
 * Ends a change at the chosen step with an exception from its step callback, so the stack unwinds
 * within the test process.
 */
#include "BundleFixtures.h"

#include <gtest/gtest.h>

namespace fq::test {
namespace {
struct TEndedHere {};
}  // namespace

void ChangeEndedBefore(bundle::TSignatureFolder Folder, bundle::TChangeStep Step,
                       const std::function<void(bundle::TSignatureFolder&)>& Change) {
  Folder.OnStep([Step](bundle::TChangeStep Next) {
    if (Next == Step) throw TEndedHere();
  });
  EXPECT_THROW(Change(Folder), TEndedHere);
}

}  // namespace fq::test
