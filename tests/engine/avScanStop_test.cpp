// A stop request seen by the file and folder scans of a scanner thread: after it, no event
// and no plug-in call, and the walk ends at its next check point.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "EngineFixtures.h"
#include "TempDir.h"
#include "avDataBase.h"
#include "avExt.h"
#include "avEngine.h"
#include "avScanner.h"

namespace fq {
namespace {

using namespace std::chrono_literals;

// Each case scans with an engine of its own, so nothing it sets reaches another case.
class ScanStop : public testing::Test {
 protected:
  void SetUp() override {
    Scanner->ScanMode = 1;
    Scanner->DirPath = Dir.Path();
  }
  void Run() {
    Scanner->Resume();
    ASSERT_TRUE(Scanner->WaitFor(20s));
  }
  // Notes each checked file and the completion; the first checked file presses Stop.
  void StopAtTheFirstCheckedFile() {
    TScanEvents Events;
    Events.FileChecked = [&](const std::string& Path, int) {
      Seen.push_back("checked " + Path);
      Scanner->RequestStop();
    };
    Events.ScanComplete = [&] { Seen.push_back("complete"); };
    Engine.SetScanEvents(Events);
  }
  // Written by the scanner thread, read after it has ended.
  std::vector<std::string> Seen;
  TAvEngine Engine;
  std::shared_ptr<TAvScanner> Scanner = TAvScanner::Create(Engine);
  test::TempDir Dir;
};

TEST_F(ScanStop, AFolderWalkEndsAtTheNextEntryAndRaisesNothingMore) {
  for (int K = 0; K < 5; ++K) Dir.Write("sub" + std::to_string(K) + "/f.exe", "x");
  Engine.ExtLists().AddUserExt(".exe");
  TPluginStages Stages;
  Stages.OfferPass = [&](const std::string& Path) {
    Seen.push_back("offer " + Path);
    return true;
  };
  Engine.SetPluginStages(Stages);
  StopAtTheFirstCheckedFile();
  Run();
  ASSERT_EQ(Seen.size(), 2u) << testing::PrintToString(Seen);
  EXPECT_EQ(Seen[0].substr(6), Seen[1].substr(8));  // one file offered and checked, no more
}

TEST_F(ScanStop, AStopDuringAFileDropsItsEventsNoticeAndNestedScans) {
  const std::string First = Dir.Write("a.exe", "x");
  const std::string Nested = Dir.Write("nested.bin", "x");
  Engine.ExtLists().AddUserExt(".exe");
  test::UseDataBase(Engine, {test::MakeRecord("Pat", 1, "78")});
  TPluginStages Stages;
  Stages.OfferPass = [&](const std::string& Path) {
    Seen.push_back("offer " + Path);
    Scanner->RequestStop();  // pressed while the file is being offered
    Engine.ScanFile(Nested);  // a nested scan asked for by the plug-in
    return true;
  };
  Stages.DetectionNotice = [&](const std::string& Path) { Seen.push_back("notice " + Path); };
  Engine.SetPluginStages(Stages);
  test::EventRecorder Events(Engine);
  Run();
  EXPECT_EQ(Seen, std::vector<std::string>{"offer " + First});
  EXPECT_TRUE(Events.Lines.empty()) << testing::PrintToString(Events.Lines);
}

TEST_F(ScanStop, AFolderScanOnManyThreadsRaisesNothingAfterTheStop) {
  for (int K = 0; K < 300; ++K)
    Dir.Write("d" + std::to_string(K % 9) + "/f" + std::to_string(K) + ".exe", "x");
  Engine.ExtLists().AddUserExt(".exe");
  Engine.SetScanThreads(4);
  StopAtTheFirstCheckedFile();
  Run();
  ASSERT_EQ(Seen.size(), 1u) << testing::PrintToString(Seen);
  EXPECT_EQ(Seen[0], "checked " + test::ReaddirOrder(Dir.Path()).front());
}

}  // namespace
}  // namespace fq
