// Lays out the data of the scan benchmark (scan-bench.sh), the same bytes for the same seed:
//
//   OUT/tree/dNN/eN/fNNNNN.bin   FILES files, MB megabytes in all, sizes spread from 0 to twice
//                                the mean; blocks of random bytes, zero runs and ASCII text
//   OUT/db<P>/main.av            FINGERPRINTS fingerprint records and P pattern records (8 to
//                                64 bytes), in a shuffled order, for every P of --patterns
//
//   OUT/clam<P>/main.hdb, main.ndb  with --clamav: the same records for clamscan, the
//                                fingerprints as MD5:size:name (none of size 0), the patterns
//                                as name:0:*:hex
//
// Planted detections: every 500th file holds one of the first 100 patterns (so every database
// finds it) and every 1000th file's own fingerprint is among the fingerprint records. The other
// fingerprints name sizes up to 2,000,000 bytes, so a few percent of the files need an MD5.
//
//   fqbenchdata OUT [--files N] [--mb M] [--patterns P,P...] [--fingerprints F] [--seed S]
//               [--clamav]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fqBenchRandom.h"

#include "avHash.h"
#include "avTypes.h"
#include "fqFile.h"

namespace {

using namespace fq;

struct TSettings {
  std::string Out;
  std::uint64_t Files = 20000;
  std::uint64_t Megabytes = 1024;
  std::vector<std::uint64_t> PatternCounts = {100, 5000};
  std::uint64_t Fingerprints = 100000;
  std::uint64_t Seed = 1;
  bool ClamAv = false;
};

using fq::bench::TRandom;

std::string RandomBytes(TRandom& Random, std::size_t Size) {
  std::string Bytes(Size, '\0');
  for (std::size_t K = 0; K < Size; K += 8) {
    const std::uint64_t Word = Random.Next();
    for (std::size_t B = 0; B < 8 && K + B < Size; ++B) Bytes[K + B] = char(Word >> (8 * B));
  }
  return Bytes;
}

// File content as executables mix it: random blocks, zero runs and text.
std::string FileContent(TRandom& Random, std::size_t Size) {
  static constexpr char Text[] = "the quick brown fox jumps over the lazy dog 0123456789\r\n";
  std::string Bytes;
  Bytes.reserve(Size);
  while (Bytes.size() < Size) {
    const std::size_t Block = std::min<std::size_t>(4096, Size - Bytes.size());
    const std::uint64_t Kind = Random.Below(10);
    if (Kind < 6) {
      Bytes += RandomBytes(Random, Block);
    } else if (Kind < 8) {
      Bytes.append(Block, '\0');
    } else {
      for (std::size_t K = 0; K < Block; ++K) Bytes += Text[(K * 7 + Kind) % (sizeof Text - 1)];
    }
  }
  return Bytes;
}

// A plain write: the benchmark's files need no protection against a half-written file.
void WriteFile(const std::string& Path, std::string_view Content) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Content.data(), static_cast<std::streamsize>(Content.size()));
  if (!Out.flush()) throw std::runtime_error("cannot write " + Path);
}

std::string Hex(std::string_view Bytes, bool Lower) {
  const char* Digits = Lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string Text;
  for (unsigned char Byte : Bytes) {
    Text += Digits[Byte >> 4];
    Text += Digits[Byte & 15];
  }
  return Text;
}

TVirusRecord Record(const std::string& Name, std::int32_t Kind, const std::string& Signature) {
  TVirusRecord Rec{};
  Rec.VirNameLength = static_cast<std::uint8_t>(Name.size());
  Name.copy(Rec.VirName, TVirusRecord::VirNameCapacity);
  Rec.SignType = Kind;
  Rec.SignatureLength = static_cast<std::uint8_t>(Signature.size());
  Signature.copy(Rec.Signature, TVirusRecord::SignatureCapacity);
  return Rec;
}

void WriteDataBase(const std::string& Dir, std::vector<TVirusRecord> Records, TRandom& Random) {
  for (std::size_t K = Records.size(); K > 1; --K)
    std::swap(Records[K - 1], Records[Random.Below(K)]);
  std::filesystem::create_directories(Dir);
  WriteFile(Dir + "/main.av", std::string_view(reinterpret_cast<const char*>(Records.data()),
                                               Records.size() * sizeof(TVirusRecord)));
}

// The records as ClamAV's MD5 and body signature files; the order does not matter there.
void WriteClamAvDataBase(const std::string& Dir, const std::vector<TVirusRecord>& Records) {
  std::string Hashes, Bodies;
  for (const TVirusRecord& Rec : Records) {
    const std::string Name = Rec.VirNameText(), Text = Rec.SignatureText();
    if (Rec.SignType == SignFingerprint) {
      // ClamAV refuses a size of 0; such a record names an empty file, of which none matches it.
      const std::size_t Colon = Text.find(':');
      if (Text.substr(Colon + 1) == "0") continue;
      Hashes += Text.substr(0, Colon) + ":" + Text.substr(Colon + 1) + ":" + Name + "\n";
    } else {
      Bodies += Name + ":0:*:" + Text + "\n";
    }
  }
  std::filesystem::create_directories(Dir);
  WriteFile(Dir + "/main.hdb", Hashes);
  WriteFile(Dir + "/main.ndb", Bodies);
}

