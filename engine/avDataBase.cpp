#include "avDataBase.h"

#include <atomic>
#include <functional>

#include "fqDirWalk.h"
#include "fqFile.h"

namespace fq {

TStreamDB DataBase;
std::int32_t RecordCount = 0;

namespace {

std::atomic<std::uint64_t> Generation{0};

EDataBaseError ReadFailure(const std::string& FileName, const char* What) {
  return EDataBaseError(std::string(What) + " signature file \"" + FileName + "\"");
}

// Hands every whole record of a signature file to Take, in file order. The size is asked
// anew before each record, as another program may write the file meanwhile; a record that
// can no longer be read whole is an error.
void ForEachRecordInFile(const std::string& FileName,
                         const std::function<void(const TVirusRecord&)>& Take) {
  auto In = platform::File::Open(FileName, platform::Access::Read, platform::Share::ReadWrite);
  if (!In) throw ReadFailure(FileName, "cannot open");
  for (std::uint64_t Done = 0;; ++Done) {
    const std::optional<std::uint64_t> Size = In->Size();
    if (!Size) throw ReadFailure(FileName, "cannot read");
    if (Done >= *Size / sizeof(TVirusRecord)) return;
    TVirusRecord Rec;
    auto* Bytes = reinterpret_cast<char*>(&Rec);
    std::size_t Got = 0;
    while (Got < sizeof Rec) {
      const std::int64_t N = In->Read(Bytes + Got, sizeof Rec - Got);
      if (N <= 0) throw ReadFailure(FileName, "cannot read");
      Got += static_cast<std::size_t>(N);
    }
    Take(Rec);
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
  ForEachRecordInFile(FileName, [](const TVirusRecord& Rec) {
    AddVirusRecord(Rec);
    ++RecordCount;
  });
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
  ForEachRecordInFile(FileName, [&](const TVirusRecord& Rec) { Records.push_back(Rec); });
  return Records;
}

}  // namespace fq
