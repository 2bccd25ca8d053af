// The quarantine store: what a move in leaves on disk, the list read by a new store as after a
// restart, restores that never overwrite, deletes, every fault with its kind and its reason,
// damaged entries that never hide the others, and moves ended before each of their steps.
#include "fqQuarantine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "FolderLinks.h"
#include "QuarantineFixtures.h"
#include "TempDir.h"
#include "fqDirWalk.h"
#include "fqQuarantineRecord.h"

namespace fq::test {
namespace {

namespace fs = std::filesystem;

// The record text is searched for this name after "virus=", so it must hold nothing the record
// format would escape.
constexpr const char* Virus = "EICAR-Test-File";

// Gives each test its own temporary folder, with the infected file and the quarantine side by side
// in it. Tests check a move from two sides: through the store's list, and through the names and
// bytes found in the quarantine folder.
class QuarantineTest : public ::testing::Test {
 protected:
  // The infected file ./Downloads/eicar.com; returns its path.
  std::string PutInfected(const std::string& Relative = "Downloads/eicar.com") {
    return Dir.Write(Relative, EicarTestString());
  }
  // Each call builds a new store, so whatever it lists must have come from disk and not from the
  // memory of the store that did the move.
  TQuarantine Store() const { return TQuarantine(Folder); }
  // The files of the quarantine folder by name.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> Names;
    // A quarantine folder not made yet counts as empty, since directory_iterator would throw on
    // it.
    if (!fs::exists(FsPath(Folder))) return Names;
    for (const auto& Entry : fs::directory_iterator(FsPath(Folder)))
      Names.push_back(Entry.path().filename().string());  // ids are ASCII
    // The order of directory_iterator is unspecified. Sorted, an entry's .qdata comes before its
    // .qinfo, which is the order the tests expect.
    std::sort(Names.begin(), Names.end());
    return Names;
  }
  // Passes only when Action throws EQuarantineError with this very kind and text. Another type of
  // exception is not caught here and fails the test by itself.
  void ExpectFault(const std::function<void()>& Action, TQuarantineFault Fault,
                   const std::string& Why) {
    try {
      Action();
      ADD_FAILURE() << "no fault";
    } catch (const EQuarantineError& Error) {
      EXPECT_EQ(Error.Fault, Fault) << Error.what();
      EXPECT_EQ(Error.what(), Why);
    }
  }

