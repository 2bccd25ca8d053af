// Signature bundles on real folders: a bundle made of a folder installs into DataBases with the
// set before it kept, rolls back and forth, and every bad bundle and every change cut short
// leaves the folders exactly as they were.
#include "fqBundle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "ArchiveFixtures.h"
#include "BundleFixtures.h"
#include "TempDir.h"
#include "fqFile.h"
#include "fqSha256.h"

namespace fq::test {
namespace {

namespace fs = std::filesystem;
using bundle::EBundleError;
using bundle::TChangeStep;
using bundle::TManifest;
using bundle::TSignatureFolder;

// Records enough for the bundle, which counts 312-byte records and reads none of them.
std::string Records(std::size_t Count, char Fill) { return std::string(Count * 312, Fill); }

// A fixed date, so that the manifest text and the version line can be compared character by
// character.
const char* const Date = "2027-01-04 10:55 UTC";

// Every file under the program folder, by its path relative to it: what a change may alter. The
// empty lock file a change leaves beside DataBases is no part of a set.
using TTree = std::map<std::string, std::string>;

// Each test starts with a plain set in use, old.av with two records and no manifest, and a source
// folder worth 4 records: a.av of 3 * 312 = 936 bytes and b.av of 312. The file notes.txt lies
// beside them to show that a bundle leaves it out.
class BundleTest : public ::testing::Test {
 protected:
  BundleTest() {
    Dir.Write("program/DataBases/old.av", Records(2, 'o'));
    Dir.Write("src/a.av", Records(3, 'a'));
    Dir.Write("src/b.av", Records(1, 'b'));
    Dir.Write("src/notes.txt", "not a signature file");
  }

  std::string DataBases() const { return Dir.In("program/DataBases"); }
  // Makes a new object for each call, so what a test reads back comes from the folders on disk and
  // not from what an earlier object remembers.
  TSignatureFolder Folder() const { return TSignatureFolder(DataBases()); }

  // Packs whatever the source folder holds at the time of the call; tests that need a second,
  // different set rewrite src/a.av first. The bundle lies outside the program folder, so Tree does
  // not see it.
  std::string Bundle(const std::string& Name = "set.fqb", const std::string& Version = "1.0") {
    const std::string Out = Dir.In(Name);
    bundle::MakeBundle(Out, Dir.In("src"), Version, Date);
    return Out;
  }

  // Folders are listed as well, with a marker for their content, so an empty folder left behind by
  // a change shows up as a difference. The generic form of the path keeps the keys the same on
  // Windows, with forward slashes.
  TTree Tree() const {
    TTree Files;
    const fs::path Root = FsPath(Dir.In("program"));
    for (const auto& Entry : fs::recursive_directory_iterator(Root))
      Files[fs::relative(Entry.path(), Root).generic_string()] =
          Entry.is_regular_file() ? ReadWholeFile(Entry.path().string()) : "<folder>";
    // Only an empty lock file is dropped. One with something in it stays in the tree and makes the
    // comparison fail.
    if (const auto Lock = Files.find("DataBases.lock"); Lock != Files.end() && Lock->second.empty())
      Files.erase(Lock);
    return Files;
  }

  // The tree as the constructor leaves it, which a refused change must leave as it is.
  TTree OldSet() const {
    return {{"DataBases", "<folder>"}, {"DataBases/old.av", Records(2, 'o')}};
  }

