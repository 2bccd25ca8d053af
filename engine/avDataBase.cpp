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

// Makes room for Count more records at once, so that a database too large for the counter
// or for memory fails at its first file with a message, not after reading gigabytes.
template <typename TRecords>
void MakeRoomFor(const std::string& FileName, TRecords& Records, std::uint64_t Count) {
  constexpr std::uint64_t MaxRecords = INT32_MAX;
  if (Count > MaxRecords - Records.size())
    throw Failure(FileName, "cannot load",
                  "with its " + std::to_string(Count) + " records the database would hold more " +
                      "than " + std::to_string(MaxRecords));
  const std::size_t Needed = Records.size() + static_cast<std::size_t>(Count);
  if (Needed > Records.capacity()) Records.reserve(std::max(Needed, 2 * Records.capacity()));
}

std::uint64_t CountInvalid(std::span<const TVirusRecord> Records) {
  return static_cast<std::uint64_t>(std::count_if(Records.begin(), Records.end(), CannotBeValid));
}

// Appends the whole records of a signature file to Records in file order, a block of them per
// read, read straight into their place, and counts those that cannot be valid while the block
// is at hand. The size is asked anew before each block, as another program may write the file
// meanwhile; a record that can no longer be read whole is an error, raised after the records
// read whole before it were appended.
template <typename TRecords>
TInvalidRecords AppendRecordsOfFile(const std::string& FileName, TRecords& Records) {
  constexpr std::size_t BlockRecords = 4096;
  platform::OpenFailure Refused;
  auto In =
      platform::File::Open(FileName, platform::Access::Read, platform::Share::ReadWrite, Refused);
  if (!In) throw Failure(FileName, "cannot open", std::move(Refused));
  TInvalidRecords Count{FileName};
  try {
    for (std::uint64_t& Done = Count.Records;;) {
      const std::optional<std::uint64_t> Size = In->Size();
      if (!Size) throw Failure(FileName, "cannot read", platform::FailureOf(In->LastError()));
      const std::uint64_t Whole = *Size / sizeof(TVirusRecord);
      if (Done >= Whole) return Count;
      if (Done == 0) MakeRoomFor(FileName, Records, Whole);
      const auto Wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(Whole - Done, BlockRecords));
      const std::size_t Before = Records.size();
      Records.resize(Before + Wanted);  // the large allocator leaves the new records unwritten
      const std::size_t Got =
          In->ReadUpTo(&Records[Before], Wanted * sizeof(TVirusRecord)) / sizeof(TVirusRecord);
      Records.resize(Before + Got);
      Count.Invalid += CountInvalid(std::span(Records).subspan(Before, Got));
      Done += Got;
      if (Got < Wanted && In->LastError())
        throw Failure(FileName, "cannot read", platform::FailureOf(In->LastError()));
      if (Got < Wanted)
        throw Failure(FileName, "cannot read", "it became shorter while being read");
    }
  } catch (const std::bad_alloc&) {
    throw Failure(FileName, "cannot load", "not enough memory for its records");
  }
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

TSignatureDataBase::TSignatureDataBase() : Stored(std::make_shared<TSignatureRecords>()) {}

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
  Writable().push_back(Rec);
}

void TSignatureDataBase::StoreRecord(std::int32_t Index, const TVirusRecord& Rec) {
  std::lock_guard<std::mutex> Guard(Lock);
  TSignatureRecords& Records = Writable();
  Records.resize(static_cast<std::size_t>(Index) + 1, TVirusRecord{});
  Records.back() = Rec;
}

void TSignatureDataBase::Clear() {
  std::lock_guard<std::mutex> Guard(Lock);
  Built.reset();
  Stored = std::make_shared<TSignatureRecords>();
  Invalid.clear();
}

std::int32_t TSignatureDataBase::Count() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return static_cast<std::int32_t>(Stored->size());
}

std::vector<TInvalidRecords> TSignatureDataBase::InvalidRecords() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Invalid;
}

std::span<const TVirusRecord> TSignatureDataBase::Records() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return *Stored;
}

std::shared_ptr<const TSignatureSet> TSignatureDataBase::Signatures(std::int32_t Count) const {
  std::lock_guard<std::mutex> Guard(Lock);
  const auto Wanted = static_cast<std::int32_t>(
      std::min(Stored->size(), static_cast<std::size_t>(std::max(Count, 0))));
  if (!Built || Built->Count() != Wanted)
    Built = std::make_shared<const TSignatureSet>(Stored, Wanted);
  return Built;
}

TSignatureRecords& TSignatureDataBase::Writable() {
  Built.reset();
  // Every other owner of the records is a set that some scan still holds: it keeps them as
  // they are. Owners are only added under Lock, so a count of one stays one.
  if (Stored.use_count() > 1) Stored = std::make_shared<TSignatureRecords>(*Stored);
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
  AppendRecordsOfFile(FileName, Records);
  return Records;
}

}  // namespace fq