  // Must stay declared before Folder, whose initializer calls Dir.In: members are initialized in
  // the order of their declaration.
  TempDir Dir;
  // Only the path is formed here. Neither "program" nor "Quarantine" exists yet, so the first move
  // has to make both.
  const std::string Folder = Dir.In("program/Quarantine");
};

// Moves one file and then follows it through a second store, the folder's file names and the raw
// bytes of both files.
TEST_F(QuarantineTest, MoveInLeavesAnEntryThatCannotRunAndAListThatSurvivesARestart) {
  const std::string Path = PutInfected();
  const TQuarantineEntry Moved = Store().MoveIn(Path, Virus, "parcel.zip/eicar.com");
  EXPECT_FALSE(fs::exists(FsPath(Path)));

  const std::vector<TQuarantineEntry> Listed = Store().List();  // a new store: a restart
  // An ASSERT and not an EXPECT, as the next line would read past the end of an empty list.
  ASSERT_EQ(Listed.size(), 1u);
  const TQuarantineEntry& Entry = Listed[0];
  EXPECT_EQ(Entry.Id, Moved.Id);
  EXPECT_EQ(Entry.OriginalPath, Path);
  EXPECT_EQ(Entry.Size, EicarTestString().size());
  EXPECT_EQ(Entry.MD5, "44D88612FEA8A8F36DE82E1278ABB02F");
  EXPECT_EQ(Entry.VirusName, Virus);
  EXPECT_EQ(Entry.Member, "parcel.zip/eicar.com");
  // The time differs on every run, so only its length is compared: 10 characters of date, a space
  // and 8 of time make 19.
  EXPECT_EQ(Entry.MovedAt.size(), std::string("2026-12-15 10:04:12").size());
  EXPECT_FALSE(Entry.Damaged()) << Entry.Damage;

  // The bytes are kept scrambled under a generated name, beside a readable record.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{Entry.Id + ".qdata", Entry.Id + ".qinfo"}));
  const std::string Data = ReadWholeFile(Folder + platform::PathDelim + Entry.Id + ".qdata");
  // Scrambling keeps the length, so the data file has the 68 bytes of the original and no header
  // of its own.
  EXPECT_EQ(Data.size(), EicarTestString().size());
  EXPECT_EQ(Data.find("EICAR"), std::string::npos);
  const std::string Record = ReadWholeFile(Folder + platform::PathDelim + Entry.Id + ".qinfo");
  EXPECT_NE(Record.find("virus=EICAR-Test-File\n"), std::string::npos) << Record;
}

// Ids begin with the time of the move, so the list, in id order, is oldest first (to the second).
TEST_F(QuarantineTest, EntriesHaveDistinctIdsAndAreListedInIdOrder) {
  std::vector<std::string> Ids;
  // Three moves in a row usually fall within one second, so the time alone cannot keep their ids
  // apart.
  for (const char* Name : {"a/1.com", "b/2.com", "c/3.com"})
    Ids.push_back(Store().MoveIn(PutInfected(Name), Virus).Id);
  // Ids made within the same second need not come in the order of the moves, so they are sorted
  // before they are compared with the list.
  std::sort(Ids.begin(), Ids.end());
  // With the ids sorted, equal ones would be neighbours and unique would return an iterator before
  // the end.
  EXPECT_EQ(std::unique(Ids.begin(), Ids.end()), Ids.end());
  std::vector<std::string> Listed;
  for (const TQuarantineEntry& Entry : Store().List()) Listed.push_back(Entry.Id);
  EXPECT_EQ(Listed, Ids);
}

TEST_F(QuarantineTest, RestoreWritesTheFileBackWholeAndRemovesTheEntry) {
  struct Case {
    const char* Name;
    // Returns the path the file was restored to, which the loop compares with Expected.
    std::function<std::string(TQuarantine&, const std::string& Id)> Restore;
    std::string Expected;
  } Cases[] = {
      {"to its original path, its folders made again",
       [](TQuarantine& Q, const std::string& Id) { return Q.Restore(Id); },
       Dir.In("Downloads/eicar.com")},
      {"into a folder the user picks, made when missing",
       [this](TQuarantine& Q, const std::string& Id) {
         return Q.RestoreTo(Id, Dir.In("picked/here"));
       },
       Dir.In("picked/here/eicar.com")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = PutInfected();
    TQuarantine Q = Store();
    const std::string Id = Q.MoveIn(Path, Virus).Id;
    // The move took only the file, so its folder is removed as well: the first case must then make
    // it again to restore there.
    fs::remove_all(FsPath(Dir.In("Downloads")));
    EXPECT_EQ(C.Restore(Q, Id), C.Expected);
    EXPECT_EQ(ReadWholeFile(C.Expected), EicarTestString());
    // A new store must list nothing and the folder must hold neither of the two files, so a
    // restore leaves no remains of the entry.
    EXPECT_TRUE(Store().List().empty());
    EXPECT_TRUE(FolderNames().empty());
    fs::remove(FsPath(C.Expected));
  }
}

// Tries both ways to restore onto a name that is taken, once by a file and once by a folder. Each
// must fail with the same fault and name the path in the way.
TEST_F(QuarantineTest, RestoreNeverOverwritesAndKeepsTheEntry) {
  const std::string Path = PutInfected();
  TQuarantine Q = Store();
  const std::string Id = Q.MoveIn(Path, Virus).Id;
  // Takes the original's place after the move. Its text differs from the infected bytes, so an
  // overwrite would show below.
  Dir.Write("Downloads/eicar.com", "a newer file");
  Dir.MakeDir("picked/eicar.com");  // a folder by the name
  ExpectFault([&] { Q.Restore(Id); }, TQuarantineFault::DestinationExists,
              "файл уже существует: " + Path);
  ExpectFault([&] { Q.RestoreTo(Id, Dir.In("picked")); }, TQuarantineFault::DestinationExists,
              "файл уже существует: " + Dir.In("picked/eicar.com"));
  EXPECT_EQ(ReadWholeFile(Path), "a newer file");
  // A refused restore must not use up the entry: it is still listed, and still whole, for another
  // try elsewhere.
  ASSERT_EQ(Q.List().size(), 1u);
  EXPECT_FALSE(Q.List()[0].Damaged());
}

// The destination is free when the restore starts and taken by another program just before the
// restored file would take its place: the newcomer stays, the entry too, and nothing of the
// restore is left beside it.
TEST_F(QuarantineTest, AFileThatAppearsWhileARestoreWritesIsNeverOverwritten) {
  struct Case {
    const char* Name;
    std::function<std::string(TQuarantine&, const std::string& Id)> Restore;
    std::string Destination;
  } Cases[] = {
      {"to its original path", [](TQuarantine& Q, const std::string& Id) { return Q.Restore(Id); },
       Dir.In("Downloads/eicar.com")},
      {"into a folder the user picks",
       [this](TQuarantine& Q, const std::string& Id) { return Q.RestoreTo(Id, Dir.In("picked")); },
       Dir.In("picked/eicar.com")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TQuarantine Q = Store();
    const std::string Id = Q.MoveIn(PutInfected(), Virus).Id;
    Q.OnRestorePlace([&](const std::string& Destination) {
      EXPECT_EQ(Destination, C.Destination);
      std::ofstream(FsPath(Destination), std::ios::binary) << "a newer file";
    });
    ExpectFault([&] { C.Restore(Q, Id); }, TQuarantineFault::DestinationExists,
                "файл уже существует: " + C.Destination);
    EXPECT_EQ(ReadWholeFile(C.Destination), "a newer file");
    const fs::path Folder = FsPath(C.Destination).parent_path();
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);
    ASSERT_EQ(Q.List().size(), 1u);
    EXPECT_FALSE(Q.List()[0].Damaged()) << Q.List()[0].Damage;
    Q.Delete(Id);
    fs::remove(FsPath(C.Destination));
  }
}

// A restore killed before it was done left its file beside the place, or its writer's temporary
// file: the next restore of the entry, replacing or not, leaves nothing but the file, and never
// touches a running writer's file or another file's.
TEST_F(QuarantineTest, ARestoreClearsWhatAKilledRestoreOfTheEntryLeft) {
  for (const bool Replace : {false, true}) {
    SCOPED_TRACE(Replace ? "replacing" : "keeping");
    TQuarantine Q = Store();
    const std::string Path = PutInfected();
    const std::string Id = Q.MoveIn(Path, Virus).Id;
    const std::string Beside = "eicar.com.qrestore-" + Id;
    const struct {
      std::string Name;
      bool Kept;
    } Left[] = {
        {Beside, false},
        {WriterTempOf(Beside, false), false},
        {WriterTempOf("eicar.com", false), false},
        {WriterTempOf(Beside, true), true},
        {WriterTempOf("notes.txt", false), true},
    };
    std::vector<std::string> Expected{"eicar.com"};
    for (const auto& File : Left) {
      Dir.Write("Downloads/" + File.Name, "left");
      if (File.Kept) Expected.push_back(File.Name);
    }
    EXPECT_EQ(ReadWholeFile(Replace ? Q.RestoreReplacing(Id) : Q.Restore(Id)), EicarTestString());
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(FsPath(Dir.In("Downloads"))))
      Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Names, Expected);
    fs::remove_all(FsPath(Dir.In("Downloads")));
  }
}