  // As a member it is made before the constructor's body writes into it, and each test gets its
  // own folder.
  TempDir Dir;
};

TEST_F(BundleTest, AManifestNamesEveryFileWithItsSizeRecordsAndDigest) {
  const TManifest Made = bundle::MakeBundle(Dir.In("x.fqb"), Dir.In("src"), "2027.1", Date);
  const std::string Text = bundle::ManifestText(Made);
  // A file line holds the digest, the size in bytes, the number of records and the name: 936 / 312
  // = 3 for a.av and 1 for b.av, which add up to records=4. The text is compared whole because
  // ParseManifest has to read it back to an equal manifest.
  EXPECT_EQ(Text,
            "format=FerroQuill signature bundle 1\n"
            "version=2027.1\n"
            "date=2027-01-04 10:55 UTC\n"
            "records=4\n"
            "file=" + platform::Sha256Hex(Records(3, 'a')) + " 936 3 a.av\n"
            "file=" + platform::Sha256Hex(Records(1, 'b')) + " 312 1 b.av\n");
  EXPECT_EQ(bundle::ParseManifest(Text), Made);
}


TEST_F(BundleTest, AnInstallPutsTheSetInPlaceAndKeepsTheOneBefore) {
  const std::string Made = Bundle();
  const TManifest Installed = Folder().Install(Made);
  EXPECT_EQ(Installed.Version, "1.0");
  EXPECT_EQ(Installed.Records, 4u);
  const TTree After = Tree();
  EXPECT_EQ(After, (TTree{{"DataBases", "<folder>"},
                          {"DataBases/a.av", Records(3, 'a')},
                          {"DataBases/b.av", Records(1, 'b')},
                          {"DataBases/manifest", bundle::ManifestText(Installed)},
                          {"DataBases.previous", "<folder>"},
                          {"DataBases.previous/old.av", Records(2, 'o')}}));
  EXPECT_EQ(Folder().Installed(), Installed);
  // HasPrevious asks whether there is a set to go back to, Previous for the manifest of that set.
  // A set that was copied in by hand gives true for the first and nothing for the second.
  EXPECT_TRUE(Folder().HasPrevious());
  EXPECT_FALSE(Folder().Previous().has_value());  // the plain set had no manifest
}

TEST_F(BundleTest, AReinstallKeepsOnlyTheSetJustReplaced) {
  Folder().Install(Bundle("one.fqb", "1"));
  // Changes the source between the two bundles, so that the sets can be told apart by content and
  // not by version alone.
  Dir.Write("src/a.av", Records(5, 'A'));
  Folder().Install(Bundle("two.fqb", "2"));
  EXPECT_EQ(Folder().Installed()->Version, "2");
  EXPECT_EQ(Folder().Previous()->Version, "1");
  const TTree After = Tree();
  EXPECT_EQ(After.at("DataBases/a.av"), Records(5, 'A'));
  EXPECT_EQ(After.at("DataBases.previous/a.av"), Records(3, 'a'));
  // Eight entries are two folders with a.av, b.av and a manifest in each. A ninth would be a
  // leftover of the change or the old.av of the first set.
  EXPECT_EQ(After.size(), 8u) << "no folder of the change is left, the oldest set is gone";
}

TEST_F(BundleTest, ARollBackSwapsTheSetsAndASecondOneSwapsThemBack) {
  Folder().Install(Bundle());
  const TTree Installed = Tree();
  Folder().RollBack();
  const TTree Back = Tree();
  EXPECT_EQ(Back.at("DataBases/old.av"), Records(2, 'o'));
  EXPECT_EQ(Back.count("DataBases/a.av"), 0u);
  EXPECT_EQ(Back.at("DataBases.previous/a.av"), Records(3, 'a'));
  // The plain set is in use again and has no manifest, so there is no installed version to name,
  // while the set rolled back from keeps its own.
  EXPECT_FALSE(Folder().Installed().has_value());
  EXPECT_EQ(Folder().Previous()->Version, "1.0");
  Folder().RollBack();
  // The whole tree is compared, so two roll-backs must cancel out completely, manifests included.
  EXPECT_EQ(Tree(), Installed);
}

TEST_F(BundleTest, ARollBackWithoutAPreviousSetChangesNothingAndSaysWhy) {
  try {
    Folder().RollBack();
    FAIL() << "rolled back without a previous set";
  } catch (const EBundleError& Error) {
    EXPECT_NE(std::string(Error.what()).find("прежнего набора баз нет"), std::string::npos)
        << Error.what();
  }
  EXPECT_EQ(Tree(), OldSet());
}

TEST_F(BundleTest, AnInstallIntoAMissingFolderMakesIt) {
  // Leaves the program folder empty, which is why the tree must be empty after the refused bundle.
  fs::remove_all(FsPath(DataBases()));
  EXPECT_THROW(Folder().Install(Dir.Write("bad.fqb", "no bundle")), EBundleError);
  EXPECT_TRUE(Tree().empty()) << "a bad bundle makes no folder either";
  Folder().Install(Bundle());
  EXPECT_EQ(Tree().at("DataBases/b.av"), Records(1, 'b'));
  // An install into a missing folder also counts as having a set before it.
  EXPECT_TRUE(Folder().HasPrevious());
}

TEST_F(BundleTest, AFolderWithoutSignatureFilesOrWithSubfoldersMakesNoBundle) {
  // With both .av files gone only notes.txt is left, and that does not count as a signature file.
  fs::remove(FsPath(Dir.In("src/a.av")));
  fs::remove(FsPath(Dir.In("src/b.av")));
  EXPECT_THROW(Bundle(), EBundleError);
  Dir.Write("src/sub/c.av", Records(1, 'c'));
  EXPECT_THROW(Bundle(), EBundleError);
  Dir.Write("src/a.av", std::string(313, 'a'));
  EXPECT_THROW(Bundle(), EBundleError);
  // None of the refused attempts may leave a file at the path of the bundle.
  EXPECT_FALSE(fs::exists(FsPath(Dir.In("set.fqb"))));
  EXPECT_THROW(bundle::MakeBundle(Dir.In("x.fqb"), Dir.In("src"), "a\nb", Date), EBundleError);
}

// A manifest for the members of the source folder, changed by Edit.
std::string ManifestOf(const std::function<void(TManifest&)>& Edit) {
  // Starts from the right values for the fixture's two files, so a case that edits one field has
  // just that field wrong and reaches the check meant for it.
  TManifest Manifest{.Version = "1.0", .Date = Date, .Records = 4};
  Manifest.Files = {{"a.av", 936, 3, platform::Sha256Hex(Records(3, 'a'))},
                    {"b.av", 312, 1, platform::Sha256Hex(Records(1, 'b'))}};
  Edit(Manifest);
  return bundle::ManifestText(Manifest);
}

TEST_F(BundleTest, ABadBundleChangesNothingAndSaysWhy) {
  const std::string A = Records(3, 'a');
  const std::string B = Records(1, 'b');
  // Packs the members in the order given, uncompressed, and so can hold what MakeBundle would not
  // write: wrong names, doubled files, no manifest.
  const auto Tar = [](std::vector<TArchiveMember> Members) {
    return WriteArchive("pax", "none", Members);
  };
  const auto Same = [](TManifest&) {};
  const std::string Good = ReadWholeFile(Bundle());
  // Why must be found in the message, so a case has to fail for its own reason and not for
  // another. The values are chosen for that: the wrong size of 624 is 2 * 312, a whole number of
  // records, so the size itself is what is refused. A.av beside a.av counts as the same file named
  // twice, since Windows does not tell them apart.
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Why;
  } Cases[] = {
      {"wrong SHA-256",
       Tar({{"manifest", ManifestOf(Same)}, {"a.av", A}, {"b.av", Records(1, 'c')}}),
       "SHA-256 файла b.av не совпадает с манифестом"},
      {"missing file", Tar({{"manifest", ManifestOf(Same)}, {"a.av", A}}),
       "в пакете нет файла b.av, названного в манифесте"},
      {"extra file",
       Tar({{"manifest", ManifestOf(Same)}, {"a.av", A}, {"b.av", B}, {"c.av", B}}),
       "в пакете есть файл c.av, которого нет в манифесте"},
      {"path with ..",
       Tar({{"manifest", ManifestOf([](TManifest& M) { M.Files[1].Name = "../b.av"; })},
            {"a.av", A},
            {"../b.av", B}}),
       "недопустимое имя в пакете: \"../b.av\""},
      {"path into a subfolder", Tar({{"manifest", ManifestOf(Same)}, {"sub/a.av", A}}),
       "недопустимое имя в пакете: \"sub/a.av\""},
      {"absolute path", Tar({{"/tmp/a.av", A}}), "недопустимое имя в пакете"},
      {"a device name", Tar({{"con.av", A}}), "недопустимое имя в пакете"},
      {"truncated archive", Good.substr(0, Good.size() / 2 + 100), "пакет поврежден или обрезан"},
      {"wrong record count",
       Tar({{"manifest", ManifestOf([](TManifest& M) { M.Files[0].Records = 2; })},
            {"a.av", A},
            {"b.av", B}}),
       "в файле a.av записей 3, а в манифесте 2"},
      {"wrong total of records",
       Tar({{"manifest", ManifestOf([](TManifest& M) { M.Records = 5; })},
            {"a.av", A},
            {"b.av", B}}),
       "в манифесте всего записей 5, а в файлах 4"},
      {"wrong size",
       Tar({{"manifest", ManifestOf([](TManifest& M) { M.Files[0].Size = 624; })},
            {"a.av", A},
            {"b.av", B}}),
       "размер файла a.av 936 байт, а в манифесте 624"},
      {"no whole records", Tar({{"manifest", ManifestOf(Same)}, {"a.av", A + "x"}, {"b.av", B}}),
       "не кратен размеру записи"},
      {"file named twice", Tar({{"manifest", ManifestOf(Same)}, {"a.av", A}, {"A.av", A}}),
       "встречается в пакете дважды"},
      {"no manifest", Tar({{"a.av", A}, {"b.av", B}}), "в нем нет манифеста"},
      {"damaged manifest", Tar({{"manifest", "format=something else\n"}, {"a.av", A}}),
       "это не манифест пакета баз"},
      {"not a bundle", "just some text, no archive at all\n", "это не пакет баз (не архив tar)"},
  };
  // The cases share one folder with no reset between them. The comparison with OldSet at the end
  // of each shows that the next one starts from the same state.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = Dir.Write("bad.fqb", C.Bytes);
    try {
      Folder().Install(Path);
      ADD_FAILURE() << "installed";
    } catch (const EBundleError& Error) {
      EXPECT_NE(std::string(Error.what()).find(C.Why), std::string::npos) << Error.what();
    }
    EXPECT_EQ(Tree(), OldSet());
    // The places where "../b.av" could land if it were followed: beside DataBases, or one level
    // higher, which Tree does not cover.
    EXPECT_FALSE(fs::exists(FsPath(Dir.In("program/b.av"))));
    EXPECT_FALSE(fs::exists(FsPath(Dir.In("b.av"))));
  }
  try {  // a file that is no tar at all is told so alone, with no library's words after it
    Folder().Install(Dir.Write("text.fqb", "just text\n"));
  } catch (const EBundleError& Error) {
    EXPECT_STREQ(Error.what(), "это не пакет баз (не архив tar)");
  }
  Folder().Install(Dir.Write("good.fqb", Good));  // and the next good one goes in
  EXPECT_EQ(Folder().Installed()->Version, "1.0");
}

