// The plug-in stages of a scan: the offer pass and its answers, nesting, the detection notice,
// the start-of-scan call, and the host functions called from inside them.
#include "PluginHarness.h"

#include <chrono>
#include <thread>

#include "avDataBase.h"
#include "avScanRequests.h"
#include "avScanner.h"

namespace fq::test {
namespace {

using TScanTest = TPluginHostTest;
using TLines = std::vector<std::string>;

// An answer; for the wait answers, first the ExitWaitForPlugin that a plug-in with nothing to
// wait for makes from inside its call.
std::function<std::int32_t(const std::string&)> Answer(TPluginScript& Script, std::int32_t Code) {
  return [&Script, Code](const std::string&) {
    if (Code == PlugResultWait || Code == PlugResultWaitSkip) Script.Host->ExitWaitForPlugin();
    return Code;
  };
}

std::int32_t Throw(const std::string&) { throw std::runtime_error("plug-in failure"); }

struct TOfferCase {
  const char* Name;
  std::function<void(TPluginScript& A, TPluginScript& B)> Script;
  TVariant AVariant = TVariant::Full;
  bool Walked = true;    // the file went on to the signature walk
  bool BOffered = true;  // the second plug-in was offered the file
};
// Printed as its name, so test listings (and the ctest names made from them) stay readable.
void PrintTo(const TOfferCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TOfferPassTest : public TPluginHostTest, public ::testing::WithParamInterface<TOfferCase> {};

TEST_P(TOfferPassTest, FollowsTheLastAnswer) {
  const TOfferCase& Case = GetParam();
  TPluginScript& A = AddPlugin("A.so", Case.AVariant);
  TPluginScript& B = AddPlugin("B.so");
  Case.Script(A, B);
  LoadInOrder();
  RunScanner(0, InfectedFile("f.txt"));

  TLines Expected;
  if (Case.AVariant == TVariant::Full) Expected.push_back("A:offer f.txt");
  if (Case.BOffered) Expected.push_back("B:offer f.txt");
  if (Case.Walked) {
    Expected.push_back("found f.txt Test.Marker");
    if (Case.AVariant == TVariant::Full) Expected.push_back("A:infected f.txt");
    Expected.push_back("B:infected f.txt");
  }
  Expected.push_back("complete");
  TLines Got = Lines();
  std::erase_if(Got, [](const std::string& L) { return L.ends_with(":init"); });
  EXPECT_EQ(Got, Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TOfferPassTest,
    ::testing::Values(
        TOfferCase{"BothAnswerZero", [](auto&, auto&) {}},
        TOfferCase{
            "LaterAnswerReplacesAnEarlierSkip",
            [](auto& A, auto& B) { A.ScanFile = Answer(A, 1104), B.ScanFile = Answer(B, 0); }},
        TOfferCase{
            "LastSkipPassesTheFileOver",
            [](auto& A, auto& B) { A.ScanFile = Answer(A, 0), B.ScanFile = Answer(B, 1104); },
            TVariant::Full, false},
        TOfferCase{
            "WaitThenSkip",
            [](auto& A, auto& B) { A.ScanFile = Answer(A, 1103), B.ScanFile = Answer(B, 1104); },
            TVariant::Full, false},
        TOfferCase{
            "LastWaitScans",
            [](auto& A, auto& B) { A.ScanFile = Answer(A, 1104), B.ScanFile = Answer(B, 1103); }},
        TOfferCase{
            "UnknownAnswersDoNothing",
            [](auto& A, auto& B) { A.ScanFile = Answer(A, 42), B.ScanFile = Answer(B, -1); }},
        TOfferCase{"ThrowingPlugInEndsThePass",
                   [](auto& A, auto& B) { A.ScanFile = Throw, B.ScanFile = Answer(B, 1104); },
                   TVariant::Full, true, false},
        TOfferCase{"FileScanPlugInWithoutEntryIsPassedOver",
                   [](auto&, auto& B) { B.ScanFile = Answer(B, 1104); }, TVariant::RequiredOnly,
                   false, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TScanTest, AnswerScanFileScansTheOtherFileFirst) {
  TPluginScript& A = AddPlugin("A.so");
  AddPlugin("B.so");
  A.ScanFileTarget = InfectedFile("inner.txt");
  A.ScanFile = [](const std::string& Path) {
    return Path.ends_with("outer.txt") ? PlugResultScanFile : 0;
  };
  LoadInOrder();
  RunScanner(0, CleanFile("outer.txt"));
  EXPECT_EQ(Lines(),
            (TLines{"A:init", "B:init", "A:offer outer.txt", "A:getscanfile", "A:offer inner.txt",
                    "B:offer inner.txt", "found inner.txt Test.Marker", "A:infected inner.txt",
                    "B:infected inner.txt", "B:offer outer.txt", "checked outer.txt", "complete"}));
}

TEST_F(TScanTest, AnswerScanDirWalksTheFolderFirst) {
  TPluginScript& A = AddPlugin("A.so");
  InfectedFile("sub/x.txt");
  Dir.Write("scan/sub/ignored.bin", "extension not in the filter");
  A.ScanDirTarget = ScanDir() + "sub";  // no trailing separator
  A.ScanFile = [](const std::string& Path) {
    return Path.ends_with("outer.txt") ? PlugResultScanDir : 0;
  };
  LoadInOrder();
  RunScanner(0, CleanFile("outer.txt"));
  EXPECT_EQ(Lines(), (TLines{"A:init", "A:offer outer.txt", "A:getscandir", "A:offer x.txt",
                             "found x.txt Test.Marker", "A:infected x.txt", "checked outer.txt",
                             "complete"}));
}

// A plug-in that is offered files keeps a folder scan on one thread, however many are asked
// for: each file is offered right before its own events.
TEST_F(TScanTest, AnOfferingPlugInKeepsAFolderScanInOrder) {
  AddPlugin("A.so");
  for (int K = 0; K < 40; ++K) {
    const std::string Name = "d" + std::to_string(K % 3) + "/f" + std::to_string(K) + ".txt";
    if (K % 5 == 0) {
      InfectedFile(Name);
    } else {
      CleanFile(Name);
    }
  }
  LoadInOrder();
  Engine.SetScanThreads(4);
  RunScanner(1, ScanDir());
  const TLines Got = Lines();
  ASSERT_EQ(Got.size(), 1 + 2 * 40 + 8 + 1u) << testing::PrintToString(Got);
  for (std::size_t I = 1; I + 1 < Got.size();) {
    ASSERT_TRUE(Got[I].starts_with("A:offer f")) << I << ": " << Got[I];
    const std::string Name = Got[I].substr(8);
    if (Got[I + 1] == "checked " + Name) {
      I += 2;
      continue;
    }
    ASSERT_EQ(Got[I + 1], "found " + Name + " " + TestVirusName);
    ASSERT_EQ(Got[I + 2], "A:infected " + Name);
    I += 3;
  }
}

TEST_F(TScanTest, NestingIsBounded) {
  TPluginScript& A = AddPlugin("A.so");
  A.ScanFileTarget = CleanFile("self.txt");
  A.ScanFile = [](const std::string&) { return PlugResultScanFile; };  // itself, again and again
  LoadInOrder();
  RunScanner(0, A.ScanFileTarget);
  const TLines Got = Lines();
  EXPECT_EQ(std::count(Got.begin(), Got.end(), "A:offer self.txt"), FQ_MAX_NESTED_SCANS + 1);
  EXPECT_EQ(std::count(Got.begin(), Got.end(), "checked self.txt"), FQ_MAX_NESTED_SCANS + 1);
  EXPECT_EQ(Got.back(), "complete");
}

// Three nested scans from every offer: without a bound on the total, 3^32 scans. Each of the
// three requests made for the outer file may lead to FQ_MAX_NESTED_FILE_SCANS nested file
// scans; one report line tells of each cut. (The nested target cannot be read, which keeps
// each of the many scans cheap; it is offered all the same.)
TEST_F(TScanTest, NestedScansFanningOutAreBoundedInTotal) {
  TPluginScript& A = AddPlugin("A.so");
  const std::string Missing = ScanDir() + "gone.txt";
  A.ScanFile = [&](const std::string&) {
    for (int I = 0; I < 3; ++I) A.Host->ScanFileInThread(Missing.c_str());
    return 0;
  };
  LoadInOrder();
  EXPECT_EQ(RunScanner(0, CleanFile("f.txt"))->State(), TAvScanner::TState::Completed);
  const TLines Got = Lines();
  EXPECT_EQ(std::count(Got.begin(), Got.end(), "A:offer gone.txt"), 3 * FQ_MAX_NESTED_FILE_SCANS);
  const std::string Cut = "log Вложенное сканирование по запросу модуля отклонено: предел " +
                          std::to_string(FQ_MAX_NESTED_FILE_SCANS) + " файлов исчерпан 0";
  EXPECT_EQ(std::count(Got.begin(), Got.end(), Cut), 3);
}

// A plug-in that asks for a new threaded scan from every scan: the chain ends after
// FQ_MAX_QUEUED_SCANS scans, with one report line.
TEST_F(TScanTest, ScansAPlugInQueuesFromEveryScanEnd) {
  TPluginScript& A = AddPlugin("A.so");
  A.ScanFile = [&A](const std::string& Path) {
    A.Host->ScanFile(Path.c_str());
    return 0;
  };
  LoadInOrder();
  StartScanner(0, CleanFile("f.txt"));
  const std::string Cut = "log Сканирование по запросу модуля отклонено: подряд запрошено " +
                          std::to_string(FQ_MAX_QUEUED_SCANS) + " сканирований 0";
  ASSERT_TRUE(Journal.WaitUntil([&](const TLines& L) {
    return std::count(L.begin(), L.end(), "complete") == FQ_MAX_QUEUED_SCANS + 1 &&
           std::count(L.begin(), L.end(), Cut) == 1;
  }));
  EXPECT_TRUE(Engine.Scanner().Get()->WaitFor(ScanTimeout));
  // The thread that handed out the last scan lets go of the hand-out only once that scan's
  // start returned, which may be after the scan itself ended.
  const auto Deadline = std::chrono::steady_clock::now() + ScanTimeout;
  while (!Host.ScanRequests().Idle() && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(Host.ScanRequests().Idle());
  const TLines Got = Lines();
  EXPECT_EQ(std::count(Got.begin(), Got.end(), "complete"), FQ_MAX_QUEUED_SCANS + 1);
}

TEST_F(TScanTest, DetectionNoticeReachesEveryPlugInWithTheEntryPoint) {
  AddPlugin("scan.so").Type = PlugTypeFileScan;
  AddPlugin("lacking.so", TVariant::RequiredOnly).Type = 7;  // passed over, ends nothing
  AddPlugin("init.so").Type = PlugTypeScanInit;
  AddPlugin("other.so").Type = 7;
  LoadInOrder();
  RunScanner(0, InfectedFile("f.txt"), false);
  EXPECT_EQ(Lines(), (TLines{"scan:init", "lacking:init", "init:init", "other:init",
                             "scan:offer f.txt", "found f.txt Test.Marker", "scan:infected f.txt",
                             "init:infected f.txt", "other:infected f.txt", "complete"}));
}

TEST_F(TScanTest, ThrowingDetectionNoticeEndsTheNotice) {
  AddPlugin("first.so").SendInfected = [](const std::string&) { throw std::runtime_error("x"); };
  AddPlugin("second.so");
  LoadInOrder();
  RunScanner(0, InfectedFile("f.txt"));
  EXPECT_EQ(Lines(), (TLines{"first:init", "second:init", "first:offer f.txt", "second:offer f.txt",
                             "found f.txt Test.Marker", "first:infected f.txt", "complete"}));
}

struct TStartCase {
  const char* Name;
  bool InitPlugins;
  bool Throws;
  TLines Expected;
};
void PrintTo(const TStartCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TStartOfScanTest : public TPluginHostTest,
                         public ::testing::WithParamInterface<TStartCase> {};

TEST_P(TStartOfScanTest, CallsTypeScanInitPlugInsFirst) {
  const TStartCase& Case = GetParam();
  AddPlugin("lacking.so", TVariant::RequiredOnly).Type = PlugTypeScanInit;  // passed over
  TPluginScript& Init = AddPlugin("init.so");
  Init.Type = PlugTypeScanInit;
  if (Case.Throws) Init.InitOnScan = [] { throw std::runtime_error("x"); };
  AddPlugin("scan.so");  // 1001: never gets the start-of-scan call
  LoadInOrder();
  auto Scanner = RunScanner(0, CleanFile("f.txt"), Case.InitPlugins);
  TLines Got = Lines();
  std::erase_if(Got, [](const std::string& L) { return L.ends_with(":init"); });
  EXPECT_EQ(Got, Case.Expected);
  EXPECT_EQ(Scanner->State(),
            Case.Throws ? TAvScanner::TState::Failed : TAvScanner::TState::Completed);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, TStartOfScanTest,
    ::testing::Values(
        TStartCase{"ScanButton",
                   true,
                   false,
                   {"init:initonscan", "scan:offer f.txt", "checked f.txt", "complete"}},
        TStartCase{"CommandLine", false, false, {"scan:offer f.txt", "checked f.txt", "complete"}},
        TStartCase{"FailureEndsTheRunQuietly", true, true, {"init:initonscan"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TModeCase {
  const char* Name;
  std::uint8_t ScanMode;
  bool EmptyTarget;
  TLines Expected;
};
void PrintTo(const TModeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TScanModeTest : public TPluginHostTest, public ::testing::WithParamInterface<TModeCase> {};

TEST_P(TScanModeTest, RaisesCompleteAtTheEnd) {
  const TModeCase& Case = GetParam();
  const std::string Target = Case.EmptyTarget ? "" : Dir.MakeDir("scan/empty");
  EXPECT_EQ(RunScanner(Case.ScanMode, Target, false)->State(), TAvScanner::TState::Completed);
  EXPECT_EQ(Lines(), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TScanModeTest,
    ::testing::Values(TModeCase{"OtherModeScansNothing", 2, false, {"complete"}},
                      TModeCase{"EmptyFolder", 1, false, {"complete"}},
                      TModeCase{"NoTarget", 0, true, {"readerror  1", "complete"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TScanTest, HostFunctionsWorkFromInsideTheHostsCalls) {
  TPluginScript& A = AddPlugin("A.so");
  const std::string Infected = InfectedFile("infected.txt");
  const std::string Nested = CleanFile("nested.txt");
  std::int32_t Verdict = -1;
  std::string VerdictName;
  A.ScanFile = [&](const std::string& Path) {
    if (!Path.ends_with("f.txt")) return 0;
    const FqTestHostApi& Host = *A.Host;
    Host.OnVirFound("/reported.bin", "Reported.Virus");
    Host.OnAddToLogString("a line");
    Host.OnReadError("/unreadable.bin");
    Host.AddToExtList(".dat");
    Host.ScanFileInThread(Nested.c_str());  // nested: offered again before its walk
    const char* Name = nullptr;
    Verdict = Host.ScanFileInPlugin(Infected.c_str(), &Name);
    if (Name) VerdictName = Name;
    Host.ScanFileInPlugin(nullptr, nullptr);  // a null path reads as empty: a read error
    return 0;
  };
  LoadInOrder();
  RunScanner(0, CleanFile("f.txt"));
  EXPECT_EQ(Lines(), (TLines{"A:init", "A:offer f.txt", "found reported.bin Reported.Virus",
                             "log a line 1", "readerror unreadable.bin 1", "A:offer nested.txt",
                             "checked nested.txt", "readerror  1", "checked f.txt", "complete"}));
  EXPECT_EQ(Verdict, 1);
  EXPECT_EQ(VerdictName, TestVirusName);
  // The extension the plug-in added takes part in later folder scans.
  Dir.Write("scan/dir/x.dat", "clean");
  RunScanner(1, Dir.In("scan/dir/"), false);
  EXPECT_EQ(Lines().back(), "complete");
  EXPECT_EQ(Lines()[Lines().size() - 2], "checked x.dat");
}

TEST_F(TScanTest, ScanFileInPluginAnswersTheVerdict) {
  TVirusRecord None = Engine.DataBase().Records()[0];  // a record whose name is exactly "NONE"
  None.VirNameLength = 4;
  std::copy_n("NONE", 4, None.VirName);
  None.SignatureLength = 8;
  std::copy_n("4E4F4E45", 8, None.Signature);  // the bytes "NONE"
  Engine.DataBase().Add(None);
  const FqTestHostApi& Host = *AddPlugin("A.so").Host;
  LoadInOrder();

  struct TCase {
    std::string Path;
    bool NullAddress;
    std::int32_t Result;
    std::string Name;  // what the caller's variable holds afterwards
    TLines Events;
  };
  const std::vector<TCase> Cases = {
      {CleanFile("clean.txt"), false, 0, "untouched", {}},
      {InfectedFile("infected.txt"), false, 1, TestVirusName, {}},
      {InfectedFile("infected2.txt"), true, 1, "untouched", {}},
      {InfectedMail("letter.eml"), false, 1, TestVirusName, {}},
      {Dir.Write("scan/none.txt", "xx NONE xx"), false, 0, "untouched", {}},
      {ScanDir() + "missing.txt", false, 0, "untouched", {"readerror missing.txt 1"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    const std::size_t Before = Lines().size();
    const char* Name = "untouched";
    EXPECT_EQ(Host.ScanFileInPlugin(Case.Path.c_str(), Case.NullAddress ? nullptr : &Name),
              Case.Result);
    EXPECT_EQ(std::string(Name), Case.Name);
    const TLines All = Lines();
    EXPECT_EQ(TLines(All.begin() + static_cast<std::ptrdiff_t>(Before), All.end()), Case.Events);
  }
}

#ifdef _WIN32
// A path that neither Windows-1251 nor a short name can hold is not handed to plug-ins: their
// calls for that file are skipped, a report line says why, and the scan of the file goes on.
TEST_F(TScanTest, APathPlugInsCannotReceiveSkipsTheirCallsWithAReportLine) {
  AddPlugin("A.so");
  LoadInOrder();
  const std::string Missing = ScanDir() + "нет-日本.txt";  // names nothing: no short form either
  RunScanner(0, Missing);
  EXPECT_EQ(Lines(), (TLines{"A:init",
                             "log Путь не передан модулям: в нём есть знаки вне кодировки "
                             "Windows-1251: " +
                                 Missing + " 1",
                             "readerror нет-日本.txt 1", "complete"}));
}
#endif

}  // namespace
}  // namespace fq::test
