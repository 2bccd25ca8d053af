// Engine throughput, run by hand:  build/<dir>/bench/bench_engine
//   MD5 over a 64 MiB buffer and a 64 MiB file; one pattern search over a 16 MiB file; a
//   database of 1000 pattern records over the same file, reference walk against fast matcher;
//   loading a database of 100,000 fingerprints and 5,000 patterns and compiling its matcher;
//   rebuilding one of its records, as a verdict does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "EngineFixtures.h"
#include "TempDir.h"
#include "avDataBase.h"
#include "avHash.h"
#include "avHex.h"
#include "avScanner.h"
#include "avSignatures.h"

namespace fq {
namespace {

std::string RandomBytes(std::size_t Size, std::uint32_t Seed) {
  std::mt19937 Random(Seed);
  std::string Bytes(Size, '\0');
  for (char& Byte : Bytes) Byte = static_cast<char>(Random());
  return Bytes;
}

std::string Hex(std::string_view Bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Text;
  for (unsigned char Byte : Bytes) {
    Text += Digits[Byte >> 4];
    Text += Digits[Byte & 15];
  }
  return Text;
}

// A 16 MiB file in a temporary folder, kept for the whole run.
const std::string& SixteenMiBFile() {
  static test::TempDir Dir;
  static const std::string Path = Dir.Write("scan.bin", RandomBytes(16 << 20, 1));
  return Path;
}

void Md5Buffer(benchmark::State& State) {
  const std::string Bytes = RandomBytes(64 << 20, 2);
  for (auto _ : State) {
    TMD5Context Context;
    MD5Init(Context);
    MD5Update(Context, Bytes.data(), Bytes.size());
    TMD5Digest Digest;
    MD5Final(Digest, Context);
    benchmark::DoNotOptimize(Digest);
  }
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Bytes.size()));
}
BENCHMARK(Md5Buffer)->Unit(benchmark::kMillisecond);

void Md5File(benchmark::State& State) {
  test::TempDir Dir;
  const std::string Path = Dir.Write("md5.bin", RandomBytes(64 << 20, 3));
  for (auto _ : State) benchmark::DoNotOptimize(FileFingerprint(Path));
  State.SetBytesProcessed(State.iterations() * (64 << 20));
}
BENCHMARK(Md5File)->Unit(benchmark::kMillisecond);

void OnePatternSearch(benchmark::State& State) {
  TScanStream Stream;
  Stream.OpenScanStream(SixteenMiBFile());
  const std::string Pattern = Hex(RandomBytes(16, 4));  // absent: the whole file is read
  for (auto _ : State) benchmark::DoNotOptimize(Stream.PatternSearch(Pattern, 0, SearchHex));
  State.SetBytesProcessed(State.iterations() * (16 << 20));
}
BENCHMARK(OnePatternSearch)->Unit(benchmark::kMillisecond);

// 1000 pattern records of 8 to 64 bytes, none in the file, and one that matches at the end as
// the last record: every record must be tried.
void UseThousandPatterns() {
  static bool Loaded = false;
  if (Loaded) return;
  Loaded = true;
  std::mt19937 Random(5);
  std::vector<TVirusRecord> Records;
  for (int K = 0; K < 999; ++K)
    Records.push_back(test::MakeRecord("P" + std::to_string(K), SignHexPattern,
                                       Hex(RandomBytes(8 + Random() % 57, 100 + K))));
  const std::string Tail = platform::ReadWholeFile(SixteenMiBFile()).substr((16 << 20) - 12);
  Records.push_back(test::MakeRecord("Last", SignHexPattern, Hex(Tail)));
  test::UseDataBase(Records);
}

template <TWalkOutcome (*Walk)(const TSignatureSet&, const std::string&,
                               const std::function<void(const TVirusRecord&)>&)>