// Whatever step a change is ended before, the set in use afterwards (once Recover has run, as
// the next change and every loader make it) is the old one until the change's commit, and the
// new one after; the previous set is then the matching one, and nothing else is left.
TEST_F(BundleTest, AChangeEndedAtAnyStepLeavesOneWholeSetInUse) {
  Folder().Install(Bundle("first.fqb", "1"));
  Dir.Write("src/a.av", Records(7, 'N'));
  const std::string Second = Bundle("second.fqb", "2");
  Folder().Install(Second);
  // The second set is in use and the first is the previous one. The roll-back cases further down
  // start from this tree.
  const TTree Installed = Tree();
  Folder().RollBack();
  // The first set in use, the second one previous: an install of the second changes both.
  const TTree Before = Tree();

  // Committed tells which side of the commit a step lies on. Before Discard the new set is already
  // in place and only the oldest is still to be removed, so an end there must leave the new set in
  // use.
  struct Case {
    TChangeStep Step;
    const char* Name;
    bool Committed;
  } Installs[] = {
      {TChangeStep::Unpack, "install, before the unpack", false},
      {TChangeStep::Verify, "install, before the checks", false},
      {TChangeStep::SetAsidePrevious, "install, before the previous set is put aside", false},
      {TChangeStep::SetAsideCurrent, "install, before the set in use is put aside", false},
      {TChangeStep::PutInPlace, "install, before the new set is put in place", false},
      {TChangeStep::Discard, "install, before the oldest set is removed", true},
  };
  for (const Case& C : Installs) {
    SCOPED_TRACE(C.Name);
    // The change is cut short on one object and recovered with another, so Recover has nothing to
    // go by but the folders on disk.
    ChangeEndedBefore(Folder(), C.Step, [&](TSignatureFolder& F) { F.Install(Second); });
    Folder().Recover();
    const TTree After = Tree();
    if (C.Committed) {
      EXPECT_EQ(After.at("DataBases/a.av"), Records(7, 'N'));
      EXPECT_EQ(Folder().Previous()->Version, "1");
      // After the commit the second set is in use and the first previous. Swapping them gives the
      // tree of before, so the check below serves both outcomes and a following case would start
      // from the same state.
      Folder().RollBack();
    }
    EXPECT_EQ(Tree(), Before);
  }
  // Lets the same install run to its end, to bring the folders to the state the roll-backs start
  // from. If that fails the cases below mean nothing, so the test stops here.
  Folder().Install(Second);
  ASSERT_EQ(Tree(), Installed);
  // The steps listed here all come before the commit, so in each case the roll-back must leave no
  // trace.
  const Case RollBacks[] = {
      {TChangeStep::SetAsidePrevious, "roll-back, before the previous set is put aside", false},
      {TChangeStep::SetAsideCurrent, "roll-back, before the set in use is put aside", false},
      {TChangeStep::PutInPlace, "roll-back, before the previous set is put in place", false},
  };
  for (const Case& C : RollBacks) {
    SCOPED_TRACE(C.Name);
    ChangeEndedBefore(Folder(), C.Step, [](TSignatureFolder& F) { F.RollBack(); });
    Folder().Recover();
    EXPECT_EQ(Tree(), Installed);
  }
}

