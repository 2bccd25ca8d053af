/*
 * Builds signature records in memory, loads them into the global database or an engine's own, and
 * reduces what walks, folders and scans yield to plain values a test can compare. Records are
 * handled as raw bytes throughout: they are written out as images and matched with memcmp, so
 * their unused bytes count too. WalkVerdict looks its answer up in the global DataBase, so its
 * index refers to the records loaded there at the time of the call.
 */
#include "EngineFixtures.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "TempDir.h"
#include "avDataBase.h"
#include "avEngine.h"
#include "fqDirWalk.h"

namespace fq::test {

TVirusRecord MakeRecord(std::string_view VirName, std::int32_t SignType,
                        std::string_view Signature) {
  TVirusRecord Rec;
  // Clears the unused tails of the text fields, so that equal arguments give byte-identical
  // records.
  std::memset(&Rec, 0, sizeof Rec);
  // Cut before the cast to one byte: a length of 300 would otherwise wrap to 44.
  const std::size_t NameLength = std::min(VirName.size(), TVirusRecord::VirNameCapacity);
  Rec.VirNameLength = static_cast<std::uint8_t>(NameLength);
  std::memcpy(Rec.VirName, VirName.data(), NameLength);
  Rec.SignType = SignType;
  const std::size_t SignatureLength = std::min(Signature.size(), TVirusRecord::SignatureCapacity);
  Rec.SignatureLength = static_cast<std::uint8_t>(SignatureLength);
  std::memcpy(Rec.Signature, Signature.data(), SignatureLength);
  return Rec;
}

std::string SignatureFileBytes(std::initializer_list<TVirusRecord> Records) {
  std::string Bytes;
  for (const TVirusRecord& Rec : Records)
    Bytes.append(reinterpret_cast<const char*>(&Rec), sizeof Rec);
  return Bytes;
}

void UseDataBase(const std::vector<TVirusRecord>& Records) {
  ClearDataBase();
  for (const TVirusRecord& Rec : Records) {
    AddVirusRecord(Rec);
    // The counter is separate from the record list and is stepped here by hand, once for each
    // record added.
    ++RecordCount;
  }
}

void UseDataBase(TAvEngine& Engine, const std::vector<TVirusRecord>& Records) {
  Engine.DataBase().Clear();
  for (const TVirusRecord& Rec : Records) Engine.DataBase().Add(Rec);
}

std::int64_t WalkVerdict(TWalkOutcome (*Walk)(const TSignatureSet&, const std::string&,
                                              const std::function<void(const TVirusRecord&)>&),
                         const std::string& Path) {
  // A walk may hand out a record of its own copy of the database: the first record equal to it
  // byte for byte is the one, as a walk in load order stops at the first of equal records.
  std::int64_t Index = -1;
  const TWalkOutcome Outcome = Walk(*LoadedSignatures(), Path, [&](const TVirusRecord& Rec) {
    const auto Equal = [&](const TVirusRecord& Other) {
      return std::memcmp(&Other, &Rec, sizeof Rec) == 0;
    };
    const auto Found = std::find_if(DataBase.Records.begin(), DataBase.Records.end(), Equal);
    Index = Found - DataBase.Records.begin();
  });
  if (Outcome == TWalkOutcome::ReadError) return -2;
  // Infected with index 4 gives 4, and no match with -1 gives -1; Infected without a record, or a
  // record with another outcome, gives -3.
  const bool Consistent = (Outcome == TWalkOutcome::Infected) == (Index >= 0);
  return Consistent ? Index : -3;
}

std::vector<std::string> ReaddirOrder(const std::string& Dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> Paths;
  // With the error code passed, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code Failed;
  // The system's own listing order: readdir on Linux, FindFirstFileW on Windows.
  for (const fs::directory_entry& Entry : fs::directory_iterator(FsPath(Dir), Failed)) {
    const std::u8string Name = Entry.path().filename().u8string();
    const std::string Full = Dir + std::string(Name.begin(), Name.end());
    // is_directory follows links, so a link to a folder is excluded here and listed as an entry,
    // not entered.
    if (Entry.is_directory() && !Entry.is_symlink()) {
      for (std::string& Inner : ReaddirOrder(Full + platform::PathDelim))
        Paths.push_back(std::move(Inner));
    } else {
      Paths.push_back(Full);
    }
  }
  return Paths;
}

EventRecorder::EventRecorder(TAvEngine& Engine) : Engine(Engine) {
  // The handlers capture this, so the recorder must stay where it is while they are registered.
  Engine.SetScanEvents(TScanEvents{
      .FileChecked =
          [this](const std::string& Path, int Code) {
            Lines.push_back("checked " + Path + " " + std::to_string(Code));
          },
      .VirFound =
          [this](const std::string& Path, const std::string& Name, const std::string& Member) {
            Lines.push_back("found " + Path + " " + Name +
                            (Member.empty() ? "" : " in " + Member));
          },
      .ReadError =
          [this](const std::string& Path, int Code, const std::string& Reason) {
            Lines.push_back("error " + Path + " " + std::to_string(Code) + " " + Reason);
          },
      .ScanStart = [this] { Lines.push_back("start"); },
      .AddToLogString =
          [this](const std::string& Text, int Kind) {
            Lines.push_back("log " + Text + " " + std::to_string(Kind));
          },
      .ScanComplete = [this] { Lines.push_back("complete"); },
  });
}

// Leaves the engine with no handlers; those set before the recorder are not restored.
EventRecorder::~EventRecorder() { Engine.SetScanEvents({}); }

}  // namespace fq::test
