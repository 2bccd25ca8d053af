/*
 * Checks the search for byte patterns in a file and the helpers that turn hex text into the bytes
 * to look for. Each table row is written to a temporary file, opened as a scan stream and searched
 * from a start offset. The answer counts from the beginning of the file, not from the start
 * offset, and is -1 when nothing is found. Separate tests take one stream through its open and
 * closed states and search past 4 GiB.
 */
#include "avHex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "TempDir.h"

namespace fq {
namespace {

using namespace std::string_literals;

// A file of Size bytes of filler (0x11) with Insert written at each of the given offsets.
std::string Filled(std::size_t Size,
                   std::initializer_list<std::pair<std::size_t, std::string>> At) {
  std::string Bytes(Size, '\x11');
  // The replaced range is as long as Insert, so Size holds only while Offset + Insert.size() stays
  // within it: 8996 + 4 just fits 9000. A longer insert would make the file grow.
  for (const auto& [Offset, Insert] : At) Bytes.replace(Offset, Insert.size(), Insert);
  return Bytes;
}

struct SearchCase {
  const char* What;
  std::string File;
  std::string Pattern;
  std::uint64_t StartPos;
  // Mode 1 reads Pattern as hex text, 2 as exact bytes and 3 as bytes whose letters match in
  // either case; the rows for 0 and 4 expect -1.
  std::uint8_t Mode;
  std::int64_t Expected;
};
// Printed as its name, so test listings (and the ctest names made from them) stay readable.
void PrintTo(const SearchCase& Case, std::ostream* Out) { *Out << Case.What; }

// Matches at 8190 and 16382 lie across multiples of 8192, and the one at 8195 lies across 5 +
// 8192, as its search starts at 5. "4D5" loses its odd digit and looks for 4D alone, found at 2 in
// "xxMZ". The literal with the NUL is split in two because "\041" would be read as a single octal
// escape.
const SearchCase SearchCases[] = {
    {"hex at the start", "MZ\x90\x00"s, "4D5A", 0, 1, 0},
    {"hex with a space", "MZ\x90\x00"s, "4d 5a", 0, 1, 0},
    {"hex with a dash", "MZ\x90\x00"s, "4D-5A", 0, 1, 0},
    {"odd digit dropped", "xxMZ", "4D5", 0, 1, 2},
    {"cut at NUL", "xxMZ",
     "4D5A\0"
     "41"s,
     0, 1, 2},
    {"no hex digit", "xyz", "xyz", 0, 1, -1},
    {"empty hex", "abc", "", 0, 1, -1},
    {"one digit", "abc", "6", 0, 1, -1},
    {"spans the first window end", Filled(20000, {{8190, "ABCD"}}), "41424344", 0, 1, 8190},
    {"spans it from an odd start", Filled(20000, {{8195, "ABCD"}}), "41424344", 5, 1, 8195},
    {"spans the second window end", Filled(30000, {{16382, "ABCD"}}), "41424344", 0, 1, 16382},
    {"first of two", Filled(300, {{50, "ABCD"}, {200, "ABCD"}}), "41424344", 0, 1, 50},
    {"after the start", Filled(300, {{50, "ABCD"}, {200, "ABCD"}}), "41424344", 100, 1, 200},
    {"start at the size", Filled(300, {{50, "ABCD"}}), "41424344", 300, 1, -1},
    {"start past the size", Filled(300, {{50, "ABCD"}}), "41424344", 5000, 1, -1},
    {"last bytes", Filled(9000, {{8996, "ABCD"}}), "41424344", 0, 1, 8996},
    {"only a prefix at the end", Filled(9000, {{8997, "ABC"}}), "41424344", 0, 1, -1},
    {"empty file", "", "41", 0, 1, -1},
    {"bytes: case matters", "MZ..", "mz", 0, 2, -1},
    {"bytes", "..MZ", "MZ", 0, 2, 2},
    {"bytes: empty pattern", "MZ", "", 0, 2, -1},
    {"either case", "MZ..", "mz", 0, 3, 0},
    {"either case, Cyrillic", "..\xCC\xC7"s, "\xEC\xE7"s, 0, 3, 2},
    {"either case: non-letters exact", "..a1", "A2", 0, 3, -1},
    {"mode 0", "MZ", "4D5A", 0, 0, -1},
    {"mode 4", "MZ", "4D5A", 0, 4, -1},
    {"bytes longer than a window", Filled(40000, {{12345, std::string(10000, 'P')}}),
     std::string(10000, 'P'), 0, 2, 12345},
    {"either case, longer than a window", Filled(40000, {{20001, std::string(9000, 'q')}}),
     std::string(9000, 'Q'), 0, 3, 20001},
    {"bytes longer than the file", "PPPP", std::string(5000, 'P'), 0, 2, -1},
};

class PatternSearchTable : public testing::TestWithParam<SearchCase> {};

TEST_P(PatternSearchTable, AnswersTheLowestOffsetAtOrAfterTheStart) {
  const SearchCase& Case = GetParam();
  test::TempDir Dir;
  TScanStream Stream;
  Stream.OpenScanStream(Dir.Write("f.bin", Case.File));
  ASSERT_TRUE(Stream.IsOpen());
  EXPECT_EQ(Stream.PatternSearch(Case.Pattern, Case.StartPos, Case.Mode), Case.Expected);
  // The stream serves any number of searches; each starts where it is told.
  EXPECT_EQ(Stream.PatternSearch(Case.Pattern, Case.StartPos, Case.Mode), Case.Expected);
}

// GoogleTest needs distinct names within a suite, so no two rows may have the same What.
INSTANTIATE_TEST_SUITE_P(Cases, PatternSearchTable, testing::ValuesIn(SearchCases),
                         [](const auto& Info) { return test::CaseName(Info.param.What); });

TEST(PatternSearch, WithoutAnOpenStreamAnswersMinusOne) {
  test::TempDir Dir;
  TScanStream Stream;
  EXPECT_EQ(Stream.PatternSearch("4D5A", 0, 1), -1);
  // A failed open raises nothing and leaves the stream closed; the same object can then open
  // another file.
  Stream.OpenScanStream(Dir.Path() + "missing");
  EXPECT_FALSE(Stream.IsOpen());
  EXPECT_EQ(Stream.PatternSearch("4D5A", 0, 1), -1);
  Stream.OpenScanStream(Dir.Write("f.bin", "MZ"));
  EXPECT_EQ(Stream.PatternSearch("4D5A", 0, 1), 0);
  Stream.CloseScanStream();
  EXPECT_FALSE(Stream.IsOpen());
  EXPECT_EQ(Stream.PatternSearch("4D5A", 0, 1), -1);
}

TEST(PatternSearch, PositionsBeyond4GiBAreAnswered) {
  test::TempDir Dir;
  const std::string Path = Dir.Write("big.bin", "");
  const std::uint64_t At = (4ull << 30) + 10;
  std::filesystem::resize_file(test::FsPath(Path), At + 100);  // sparse
  // Opening for both reading and writing keeps the file's length; output mode alone would truncate
  // it to nothing.
  std::fstream Out(test::FsPath(Path), std::ios::in | std::ios::out | std::ios::binary);
  Out.seekp(static_cast<std::streamoff>(At));
  ASSERT_TRUE(Out.write("ABCD", 4));
  // Closing flushes the four bytes to the file before the stream below reads it.
  Out.close();
  TScanStream Stream;
  Stream.OpenScanStream(Path);
  // Starting at 4 GiB leaves ten bytes to pass over instead of the whole empty stretch.
  EXPECT_EQ(Stream.PatternSearch("41424344", 4ull << 30, 1), static_cast<std::int64_t>(At));
}

TEST(HexDigitsOnly, KeepsHexDigitsInOrderAndCase) {
  EXPECT_EQ(HexDigitsOnly("4d 5A-xyz09Ff!"), "4d5A09Ff");
  EXPECT_EQ(HexDigitsOnly("ghij"), "");
  EXPECT_EQ(HexPatternBytes("4d5a9"), "MZ");
  // The s suffix keeps the leading NUL; as a plain C string the expected value would be empty.
  EXPECT_EQ(HexPatternBytes("00ff"), "\x00\xFF"s);
  EXPECT_EQ(HexPatternBytes("41\0"
                            "42"s),
            "A");
  EXPECT_EQ(HexPatternBytes("z"), "");
}

}  // namespace
}  // namespace fq