// A program that starts while another installs a set (a second thread here) waits until the
// install is done, then finds the new set: it never takes the set being unpacked for a change
// cut short and removes it.
TEST_F(BundleTest, ALoaderThatStartsDuringAnInstallWaitsForIt) {
  const std::string Set = Bundle();
  // Needs a name, unlike the folders elsewhere, because the step hook belongs to this object and
  // the install must run on the same one.
  TSignatureFolder Installing = Folder();
  std::future<TTree> Loaded;
  std::atomic<bool> LoaderWent{false};
  // The hook runs in the installing thread, so the install stands still while it does. Verify is
  // the step to stop at because the new set is unpacked by then but not yet in place.
  Installing.OnStep([&](TChangeStep Step) {
    if (Step != TChangeStep::Verify) return;
    // The launch policy matters: without it the loader could be put off until get() is called,
    // after the install, and nothing would be tested.
    Loaded = std::async(std::launch::async, [&] {
      // The lock is held until the lambda returns, so the tree is read while no other install can
      // change it. LoaderWent is set only once the wait for that lock is over.
      const auto Lock = bundle::RecoverBeforeLoad(DataBases());
      LoaderWent = true;
      return Tree();
    });
    // Gives the loader time to go ahead wrongly. On a slow machine it may not even have started by
    // then, which can hide a fault but cannot make a correct program fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(LoaderWent) << "the loader did not wait for the install";
    // The unpacked set is still there: the loader has not cleared it away as the remains of a
    // broken change.
    EXPECT_TRUE(fs::exists(FsPath(DataBases() + ".new")));
  });
  EXPECT_NO_THROW(Installing.Install(Set));
  // The future is empty if the install never came to Verify, and get() must not be called on an
  // empty one.
  ASSERT_TRUE(Loaded.valid());
  const TTree Seen = Loaded.get();
  EXPECT_EQ(Seen.at("DataBases/a.av"), Records(3, 'a'));
  EXPECT_EQ(Seen.at("DataBases.previous/old.av"), Records(2, 'o'));
}

