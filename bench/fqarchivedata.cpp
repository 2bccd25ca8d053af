// Lays out the data of the archive benchmark (archive-bench.sh), the same bytes for the same
// seed:
//
//   OUT/tree/aNNNNN.zip|.tar.gz   ARCHIVES archives, alternately ZIP (deflate) and gzip'ed tar,
//                                 each of 1 to 20 members from 1 KB to 256 KB: random blocks,
//                                 zero runs and text
//   OUT/sigs.ndb                  PATTERNS byte patterns of 16 bytes, as "NAME:0:*:HEX" lines
//   OUT/planted.txt               the archives holding a pattern, one file name a line
//
// Every 50th archive holds one of the patterns in one of its members; every 10th ZIP also
// holds a gzip'ed tar, so nested archives are opened too.
//
//   fqarchivedata OUT [--archives N] [--patterns P] [--seed S]
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fqBenchRandom.h"

namespace {

// The command line's choices. Out alone has no useful default, and main refuses to start without
// it.
struct TSettings {
  std::string Out;
  std::uint64_t Archives = 3000;
  std::uint64_t Patterns = 100;
  std::uint64_t Seed = 1;
};

using fq::bench::TRandom;

// Builds Size bytes block by block. One draw picks the kind of a block: 0 to 4 random bytes, 5 and
// 6 zeros, 7 to 9 text, where Kind also shifts the phase in the 56-character sentence. The last
// block is shortened to fit, so a Size of 5000 makes blocks of 4096 and 904 bytes.
std::string Content(TRandom& Random, std::size_t Size) {
  static constexpr char Text[] = "the quick brown fox jumps over the lazy dog 0123456789\r\n";
  std::string Bytes;
  Bytes.reserve(Size);
  while (Bytes.size() < Size) {
    const std::size_t Block = std::min<std::size_t>(4096, Size - Bytes.size());
    const std::uint64_t Kind = Random.Below(10);
    for (std::size_t K = 0; K < Block; K += 8) {
      // Drawn for zero and text blocks too, so the number of draws depends on Size alone: 5000
      // bytes take 1 + 512 and 1 + 113, 627 in all.
      const std::uint64_t Word = Random.Next();
      for (std::size_t B = 0; B < 8 && K + B < Block; ++B) {
        if (Kind < 5)
          Bytes += char(Word >> (8 * B));
        else if (Kind < 7)
          Bytes += '\0';
        else
          Bytes += Text[(K + B + Kind) % (sizeof Text - 1)];
      }
    }
  }
  return Bytes;
}

struct TMember {
  std::string Name;
  std::string Bytes;
};

// libarchive's write callback; Out is the string that Pack hands to archive_write_open. Returning
// the full Count tells the library that nothing is left to send again.
la_ssize_t AppendTo(archive*, void* Out, const void* Bytes, size_t Count) {
  static_cast<std::string*>(Out)->append(static_cast<const char*>(Bytes), Count);
  return static_cast<la_ssize_t>(Count);
}

// Packs the members in memory, in their order, so that the result can be written to disk or become
// a member of another archive. Format and filter have to be chosen before archive_write_open.
std::string Pack(bool Zip, const std::vector<TMember>& Members) {
  std::string Out;
  archive* Writer = archive_write_new();
  if (Zip) {
    archive_write_set_format_zip(Writer);
  } else {
    archive_write_set_format_pax_restricted(Writer);
    archive_write_add_filter_gzip(Writer);
  }
  archive_write_open(Writer, &Out, nullptr, AppendTo, nullptr);
  for (const TMember& Member : Members) {
    archive_entry* Entry = archive_entry_new();
    archive_entry_set_pathname(Entry, Member.Name.c_str());
    archive_entry_set_filetype(Entry, AE_IFREG);
    archive_entry_set_perm(Entry, 0644);
    // The size goes in ahead of the header, because a tar header states it before the data
    // follows.
    archive_entry_set_size(Entry, static_cast<la_int64_t>(Member.Bytes.size()));
    archive_write_header(Writer, Entry);
    archive_write_data(Writer, Member.Bytes.data(), Member.Bytes.size());
    archive_entry_free(Entry);
  }
  // Closing writes what ends the archive, such as the ZIP's central directory or the gzip trailer,
  // so Out is complete only after it.
  archive_write_close(Writer);
  archive_write_free(Writer);
  return Out;
}

// A stream that failed to open stays failed through the write, so the one test below covers a path
// that cannot be opened as well.
void Write(const std::filesystem::path& Path, const std::string& Bytes) {
  std::ofstream File(Path, std::ios::binary);
  File.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  if (!File) throw std::runtime_error("cannot write " + Path.string());
}

// End must reach the end of the text, so "12k" is refused; the test of *Text catches the empty
// string, where End is at the terminator too.
std::uint64_t Number(const char* Text) {
  char* End = nullptr;
  const std::uint64_t Value = std::strtoull(Text, &End, 10);
  if (!*Text || *End) throw std::runtime_error(std::string("not a number: ") + Text);
  return Value;
}

// One Random feeds everything, so the order of the draws is part of the layout: an added or moved
// draw changes all data after it. The patterns are drawn first, so another --patterns count
// changes the archives' contents too, while a larger --archives only adds archives after the same
// first ones.
void Generate(const TSettings& Settings) {
  TRandom Random(Settings.Seed);
  const std::filesystem::path Out(Settings.Out);
  std::filesystem::create_directories(Out / "tree");
  std::vector<std::string> Patterns;
  std::string Ndb;
  for (std::uint64_t K = 0; K < Settings.Patterns; ++K) {
    std::string Bytes, Hex;
    // Each byte takes a draw of its own, 16 for a pattern.
    for (int Word = 0; Word < 2; ++Word)
      for (int B = 0; B < 8; ++B) Bytes += char(Random.Next() >> (8 * B));
    // The unsigned type keeps Byte >> 4 within 0 to 15; a negative char would index before Digits.
    // 0xAF becomes "af".
    for (const unsigned char Byte : Bytes) {
      static constexpr char Digits[] = "0123456789abcdef";
      Hex += Digits[Byte >> 4];
      Hex += Digits[Byte & 15];
    }
    Patterns.push_back(Bytes);
    // In the NDB line, target 0 stands for any file type and the offset "*" for any position.
    Ndb += "Bench.Pattern-" + std::to_string(K) + ":0:*:" + Hex + "\n";
  }
  Write(Out / "sigs.ndb", Ndb);
  std::string Planted;
  for (std::uint64_t A = 0; A < Settings.Archives; ++A) {
    const bool Zip = A % 2 == 0;
    std::vector<TMember> Members;
    const std::uint64_t Count = 1 + Random.Below(20);
    for (std::uint64_t M = 0; M < Count; ++M)
      Members.push_back({"dir/m" + std::to_string(M) + ".bin",
                         Content(Random, 1024 + Random.Below(255 * 1024))});
    // The chosen indexes 25, 75, 125 and so on are all odd, so the patterns land in gzip'ed tars
    // and not in ZIPs. The default 3000 archives give 60 planted ones.
    const bool Plant = A % 50 == 25;
    if (Plant) {
      std::string& Bytes = Members[Random.Below(Count)].Bytes;
      const std::string& Pattern = Patterns[Random.Below(Patterns.size())];
      // Overwrites bytes instead of inserting them, so the member keeps its size. Members have at
      // least 1024 bytes, so the subtraction cannot wrap and the pattern ends inside the member.
      Bytes.replace(Random.Below(Bytes.size() - Pattern.size()), Pattern.size(), Pattern);
    }
    // A counts both kinds of archive, so this takes 0, 10, 20 and so on, every fifth ZIP. The
    // inner archive is added after Count was used and holds no planted pattern.
    if (Zip && A % 10 == 0)
      Members.push_back({"inner.tar.gz", Pack(false, {{"x.bin", Content(Random, 8192)}})});
    // The longest name, "a", 20 digits and ".tar.gz", needs 29 bytes with its terminator; five
    // digits are a minimum width, not a limit.
    char Name[32];
    std::snprintf(Name, sizeof Name, "a%05llu%s", static_cast<unsigned long long>(A),
                  Zip ? ".zip" : ".tar.gz");
    Write(Out / "tree" / Name, Pack(Zip, Members));
    if (Plant) Planted += std::string(Name) + "\n";
  }
  Write(Out / "planted.txt", Planted);
}

}  // namespace

int main(int Argc, char** Argv) {
  try {
    TSettings Settings;
    if (Argc < 2) throw std::runtime_error("usage: fqarchivedata OUT [--archives N] "
                                           "[--patterns P] [--seed S]");
    Settings.Out = Argv[1];
    for (int K = 2; K + 1 < Argc; K += 2) {
      const std::string Option = Argv[K];
      if (Option == "--archives")
        Settings.Archives = Number(Argv[K + 1]);
      else if (Option == "--patterns")
        Settings.Patterns = Number(Argv[K + 1]);
      else if (Option == "--seed")
        Settings.Seed = Number(Argv[K + 1]);
      else
        throw std::runtime_error("unknown option " + Option);
    }
    // A failure on the way ends with status 2 and leaves the files written so far in place.
    Generate(Settings);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "fqarchivedata: %s\n", Error.what());
    return 2;
  }
  return 0;
}
