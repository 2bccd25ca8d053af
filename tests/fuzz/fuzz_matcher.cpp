// The fast matcher against the reference walk: databases and files made from the input, the
// verdict of SignatureWalk compared with FastSignatureWalk and with matchers that read the
// file in chunks of several sizes.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "FuzzInput.h"
#include "avDataBase.h"
#include "avHash.h"
#include "avMatcher.h"

namespace {

using fq::fuzz::TFuzzInput;

std::string Hex(const std::string& Bytes, bool Lower) {
  const char* Digits = Lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string Text;
  for (const char Ch : Bytes) {
    Text += Digits[static_cast<unsigned char>(Ch) >> 4];
    Text += Digits[static_cast<unsigned char>(Ch) & 15];
  }
  return Text;
}

// How one record is made, read before the file so that records can refer to its bytes.
struct TRecordPlan {
  std::uint8_t Kind, A, B;
  std::string Raw;
};

fq::TVirusRecord Realise(const TRecordPlan& Plan, const std::string& File,
                         const std::string& Path) {
  switch (Plan.Kind % 5) {
    case 0:  // a piece of the file, often across a chunk or window boundary
    {
      if (File.empty()) return fq::test::MakeRecord("R", 1, Plan.Raw);
      const std::size_t Length = std::min<std::size_t>(1 + Plan.A % 24, File.size());
      const std::size_t At = (Plan.B * 131u) % (File.size() - Length + 1);
      return fq::test::MakeRecord("R", 1, Hex(File.substr(At, Length), Plan.A & 0x80));
    }
    case 1:  // any text as a pattern: spaces, odd digits, NULs
      return fq::test::MakeRecord("R", 1, Plan.Raw);
    case 2:  // the file's own fingerprint, in either case, or with another size
    {
      std::string Text = fq::FileFingerprint(Path);
      if (Plan.A & 1) Text = fq::LowerAscii(Text);
      if (Plan.A & 2) Text = Text.substr(0, 33) + std::to_string(File.size() + Plan.B);
      return fq::test::MakeRecord("R", 0, Text);
    }
    case 3:  // any text as a fingerprint
      return fq::test::MakeRecord("R", 0, Plan.Raw);
    default:  // a kind that never matches
      return fq::test::MakeRecord("R", Plan.A, Plan.Raw);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TFuzzInput In(Data, Size);
  std::vector<TRecordPlan> Plans(1 + In.Byte() % 8);
  for (TRecordPlan& Plan : Plans) {
    Plan.Kind = In.Byte();
    Plan.A = In.Byte();
    Plan.B = In.Byte();
    Plan.Raw = In.Bytes(In.Byte() % 40);
  }
  // Small chunks put many occurrences across chunk boundaries; their size comes from the
  // input, as one-byte reads over every file would make the target slow.
  const std::size_t SmallChunk = 1 + In.Byte() % 48;
  // The file repeats the rest of the input up to a size that crosses the 8192-byte window.
  const std::size_t Target = In.Byte() * 97u;
  const std::string Seed = In.Rest();
  std::string File;
  while (!Seed.empty() && File.size() < Target) File += Seed;

  const std::string Path = fq::fuzz::Scratch().Write("file.bin", File);
  std::vector<fq::TVirusRecord> Records;
  for (const TRecordPlan& Plan : Plans) Records.push_back(Realise(Plan, File, Path));
  fq::test::UseDataBase(Records);
  const std::int64_t Expected = fq::test::WalkVerdict(fq::SignatureWalk, Path);
  if (Expected == -3 || fq::test::WalkVerdict(fq::FastSignatureWalk, Path) != Expected)
    fq::fuzz::Disagree();
  for (const std::size_t Chunk : {SmallChunk, SmallChunk * 7, std::size_t{8192}}) {
    const fq::TSignatureMatcher Matcher(fq::DataBase.Records, Chunk);
    auto Open =
        fq::platform::File::Open(Path, fq::platform::Access::Read, fq::platform::Share::None);
    if (!Open || Matcher.FirstMatch(*Open) != Expected) fq::fuzz::Disagree();
  }
  return 0;
}
