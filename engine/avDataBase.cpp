#include "avDataBase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "fqDirWalk.h"
#include "fqFile.h"

namespace fq {

TStreamDB DataBase;
std::int32_t RecordCount = 0;

namespace {

std::atomic<std::uint64_t> Generation{0};

EDataBaseError Failure(const std::string& FileName, const char* What, const std::string& Why) {
  return EDataBaseError(std::string(What) + " signature file \"" + FileName + "\": " + Why);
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

// Appends the whole records of a signature file to Records in file order, a block of them per
// read. The size is asked anew before each block, as another program may write the file
// meanwhile; a record that can no longer be read whole is an error, raised after the records
// read whole before it were appended.
template <typename TRecords>
void AppendRecordsOfFile(const std::string& FileName, TRecords& Records) {
  constexpr std::size_t BlockRecords = 4096;
  auto In = platform::File::Open(FileName, platform::Access::Read, platform::Share::ReadWrite);
  if (!In) throw Failure(FileName, "cannot open", platform::WhyFileCannotOpen(FileName));
  try {
    std::unique_ptr<TVirusRecord[]> Block;  // left uninitialised: every record used is read
    for (std::uint64_t Done = 0;;) {
      const std::optional<std::uint64_t> Size = In->Size();
      if (!Size) throw Failure(FileName, "cannot read", std::strerror(errno));
      const std::uint64_t Whole = *Size / sizeof(TVirusRecord);
      if (Done >= Whole) return;
      if (!Block) {
        Block.reset(new TVirusRecord[BlockRecords]);
        MakeRoomFor(FileName, Records, Whole);
      }
      const auto Wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(Whole - Done, BlockRecords));
      errno = 0;
      const std::size_t Got =
          In->ReadUpTo(Block.get(), Wanted * sizeof(TVirusRecord)) / sizeof(TVirusRecord);
      Records.insert(Records.end(), Block.get(), Block.get() + Got);
      Done += Got;
      if (Got < Wanted)
        throw Failure(FileName, "cannot read",
                      errno ? std::strerror(errno) : "it became shorter while being read");
    }
  } catch (const std::bad_alloc&) {
    throw Failure(FileName, "cannot load", "not enough memory for its records");
  }
}

}  // namespace

void LoadDataBaseDir(const std::string& Dir) {
  platform::WalkVisitor Visitor;
  Visitor.OnFile = [](const platform::WalkEntry& Entry) {
    if (LowerAscii(platform::ExtractFileExt(Entry.Path)) == ".av") LoadDataBaseFile(Entry.Path);
  };
  platform::WalkTree(Dir, Visitor);
}

void LoadDataBaseFile(const std::string& FileName) {
  // The same as AddVirusRecord and an increment of RecordCount for each record, in bulk; the
  // records read before a failure count.
  const auto Count = [] {
    if (static_cast<std::int32_t>(DataBase.Records.size()) == RecordCount) return;
    RecordCount = static_cast<std::int32_t>(DataBase.Records.size());
    DataBase.LastIndex = RecordCount - 1;
    ++Generation;
  };
  try {
    AppendRecordsOfFile(FileName, DataBase.Records);
  } catch (...) {
    Count();
    throw;
  }
  Count();
}

void AddVirusRecord(const TVirusRecord& Rec) {
  DataBase.LastIndex = RecordCount;
  DataBase.Records.resize(static_cast<std::size_t>(RecordCount) + 1);
  DataBase.Records[static_cast<std::size_t>(RecordCount)] = Rec;
  ++Generation;
}

void ClearDataBase() {
  DataBase = TStreamDB{};
  RecordCount = 0;
  ++Generation;
}

std::uint64_t DataBaseGeneration() { return Generation; }

std::vector<TVirusRecord> ReadSignatureFile(const std::string& FileName) {
  std::vector<TVirusRecord> Records;
  AppendRecordsOfFile(FileName, Records);
  return Records;
}

}  // namespace fq