void ThousandPatterns(benchmark::State& State) {
  UseThousandPatterns();
  const std::shared_ptr<const TSignatureSet> Signatures = LoadedSignatures();
  for (auto _ : State) {
    const TWalkOutcome Outcome = Walk(*Signatures, SixteenMiBFile(), [](const TVirusRecord&) {});
    if (Outcome != TWalkOutcome::Infected) State.SkipWithError("the last record did not match");
  }
  State.SetBytesProcessed(State.iterations() * (16 << 20));
}
BENCHMARK(ThousandPatterns<FastSignatureWalk>)
    ->Name("ThousandPatterns/Fast")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ThousandPatterns<SignatureWalk>)
    ->Name("ThousandPatterns/Reference")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A database as large as a real one: 100,000 fingerprint records of random sizes and 5,000
// pattern records of 8 to 64 bytes, in one signature file.
const std::string& FullDataBaseDir() {
  static test::TempDir Dir;
  static const std::string Path = [] {
    std::mt19937 Random(6);
    std::vector<TVirusRecord> Records;
    const auto Add = [&](std::int32_t Kind, const std::string& Signature) {
      Records.push_back(test::MakeRecord("R" + std::to_string(Records.size()), Kind, Signature));
    };
    for (int K = 0; K < 100000; ++K)
      Add(SignFingerprint,
          Hex(RandomBytes(16, Random())) + ":" + std::to_string(Random() % 2000000));
    for (int K = 0; K < 5000; ++K)
      Add(SignHexPattern, Hex(RandomBytes(8 + Random() % 57, Random())));
    Dir.Write("main.av", std::string_view(reinterpret_cast<const char*>(Records.data()),
                                          Records.size() * sizeof(TVirusRecord)));
    return Dir.Path();
  }();
  return Path;
}

// Start-up: reading the signature file, then compiling the matcher.
void LoadFullDataBase(benchmark::State& State) {
  const std::string& Dir = FullDataBaseDir();
  for (auto _ : State) {
    TSignatureDataBase Loaded;
    Loaded.LoadDir(Dir);
    benchmark::DoNotOptimize(Loaded.Signatures(Loaded.Count()));
  }
}
BENCHMARK(LoadFullDataBase)->Unit(benchmark::kMillisecond);

// Bytes as files commonly hold them, in 4 KiB blocks: six in ten random, two in ten zeros (the
// padding of programs and disk images), two in ten repeated text.
std::string MixedContent(std::size_t Size, std::uint32_t Seed) {
  static constexpr std::string_view Text =
      "the quick brown fox jumps over the lazy dog 0123456789\r\n";
  std::mt19937 Random(Seed);
  std::string Bytes;
  Bytes.reserve(Size);
  while (Bytes.size() < Size) {
    const std::size_t Block = std::min<std::size_t>(4096, Size - Bytes.size());
    const std::uint32_t Kind = Random() % 10;
    if (Kind < 6)
      Bytes += RandomBytes(Block, Random());
    else if (Kind < 8)
      Bytes.append(Block, '\0');
    else
      for (std::size_t K = 0; K < Block; ++K) Bytes += Text[(K * 7 + Kind) % Text.size()];
  }
  return Bytes;
}

// The full database's pattern search over 16 MiB of mixed content in memory: no system call,
// no MD5, only what the matcher itself costs per byte.
void SearchMixedContent(benchmark::State& State) {
  TSignatureDataBase Loaded;
  Loaded.LoadDir(FullDataBaseDir());
  const std::shared_ptr<const TSignatureSet> Set = Loaded.Signatures(Loaded.Count());
  const std::string Bytes = MixedContent((16 << 20) + 1, 7);
  for (auto _ : State) {
    TMemorySource Source(Bytes);  // a size no fingerprint names: the pattern search alone
    benchmark::DoNotOptimize(Set->FirstMatch(Source));
  }
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Bytes.size()));
}
BENCHMARK(SearchMixedContent)->Unit(benchmark::kMillisecond);

// A verdict names its record: the record rebuilt from the store, once per infected file.
void RebuildRecord(benchmark::State& State) {
  TSignatureDataBase Loaded;
  Loaded.LoadDir(FullDataBaseDir());
  const std::shared_ptr<const TSignatureSet> Set = Loaded.Signatures(Loaded.Count());
  std::int32_t Index = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(Set->Record(Index));
    Index = (Index + 7919) % Set->Count();
  }
}
BENCHMARK(RebuildRecord);

}  // namespace
}  // namespace fq

BENCHMARK_MAIN();