// Programs that load the set at the same time do not wait for each other.
TEST_F(BundleTest, LoadersShareTheSet) {
  // Holds its lock while the second loader tries to get one.
  std::optional<platform::FileLock> First = bundle::RecoverBeforeLoad(DataBases());
  ASSERT_TRUE(First);
  // Runs in a thread of its own, so that a loader which does wait shows up as a timeout instead of
  // hanging the test.
  auto Second = std::async(std::launch::async,
                           [&] { return bundle::RecoverBeforeLoad(DataBases()).has_value(); });
  const bool Waited = Second.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
  First.reset();  // lets a waiting loader end, so the test ends either way
  EXPECT_FALSE(Waited) << "the second loader waited for the first";
  EXPECT_TRUE(Second.get());
}

TEST_F(BundleTest, TheVersionLineTellsABundleFromAPlainFolder) {
  // A plain folder has no manifest and gives an empty line, which is not the same as the unknown
  // version further down.
  EXPECT_EQ(bundle::BundleVersionLine(DataBases()), "");
  Folder().Install(Bundle("set.fqb", "2027.1"));
  EXPECT_EQ(bundle::BundleVersionLine(DataBases()),
            "Версия баз сигнатур: 2027.1 от 2027-01-04 10:55 UTC");
  // A file the manifest does not name is enough to mark the set as changed; the version is still
  // shown.
  Dir.Write("program/DataBases/extra.av", Records(1, 'x'));
  EXPECT_EQ(bundle::BundleVersionLine(DataBases()),
            "Версия баз сигнатур: 2027.1 от 2027-01-04 10:55 UTC (файлы баз изменены после "
            "установки)");
  // The extra file is still there, but a manifest that cannot be read outweighs it: with no
  // version known, the line tells only of the damage.
  Dir.Write("program/DataBases/manifest", "garbage");
  EXPECT_EQ(bundle::BundleVersionLine(DataBases()),
            "Версия баз сигнатур: неизвестна (манифест поврежден)");
}

