#include "avDataBase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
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

// Hands every whole record of a signature file to Take, in file order, after telling Expect
// how many the file holds. The size is asked anew before each record, as another program may
// write the file meanwhile; a record that can no longer be read whole is an error.
void ForEachRecordInFile(const std::string& FileName,
                         const std::function<void(std::uint64_t)>& Expect,
                         const std::function<void(const TVirusRecord&)>& Take) {
  auto In = platform::File::Open(FileName, platform::Access::Read, platform::Share::ReadWrite);
  if (!In) throw Failure(FileName, "cannot open", platform::WhyFileCannotOpen(FileName));
  for (std::uint64_t Done = 0;; ++Done) {
    const std::optional<std::uint64_t> Size = In->Size();
    if (!Size) throw Failure(FileName, "cannot read", std::strerror(errno));
    if (Done == 0) Expect(*Size / sizeof(TVirusRecord));
    if (Done >= *Size / sizeof(TVirusRecord)) return;
    TVirusRecord Rec;
    auto* Bytes = reinterpret_cast<char*>(&Rec);
    std::size_t Got = 0;
    while (Got < sizeof Rec) {
      const std::int64_t N = In->Read(Bytes + Got, sizeof Rec - Got);
      if (N < 0) throw Failure(FileName, "cannot read", std::strerror(errno));
      if (N == 0) throw Failure(FileName, "cannot read", "it became shorter while being read");
      Got += static_cast<std::size_t>(N);
    }
    Take(Rec);
  }
}

// Makes room for Count more records at once, so that a database too large for the counter
// or for memory fails at its first file with a message, not after reading gigabytes.
void MakeRoomFor(const std::string& FileName, std::uint64_t Count) {
  constexpr std::uint64_t MaxRecords = INT32_MAX;
  if (Count > MaxRecords - static_cast<std::uint64_t>(RecordCount))
    throw Failure(FileName, "cannot load",
                  "with its " + std::to_string(Count) + " records the database would hold more " +
                      "than " + std::to_string(MaxRecords));
  const std::size_t Needed = static_cast<std::size_t>(RecordCount) + Count;
  if (Needed > DataBase.Records.capacity())
    DataBase.Records.reserve(std::max(Needed, 2 * DataBase.Records.capacity()));
}

}  // namespace

void LoadDataBaseDir(const std::string& Dir) {
  platform::WalkVisitor Visitor;
  Visitor.OnFile = [](const platform::WalkEntry& Entry) {
    if (LowerAscii(platform::ExtractFileExt(Entry.Path)) == ".av") LoadDataBaseFile(Entry.Path);
  };
  platform::WalkTree(platform::WithTrailingDelim(Dir), Visitor);
}

void LoadDataBaseFile(const std::string& FileName) {
  try {
    ForEachRecordInFile(
        FileName, [&](std::uint64_t Count) { MakeRoomFor(FileName, Count); },
        [](const TVirusRecord& Rec) {
          AddVirusRecord(Rec);
          ++RecordCount;
        });
  } catch (const std::bad_alloc&) {
    throw Failure(FileName, "cannot load", "not enough memory for its records");
  }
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
  try {
    ForEachRecordInFile(
        FileName, [&](std::uint64_t Count) { Records.reserve(Count); },
        [&](const TVirusRecord& Rec) { Records.push_back(Rec); });
  } catch (const std::bad_alloc&) {
    throw Failure(FileName, "cannot read", "not enough memory for its records");
  }
  return Records;
}

}  // namespace fq
