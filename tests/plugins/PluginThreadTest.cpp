// Scanner threads with plug-ins: stopping (also during a wait), ending a wait from another
// thread, and scans that plug-ins ask for while another runs or while modules still load.
#include <thread>

#include "PluginHarness.h"

namespace fq::test {
namespace {

using TThreadTest = TPluginHostTest;
using TLines = std::vector<std::string>;
using TState = TAvScanner::TState;

std::size_t CountOf(const TLines& Lines, const std::string& Line) {
  return static_cast<std::size_t>(std::count(Lines.begin(), Lines.end(), Line));
}

TEST_F(TThreadTest, StopInTheMiddleOfATreeRaisesNothingMore) {
  TPluginScript& A = AddPlugin("A.so");
  for (const char* Name : {"a/1.txt", "b/2.txt", "3.txt", "c/d/4.txt", "5.txt", "6.txt"})
    CleanFile(Name);
  int Offers = 0;
  A.ScanFile = [&Offers](const std::string&) {
    if (++Offers == 3) AvScanner.Get()->RequestStop();  // as the user's stop button
    return 0;
  };
  LoadInOrder();
  auto Scanner = RunScanner(1, ScanDir());
  EXPECT_EQ(Scanner->State(), TState::Stopped);
  const TLines Got = Lines();
  ASSERT_FALSE(Got.empty());
  // The third offer is the last thing that happened: its file gets no event, no file follows,
  // and there is no OnScanComplete.
  EXPECT_TRUE(Got.back().starts_with("A:offer ")) << Got.back();
  EXPECT_EQ(Offers, 3);
  EXPECT_EQ(Got.size(), 1 + 3 + 2u);  // init, three offers, two checked files
}

TEST_F(TThreadTest, StopEndsAWaitThatNoPlugInEnds) {
  TPluginScript& A = AddPlugin("A.so");
  A.ScanFile = [](const std::string&) { return PlugResultWait; };  // and never ExitWaitForPlugin
  LoadInOrder();
  auto Scanner = StartScanner(0, CleanFile("f.txt"));
  ASSERT_TRUE(Journal.WaitForLine("A:offer f.txt"));
  Scanner->RequestStop();
  ASSERT_TRUE(Scanner->WaitFor(ScanTimeout));
  EXPECT_EQ(Scanner->State(), TState::Stopped);
  EXPECT_EQ(Lines(), (TLines{"A:init", "A:offer f.txt"}));
  EXPECT_FALSE(WaitingForPlugin);
}

TEST_F(TThreadTest, ExitWaitForPluginFromAnotherThreadEndsTheWait) {
  TPluginScript& A = AddPlugin("A.so");
  A.ScanFile = [](const std::string&) { return PlugResultWaitSkip; };
  LoadInOrder();
  auto Scanner = StartScanner(0, CleanFile("f.txt"));
  ASSERT_TRUE(Journal.WaitForLine("A:offer f.txt"));
  std::thread([&] { A.Host->ExitWaitForPlugin(); }).join();  // the plug-in's worker is done
  ASSERT_TRUE(Scanner->WaitFor(ScanTimeout));
  EXPECT_EQ(Lines(), (TLines{"A:init", "A:offer f.txt", "complete"}));  // 1104: passed over
}

TEST_F(TThreadTest, ExitWaitForPluginWithoutAWaitChangesNothing) {
  TPluginScript& A = AddPlugin("A.so");
  LoadInOrder();
  A.Host->ExitWaitForPlugin();
  EXPECT_FALSE(WaitingForPlugin);
  RunScanner(0, CleanFile("f.txt"));
  EXPECT_EQ(Lines(), (TLines{"A:init", "A:offer f.txt", "checked f.txt", "complete"}));
}

TEST_F(TThreadTest, ScanAskedForDuringAScanStartsWhenItHasEnded) {
  TPluginScript& A = AddPlugin("A.so");
  const std::string Second = CleanFile("second.txt");
  A.ScanFile = [&](const std::string& Path) {
    if (Path.ends_with("first.txt")) {
      A.Host->ScanFile(Second.c_str());
      A.Host->ScanFile(nullptr);  // nothing
      Journal.Add("asked");
    }
    return 0;
  };
  TPluginScript& Init = AddPlugin("I.so");
  Init.Type = PlugTypeScanInit;
  LoadInOrder();
  auto First = StartScanner(0, CleanFile("first.txt"), false);
  ASSERT_TRUE(Journal.WaitUntil([](const TLines& L) { return CountOf(L, "complete") == 2; }));
  EXPECT_EQ(Lines(), (TLines{"A:init", "I:init", "A:offer first.txt", "asked", "checked first.txt",
                             "complete", "start", "I:initonscan", "A:offer second.txt",
                             "checked second.txt", "complete"}));
  auto SecondScanner = AvScanner.Get();
  EXPECT_NE(SecondScanner, First);
  EXPECT_TRUE(SecondScanner->InitPlugins);
  EXPECT_TRUE(SecondScanner->WaitFor(ScanTimeout));
}

TEST_F(TThreadTest, ScanAskedForWhileModulesLoadStartsAfterLoading) {
  const std::string Target = CleanFile("f.txt");
  TPluginScript& A = AddPlugin("A.so");
  A.Init = [&] { A.Host->ScanFile(Target.c_str()); };
  AddPlugin("B.so");
  LoadPlugins();
  ASSERT_TRUE(Journal.WaitForLine("complete"));
  TLines Got = Lines();
  Got.pop_back();
  // Both modules are loaded before the scan starts, so both are offered the file.
  ASSERT_EQ(Got.size(), 6u);
  EXPECT_TRUE(Got[0].ends_with(":init") && Got[1].ends_with(":init"));
  EXPECT_EQ(TLines(Got.begin() + 2, Got.end()),
            (TLines{"start", Got[0] == "A:init" ? "A:offer f.txt" : "B:offer f.txt",
                    Got[0] == "A:init" ? "B:offer f.txt" : "A:offer f.txt", "checked f.txt"}));
  EXPECT_TRUE(AvScanner.Get()->WaitFor(ScanTimeout));
}

TEST_F(TThreadTest, HostFunctionsWorkFromAPlugInsOwnThread) {
  TPluginScript& A = AddPlugin("A.so");
  LoadInOrder();
  const std::string Infected = InfectedFile("dir/x.dat");
  std::thread([&] {
    const FqTestHostApi& Host = *A.Host;
    Host.OnAddToLogString("from a thread");
    Host.AddToExtList(".dat");
    Host.ScanFileInThread(Infected.c_str());
    Host.ScanDirInThread((ScanDir() + "dir").c_str());
    Host.ScanDir((ScanDir() + "dir").c_str());  // a threaded scan, started at once
  }).join();
  ASSERT_TRUE(Journal.WaitForLine("complete"));
  EXPECT_EQ(Lines(),
            (TLines{"A:init", "log from a thread 1", "A:offer x.dat", "found x.dat Test.Marker",
                    "A:infected x.dat", "A:offer x.dat", "found x.dat Test.Marker",
                    "A:infected x.dat", "start", "A:offer x.dat", "found x.dat Test.Marker",
                    "A:infected x.dat", "complete"}));
  EXPECT_EQ(AvScanner.Get()->DirPath, Dir.In("scan/dir/"));
}

TEST_F(TThreadTest, OnScanStartStartsTheStartUpScannerOnce) {
  TPluginScript& A = AddPlugin("A.so");
  A.Type = 7;
  LoadInOrder();
  auto StartUp = TAvScanner::Create();  // no target, as made at start-up
  AvScanner.Set(StartUp);
  A.Host->OnScanStart();
  ASSERT_TRUE(StartUp->WaitFor(ScanTimeout));
  A.Host->OnScanStart();  // a scanner runs once: the second start is ignored
  ASSERT_TRUE(StartUp->WaitFor(ScanTimeout));
  EXPECT_EQ(Lines(), (TLines{"A:init", "start", "readerror  1", "complete", "start"}));
  EXPECT_EQ(StartUp->State(), TState::Completed);
}

}  // namespace
}  // namespace fq::test