// What the desktop program does once the user said "replace": the file there gives way, a
// folder never does.
TEST_F(QuarantineTest, ARestoreThatMayReplaceReplacesAFileButNoFolder) {
  TQuarantine Q = Store();
  const std::string Path = PutInfected();
  const std::string Id = Q.MoveIn(Path, Virus).Id;
  Dir.Write("Downloads/eicar.com", "a newer file");
  EXPECT_EQ(Q.RestoreReplacing(Id), Path);
  EXPECT_EQ(ReadWholeFile(Path), EicarTestString());
  EXPECT_TRUE(Q.List().empty());

  const std::string Again = Q.MoveIn(Path, Virus).Id;
  Dir.Write("picked/eicar.com", "a newer file");
  EXPECT_EQ(Q.RestoreToReplacing(Again, Dir.In("picked")), Dir.In("picked/eicar.com"));
  EXPECT_EQ(ReadWholeFile(Dir.In("picked/eicar.com")), EicarTestString());

  const std::string Third = Q.MoveIn(PutInfected(), Virus).Id;
  Dir.MakeDir("Downloads/eicar.com");
  ExpectFault([&] { Q.RestoreReplacing(Third); }, TQuarantineFault::DestinationNotWritable,
              "на месте файла находится папка: " + Path);
  EXPECT_TRUE(fs::is_directory(FsPath(Path)));
  EXPECT_EQ(Q.List().size(), 1u);
}

