// fqsig's .hdb and .ndb import on any text: every record it makes is one the scanner loads
// back unchanged, names hold no control characters, and each line ends up a record, a
// warning or an error.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "avDataBase.h"
#include "fqFile.h"
#include "fqSigSource.h"

// Feeds arbitrary text to ReadSignatureSource, collects the records and counts the messages, then
// checks them against the source lines. The records' bytes are then written out as a signature
// file and read back for comparison. The first input byte picks the format by file extension: odd
// gives .hdb, even .ndb.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fq::fuzz::TFuzzInput In(Data, Size);
  const char* Name = In.Byte() % 2 ? "source.hdb" : "source.ndb";
  const std::string Content = In.Rest();
  const auto& Dir = fq::fuzz::Scratch();
  std::vector<fq::TVirusRecord> Records;
  std::string Bytes;
  std::size_t Messages = 0;
  fq::sig::ReadSignatureSource(Dir.Write(Name, Content),
                               {.Record =
                                    [&](const fq::TVirusRecord& Record) {
                                      Records.push_back(Record);
                                      Bytes += fq::sig::RecordBytes(Record);
                                    },
                                .Warning = [&](const std::string&) { ++Messages; },
                                .Error = [&](const std::string&) { ++Messages; }});

  // Counts the lines that must be accounted for, leaving out blank ones and comments. For "# a",
  // an empty line and "x", Lines is 1, so exactly one record or message is due.
  std::size_t Lines = 0;
  for (const std::string& Line : fq::platform::SplitLines(Content)) {
    const auto First = Line.find_first_not_of(" \t");
    Lines += First != std::string::npos && Line[First] != '#';
  }
  if (Records.size() + Messages != Lines) fq::fuzz::Disagree();
  for (const fq::TVirusRecord& Record : Records) {
    if (Record.VirNameLength == 0 || Record.VirNameLength > fq::TVirusRecord::VirNameCapacity)
      fq::fuzz::Disagree();
    for (const char Ch : Record.VirNameText())
      if (static_cast<unsigned char>(Ch) < 0x20 || Ch == 0x7F) fq::fuzz::Disagree();
  }
  const std::vector<fq::TVirusRecord> Loaded = fq::ReadSignatureFile(Dir.Write("built.av", Bytes));
  if (Loaded.size() != Records.size()) fq::fuzz::Disagree();
  // The sizes were found equal just above, so indexing Records by K stays in range.
  for (std::size_t K = 0; K < Loaded.size(); ++K)
    if (Loaded[K].SignatureText() != Records[K].SignatureText() ||
        Loaded[K].VirNameText() != Records[K].VirNameText())
      fq::fuzz::Disagree();
  return 0;
}
