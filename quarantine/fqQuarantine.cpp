#include "fqQuarantine.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "avHash.h"
#include "avReport.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqProgramDir.h"
#include "fqQuarantineRecord.h"
#include "fqTime.h"

namespace fq {
namespace {

constexpr std::string_view DataSuffix = ".qdata";
constexpr std::string_view RecordSuffix = ".qinfo";
// A data file a clean-up has taken aside while it makes sure that no record has appeared for it;
// eight random hex digits follow, so that each clean-up removes only what it took aside itself.
constexpr std::string_view AsideSuffix = ".qorphan-";

[[noreturn]] void Fail(TQuarantineFault Fault, const std::string& Why) {
  throw EQuarantineError(Fault, Why);
}

std::string RandomBytes(std::size_t Count) {
  static std::random_device Source;
  std::string Bytes(Count, '\0');
  for (char& Byte : Bytes) Byte = static_cast<char>(Source() & 0xFF);
  return Bytes;
}

std::string LocalTimeText(std::time_t Moment, const char* Format) {
  const std::tm Local = platform::LocalTime(Moment);
  char Text[32];
  std::strftime(Text, sizeof Text, Format, &Local);
  return Text;
}

// Eight random lower-case hex digits.
std::string RandomHex() {
  const std::string Tail = RandomBytes(4);
  char Hex[9];
  std::snprintf(Hex, sizeof Hex, "%02x%02x%02x%02x", Tail[0] & 0xFF, Tail[1] & 0xFF, Tail[2] & 0xFF,
                Tail[3] & 0xFF);
  return Hex;
}

// The time of the move and a random tail: ids sort by their moves' times, and two moves in the
// same second (or by two programs) get different ones.
std::string NewId(std::time_t Moment) {
  return LocalTimeText(Moment, "%Y%m%d-%H%M%S-") + RandomHex();
}

// An id as NewId makes it, letters, digits and "-": a text typed by a user never names a
// file outside the quarantine.
bool IsWellFormedId(const std::string& Id) {
  return !Id.empty() && std::all_of(Id.begin(), Id.end(), [](char Ch) {
    return (Ch >= '0' && Ch <= '9') || (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z') ||
           Ch == '-';
  });
}

// XOR with the key, byte by byte from the file's Offset on: the same call scrambles and
// unscrambles.
void Scramble(std::string& Bytes, std::uint64_t Offset, const std::string& Key) {
  for (std::size_t K = 0; K < Bytes.size(); ++K)
    Bytes[K] = static_cast<char>(Bytes[K] ^ Key[(Offset + K) % Key.size()]);
}

// Hands on the original bytes of a data file a block at a time; returns their MD5 and size.
// Raises EQuarantineError (EntryDamaged) when the file cannot be read.
std::pair<std::string, std::uint64_t> ReadOriginalBytes(
    const std::string& DataFile, const std::string& Key,
    const std::function<void(std::string_view)>& OnBlock) {
  TMD5Hasher Digest;
  try {
    platform::ReadFileBlocks(DataFile, [&](std::string_view Block) {
      std::string Plain(Block);
      Scramble(Plain, Digest.Size(), Key);
      Digest.Add(Plain);
      OnBlock(Plain);
    });
  } catch (const EQuarantineError&) {
    throw;
  } catch (const std::runtime_error& Error) {
    Fail(TQuarantineFault::EntryDamaged,
         std::string("не удается прочитать файл данных карантина: ") + Error.what());
  }
  return {Digest.Hex(), Digest.Size()};
}

// The folder part of a path, without its last separator; empty for a name alone or a root's.
std::string FolderOf(const std::string& Path) {
  const auto Delim = Path.find_last_of(platform::FolderSeparators);
  return Delim == std::string::npos ? std::string() : Path.substr(0, Delim);
}

// Removes what writers of the files Names killed before they were done left beside them in
// Folder: their temporary files, of processes that have ended. Folder alone is listed, not what
// is below it.
void RemoveAbandonedWrites(const std::string& Folder, std::initializer_list<std::string> Names) {
  platform::WalkVisitor Visitor;
  Visitor.ShouldEnter = [](const std::string&) { return false; };
  Visitor.OnFile = [&](const platform::WalkEntry& Found) {
    for (const std::string& Name : Names)
      if (platform::IsAbandonedTempOf(Found.Name, Name)) platform::RemoveFile(Found.Path);
  };
  platform::WalkTree(Folder, Visitor);
}

// Removes the files it holds when dropped: what a move in made so far, while it has not ended.
class TUndo {
 public:
  void Add(std::string Path) { Paths.push_back(std::move(Path)); }
  void Release() { Paths.clear(); }
  ~TUndo() {
    for (auto Path = Paths.rbegin(); Path != Paths.rend(); ++Path) platform::DeleteFile(*Path);
  }

 private:
  std::vector<std::string> Paths;
};

}  // namespace

std::string TQuarantine::ProgramQuarantineDir() {
  return platform::ProgramDir() + "Quarantine" + platform::PathDelim;
}

TQuarantine::TQuarantine(std::string Folder)
    : Dir(platform::WithTrailingDelim(std::move(Folder))) {}

std::string TQuarantine::DataPath(const std::string& Id) const {
  return Dir + Id + std::string(DataSuffix);
}

std::string TQuarantine::RecordPath(const std::string& Id) const {
  return Dir + Id + std::string(RecordSuffix);
}

void TQuarantine::Step(TMoveStep Next) const {
  if (StepHook) StepHook(Next);
}

void TQuarantine::PrepareFolder() const {
  if (const std::string Named = Dir.substr(0, Dir.size() - 1); platform::FileExists(Named))
    Fail(TQuarantineFault::StoreNotWritable, "на месте папки карантина находится файл: " + Named);
  if (const auto Why = platform::CreateFolders(Dir))
    Fail(TQuarantineFault::StoreNotWritable,
         "не удается создать папку карантина: " + ProblemWords(*Why));
  if (!platform::MayWrite(Dir))
    Fail(TQuarantineFault::StoreNotWritable, "папка карантина закрыта для записи");
}

TQuarantineEntry TQuarantine::MoveIn(const std::string& Path, const std::string& VirusName,
                                     const std::string& Member) {
  Step(TMoveStep::Copy);
  PrepareFolder();
  const std::time_t Now = std::time(nullptr);
  TQuarantineRecord Record;
  Record.Key = RandomBytes(16);
  TQuarantineEntry& Entry = Record.Entry;
  Entry.Id = NewId(Now);
  // A link's target is what holds the infected bytes: it is moved in, and a restore puts it
  // back where the link still leads. A relative path is kept absolute: a restore from another
  // current folder puts the file back where it was.
  const std::string Source = platform::AbsolutePath(platform::LinkTargetOf(Path));
  Entry.OriginalPath = Source;
  Entry.VirusName = VirusName;
  Entry.Member = Member;
  Entry.MovedAt = LocalTimeText(Now, "%Y-%m-%d %H:%M:%S");
  const std::string Data = DataPath(Entry.Id);
  TUndo Undo;
  try {
    platform::AtomicFileWriter Writer(Data);
    TMD5Hasher Digest;
    bool Writing = false;  // a failure now is the quarantine's, else the file's
    try {
      platform::ReadFileBlocks(Source, [&](std::string_view Block) {
        std::string Scrambled(Block);
        Scramble(Scrambled, Digest.Size(), Record.Key);
        Digest.Add(Block);
        Writing = true;
        Writer.Write(Scrambled);
        Writing = false;
      });
    } catch (const std::runtime_error& Error) {
      if (Writing) throw;
      const platform::OpenFailure Why = platform::WhyFileFailsToOpen(Source);
      Fail(TQuarantineFault::SourceUnreadable,
           Why.Kind == platform::OpenProblem::Changed
               ? std::string("не удается прочитать файл: ") + Error.what()
               : CannotOpenReason(Why));
    }
    Entry.Size = Digest.Size();
    Entry.MD5 = Digest.Hex();
    Step(TMoveStep::Flush);
    Undo.Add(Data);
    Writer.Commit();
  } catch (const EQuarantineError&) {
    throw;
  } catch (const std::runtime_error& Error) {
    Fail(TQuarantineFault::StoreNotWritable,
         std::string("не удается записать в папку карантина: ") + Error.what());
  }

  Step(TMoveStep::Verify);
  try {
    const auto [CopyMD5, CopySize] = ReadOriginalBytes(Data, Record.Key, [](std::string_view) {});
    if (CopyMD5 != Entry.MD5 || CopySize != Entry.Size)
      Fail(TQuarantineFault::CopyMismatch, "копия в карантине не совпадает с файлом");
  } catch (const EQuarantineError& Error) {
    Fail(TQuarantineFault::CopyMismatch, Error.what());
  }

  Step(TMoveStep::Record);
  const std::string RecordFile = RecordPath(Entry.Id);
  try {
    Undo.Add(RecordFile);
    platform::WriteFileAtomically(RecordFile, RecordText(Record));
  } catch (const std::runtime_error& Error) {
    Fail(TQuarantineFault::StoreNotWritable,
         std::string("не удается записать в папку карантина: ") + Error.what());
  }

  Step(TMoveStep::RemoveOriginal);
  // A clean-up by another program that saw the data file before the record takes it aside and
  // then looks for the record: looked for only now, after the record, the data file is either
  // still here or this move fails and keeps the original.
  if (!platform::FileExists(Data))
    Fail(TQuarantineFault::CopyMismatch, "копия в карантине пропала");
  if (const auto Why = platform::RemoveFile(Source))
    Fail(TQuarantineFault::SourceNotRemovable, "не удается удалить файл: " + ProblemWords(*Why));
  Undo.Release();
  return Entry;
}

namespace {

// The record of the entry Id as its record file has it. Raises EQuarantineError: NoSuchEntry, or
// EntryDamaged with what is wrong.
TQuarantineRecord ReadRecord(const std::string& Id, const std::string& RecordFile,
                             const std::string& DataFile) {
  if (!IsWellFormedId(Id) || (!platform::FileExists(RecordFile) && !platform::FileExists(DataFile)))
    Fail(TQuarantineFault::NoSuchEntry, "в карантине нет записи " + Id);
  if (!platform::FileExists(RecordFile))
    Fail(TQuarantineFault::EntryDamaged, "нет описания записи (файла " + Id + ".qinfo)");
  TQuarantineRecord Record;
  try {
    Record = ParseRecord(platform::ReadWholeFile(RecordFile));
  } catch (const std::runtime_error& Error) {
    Fail(TQuarantineFault::EntryDamaged, Error.what());
  }
  Record.Entry.Id = Id;
  return Record;
}

// Raises EQuarantineError (EntryDamaged) unless the data file is there with the recorded size.
void CheckDataFile(const TQuarantineRecord& Record, const std::string& DataFile) {
  auto Data = platform::File::Open(DataFile, platform::Access::Read, platform::Share::ReadWrite);
  if (!Data)
    Fail(TQuarantineFault::EntryDamaged,
         "файл данных: " + CannotOpenReason(platform::WhyFileFailsToOpen(DataFile)));
  if (Data->Size() != Record.Entry.Size)
    Fail(TQuarantineFault::EntryDamaged, "размер файла данных не совпадает с записью");
}

// The record of the entry Id, checked against its data file; raises as the two above.
TQuarantineRecord LoadRecord(const std::string& Id, const std::string& RecordFile,
                             const std::string& DataFile) {
  TQuarantineRecord Record = ReadRecord(Id, RecordFile, DataFile);
  CheckDataFile(Record, DataFile);
  return Record;
}

}  // namespace

std::vector<std::string> TQuarantine::FileNames() const {
  std::vector<std::string> Names;
  platform::WalkVisitor Visitor;
  Visitor.OnFile = [&](const platform::WalkEntry& Found) {
    if (Found.Path == Dir + Found.Name) Names.push_back(Found.Name);
  };
  Visitor.OnFolderError = [](const std::string&, const platform::OpenFailure& Why) {
    Fail(TQuarantineFault::StoreUnreadable, CannotOpenFolderReason(Why));
  };
  platform::WalkTree(Dir, Visitor);
  return Names;
}

namespace {

// The id of a file named Id + Suffix + Tail, with a well-formed id; empty for any other name.
std::string IdBefore(const std::string& Name, std::string_view Suffix) {
  const auto At = Name.find(Suffix);
  const std::string Id = At == std::string::npos ? std::string() : Name.substr(0, At);
  return IsWellFormedId(Id) ? Id : std::string();
}

}  // namespace

// A data file without its record is taken aside before it is removed, and put back when a
// record has appeared meanwhile: the move that wrote it looks for its data file only after its
// record (MoveIn), so it either finds it or fails and keeps its original.
void TQuarantine::RemoveUnrecordedData(const std::string& Id) const {
  const std::string Aside = Dir + Id + std::string(AsideSuffix) + RandomHex();
  try {
    if (!platform::RenameWithoutReplacing(DataPath(Id), Aside)) return;
    if (platform::FileExists(RecordPath(Id)))
      platform::RenameWithoutReplacing(Aside, DataPath(Id));
    else
      platform::DeleteFile(Aside);
  } catch (const std::runtime_error&) {
    // Left for the next clean-up.
  }
}

void TQuarantine::RemoveLeftovers(const std::vector<std::string>& Names) const {
  for (const std::string& Name : Names) {
    if (const std::string Id = IdBefore(Name, DataSuffix); !Id.empty()) {
      if (Name == Id + std::string(DataSuffix) && !platform::FileExists(RecordPath(Id)))
        RemoveUnrecordedData(Id);
      else if (platform::IsAbandonedTempOf(Dir + Name, DataPath(Id)))
        platform::DeleteFile(Dir + Name);
    } else if (const std::string Id = IdBefore(Name, RecordSuffix); !Id.empty()) {
      if (platform::IsAbandonedTempOf(Dir + Name, RecordPath(Id))) platform::DeleteFile(Dir + Name);
    } else if (const std::string Id = IdBefore(Name, AsideSuffix);
               !Id.empty() && Name.size() == Id.size() + AsideSuffix.size() + 8) {
      // A clean-up ended between its two steps; a data file back in place is looked at again.
      try {
        if (platform::RenameWithoutReplacing(Dir + Name, DataPath(Id)) &&
            !platform::FileExists(RecordPath(Id)))
          RemoveUnrecordedData(Id);
      } catch (const std::runtime_error&) {
      }
    }
  }
}

std::vector<TQuarantineEntry> TQuarantine::List() const {
  RemoveLeftovers(FileNames());
  std::vector<std::string> Ids;
  for (const std::string& Name : FileNames())
    if (Name.ends_with(RecordSuffix))
      Ids.push_back(Name.substr(0, Name.size() - RecordSuffix.size()));
  std::sort(Ids.begin(), Ids.end());
  std::vector<TQuarantineEntry> Entries;
  // A damaged entry whose record can be read still says what it held.
  for (const std::string& Id : Ids) {
    TQuarantineEntry& Listed = Entries.emplace_back();
    Listed.Id = Id;
    try {
      const TQuarantineRecord Record = ReadRecord(Id, RecordPath(Id), DataPath(Id));
      Listed = Record.Entry;
      CheckDataFile(Record, DataPath(Id));
    } catch (const EQuarantineError& Error) {
      Listed.Damage = Error.what();
    }
  }
  return Entries;
}

std::string TQuarantine::Restore(const std::string& Id) { return RestoreAt(Id, {}, false); }

std::string TQuarantine::RestoreTo(const std::string& Id, const std::string& Folder) {
  return RestoreAt(Id, Folder, false);
}

std::string TQuarantine::RestoreReplacing(const std::string& Id) { return RestoreAt(Id, {}, true); }

std::string TQuarantine::RestoreToReplacing(const std::string& Id, const std::string& Folder) {
  return RestoreAt(Id, Folder, true);
}

std::string TQuarantine::RestoreAt(const std::string& Id, const std::string& Folder, bool Replace) {
  const TQuarantineRecord Record = LoadRecord(Id, RecordPath(Id), DataPath(Id));
  const std::string& Original = Record.Entry.OriginalPath;
  return WriteBack(Record,
                   Folder.empty()
                       ? Original
                       : platform::WithTrailingDelim(Folder) + platform::ExtractFileName(Original),
                   Replace);
}

// The file is written out whole and checked before the entry goes: a restore cut short leaves
// the entry, never a lost file. Unless it may replace, it is written beside its place under a
// name of the entry's own and then renamed there by a rename that never replaces, so a file that
// appears there meanwhile is kept. What a restore of the entry killed midway left there is
// replaced or removed by the next one.
std::string TQuarantine::WriteBack(const TQuarantineRecord& Record, const std::string& Destination,
                                   bool Replace) {
  if (platform::DirectoryExists(Destination))
    Fail(Replace ? TQuarantineFault::DestinationNotWritable : TQuarantineFault::DestinationExists,
         (Replace ? "на месте файла находится папка: " : "файл уже существует: ") + Destination);
  if (!Replace && platform::FileExists(Destination))
    Fail(TQuarantineFault::DestinationExists, "файл уже существует: " + Destination);
  if (const std::string Folder = FolderOf(Destination); !Folder.empty())
    if (const auto Why = platform::CreateFolders(Folder))
      Fail(TQuarantineFault::DestinationNotWritable,
           "не удается создать папку " + Folder + ": " + ProblemWords(*Why));
  const TQuarantineEntry& Entry = Record.Entry;
  const std::string Beside = Destination + ".qrestore-" + Entry.Id;
  const std::string Written = Replace ? Destination : Beside;
  platform::RemoveFile(Beside);
  RemoveAbandonedWrites(FolderOf(Destination), {platform::ExtractFileName(Destination),
                                                platform::ExtractFileName(Beside)});
  TUndo Undo;
  try {
    platform::AtomicFileWriter Writer(Written);
    const auto [MD5, Size] = ReadOriginalBytes(
        DataPath(Entry.Id), Record.Key, [&](std::string_view Block) { Writer.Write(Block); });
    if (MD5 != Entry.MD5 || Size != Entry.Size)
      Fail(TQuarantineFault::EntryDamaged, "файл данных изменен: его MD5 не совпадает с записью");
    if (PlaceHook) PlaceHook(Destination);
    if (!Replace) Undo.Add(Written);
    Writer.Commit();
    if (!Replace && !platform::RenameWithoutReplacing(Written, Destination))
      Fail(TQuarantineFault::DestinationExists, "файл уже существует: " + Destination);
  } catch (const EQuarantineError&) {
    throw;
  } catch (const std::runtime_error& Error) {
    Fail(TQuarantineFault::DestinationNotWritable,
         std::string("не удается записать файл: ") + Error.what());
  }
  Undo.Release();
  Delete(Entry.Id);
  return Destination;
}

// The record goes first: an entry is gone once it has none, whatever stops the removal of its
// data file.
void TQuarantine::Delete(const std::string& Id) {
  const std::string RecordFile = RecordPath(Id);
  const std::string DataFile = DataPath(Id);
  if (!IsWellFormedId(Id) || (!platform::FileExists(RecordFile) && !platform::FileExists(DataFile)))
    Fail(TQuarantineFault::NoSuchEntry, "в карантине нет записи " + Id);
  for (const std::string& File : {RecordFile, DataFile})
    if (platform::FileExists(File))
      // A data file without its record may be gone to a clean-up meanwhile.
      if (const auto Why = platform::RemoveFile(File);
          Why && Why->Kind != platform::OpenProblem::Missing)
        Fail(TQuarantineFault::StoreNotWritable,
             "не удается удалить запись из карантина: " + ProblemWords(*Why));
}

}  // namespace fq
