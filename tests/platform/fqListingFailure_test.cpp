// The folder walk on Linux when a listing fails part of the way, as a damaged folder or a lost
// network share makes it: the entries listed before the failure are walked, and the folder is
// told to the visitor as not listed, never taken as walked whole.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "TempDir.h"
#include "fqDirWalk.h"
#include "fqFile.h"

// The test is linked with --wrap=readdir: every listing call of the walk passes through here,
// and the one after FailAfter successful calls fails with EIO.
extern "C" dirent* __real_readdir(DIR* Listing);
namespace {
std::atomic<int> FailAfter{-1};  // successful calls left before the failing one; -1: none fails
}
extern "C" dirent* __wrap_readdir(DIR* Listing) {
  if (FailAfter.load() == 0) {
    FailAfter = -1;
    errno = EIO;
    return nullptr;
  }
  if (FailAfter.load() > 0) --FailAfter;
  return __real_readdir(Listing);
}

namespace fq::platform {
namespace {

TEST(WalkTreeListingFailure, TheEntriesListedAreWalkedAndTheFolderIsTold) {
  test::TempDir Dir;
  constexpr int Files = 10;
  for (int K = 0; K < Files; ++K) Dir.Write("folder/f" + std::to_string(K), "x");
  const std::string Folder = Dir.Path() + "folder" + PathDelim;
  for (const bool NameOrder : {false, true}) {
    SCOPED_TRACE(NameOrder ? "in name order" : "in the system's order");
    std::vector<std::string> Walked, Told;
    std::vector<OpenProblem> Problems;
    WalkVisitor Visitor;
    Visitor.NameOrder = NameOrder;
    Visitor.OnFile = [&](const WalkEntry& Entry) { Walked.push_back(Entry.Path); };
    Visitor.OnFolderError = [&](const std::string& Path, const OpenFailure& Reason) {
      Told.push_back(Path + " " + Reason.Words);
      Problems.push_back(Reason.Kind);
    };
    FailAfter = 6;  // ".", "..", and four files at most
    WalkTree(Folder, Visitor);
    EXPECT_EQ(Told, std::vector<std::string>{Folder + " Input/output error"});
    EXPECT_EQ(Problems, std::vector<OpenProblem>{OpenProblem::DeviceError});
    EXPECT_GE(Walked.size(), 4u);
    EXPECT_LT(Walked.size(), std::size_t(Files));

    // The same folder listed to its end: every file, and nothing told.
    Walked.clear();
    Told.clear();
    WalkTree(Folder, Visitor);
    EXPECT_EQ(Walked.size(), std::size_t(Files));
    EXPECT_EQ(Told, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace fq::platform
