#include "avDataBase.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

#include "avEngine.h"
#include "avHex.h"
#include "fqDirWalk.h"
#include "fqFile.h"

namespace fq {

TStreamDB DataBase;
std::int32_t RecordCount = 0;

namespace {

EDataBaseError Failure(const std::string& FileName, const char* What, const std::string& Why) {
  return EDataBaseError(std::string(What) + " signature file \"" + FileName + "\": " + Why);
}

EDataBaseError Failure(const std::string& FileName, const char* What, platform::OpenFailure Why) {
  const std::string Message =
      std::string(What) + " signature file \"" + FileName + "\": " + Why.Words;
  return EDataBaseError(Message, FileName, std::move(Why));
}

// Fails when Count more records would take the database past the record counter.
void CheckRoomFor(const std::string& FileName, std::size_t Loaded, std::uint64_t Count) {
  constexpr std::uint64_t MaxRecords = INT32_MAX;
  if (Count > MaxRecords - Loaded)
    throw Failure(FileName, "cannot load",
                  "with its " + std::to_string(Count) + " records the database would hold more " +
                      "than " + std::to_string(MaxRecords));
}

// Where the records of a file go, a block at a time: Begin is told the number of whole records
// before the first block, Add receives each block.
struct TRecordSink {
  std::function<void(std::uint64_t Whole)> Begin;
  std::function<void(std::span<const TVirusRecord> Block)> Add;
};

// Reads the whole records of a signature file in file order, a block of them per read, and
// hands them to Sink, counting those that cannot be valid while the block is at hand. The size
// is asked anew before each block, as another program may write the file meanwhile; a record
// that can no longer be read whole is an error, raised after the records read whole before it
// were handed on. Whether a read failed or the file ended is told by the read's own result.
TInvalidRecords ReadRecordsOfFile(const std::string& FileName, const TRecordSink& Sink) {
  constexpr std::size_t BlockRecords = 4096;
  platform::OpenFailure Refused;
  auto In =
      platform::File::Open(FileName, platform::Access::Read, platform::Share::ReadWrite, Refused);
  if (!In) throw Failure(FileName, "cannot open", std::move(Refused));
  TInvalidRecords Count{FileName};
  try {
    // Made at the first block, no larger than the file then needs, and not zeroed: the reads
    // fill it.
    std::unique_ptr<TVirusRecord[]> Block;
    std::size_t BlockSize = 0;
    for (std::uint64_t& Done = Count.Records;;) {
      const std::optional<std::uint64_t> Size = In->Size();
      if (!Size) throw Failure(FileName, "cannot read", platform::FailureOf(In->LastError()));
      const std::uint64_t Whole = *Size / sizeof(TVirusRecord);
      if (Done >= Whole) return Count;
      if (Done == 0) Sink.Begin(Whole);
      if (!Block) {
        BlockSize = static_cast<std::size_t>(std::min<std::uint64_t>(Whole, BlockRecords));
        Block = std::make_unique_for_overwrite<TVirusRecord[]>(BlockSize);
      }
      const auto Wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(Whole - Done, BlockSize));
      const std::size_t WantedBytes = Wanted * sizeof(TVirusRecord);
      const std::size_t GotBytes = In->ReadUpTo(Block.get(), WantedBytes);
      const std::span<const TVirusRecord> Got(Block.get(), GotBytes / sizeof(TVirusRecord));
      Sink.Add(Got);
      Count.Invalid +=
          static_cast<std::uint64_t>(std::count_if(Got.begin(), Got.end(), CannotBeValid));
      Done += Got.size();
      if (Got.size() < Wanted && In->LastError())
        throw Failure(FileName, "cannot read", platform::FailureOf(In->LastError()));
      if (Got.size() < Wanted)
        throw Failure(FileName, "cannot read", "it became shorter while being read");
    }
  } catch (const std::bad_alloc&) {
    throw Failure(FileName, "cannot load", "not enough memory for its records");
  }
}

// Appends the records of a file to Store. Room for the offsets and for the smallest entries
// is made at once, so that a database too large for memory fails at its first block with a
// message, not after reading gigabytes; after the first block the room follows the entries'
// mean size, so that the pool is not copied while it grows.
TInvalidRecords AppendRecordsOfFile(const std::string& FileName, TRecordStore& Store) {
  constexpr std::size_t SmallestEntry = 3;  // form, name length, signature length
  std::uint64_t Left = 0;
  bool Estimated = false;
  TRecordSink Sink;
  Sink.Begin = [&](std::uint64_t Whole) {
    CheckRoomFor(FileName, Store.Size(), Whole);
    Left = Whole;
    Store.Reserve(static_cast<std::size_t>(Whole), SmallestEntry);
  };
  Sink.Add = [&](std::span<const TVirusRecord> Block) {
    const std::size_t PoolBefore = Store.PoolBytes();
    Store.Append(Block);
    Left -= std::min<std::uint64_t>(Left, Block.size());
    if (!Estimated && !Block.empty()) {
      Estimated = true;
      const std::size_t Mean = (Store.PoolBytes() - PoolBefore) / Block.size();
      Store.Reserve(static_cast<std::size_t>(Left), Mean + Mean / 8 + 1);
    }
  };
  return ReadRecordsOfFile(FileName, Sink);
}

}  // namespace