TEST_F(QuarantineTest, DeleteRemovesTheEntryForGood) {
  TQuarantine Q = Store();
  const std::string Gone = Q.MoveIn(PutInfected("a/1.com"), Virus).Id;
  const std::string Kept = Q.MoveIn(PutInfected("a/2.com"), Virus).Id;
  Q.Delete(Gone);
  ASSERT_EQ(Store().List().size(), 1u);
  EXPECT_EQ(Store().List()[0].Id, Kept);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{Kept + ".qdata", Kept + ".qinfo"}));
  // An id already deleted, an id with folder parts around a real one, and an empty id are all
  // answered as unknown. The fault repeats the id as it was given.
  for (const std::string& Id : {Gone, std::string("../program/Quarantine/") + Kept, std::string()})
    ExpectFault([&] { Q.Delete(Id); }, TQuarantineFault::NoSuchEntry,
                "в карантине нет записи " + Id);
  ExpectFault([&] { Q.Restore(Gone); }, TQuarantineFault::NoSuchEntry,
              "в карантине нет записи " + Gone);
}

// A move that fails leaves the original as it was and no entry behind.
TEST_F(QuarantineTest, AFailedMoveLeavesTheOriginalAndSaysWhy) {
  struct Case {
    const char* Name;
    // Prepares the failure for the file at Path; returns what must live through the move.
    std::function<std::optional<TUnreadableFile>(const std::string& Path)> Prepare;
    TQuarantineFault Fault;
    std::string Why;
  } Cases[] = {
      {"a file that cannot be read",
       [](const std::string& Path) {
         // The file has to go first, as a FIFO cannot be made under a name that exists.
         fs::remove(FsPath(Path));
         // Built inside the optional and handed to the loop, which keeps it in Held until the move
         // has been tried.
         return std::optional<TUnreadableFile>(std::in_place, Path);
       },
       TQuarantineFault::SourceUnreadable, UnreadableSkipReason},
      {"a file that is not there",
       [](const std::string& Path) {
         fs::remove(FsPath(Path));
         return std::nullopt;
       },
       TQuarantineFault::SourceUnreadable, "не удается открыть файл: не найден"},
      {"a quarantine folder that is a file",
       [this](const std::string&) {
         // Takes the folder's name with a plain file, so the store can neither use the folder nor
         // make it.
         Dir.Write("program/Quarantine", "not a folder");
         return std::nullopt;
       },
       TQuarantineFault::StoreNotWritable, "на месте папки карантина находится файл: " + Folder},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Also removes a plain file of that name, so a case does not depend on the one before it.
    fs::remove_all(FsPath(Folder));
    fs::remove(FsPath(Dir.In("Downloads/eicar.com")));  // a FIFO left by a case before
    const std::string Path = PutInfected();
    const std::optional<TUnreadableFile> Held = C.Prepare(Path);
    ExpectFault([&] { Store().MoveIn(Path, Virus); }, C.Fault, C.Why);
    // In the last case Folder is a file, which FolderNames could not iterate over.
    if (fs::is_directory(FsPath(Folder))) {
      EXPECT_TRUE(FolderNames().empty());
    }
    // Only this case leaves a readable original to compare. The others have replaced or removed it
    // before the move.
    if (C.Fault == TQuarantineFault::StoreNotWritable) {
      EXPECT_EQ(ReadWholeFile(Path), EicarTestString());
    }
  }
}

// The file can be read but not removed, so the move fails only at its last step, after the copy
// was written. The store must then take the copy back.
TEST_F(QuarantineTest, AFileThatCannotBeRemovedStaysAndItsCopyGoes) {
  const std::string Path = PutInfected();
  {
    // Lives only in the inner block, so the hold has ended before the checks below and before the
    // temporary folder is removed.
    const TUndeletableFile Held(Path);
    if (!Held.Refused().empty()) GTEST_SKIP() << Held.Refused();
    ExpectFault([&] { Store().MoveIn(Path, Virus); }, TQuarantineFault::SourceNotRemovable,
                "не удается удалить файл: нет доступа");
  }
  EXPECT_EQ(ReadWholeFile(Path), EicarTestString());
  EXPECT_TRUE(FolderNames().empty());
}

