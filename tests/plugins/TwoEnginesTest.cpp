// Two engines in one process, each with its own database, plug-in folder, events, waits and
// scanner, scanning side by side: neither sees what belongs to the other.
#include <algorithm>
#include <thread>

#include "PluginHarness.h"
#include "avReport.h"

namespace fq::test {
namespace {

using TLines = std::vector<std::string>;
using TState = TAvScanner::TState;

bool Holds(const TLines& Lines, const std::string& Line) {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

bool AnyStartsWith(const TLines& Lines, const std::string& Prefix) {
  return std::any_of(Lines.begin(), Lines.end(),
                     [&](const std::string& Line) { return Line.starts_with(Prefix); });
}

// One engine with its plug-in (Tag.so), a folder to scan and a journal of its own. The plug-in
// ends its waits (it says so from InitApiPlug) and waits on "wait.txt" until its own thread ends
// the wait.
struct TSide {
  explicit TSide(const std::string& Tag) : Plugin(Kernel.AddPlugin(Tag + ".so")) {
    Plugin.Init = [this] { Plugin.Host->ExitWaitForPlugin(); };
    Plugin.ScanFile = [](const std::string& Path) {
      return Path.ends_with("wait.txt") ? PlugResultWait : 0;
    };
    Kernel.LoadPlugins();
  }
  std::string Write(const std::string& Name, const std::string& Content) const {
    return Dir.Write("scan/" + Name, Content);
  }
  // Waits until the scan waits for the plug-in on "wait.txt".
  bool Waiting() const {
    return Journal.WaitForLine(Plugin.Tag + ":offer wait.txt") && Kernel.Host.WaitingForPlugin();
  }
  // The plug-in's own thread ends its wait, as its worker would.
  void EndWaitFromPluginThread() const {
    std::thread([this] { Plugin.Host->ExitWaitForPlugin(); }).join();
  }

  TempDir Dir;
  TJournal Journal;
  TScriptedKernel Kernel{Dir, Journal};
  TPluginScript& Plugin;
};

TEST(TwoEngines, ScanSideBySideWithTheirOwnDataBasesPlugInsEventsAndWaits) {
  TSide A("A");
  TSide B("B");
  // B's database knows one more signature than A's.
  B.Kernel.Engine.DataBase().Add(PatternRecord("Only.B", "ONLY-IN-B"));
  for (const TSide* Side : {&A, &B}) {
    Side->Write("wait.txt", "hold on");
    Side->Write("marker.txt", "xx FQ-TEST-MARKER xx");
    Side->Write("onlyb.txt", "xx ONLY-IN-B xx");
  }
  const std::string DirA = A.Dir.MakeDir("scan");
  const std::string DirB = B.Dir.MakeDir("scan");
  auto ScannerA = A.Kernel.StartScanner(1, DirA);
  auto ScannerB = B.Kernel.StartScanner(1, DirB);
  ASSERT_TRUE(A.Waiting());
  ASSERT_TRUE(B.Waiting());

  // Host functions from B's plug-in's own thread reach B's engine alone.
  std::int32_t VerdictInB = -1;
  std::thread([&] {
    B.Plugin.Host->OnAddToLogString("from B");
    VerdictInB = B.Plugin.Host->ScanFileInPlugin((DirB + "onlyb.txt").c_str(), nullptr);
  }).join();
  EXPECT_EQ(VerdictInB, 1);
  EXPECT_EQ(A.Plugin.Host->ScanFileInPlugin((DirA + "onlyb.txt").c_str(), nullptr), 0);

  // Ending A's wait ends A's scan only: B still waits.
  A.EndWaitFromPluginThread();
  ASSERT_TRUE(ScannerA->WaitFor(ScanTimeout));
  EXPECT_EQ(ScannerA->State(), TState::Completed);
  EXPECT_EQ(ScannerB->State(), TState::Running);
  EXPECT_TRUE(B.Kernel.Host.WaitingForPlugin());
  B.EndWaitFromPluginThread();
  ASSERT_TRUE(ScannerB->WaitFor(ScanTimeout));
  EXPECT_EQ(ScannerB->State(), TState::Completed);

  const TLines LinesA = A.Journal.Lines();
  const TLines LinesB = B.Journal.Lines();
  for (const auto& [Lines, Own, Other] :
       {std::tuple(LinesA, "A:", "B:"), std::tuple(LinesB, "B:", "A:")}) {
    EXPECT_TRUE(AnyStartsWith(Lines, Own)) << testing::PrintToString(Lines);
    EXPECT_FALSE(AnyStartsWith(Lines, Other)) << testing::PrintToString(Lines);
    EXPECT_TRUE(Holds(Lines, std::string("found marker.txt ") + TestVirusName));
    EXPECT_TRUE(Holds(Lines, "checked wait.txt"));
    EXPECT_EQ(Lines.back(), "complete");
  }
  EXPECT_TRUE(Holds(LinesA, "checked onlyb.txt"));
  EXPECT_TRUE(Holds(LinesB, "found onlyb.txt Only.B"));
  EXPECT_FALSE(AnyStartsWith(LinesA, "log from B"));
  EXPECT_TRUE(Holds(LinesB, "log from B " + std::to_string(lkSkipped)));
  EXPECT_EQ(A.Kernel.Host.PluginPathAt(0), A.Plugin.Path);
  EXPECT_EQ(B.Kernel.Host.PluginPathAt(0), B.Plugin.Path);

  // Shutting A down leaves B serving.
  EXPECT_TRUE(A.Kernel.Engine.ShutDown(ScanTimeout));
  EXPECT_EQ(A.Plugin.Host->ScanFileInPlugin((DirA + "marker.txt").c_str(), nullptr), 0);
  EXPECT_EQ(B.Plugin.Host->ScanFileInPlugin((DirB + "marker.txt").c_str(), nullptr), 1);
}

}  // namespace
}  // namespace fq::test