bool CannotBeValid(const TVirusRecord& Rec) {
  if (Rec.VirNameLength > TVirusRecord::VirNameCapacity) return true;
  if (Rec.SignType == SignFingerprint) return false;
  if (Rec.SignType != SignHexPattern || Rec.SignatureLength == 0) return true;
  return !std::all_of(Rec.Signature, Rec.Signature + Rec.SignatureLength,
                      [](char Ch) { return HexDigitValue(Ch) >= 0; });
}

void ForEachSignatureFile(const std::string& Dir,
                          const std::function<void(const std::string&)>& Load) {
  platform::WalkVisitor Visitor;
  Visitor.OnFile = [&](const platform::WalkEntry& Entry) {
    if (LowerAscii(platform::ExtractFileExt(Entry.Path)) == ".av") Load(Entry.Path);
  };
  // The first matching record wins, so the files' order decides verdicts: the order NTFS
  // lists them in, on every system.
  Visitor.NameOrder = true;
  platform::WalkTree(Dir, Visitor);
}

TSignatureDataBase::TSignatureDataBase() : Stored(std::make_shared<TRecordStore>()) {}

void TSignatureDataBase::LoadDir(const std::string& Dir) {
  ForEachSignatureFile(Dir, [this](const std::string& FileName) { LoadFile(FileName); });
}

void TSignatureDataBase::LoadFile(const std::string& FileName) {
  std::lock_guard<std::mutex> Guard(Lock);
  TInvalidRecords Count = AppendRecordsOfFile(FileName, Writable());
  if (Count.Invalid > 0) Invalid.push_back(std::move(Count));
}

void TSignatureDataBase::Add(const TVirusRecord& Rec) {
  std::lock_guard<std::mutex> Guard(Lock);
  Writable().Append(Rec);
}

void TSignatureDataBase::StoreRecord(std::int32_t Index, const TVirusRecord& Rec) {
  std::lock_guard<std::mutex> Guard(Lock);
  TRecordStore& Records = Writable();
  Records.Resize(static_cast<std::size_t>(Index));
  Records.Append(Rec);
}

void TSignatureDataBase::Clear() {
  std::lock_guard<std::mutex> Guard(Lock);
  Built.reset();
  Stored = std::make_shared<TRecordStore>();
  Invalid.clear();
}

std::int32_t TSignatureDataBase::Count() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return static_cast<std::int32_t>(Stored->Size());
}

std::vector<TInvalidRecords> TSignatureDataBase::InvalidRecords() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Invalid;
}

TRecordView TSignatureDataBase::Records() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return {*Stored, Stored->Size()};
}

std::shared_ptr<const TSignatureSet> TSignatureDataBase::Signatures(std::int32_t Count) const {
  std::lock_guard<std::mutex> Guard(Lock);
  const auto Wanted = static_cast<std::int32_t>(
      std::min(Stored->Size(), static_cast<std::size_t>(std::max(Count, 0))));
  if (!Built || Built->Count() != Wanted)
    Built = std::make_shared<const TSignatureSet>(Stored, Wanted);
  return Built;
}

TRecordStore& TSignatureDataBase::Writable() {
  Built.reset();
  // Every other owner of the records is a set that some scan still holds: it keeps them as
  // they are. Owners are only added under Lock, so a count of one stays one.
  if (Stored.use_count() > 1) Stored = std::make_shared<TRecordStore>(*Stored);
  return *Stored;
}

namespace {

TSignatureDataBase& DefaultDataBase() { return DefaultEngine().DataBase(); }

// Shows what the default database holds through DataBase and RecordCount, the same as
// AddVirusRecord and an increment of RecordCount for each record appended.
void ShowLoadedRecords() {
  DataBase.Records = DefaultDataBase().Records();
  const auto Count = static_cast<std::int32_t>(DataBase.Records.size());
  if (Count == RecordCount) return;
  RecordCount = Count;
  DataBase.LastIndex = RecordCount - 1;
}

}  // namespace

void LoadDataBaseDir(const std::string& Dir) { ForEachSignatureFile(Dir, LoadDataBaseFile); }

void LoadDataBaseFile(const std::string& FileName) {
  // The records read before a failure count.
  try {
    DefaultDataBase().LoadFile(FileName);
  } catch (...) {
    ShowLoadedRecords();
    throw;
  }
  ShowLoadedRecords();
}

void AddVirusRecord(const TVirusRecord& Rec) {
  DataBase.LastIndex = RecordCount;
  DefaultDataBase().StoreRecord(RecordCount, Rec);
  DataBase.Records = DefaultDataBase().Records();
}

void ClearDataBase() {
  DefaultDataBase().Clear();
  DataBase = TStreamDB{};
  RecordCount = 0;
}

std::shared_ptr<const TSignatureSet> LoadedSignatures() { return DefaultEngine().Signatures(); }

std::vector<TVirusRecord> ReadSignatureFile(const std::string& FileName) {
  std::vector<TVirusRecord> Records;
  TRecordSink Sink;
  Sink.Begin = [&](std::uint64_t Whole) {
    CheckRoomFor(FileName, 0, Whole);
    Records.reserve(static_cast<std::size_t>(Whole));
  };
  Sink.Add = [&](std::span<const TVirusRecord> Block) {
    Records.insert(Records.end(), Block.begin(), Block.end());
  };
  ReadRecordsOfFile(FileName, Sink);
  return Records;
}

}  // namespace fq
