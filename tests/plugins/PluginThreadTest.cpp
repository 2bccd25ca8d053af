// Scanner threads with plug-ins: stopping (also during a wait), ending a wait from another
// thread, and scans that plug-ins ask for while another runs or while modules still load.
#include <atomic>
#include <thread>

#include "PluginHarness.h"
#include "avScanRequests.h"
#include "fqFile.h"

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
  A.ScanFile = [this, &Offers](const std::string&) {
    if (++Offers == 3) Engine.Scanner().Get()->RequestStop();  // as the user's stop button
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

// A plug-in that ends its waits (it said so in InitApiPlug) but forgets one: only Stop ends it.
TEST_F(TThreadTest, StopEndsAWaitThatThePlugInNeverEnds) {
  TPluginScript& A = AddPlugin("A.so");
  A.Init = [&A] { A.Host->ExitWaitForPlugin(); };
  A.ScanFile = [](const std::string&) { return PlugResultWait; };  // and never ExitWaitForPlugin
  LoadInOrder();
  auto Scanner = StartScanner(0, CleanFile("f.txt"));
  ASSERT_TRUE(Journal.WaitForLine("A:offer f.txt"));
  Scanner->RequestStop();
  ASSERT_TRUE(Scanner->WaitFor(ScanTimeout));
  EXPECT_EQ(Scanner->State(), TState::Stopped);
  EXPECT_EQ(Lines(), (TLines{"A:init", "A:offer f.txt"}));
  EXPECT_FALSE(Host.WaitingForPlugin());
}

// The scanner names the plug-in whose call it is inside, so a user can be told what holds a
// stopped scan: a nested call names its own plug-in and gives the outer one back; once the call
// has returned, nothing is named.
TEST_F(TThreadTest, TheScannerNamesThePlugInWhoseCallHoldsIt) {
  TPluginScript& A = AddPlugin("A.so");
  TPluginScript& B = AddPlugin("B.so");
  A.Name = "Slow";
  B.Name = "";
  const std::string Inner = CleanFile("inner.txt");
  std::atomic<bool> Holding{false}, Release{false};
  std::string InB, AfterNested;
  A.ScanFile = [&](const std::string& Path) {
    if (Path != Inner) {
      A.Host->ScanFileInThread(Inner.c_str());
      AfterNested = Engine.Scanner().Get()->PluginInCall();
      Holding = true;
      while (!Release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
  };
  B.ScanFile = [&](const std::string& Path) {
    if (Path == Inner) InB = Engine.Scanner().Get()->PluginInCall();
    return 0;
  };
  LoadInOrder();
  auto Scanner = StartScanner(0, CleanFile("outer.txt"));
  for (int Tick = 0; Tick < 6000 && !Holding; ++Tick)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(Holding);
  Scanner->RequestStop();  // a stop does not end a call in progress
  EXPECT_TRUE(Scanner->PluginInCall().starts_with("Slow (A.")) << Scanner->PluginInCall();
  Release = true;
  ASSERT_TRUE(Scanner->WaitFor(ScanTimeout));
  EXPECT_TRUE(InB.starts_with("B.")) << InB;  // no name: the module file alone
  EXPECT_EQ(CountOf(Lines(), "B:offer inner.txt"), 1u);
  EXPECT_TRUE(AfterNested.starts_with("Slow (A.")) << AfterNested;
  EXPECT_EQ(Scanner->PluginInCall(), "");
}

TEST_F(TThreadTest, ExitWaitForPluginFromAnotherThreadEndsTheWait) {
  TPluginScript& A = AddPlugin("A.so");
  A.Init = [&A] { A.Host->ExitWaitForPlugin(); };  // this plug-in ends its waits
  A.ScanFile = [](const std::string&) { return PlugResultWaitSkip; };
  LoadInOrder();
  auto Scanner = StartScanner(0, CleanFile("f.txt"));
  ASSERT_TRUE(Journal.WaitForLine("A:offer f.txt"));
  EXPECT_EQ(Scanner->State(), TState::Running);
  EXPECT_TRUE(Host.WaitingForPlugin());
  std::thread([&] { A.Host->ExitWaitForPlugin(); }).join();  // the plug-in's worker is done
  ASSERT_TRUE(Scanner->WaitFor(ScanTimeout));
  EXPECT_EQ(Lines(), (TLines{"A:init", "A:offer f.txt", "complete"}));  // 1104: passed over
}

// A scan the plug-in runs on its own thread while the scanner waits for it has a wait of its
// own: offering its file does not end the scanner's wait; only ExitWaitForPlugin does.
TEST_F(TThreadTest, AScanOnAPlugInsThreadLeavesTheScannersWaitAlone) {
  TPluginScript& A = AddPlugin("A.so");
  A.Init = [&A] { A.Host->ExitWaitForPlugin(); };  // this plug-in ends its waits
  A.ScanFile = [](const std::string& Path) { return Path.ends_with("f.txt") ? PlugResultWait : 0; };
  const std::string Other = CleanFile("other.txt");
  LoadInOrder();
  auto Scanner = StartScanner(0, CleanFile("f.txt"));
  ASSERT_TRUE(Journal.WaitForLine("A:offer f.txt"));
  std::thread([&] { A.Host->ScanFileInThread(Other.c_str()); }).join();
  EXPECT_TRUE(Journal.WaitForLine("checked other.txt"));
  EXPECT_TRUE(Host.WaitingForPlugin());
  EXPECT_EQ(Scanner->State(), TState::Running);
  std::thread([&] { A.Host->ExitWaitForPlugin(); }).join();
  ASSERT_TRUE(Scanner->WaitFor(ScanTimeout));
  EXPECT_EQ(Lines(), (TLines{"A:init", "A:offer f.txt", "A:offer other.txt", "checked other.txt",
                             "checked f.txt", "complete"}));
}

// A plug-in written for hosts that never wait answers 1103/1104 and never calls
// ExitWaitForPlugin: every file goes on at once, and 1104 still passes it over.
TEST_F(TThreadTest, WaitAnswersOfAPlugInThatNeverEndsWaitsReturnAtOnce) {
  TPluginScript& A = AddPlugin("A.so");
  A.ScanFile = [](const std::string& Path) {
    return Path.ends_with("skip.txt") ? PlugResultWaitSkip : PlugResultWait;
  };
  LoadInOrder();
  CleanFile("dir/wait.txt");
  CleanFile("dir/skip.txt");
  EXPECT_EQ(RunScanner(1, ScanDir() + "dir/", false)->State(), TState::Completed);
  TLines Got = Lines();
  std::sort(Got.begin(), Got.end());
  EXPECT_EQ(Got, (TLines{"A:init", "A:offer skip.txt", "A:offer wait.txt", "checked wait.txt",
                         "complete"}));
}

// The user stops while a plug-in's ApiPlugScanFile runs; its answer asks for a nested scan,
// but the stopped scan calls no plug-in again.
TEST_F(TThreadTest, NoPlugInCallFollowsAStopDuringAnOffer) {
  TPluginScript& A = AddPlugin("A.so");
  A.ScanDirTarget = Dir.MakeDir("scan/other");
  A.ScanFileTarget = CleanFile("other.txt");
  A.ScanFile = [this](const std::string& Path) {
    Engine.Scanner().Get()->RequestStop();  // as the user's stop button, meanwhile
    return Path.ends_with("dir.txt") ? PlugResultScanDir : PlugResultScanFile;
  };
  LoadInOrder();
  for (const char* Name : {"dir.txt", "file.txt"})
    EXPECT_EQ(RunScanner(0, CleanFile(Name))->State(), TState::Stopped) << Name;
  EXPECT_EQ(Lines(), (TLines{"A:init", "A:offer dir.txt", "A:offer file.txt"}));
}

// The program ends while a plug-in's thread is inside a scan and goes on calling the host:
// the scan ends, ShutDownKernel waits for it, and later calls do nothing at all.
TEST_F(TThreadTest, HostFunctionsDoNothingOnceTheKernelHasShutDown) {
  TPluginScript& A = AddPlugin("A.so");
  CleanFile("dir/1.txt");
  CleanFile("dir/2.txt");
  const std::string Infected = InfectedFile("x.txt");
  A.ScanFile = [this](const std::string&) {
    while (!Engine.Closed()) std::this_thread::yield();  // a long offer, until the program ends
    return 0;
  };
  LoadInOrder();
  std::int32_t Verdict = -1;
  std::thread Worker([&] {
    A.Host->ScanDirInThread((ScanDir() + "dir").c_str());
    A.Host->OnAddToLogString("too late");
    A.Host->ScanFile(Infected.c_str());
    Verdict = A.Host->ScanFileInPlugin(Infected.c_str(), nullptr);
  });
  ASSERT_TRUE(Journal.WaitUntil([](const TLines& L) { return L.size() == 2; }));
  EXPECT_TRUE(Engine.ShutDown(ScanTimeout));
  Worker.join();
  EXPECT_EQ(Verdict, 0);
  const TLines Got = Lines();
  ASSERT_EQ(Got.size(), 2u);
  EXPECT_TRUE(Got[1].starts_with("A:offer ")) << Got[1];
}

// The program ends while a plug-in holds a scan and has queued another behind it: the
// queued scan never starts, so nothing runs on once the program's objects are gone.
TEST_F(TThreadTest, ShutDownDropsTheScansPlugInsQueued) {
  TPluginScript& A = AddPlugin("A.so");
  A.Init = [&A] { A.Host->ExitWaitForPlugin(); };  // this plug-in ends its waits
  const std::string Queued = CleanFile("queued.txt");
  A.ScanFile = [&](const std::string&) {
    A.Host->ScanFile(Queued.c_str());
    return PlugResultWait;  // and never ends it
  };
  LoadInOrder();
  auto Scanner = StartScanner(0, CleanFile("held.txt"));
  ASSERT_TRUE(Journal.WaitForLine("A:offer held.txt"));
  EXPECT_TRUE(Engine.ShutDown(ScanTimeout));
  ASSERT_TRUE(Scanner->WaitFor(ScanTimeout));
  EXPECT_EQ(Scanner->State(), TState::Stopped);
  EXPECT_TRUE(Host.ScanRequests().Idle());
  EXPECT_EQ(Engine.Scanner().Get(), Scanner);
  EXPECT_EQ(Lines(), (TLines{"A:init", "A:offer held.txt"}));
}

TEST_F(TThreadTest, ExitWaitForPluginWithoutAWaitChangesNothing) {
  TPluginScript& A = AddPlugin("A.so");
  LoadInOrder();
  A.Host->ExitWaitForPlugin();
  EXPECT_FALSE(Host.WaitingForPlugin());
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
  auto SecondScanner = Engine.Scanner().Get();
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
  EXPECT_TRUE(Engine.Scanner().Get()->WaitFor(ScanTimeout));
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
  EXPECT_EQ(Engine.Scanner().Get()->DirPath, Dir.In("scan/dir/"));
}

// One file, one answer: a verdict asked for while another scan reads the file (a plug-in's other
// thread, a worker on a hard link to it) finds what every other verdict finds.
TEST_F(TThreadTest, VerdictsOnOneFileAgreeWhileOtherScansReadIt) {
  TPluginScript& A = AddPlugin("A.so");
  LoadInOrder();
  const std::string Infected = InfectedFile("x.dat");
  {
    // Held as a scan's read holds it.
    const auto Reading =
        platform::File::Open(Infected, platform::Access::Read, platform::Share::None);
    ASSERT_TRUE(Reading);
    EXPECT_EQ(A.Host->ScanFileInPlugin(Infected.c_str(), nullptr), 1);
  }
  std::atomic<int> Missed{0};
  const auto AskOften = [&] {
    for (int K = 0; K < 50; ++K)
      if (A.Host->ScanFileInPlugin(Infected.c_str(), nullptr) != 1) ++Missed;
  };
  std::thread Other(AskOften);
  AskOften();
  Other.join();
  EXPECT_EQ(Missed.load(), 0);
  EXPECT_EQ(Lines(), TLines{"A:init"});  // and no read error
}

TEST_F(TThreadTest, OnScanStartStartsTheStartUpScannerOnce) {
  TPluginScript& A = AddPlugin("A.so");
  A.Type = 7;
  LoadInOrder();
  auto StartUp = TAvScanner::Create(Engine);  // no target, as made at start-up
  Engine.Scanner().Set(StartUp);
  A.Host->OnScanStart();
  ASSERT_TRUE(StartUp->WaitFor(ScanTimeout));
  A.Host->OnScanStart();  // a scanner runs once: the second start is ignored
  ASSERT_TRUE(StartUp->WaitFor(ScanTimeout));
  EXPECT_EQ(Lines(), (TLines{"A:init", "start", "readerror  1", "complete", "start"}));
  EXPECT_EQ(StartUp->State(), TState::Completed);
}

}  // namespace
}  // namespace fq::test
