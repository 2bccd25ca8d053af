// The file scan: which single event each file gets, which record names it, and when the file
// is open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>

#include "EngineFixtures.h"
#include "HeldFiles.h"
#include "TempDir.h"
#include "avDataBase.h"
#include "avEngine.h"
#include "avHash.h"
#include "avScanner.h"
#include "fqDirWalk.h"

namespace fq {
namespace {

using test::MakeRecord;

// These 17 bytes hold what the pattern records look for: 4d5a at offset 0 and the word infected,
// 696e666563746564, at offset 4. The pattern cases depend on them, so both must change together.
const std::string Content = "MZ\x90 infected body";
// The MD5 digits, a colon and the size in decimal, here ending in :17. Appending "0" therefore
// keeps the MD5 part right and turns the size into 170, which must not match.
std::string Fingerprint() { return MD5Hex(Content) + ":" + std::to_string(Content.size()); }

struct ScanCase {
  const char* What;
  std::vector<TVirusRecord> Records;
  const char* Target;    // "file", "missing" or "fifo"
  std::string Expected;  // the one event, with <path> for the path
};
// Printed as its name, so test listings (and the ctest names made from them) stay readable.
void PrintTo(const ScanCase& Case, std::ostream* Out) { *Out << Case.What; }

// Where two records match, the verdict goes to the earlier one in the database, whatever its kind,
// so the table has the pattern first in one case and the fingerprint first in another. Records of
// kinds 2 and 7 carry texts that would match as kind 0 or 1, which shows that the kind alone rules
// them out.
std::vector<ScanCase> ScanCases() {
  const std::string Fp = Fingerprint();
  return {
      {"empty database", {}, "file", "checked <path> 0"},
      {"fingerprint", {MakeRecord("Fp", 0, Fp)}, "file", "found <path> Fp"},
      {"fingerprint in lower case",
       {MakeRecord("Fp", 0, LowerAscii(Fp))},
       "file",
       "found <path> Fp"},
      {"fingerprint of another size", {MakeRecord("Fp", 0, Fp + "0")}, "file", "checked <path> 0"},
      {"pattern", {MakeRecord("Pat", 1, "696e666563746564")}, "file", "found <path> Pat"},
      {"pattern absent", {MakeRecord("Pat", 1, "4d5a4d5a")}, "file", "checked <path> 0"},
      {"empty pattern", {MakeRecord("Pat", 1, "")}, "file", "checked <path> 0"},
      {"kind 2 never matches",
       {MakeRecord("K2", 2, Fp), MakeRecord("K7", 7, "4d5a")},
       "file",
       "checked <path> 0"},
      {"first of several",
       {MakeRecord("One", 1, "4d5a"), MakeRecord("Two", 0, Fp)},
       "file",
       "found <path> One"},
      {"fingerprint before pattern",
       {MakeRecord("One", 0, Fp), MakeRecord("Two", 1, "4d5a")},
       "file",
       "found <path> One"},
      {"later record after a miss",
       {MakeRecord("Miss", 1, "0000"), MakeRecord("Hit", 1, "4d")},
       "file",
       "found <path> Hit"},
      {"name in Windows-1251",
       {MakeRecord("\xC2\xE8\xF0\xF3\xF1", 1, "4d5a")},
       "file",
       "found <path> Вирус"},
      {"missing file", {MakeRecord("Pat", 1, "4d5a")}, "missing",
       "error <path> 1 не удается открыть файл: не найден"},
      {"FIFO", {MakeRecord("Pat", 1, "4d5a")}, "fifo",
       std::string("error <path> 1 ") + test::UnreadableSkipReason},
  };
}

class AvScanFileTable : public testing::TestWithParam<ScanCase> {
 protected:
  // AvScanFile reads the database of the default engine, which outlives the test, so the records
  // are dropped here even when an assertion has failed.
  void TearDown() override { ClearDataBase(); }
};

TEST_P(AvScanFileTable, RaisesExactlyOneEvent) {
  const ScanCase& Case = GetParam();
  test::TempDir Dir;
  // Target is also the file name. For "missing" nothing is created under it, so the scan meets a
  // path that does not exist.
  std::string Path = Dir.Path() + Case.Target;
  if (std::string(Case.Target) == "file") Dir.Write("file", Content);
  // Declared after Dir, so it is destroyed first, while the folder still exists. The optional
  // keeps it alive through both walks, not just inside the if.
  std::optional<test::TUnreadableFile> Unreadable;
  if (std::string(Case.Target) == "fifo") Unreadable.emplace(Path);
  test::UseDataBase(Case.Records);
  test::EventRecorder Events;
  AvScanFile(Path);
  std::string Expected = Case.Expected;
  // Every Expected text must contain <path>, which is 6 characters long; without it find gives
  // npos and replace throws.
  Expected.replace(Expected.find("<path>"), 6, Path);
  // The whole list is compared, so a second event fails the case just as a missing one does.
  EXPECT_EQ(Events.Lines, std::vector<std::string>{Expected});

  // The reference walk gives the same verdict.
  std::string Named = "none";
  const TWalkOutcome Outcome = SignatureWalk(
      *LoadedSignatures(), Path, [&](const TVirusRecord& Rec) { Named = Rec.VirNameText(); });
  // The expected outcome is read from the first word of the event: found means Infected, error
  // means ReadError, and checked falls through to Clean.
  EXPECT_EQ(Outcome, Expected.starts_with("found")   ? TWalkOutcome::Infected
                     : Expected.starts_with("error") ? TWalkOutcome::ReadError
                                                     : TWalkOutcome::Clean);
}

// Test names cannot hold spaces and must be unique within the suite, so What goes through
// CaseName, and two cases must not come out with the same name.
INSTANTIATE_TEST_SUITE_P(Cases, AvScanFileTable, testing::ValuesIn(ScanCases()),
                         [](const auto& Info) { return test::CaseName(Info.param.What); });

// Each test gets an engine of its own, so records and hooks set on it do not carry over. Events is
// declared after Engine because it is built from it, and so it is also destroyed first.
class AvScanFileStages : public testing::Test {
 protected:
  test::TempDir Dir;
  TAvEngine Engine;
  test::EventRecorder Events{Engine};
};

TEST_F(AvScanFileStages, TheFileIsOpenDuringTheDetectionAndClosedBeforeOnFileChecked) {
  const std::string Infected = Dir.Write("infected", Content);
  const std::string Clean = Dir.Write("clean", "nothing here");
  test::UseDataBase(Engine, {MakeRecord("Pat", 1, "4d5a")});
  std::vector<std::string> Seen;
  TScanEvents Handlers;
  Handlers.FileChecked = [&](const std::string& Path, int) {
    Seen.push_back("checked open=" + std::to_string(test::OpenHandlesOn(Path)));
  };
  Handlers.VirFound = [&](const std::string& Path, const std::string&, const std::string&) {
    Seen.push_back("found open=" + std::to_string(test::OpenHandlesOn(Path)));
  };
  Engine.SetScanEvents(Handlers);
  TPluginStages Stages;
  Stages.DetectionNotice = [&](const std::string& Path) {
    Seen.push_back("notice open=" + std::to_string(test::OpenHandlesOn(Path)));
  };
  Engine.SetPluginStages(Stages);
  Engine.ScanFile(Infected);
  Engine.ScanFile(Clean);
  // The order counts as well: the found event comes before the notice, both with the file still
  // open, while the clean file is closed before its event and gets no notice.
  EXPECT_EQ(Seen, (std::vector<std::string>{"found open=1", "notice open=1", "checked open=0"}));
  // The infected file stays open through the notice, but its handle must be gone once ScanFile has
  // returned.
  EXPECT_EQ(test::OpenHandlesOn(Infected), 0);
}

// A file whose read fails is skipped with the reason, never reported as checked: the process's
// own memory as a file (regular, of size 0, so read to its end) fails its first read, for the
// first page of the address space is never mapped.
TEST_F(AvScanFileStages, AFileWhoseReadFailsIsSkippedWithTheReason) {
  if (platform::PathDelim != '/') GTEST_SKIP() << "Linux only: /proc";
  test::UseDataBase(Engine, {MakeRecord("Pat", 1, "4d5a")});
  Engine.ScanFile("/proc/self/mem");
  // An assertion that ends the test, since the next line reads element 0.
  ASSERT_EQ(Events.Lines.size(), 1u);
  EXPECT_EQ(Events.Lines[0],
            "error /proc/self/mem 1 не удается прочитать файл: ошибка ввода-вывода");
}

TEST_F(AvScanFileStages, AFileTakenOverByAPlugInGetsNoEvent) {
  const std::string Taken = Dir.Write("taken", Content);
  const std::string Kept = Dir.Write("kept", Content);
  test::UseDataBase(Engine, {MakeRecord("Pat", 1, "4d5a")});
  std::vector<std::string> Offered;
  std::vector<std::string> Noticed;
  TPluginStages Stages;
  Stages.OfferPass = [&](const std::string& Path) {
    Offered.push_back(Path);
    // Both files have the same infected content, so only this answer separates them: false leaves
    // the file to the plug-in, true lets the scan go on.
    return Path != Taken;
  };
  Stages.DetectionNotice = [&](const std::string& Path) { Noticed.push_back(Path); };
  Engine.SetPluginStages(Stages);
  Engine.ScanFile(Taken);
  Engine.ScanFile(Kept);
  EXPECT_EQ(Offered, (std::vector<std::string>{Taken, Kept}));
  EXPECT_EQ(Events.Lines, std::vector<std::string>{"found " + Kept + " Pat"});
  EXPECT_EQ(Noticed, std::vector<std::string>{Kept});
}

TEST_F(AvScanFileStages, ANestedScanFromTheDetectionNoticeLeavesTheOuterWalkIntact) {
  const std::string Outer = Dir.Write("outer", Content);
  const std::string Inner = Dir.Write("inner", "clean");
  test::UseDataBase(Engine, {MakeRecord("Pat", 1, "4d5a")});
  TPluginStages Stages;
  Stages.DetectionNotice = [&](const std::string& Path) {
    // The path check keeps the nested scan to the outer file. If Inner ever held matching content,
    // its own notice would otherwise scan it again without end.
    if (Path == Outer) Engine.ScanFile(Inner);
  };
  Engine.SetPluginStages(Stages);
  Engine.ScanFile(Outer);
  // The outer file's event is raised before its notice, so it comes ahead of the nested scan's
  // line, and it must not be repeated or followed by a checked event once the nested scan returns.
  EXPECT_EQ(Events.Lines,
            (std::vector<std::string>{"found " + Outer + " Pat", "checked " + Inner + " 0"}));
}

// Each hook registered alone: the scans and raises below reach every hook once at least, and
// only the registered one may be called.
TEST_F(AvScanFileStages, UnregisteredHooksAreNotCalled) {
  // The hooks of the default engine, which the Raise functions call.
  test::EventRecorder DefaultEvents;
  test::UseDataBase({MakeRecord("Pat", 1, "696e666563746564")});
  const std::string Infected = Dir.Write("infected", Content);
  const std::string Clean = Dir.Write("clean", "x");
  const char* const Hooks[] = {"checked", "found", "error", "complete", "log", "start"};
  // Registered is a std::string so that the comparison with Hook below is by text and not by
  // pointer.
  for (const std::string Registered : Hooks) {
    SCOPED_TRACE(Registered);
    std::vector<std::string> Calls;
    // Gives an empty function for every hook but the registered one. The return type is spelled
    // out because the two returns have different types.
    auto Only = [&](const char* Hook) -> std::function<void()> {
      if (Registered != Hook) return nullptr;
      // Hook is copied, as the parameter is gone by the time the function is called; Calls is
      // shared by reference so that all hooks write to one list.
      return [&Calls, Hook] { Calls.push_back(Hook); };
    };
    const auto Checked = Only("checked"), Found = Only("found"), Error = Only("error");
    const auto Complete = Only("complete"), Log = Only("log"), Start = Only("start");
    // An empty function must arrive as a null hook. Wrapped in a lambda it would count as
    // registered, and calling it would throw std::bad_function_call.
    SetScanEvents(
        Checked ? TOnFileChecked([&](const std::string&, int) { Checked(); }) : nullptr,
        Found ? TOnVirFound([&](const std::string&, const std::string&, const std::string&) {
          Found();
        })
              : nullptr,
        Error ? TOnReadError([&](const std::string&, int, const std::string&) { Error(); })
              : nullptr,
        Complete,
        Log ? TOnAddToLogString([&](const std::string&, int) { Log(); }) : nullptr, Start);
    // The three scans give found, checked and error in turn, and the three raises give start,
    // complete and log, so each hook has exactly one occasion.
    AvScanFile(Infected);
    AvScanFile(Clean);
    AvScanFile(Dir.Path() + "missing");
    RaiseScanStart();
    RaiseScanComplete();
    RaiseAddToLogString("x", 1);
    EXPECT_EQ(Calls, std::vector<std::string>{Registered});
  }
  // SetScanEvents took the place of this recorder's handlers on the default engine, so it hears
  // nothing; the fixture's recorder listens to another engine, which scanned nothing here.
  EXPECT_TRUE(DefaultEvents.Lines.empty());
  EXPECT_TRUE(Events.Lines.empty());
  // This fixture has no TearDown for the default engine's database, so the test clears it itself.
  ClearDataBase();
}

}  // namespace
}  // namespace fq
