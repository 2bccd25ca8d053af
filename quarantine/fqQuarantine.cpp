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

// The time of the move and a random tail: ids sort by their moves' times, and two moves in the
// same second (or by two programs) get different ones.
std::string NewId(std::time_t Moment) {
  const std::string Tail = RandomBytes(4);
  char Hex[9];
  std::snprintf(Hex, sizeof Hex, "%02x%02x%02x%02x", Tail[0] & 0xFF, Tail[1] & 0xFF, Tail[2] & 0xFF,
                Tail[3] & 0xFF);
  return LocalTimeText(Moment, "%Y%m%d-%H%M%S-") + Hex;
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

// The MD5 and size of bytes handed on in pieces.
class TDigester {
 public:
  TDigester() { MD5Init(Context); }
  void Add(std::string_view Bytes) {
    MD5Update(Context, Bytes.data(), Bytes.size());
    Size += Bytes.size();
  }
  std::string Hex() {
    TMD5Digest Digest;
    MD5Final(Digest, Context);
    return DigestToHex(Digest);
  }
  std::uint64_t Size = 0;

 private:
  TMD5Context Context;
};

// Hands on the original bytes of a data file a block at a time; returns their MD5 and size.
// Raises EQuarantineError (EntryDamaged) when the file cannot be read.
std::pair<std::string, std::uint64_t> ReadOriginalBytes(
    const std::string& DataFile, const std::string& Key,
    const std::function<void(std::string_view)>& OnBlock) {
  TDigester Digest;
  try {
    platform::ReadFileBlocks(DataFile, [&](std::string_view Block) {
      std::string Plain(Block);
      Scramble(Plain, Digest.Size, Key);
      Digest.Add(Plain);
      OnBlock(Plain);
    });
  } catch (const EQuarantineError&) {
    throw;
  } catch (const std::runtime_error& Error) {
    Fail(TQuarantineFault::EntryDamaged,
         std::string("не удается прочитать файл данных карантина: ") + Error.what());
  }
  return {Digest.Hex(), Digest.Size};
}

// The folder part of a path, without its last separator; empty for a name alone or a root's.
std::string FolderOf(const std::string& Path) {
  const auto Delim = Path.find_last_of(platform::FolderSeparators);
  return Delim == std::string::npos ? std::string() : Path.substr(0, Delim);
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
  Entry.OriginalPath = Path;
  Entry.VirusName = VirusName;
  Entry.Member = Member;
  Entry.MovedAt = LocalTimeText(Now, "%Y-%m-%d %H:%M:%S");
  const std::string Data = DataPath(Entry.Id);
  TUndo Undo;
  try {
    platform::AtomicFileWriter Writer(Data);
    TDigester Digest;
    bool Writing = false;  // a failure now is the quarantine's, else the file's
    try {
      platform::ReadFileBlocks(Path, [&](std::string_view Block) {
        std::string Scrambled(Block);
        Scramble(Scrambled, Digest.Size, Record.Key);
        Digest.Add(Block);
        Writing = true;
        Writer.Write(Scrambled);
        Writing = false;
      });
    } catch (const std::runtime_error& Error) {
      if (Writing) throw;
      const platform::OpenFailure Why = platform::WhyFileFailsToOpen(Path);
      Fail(TQuarantineFault::SourceUnreadable,
           Why.Kind == platform::OpenProblem::Changed
               ? std::string("не удается прочитать файл: ") + Error.what()
               : CannotOpenReason(Why));
    }
    Entry.Size = Digest.Size;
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
  if (const auto Why = platform::RemoveFile(Path))
    Fail(TQuarantineFault::SourceNotRemovable, "не удается удалить файл: " + ProblemWords(*Why));
  Undo.Release();
  return Entry;
}

namespace {

// The record of the entry Id, checked against its data file. Raises EQuarantineError:
// NoSuchEntry, or EntryDamaged with what is wrong.
TQuarantineRecord LoadRecord(const std::string& Id, const std::string& RecordFile,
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
  auto Data = platform::File::Open(DataFile, platform::Access::Read, platform::Share::ReadWrite);
  if (!Data)
    Fail(TQuarantineFault::EntryDamaged,
         "файл данных: " + CannotOpenReason(platform::WhyFileFailsToOpen(DataFile)));
  if (Data->Size() != Record.Entry.Size)
    Fail(TQuarantineFault::EntryDamaged, "размер файла данных не совпадает с записью");
  return Record;
}

}  // namespace

std::vector<TQuarantineEntry> TQuarantine::List() const {
  std::vector<std::string> Ids;
  platform::WalkVisitor Visitor;
  Visitor.OnFile = [&](const platform::WalkEntry& Found) {
    // A data file alone is what a move cut short left: it holds no entry.
    if (Found.Path == Dir + Found.Name && Found.Name.ends_with(RecordSuffix))
      Ids.push_back(Found.Name.substr(0, Found.Name.size() - RecordSuffix.size()));
  };
  Visitor.OnFolderError = [](const std::string&, const platform::OpenFailure& Why) {
    Fail(TQuarantineFault::StoreUnreadable, CannotOpenFolderReason(Why));
  };
  platform::WalkTree(Dir, Visitor);
  std::sort(Ids.begin(), Ids.end());
  std::vector<TQuarantineEntry> Entries;
  for (const std::string& Id : Ids) {
    try {
      Entries.push_back(LoadRecord(Id, RecordPath(Id), DataPath(Id)).Entry);
    } catch (const EQuarantineError& Error) {
      TQuarantineEntry Damaged;
      Damaged.Id = Id;
      Damaged.Damage = Error.what();
      Entries.push_back(std::move(Damaged));
    }
  }
  return Entries;
}

std::string TQuarantine::Restore(const std::string& Id) {
  const TQuarantineRecord Record = LoadRecord(Id, RecordPath(Id), DataPath(Id));
  return WriteBack(Record, Record.Entry.OriginalPath);
}

std::string TQuarantine::RestoreTo(const std::string& Id, const std::string& Folder) {
  const TQuarantineRecord Record = LoadRecord(Id, RecordPath(Id), DataPath(Id));
  return WriteBack(Record, platform::WithTrailingDelim(Folder) +
                               platform::ExtractFileName(Record.Entry.OriginalPath));
}

// The file is written out whole and checked before the entry goes: a restore cut short leaves
// the entry, never a lost file.
std::string TQuarantine::WriteBack(const TQuarantineRecord& Record,
                                   const std::string& Destination) {
  if (platform::FileExists(Destination) || platform::DirectoryExists(Destination))
    Fail(TQuarantineFault::DestinationExists, "файл уже существует: " + Destination);
  if (const std::string Folder = FolderOf(Destination); !Folder.empty())
    if (const auto Why = platform::CreateFolders(Folder))
      Fail(TQuarantineFault::DestinationNotWritable,
           "не удается создать папку " + Folder + ": " + ProblemWords(*Why));
  const TQuarantineEntry& Entry = Record.Entry;
  try {
    platform::AtomicFileWriter Writer(Destination);
    const auto [MD5, Size] = ReadOriginalBytes(
        DataPath(Entry.Id), Record.Key, [&](std::string_view Block) { Writer.Write(Block); });
    if (MD5 != Entry.MD5 || Size != Entry.Size)
      Fail(TQuarantineFault::EntryDamaged, "файл данных изменен: его MD5 не совпадает с записью");
    Writer.Commit();
  } catch (const EQuarantineError&) {
    throw;
  } catch (const std::runtime_error& Error) {
    Fail(TQuarantineFault::DestinationNotWritable,
         std::string("не удается записать файл: ") + Error.what());
  }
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
      if (const auto Why = platform::RemoveFile(File))
        Fail(TQuarantineFault::StoreNotWritable,
             "не удается удалить запись из карантина: " + ProblemWords(*Why));
}

}  // namespace fq