void Generate(const TSettings& S) {
  TRandom Random(S.Seed);
  std::uint64_t MaxPatterns = 0;
  for (std::uint64_t Count : S.PatternCounts) MaxPatterns = std::max(MaxPatterns, Count);
  std::vector<std::string> Patterns;
  for (std::uint64_t K = 0; K < MaxPatterns; ++K)
    Patterns.push_back(RandomBytes(Random, 8 + Random.Below(57)));

  std::vector<TVirusRecord> Fingerprints;
  const std::uint64_t MeanSize = S.Megabytes * 1024 * 1024 / std::max<std::uint64_t>(S.Files, 1);
  for (std::uint64_t K = 0; K < S.Files; ++K) {
    const std::string Dir =
        S.Out + "/tree/d" + std::to_string(K % 50) + "/e" + std::to_string(K % 7);
    std::filesystem::create_directories(Dir);
    std::string Content = FileContent(Random, Random.Below(2 * MeanSize + 1));
    if (K % 500 == 7 && !Patterns.empty()) {
      const std::string& Planted =
          Patterns[Random.Below(std::min<std::size_t>(100, Patterns.size()))];
      if (Content.size() < Planted.size()) Content.resize(Planted.size());
      Content.replace(Random.Below(Content.size() - Planted.size() + 1), Planted.size(), Planted);
    }
    const std::string Path = Dir + "/f" + std::to_string(K) + ".bin";
    WriteFile(Path, Content);
    if (K % 1000 == 250 && Fingerprints.size() < S.Fingerprints)
      Fingerprints.push_back(
          Record("Planted.Fp." + std::to_string(K), SignFingerprint, FileFingerprint(Path)));
  }
  while (Fingerprints.size() < S.Fingerprints) {
    const std::string Text = Hex(RandomBytes(Random, 16), Random.Below(10) == 0) + ":" +
                             std::to_string(Random.Below(2000000));
    Fingerprints.push_back(
        Record("Fp." + std::to_string(Fingerprints.size()), SignFingerprint, Text));
  }
  for (std::uint64_t Count : S.PatternCounts) {
    std::vector<TVirusRecord> Records = Fingerprints;
    for (std::uint64_t K = 0; K < Count; ++K)
      Records.push_back(Record("Pat." + std::to_string(K), SignHexPattern,
                               Hex(Patterns[K], Random.Below(10) == 0)));
    if (S.ClamAv) WriteClamAvDataBase(S.Out + "/clam" + std::to_string(Count), Records);
    WriteDataBase(S.Out + "/db" + std::to_string(Count), std::move(Records), Random);
  }
}

[[noreturn]] void Usage() {
  std::fputs(
      "usage: fqbenchdata OUT [--files N] [--mb M] [--patterns P,P...] [--fingerprints F]"
      " [--seed S] [--clamav]\n",
      stderr);
  std::exit(2);
}

std::uint64_t Number(const char* Text) {
  char* End = nullptr;
  const std::uint64_t Value = std::strtoull(Text, &End, 10);
  if (End == Text || *End != '\0') Usage();
  return Value;
}

}  // namespace

int main(int Argc, char** Argv) {
  TSettings S;
  for (int I = 1; I < Argc; ++I) {
    const std::string Arg = Argv[I];
    const bool HasValue = I + 1 < Argc;
    if (Arg == "--clamav") {
      S.ClamAv = true;
      continue;
    }
    if (Arg.rfind("--", 0) == 0 && !HasValue) Usage();
    if (Arg == "--files") {
      S.Files = Number(Argv[++I]);
    } else if (Arg == "--mb") {
      S.Megabytes = Number(Argv[++I]);
    } else if (Arg == "--fingerprints") {
      S.Fingerprints = Number(Argv[++I]);
    } else if (Arg == "--seed") {
      S.Seed = Number(Argv[++I]);
    } else if (Arg == "--patterns") {
      S.PatternCounts.clear();
      for (const std::string& Field : platform::SplitOn(Argv[++I], ','))
        S.PatternCounts.push_back(Number(Field.c_str()));
    } else if (S.Out.empty() && Arg.rfind("--", 0) != 0) {
      S.Out = Arg;
    } else {
      Usage();
    }
  }
  if (S.Out.empty()) Usage();
  try {
    Generate(S);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "fqbenchdata: %s\n", Error.what());
    return 1;
  }
  return 0;
}
