/*
 * Checks MD5 digests and file fingerprints against known values, in memory, through files and in
 * pieces. The table of known values pins down MD5Hex and FileFingerprint; later tests then take
 * MD5Hex as the reference for digests made in pieces, from a stream or from an offset. A context
 * goes through MD5Init, a series of MD5Update calls and MD5Final, which wipes it. The Fingerprint
 * tests cover the size text and paths that cannot be opened.
 */
#include "avHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "HeldFiles.h"
#include "TempDir.h"

namespace fq {
namespace {

std::string Repeated(const std::string& Text, int Times) {
  std::string All;
  for (int K = 0; K < Times; ++K) All += Text;
  return All;
}

struct DigestCase {
  std::string Message;
  std::string Hex;
};

// The test suite of RFC 1321 (upper case, as DigestToHex writes it), and lengths around the
// 56-byte padding limit and the 4096-byte block buffer of MD5Stream.
const DigestCase DigestCases[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "D174AB98D277D9F5A5611C2C9F419D9F"},
    {Repeated("1234567890", 8), "57EDF4A22BE3C955AC49DA2E2107B67A"},
    {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65"},
    {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218"},
    {std::string(64, 'a'), "014842D480B571495A4A0363793F7367"},
    {std::string(4096, 'a'), "21A199C53F422A380E20B162FB6EBE9C"},
    {std::string(4097, 'a'), "8CFC1A0BD8CD76599E76E5E721C6E62E"},
};

TEST(Md5, DigestsMatchTheKnownValuesInMemoryAndThroughFiles) {
  test::TempDir Dir;
  for (const DigestCase& Case : DigestCases) {
    SCOPED_TRACE("length " + std::to_string(Case.Message.size()));
    EXPECT_EQ(MD5Hex(Case.Message), Case.Hex);
    const std::string Path = Dir.Write("m.bin", Case.Message);
    // A fingerprint is the digest, a colon and the size in decimal, so the empty message gives its
    // digest followed by ":0".
    EXPECT_EQ(FileFingerprint(Path), Case.Hex + ":" + std::to_string(Case.Message.size()));
  }
}

TEST(Md5, PiecewiseUpdatesIncludingEmptyOnesGiveTheOneShotDigest) {
  std::string Message;
  // The cast keeps the low 8 bits, and since 7 is odd, 256 bytes in a row hold every byte value
  // once, zero included.
  for (int K = 0; K < 1000; ++K) Message += static_cast<char>(K * 7);
  // MD5 works on 64-byte blocks: pieces of 63 and 65 straddle them, 64 fits them exactly, and 999
  // leaves one byte for the last piece.
  for (std::size_t Piece : {1u, 3u, 63u, 64u, 65u, 999u}) {
    SCOPED_TRACE("pieces of " + std::to_string(Piece));
    TMD5Context Context;
    MD5Init(Context);
    for (std::size_t At = 0; At < Message.size(); At += Piece) {
      MD5Update(Context, Message.data() + At, std::min(Piece, Message.size() - At));
      // A null pointer with length 0 is a valid update and must leave the digest as it was.
      MD5Update(Context, nullptr, 0);
    }
    TMD5Digest Digest;
    MD5Final(Digest, Context);
    EXPECT_EQ(DigestToHex(Digest), MD5Hex(Message));
  }
}

TEST(Md5, FinalLeavesTheContextZeroed) {
  TMD5Context Context;
  MD5Init(Context);
  MD5Update(Context, "abc", 3);
  TMD5Digest Digest;
  MD5Final(Digest, Context);
  TMD5Context Zero;
  // memset clears padding too, which matters because memcmp below compares every byte of the
  // struct.
  std::memset(&Zero, 0, sizeof Zero);
  EXPECT_EQ(std::memcmp(&Context, &Zero, sizeof Context), 0);
}

TEST(Md5, StreamCoversTheWholeFileAndRestoresThePosition) {
  test::TempDir Dir;
  const std::string Content(5000, 'x');
  const std::string Path = Dir.Write("f.bin", Content);
  auto Stream = platform::File::Open(Path, platform::Access::Read, platform::Share::None);
  ASSERT_TRUE(Stream);
  // The digest must cover all 5000 bytes, more than one buffer, wherever the stream stands when
  // MD5Stream is called.
  ASSERT_TRUE(Stream->Seek(1234));
  TMD5Digest Digest;
  MD5Stream(*Stream, Digest);
  EXPECT_EQ(DigestToHex(Digest), MD5Hex(Content));
  EXPECT_EQ(Stream->Position(), 1234u);
}

TEST(Md5, HasherInPiecesGivesTheOneShotDigestAndCountsTheBytes) {
  const std::string Message = Repeated("0123456789abcdef", 300);
  TMD5Hasher Hasher;
  // 4800 bytes in steps of 77 make 62 full pieces and a last one of 26, which substr cuts to what
  // is left.
  for (std::size_t At = 0; At < Message.size(); At += 77) Hasher.Add(Message.substr(At, 77));
  EXPECT_EQ(Hasher.Size(), Message.size());
  EXPECT_EQ(Hasher.Hex(), MD5Hex(Message));
}

// A file's tail from an offset, across the block buffer, up to and past its end.
TEST(Md5, DigestFromAnOffsetCoversTheRestOfTheFile) {
  test::TempDir Dir;
  std::string Content;
  for (int K = 0; K < 9000; ++K) Content += static_cast<char>(K * 13);
  auto Stream = platform::File::Open(Dir.Write("f.bin", Content), platform::Access::Read,
                                     platform::Share::None);
  ASSERT_TRUE(Stream);
  // One stream serves all offsets, so MD5HexFrom has to seek by itself. 8999 leaves one byte and
  // 9000 none, which gives the digest of the empty message.
  for (std::size_t Offset : {0u, 512u, 4097u, 8999u, 9000u}) {
    SCOPED_TRACE("from " + std::to_string(Offset));
    EXPECT_EQ(MD5HexFrom(*Stream, Offset), MD5Hex(Content.substr(Offset)));
    // Unlike MD5Stream, this call leaves the stream at the end of the file.
    EXPECT_EQ(Stream->Position(), Content.size());
  }
}

TEST(Fingerprint, AFileThatCannotBeOpenedRaisesAndHasSizeMinusOne) {
  test::TempDir Dir;
  const std::string Held = Dir.Path() + "pipe";
  const test::TUnreadableFile Unreadable(Held);
  // A missing file, an unreadable one and a folder: the digest calls throw on each, while
  // FileSizeText answers "-1" without throwing.
  for (const std::string& Path : {Dir.Path() + "missing", Held, Dir.Path()}) {
    SCOPED_TRACE(Path);
    TMD5Digest Digest;
    EXPECT_THROW(MD5File(Path, Digest), EFileOpenError);
    EXPECT_THROW(FileFingerprint(Path), EFileOpenError);
    EXPECT_EQ(FileSizeText(Path), "-1");
  }
}

// From 2^31 up to 2^32 the text is the size less 2^32: 3 GiB gives 3221225472 - 4294967296 =
// -1073741824. A size of 4294967295 gives "-1", the same text as a file that cannot be opened.
TEST(Fingerprint, SizeTextIsTheLow32BitsReadAsSigned) {
  const std::pair<std::uint64_t, std::string> Cases[] = {
      {0, "0"},
      {2147483647, "2147483647"},
      {2147483648ull, "-2147483648"},
      {3ull << 30, "-1073741824"},
      {4294967295ull, "-1"},
      {4294967296ull, "0"},
      {5ull << 30, "1073741824"},
  };
  for (const auto& [Size, Text] : Cases) EXPECT_EQ(SizeText(Size), Text) << Size;
}

TEST(Fingerprint, ASparseFileOf3GiBHasANegativeSize) {
  test::TempDir Dir;
  const std::string Path = Dir.Write("big.bin", "");
  std::filesystem::resize_file(test::FsPath(Path), 3ull << 30);  // sparse: no disk blocks
  EXPECT_EQ(FileSizeText(Path), "-1073741824");
}

}  // namespace
}  // namespace fq