TEST_F(BundleTest, ABundleTakesTheVersionsNotedByTheImport) {
  EXPECT_EQ(bundle::NotedVersion(Dir.In("src")), "");
  // The note for b.av is written first, yet the line below starts with that of a.av: the notes are
  // joined in the order of the files, not of the writing.
  bundle::WriteVersionNote(Dir.In("src/b.av"), "daily.cvd 27000 (04 Jan 2027 08-00 +0000)");
  bundle::WriteVersionNote(Dir.In("src/a.av"), "main.cvd 62 (16 Sep 2021 08-32 -0400)");
  EXPECT_EQ(bundle::NotedVersion(Dir.In("src")),
            "main.cvd 62 (16 Sep 2021 08-32 -0400), daily.cvd 27000 (04 Jan 2027 08-00 +0000)");
  // An empty text takes the note away, file and all, so the version of a source no longer noted
  // does not linger in the joined line.
  bundle::WriteVersionNote(Dir.In("src/a.av"), "");
  EXPECT_FALSE(fs::exists(FsPath(Dir.In("src/a.av.version"))));
  EXPECT_EQ(bundle::NotedVersion(Dir.In("src")), "daily.cvd 27000 (04 Jan 2027 08-00 +0000)");
}

}  // namespace
}  // namespace fq::test