// A record that is damaged or missing, or a data file that is missing or cut: the entry is listed
// as damaged (with what its record says, when that can be read), the others stay whole, a
// restore refuses it, a delete removes it.
TEST_F(QuarantineTest, DamagedEntriesAreListedAndNeverHideTheOthers) {
  const auto Within = [this](const std::string& Id, const char* Suffix) {
    return Folder + platform::PathDelim + Id + Suffix;
  };
  struct Case {
    const char* Name;
    std::function<void(const std::string& Id)> Damage;
    std::string Why;
    bool RecordRead = false;
  } Cases[] = {
      {"a record that is no record",
       [&](const std::string& Id) { fs::resize_file(FsPath(Within(Id, ".qinfo")), 3); },
       "запись карантина повреждена: строка без \"=\""},
      {"a record without its key",
       [&](const std::string& Id) {
         std::string Text = ReadWholeFile(Within(Id, ".qinfo"));
         Text.erase(Text.find("key="));
         Dir.Write(fs::relative(FsPath(Within(Id, ".qinfo")), FsPath(Dir.Path())).generic_string(),
                   Text);
       },
       "запись карантина повреждена: нет поля key"},
      {"a record that is missing",
       [&](const std::string& Id) { fs::remove(FsPath(Within(Id, ".qinfo"))); }, ""},
      {"a data file that is missing",
       [&](const std::string& Id) { fs::remove(FsPath(Within(Id, ".qdata"))); },
       "файл данных: не удается открыть файл: не найден", true},
      {"a data file cut short",
       [&](const std::string& Id) { fs::resize_file(FsPath(Within(Id, ".qdata")), 10); },
       "размер файла данных не совпадает с записью", true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove_all(FsPath(Folder));
    TQuarantine Q = Store();
    const std::string Before = Q.MoveIn(PutInfected("a/1.com"), Virus).Id;
    const std::string Damaged = Q.MoveIn(PutInfected("a/2.com"), Virus).Id;
    const std::string After = Q.MoveIn(PutInfected("a/3.com"), Virus).Id;
    C.Damage(Damaged);

    const std::vector<TQuarantineEntry> Listed = Store().List();
    std::vector<std::string> Whole;
    for (const TQuarantineEntry& Entry : Listed)
      if (!Entry.Damaged()) Whole.push_back(Entry.Id);
    std::vector<std::string> Expected{Before, After};
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Whole, Expected);
    if (C.Why.empty()) {  // a data file alone is what a cut-short move leaves: no entry
      EXPECT_EQ(Listed.size(), 2u);
      continue;
    }
    ASSERT_EQ(Listed.size(), 3u);
    const auto Found = std::find_if(Listed.begin(), Listed.end(),
                                    [&](const TQuarantineEntry& E) { return E.Id == Damaged; });
    ASSERT_NE(Found, Listed.end());
    EXPECT_EQ(Found->Damage, C.Why);
    EXPECT_EQ(Found->OriginalPath.empty(), !C.RecordRead) << Found->OriginalPath;
    if (C.RecordRead) {
      EXPECT_EQ(FsPath(Found->OriginalPath), FsPath(Dir.In("a/2.com")));
      EXPECT_EQ(Found->VirusName, Virus);
    }
    ExpectFault([&] { Q.Restore(Damaged); }, TQuarantineFault::EntryDamaged, C.Why);
    EXPECT_FALSE(fs::exists(FsPath(Dir.In("a/2.com"))));
    Q.Delete(Damaged);
    EXPECT_EQ(Store().List().size(), 2u);
  }
}

// A link is not what holds the infected bytes: the file it leads to is moved in, under its own
// path, and a restore puts it back where the link still leads.
TEST_F(QuarantineTest, ALinkMovesInTheFileItLeadsTo) {
  const std::string Target = PutInfected("real/eicar.com");
  const std::string Link = Dir.In("Downloads/eicar.com");
  fs::create_directories(FsPath(Dir.In("Downloads")));
  if (const std::string NoLink = MakeFileLink(Link, "../real/eicar.com"); !NoLink.empty())
    GTEST_SKIP() << NoLink;
  TQuarantine Q = Store();
  const TQuarantineEntry Entry = Q.MoveIn(Link, Virus);
  EXPECT_FALSE(fs::exists(FsPath(Target)));
  EXPECT_EQ(FsPath(Entry.OriginalPath), fs::weakly_canonical(FsPath(Target)));
  EXPECT_EQ(Q.List()[0].OriginalPath, Entry.OriginalPath);
  Q.Restore(Entry.Id);
  EXPECT_EQ(ReadWholeFile(Link), EicarTestString());
}

// Changes the stored bytes without changing their number, so that only the checksum can tell.
TEST_F(QuarantineTest, AlteredDataIsNeverRestored) {
  TQuarantine Q = Store();
  const std::string Id = Q.MoveIn(PutInfected(), Virus).Id;
  const std::string Data = Folder + platform::PathDelim + Id + ".qdata";
  std::string Bytes = ReadWholeFile(Data);
  // Flips the lowest bit of the sixth byte. The size still agrees with the record, so the size
  // check cannot catch this.
  Bytes[5] ^= 1;
  Dir.Write("program/Quarantine/" + Id + ".qdata", Bytes);
  ExpectFault([&] { Q.Restore(Id); }, TQuarantineFault::EntryDamaged,
              "файл данных изменен: его MD5 не совпадает с записью");
  EXPECT_FALSE(fs::exists(FsPath(Dir.In("Downloads/eicar.com"))));
  // The folder is still there from PutInfected. It must be empty, so no partly written or
  // temporary file may stay behind either.
  EXPECT_TRUE(fs::is_empty(FsPath(Dir.In("Downloads"))));
}

// Whatever step a move is ended before, the original is still whole where it was, or the entry
// is whole in the quarantine; and the next move goes as usual.
TEST_F(QuarantineTest, AMoveEndedAtAnyStepLosesNothing) {
  struct Case {
    TMoveStep Step;
    const char* Name;
    bool KilledLeavesEntry;  // a kill leaves the entry whole (and the original, not yet removed)
  } Cases[] = {
      {TMoveStep::Copy, "before the copy", false},
      {TMoveStep::Flush, "with the copy written but not flushed", false},
      {TMoveStep::Verify, "before the copy is read back", false},
      {TMoveStep::Record, "before the record", false},
      {TMoveStep::RemoveOriginal, "before the original is removed", true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove_all(FsPath(Folder));
    const std::string Path = PutInfected();
    const bool TakenBack = MoveEndedBefore(Folder, Path, C.Step);
    EXPECT_EQ(ReadWholeFile(Path), EicarTestString());
    const std::vector<TQuarantineEntry> Listed = Store().List();
    const bool EntryWhole = C.KilledLeavesEntry && !TakenBack;
    ASSERT_EQ(Listed.size(), EntryWhole ? 1u : 0u);
    if (EntryWhole) {
      EXPECT_FALSE(Listed[0].Damaged()) << Listed[0].Damage;
      EXPECT_EQ(Listed[0].MD5, "44D88612FEA8A8F36DE82E1278ABB02F");
    }
    // The list has removed what the killed move left: only whole entries remain.
    std::vector<std::string> Left;
    if (EntryWhole) Left = {Listed[0].Id + ".qdata", Listed[0].Id + ".qinfo"};
    EXPECT_EQ(FolderNames(), Left);
    Store().MoveIn(Path, Virus);
    EXPECT_FALSE(fs::exists(FsPath(Path)));
    EXPECT_EQ(Store().List().size(), EntryWhole ? 2u : 1u);
  }
}

// A move whose data file is taken away once its record is written (by another program's
// clean-up that saw the data file alone) fails and keeps the original.
TEST_F(QuarantineTest, AMoveWhoseCopyVanishesKeepsTheOriginal) {
  const std::string Path = PutInfected();
  TQuarantine Q = Store();
  Q.OnMoveStep([&](TMoveStep Next) {
    if (Next != TMoveStep::RemoveOriginal) return;
    for (const std::string& Name : FolderNames())
      if (Name.ends_with(".qdata"))
        fs::rename(FsPath(Folder + platform::PathDelim + Name),
                   FsPath(Folder + platform::PathDelim + Name + ".aside"));
  });
  ExpectFault([&] { Q.MoveIn(Path, Virus); }, TQuarantineFault::CopyMismatch,
              "копия в карантине пропала");
  EXPECT_EQ(ReadWholeFile(Path), EicarTestString());
  EXPECT_TRUE(Store().List().empty());
}

// What killed moves and clean-ups leave is removed by the next list, and only that: never a data
// file with its record, a running writer's file, or a name the quarantine does not make.
TEST_F(QuarantineTest, TheListRemovesOnlyWhatKilledMovesLeft) {
  TQuarantine Q = Store();
  const std::string Whole = Q.MoveIn(PutInfected("a/1.com"), Virus).Id;
  const std::string Aside = Q.MoveIn(PutInfected("a/2.com"), Virus).Id;
  const std::string Within = Folder + platform::PathDelim;
  fs::rename(FsPath(Within + Aside + ".qdata"), FsPath(Within + Aside + ".qorphan-5ca1ab1e"));
  const std::string Orphan = "20261215-100412-0badf00d";
  struct Case {
    std::string Name;
    bool Removed;
  } Cases[] = {
      {Orphan + ".qdata", true},
      {"20261215-100412-0000aaaa.qorphan-0123abcd", true},
      {WriterTempOf(Orphan + ".qdata", false), true},
      {WriterTempOf(Orphan + ".qinfo", false), true},
      {WriterTempOf(Whole + ".qinfo", true), false},
      {WriterTempOf("notes.txt", false), false},
      {"notes.txt", false},
      {"my.file.qdata", false},
      {Orphan + ".qdata.bak", false},
  };
  for (const Case& C : Cases) Dir.Write("program/Quarantine/" + C.Name, "left");
  const std::vector<TQuarantineEntry> Listed = Store().List();
  ASSERT_EQ(Listed.size(), 2u);
  for (const TQuarantineEntry& Entry : Listed) EXPECT_FALSE(Entry.Damaged()) << Entry.Damage;
  std::vector<std::string> Expected{Whole + ".qdata", Whole + ".qinfo", Aside + ".qdata",
                                    Aside + ".qinfo"};
  for (const Case& C : Cases)
    if (!C.Removed) Expected.push_back(C.Name);
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(FolderNames(), Expected);
  EXPECT_EQ(ReadWholeFile(Q.Restore(Aside)), EicarTestString());
}

// Writes a record as text and parses it back, with values chosen to upset a format of one
// "name=value" per line.
TEST(QuarantineRecord, ValuesWithLineEndsAndPercentSignsComeBackAsTheyWere) {
  TQuarantineRecord Record;
  // Holds a literal "%0A" next to a real line feed, a carriage return, percent signs with no hex
  // digits after them and one at the very end. Escaping only the line ends would turn the literal
  // "%0A" into a line feed on the way back.
  Record.Entry.OriginalPath = "/tmp/a%0Ab\nc\r%d%zz%";
  Record.Entry.Size = 68;
  Record.Entry.MD5 = "44D88612FEA8A8F36DE82E1278ABB02F";
  // Has an '=' of its own, so a line must be split at its first '=' only. The letters are not
  // ASCII.
  Record.Entry.VirusName = "Вирус=1";
  Record.Entry.Member = "x.zip/y\n.com";
  Record.Entry.MovedAt = "2026-12-15 10:04:12";
  // The length is given because the key starts with a zero byte, at which a plain C string would
  // end: 4 bytes, a space and 11 letters make 16.
  Record.Key = std::string("\0\x01\xFF\x80 abcdefghijk", 16);
  const std::string Text = RecordText(Record);
  // Six fields of the entry and the key take one line each. A line feed left raw in the path or
  // the member would raise the count.
  EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 7);
  const TQuarantineRecord Back = ParseRecord(Text);
  EXPECT_EQ(Back.Entry.OriginalPath, Record.Entry.OriginalPath);
  EXPECT_EQ(Back.Entry.Size, Record.Entry.Size);
  EXPECT_EQ(Back.Entry.MD5, Record.Entry.MD5);
  EXPECT_EQ(Back.Entry.VirusName, Record.Entry.VirusName);
  EXPECT_EQ(Back.Entry.Member, Record.Entry.Member);
  EXPECT_EQ(Back.Entry.MovedAt, Record.Entry.MovedAt);
  EXPECT_EQ(Back.Key, Record.Key);
}

}  // namespace
}  // namespace fq::test
