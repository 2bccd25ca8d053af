// MD5 as published in RFC 1321: the same state words, round functions, shifts, constants and
// padding, written for byte buffers of any alignment.
#include "avHash.h"

#include <bit>
#include <cstring>
#include <vector>

namespace fq {
namespace {

// N must stay between 1 and 31, because a shift of a 32-bit value by 32 is undefined; the steps
// below use 4 to 23.
constexpr std::uint32_t RotateLeft(std::uint32_t X, int N) { return (X << N) | (X >> (32 - N)); }

// The four functions of RFC 1321 in equivalent forms that put the fewest operations after B,
// the word each step has just computed: F(X,Y,Z) = (X & Y) | (~X & Z) = Z ^ (X & (Y ^ Z)),
// G(X,Y,Z) = (X & Z) | (Y & ~Z) = (X & Z) + (Y & ~Z) (the two never share a bit), H and I as
// published. The 64 steps below read as the tables they are.
// clang-format off
constexpr std::uint32_t F(std::uint32_t X, std::uint32_t Y, std::uint32_t Z) { return Z ^ (X & (Y ^ Z)); }
constexpr std::uint32_t G(std::uint32_t X, std::uint32_t Y, std::uint32_t Z) { return (X & Z) + (Y & ~Z); }
constexpr std::uint32_t H(std::uint32_t X, std::uint32_t Y, std::uint32_t Z) { return X ^ Y ^ Z; }
constexpr std::uint32_t I(std::uint32_t X, std::uint32_t Y, std::uint32_t Z) { return Y ^ (X | ~Z); }
// clang-format on

// One step of a round: A = B + ((A + Fn(B, C, D) + X + T) <<< S). The message word and the
// constant are added first: they do not wait for B.
template <std::uint32_t (*Fn)(std::uint32_t, std::uint32_t, std::uint32_t)>
inline void Step(std::uint32_t& A, std::uint32_t B, std::uint32_t C, std::uint32_t D,
                 std::uint32_t X, int S, std::uint32_t T) {
  A += X + T;
  A += Fn(B, C, D);
  A = B + RotateLeft(A, S);
}

// Processes one 64-byte block; the words are little-endian whatever the machine.
void Transform(std::uint32_t State[4], const std::uint8_t Block[64]) {
  std::uint32_t X[16];
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(X, Block, sizeof X);
  } else {
    for (int K = 0; K < 16; ++K)
      X[K] = std::uint32_t(Block[4 * K]) | std::uint32_t(Block[4 * K + 1]) << 8 |
             std::uint32_t(Block[4 * K + 2]) << 16 | std::uint32_t(Block[4 * K + 3]) << 24;
  }
  std::uint32_t A = State[0], B = State[1], C = State[2], D = State[3];

  // clang-format off
  Step<F>(A, B, C, D, X[0], 7, 0xd76aa478);   Step<F>(D, A, B, C, X[1], 12, 0xe8c7b756);
  Step<F>(C, D, A, B, X[2], 17, 0x242070db);  Step<F>(B, C, D, A, X[3], 22, 0xc1bdceee);
  Step<F>(A, B, C, D, X[4], 7, 0xf57c0faf);   Step<F>(D, A, B, C, X[5], 12, 0x4787c62a);
  Step<F>(C, D, A, B, X[6], 17, 0xa8304613);  Step<F>(B, C, D, A, X[7], 22, 0xfd469501);
  Step<F>(A, B, C, D, X[8], 7, 0x698098d8);   Step<F>(D, A, B, C, X[9], 12, 0x8b44f7af);
  Step<F>(C, D, A, B, X[10], 17, 0xffff5bb1); Step<F>(B, C, D, A, X[11], 22, 0x895cd7be);
  Step<F>(A, B, C, D, X[12], 7, 0x6b901122);  Step<F>(D, A, B, C, X[13], 12, 0xfd987193);
  Step<F>(C, D, A, B, X[14], 17, 0xa679438e); Step<F>(B, C, D, A, X[15], 22, 0x49b40821);

  Step<G>(A, B, C, D, X[1], 5, 0xf61e2562);   Step<G>(D, A, B, C, X[6], 9, 0xc040b340);
  Step<G>(C, D, A, B, X[11], 14, 0x265e5a51); Step<G>(B, C, D, A, X[0], 20, 0xe9b6c7aa);
  Step<G>(A, B, C, D, X[5], 5, 0xd62f105d);   Step<G>(D, A, B, C, X[10], 9, 0x02441453);
  Step<G>(C, D, A, B, X[15], 14, 0xd8a1e681); Step<G>(B, C, D, A, X[4], 20, 0xe7d3fbc8);
  Step<G>(A, B, C, D, X[9], 5, 0x21e1cde6);   Step<G>(D, A, B, C, X[14], 9, 0xc33707d6);
  Step<G>(C, D, A, B, X[3], 14, 0xf4d50d87);  Step<G>(B, C, D, A, X[8], 20, 0x455a14ed);
  Step<G>(A, B, C, D, X[13], 5, 0xa9e3e905);  Step<G>(D, A, B, C, X[2], 9, 0xfcefa3f8);
  Step<G>(C, D, A, B, X[7], 14, 0x676f02d9);  Step<G>(B, C, D, A, X[12], 20, 0x8d2a4c8a);

  Step<H>(A, B, C, D, X[5], 4, 0xfffa3942);   Step<H>(D, A, B, C, X[8], 11, 0x8771f681);
  Step<H>(C, D, A, B, X[11], 16, 0x6d9d6122); Step<H>(B, C, D, A, X[14], 23, 0xfde5380c);
  Step<H>(A, B, C, D, X[1], 4, 0xa4beea44);   Step<H>(D, A, B, C, X[4], 11, 0x4bdecfa9);
  Step<H>(C, D, A, B, X[7], 16, 0xf6bb4b60);  Step<H>(B, C, D, A, X[10], 23, 0xbebfbc70);
  Step<H>(A, B, C, D, X[13], 4, 0x289b7ec6);  Step<H>(D, A, B, C, X[0], 11, 0xeaa127fa);
  Step<H>(C, D, A, B, X[3], 16, 0xd4ef3085);  Step<H>(B, C, D, A, X[6], 23, 0x04881d05);
  Step<H>(A, B, C, D, X[9], 4, 0xd9d4d039);   Step<H>(D, A, B, C, X[12], 11, 0xe6db99e5);
  Step<H>(C, D, A, B, X[15], 16, 0x1fa27cf8); Step<H>(B, C, D, A, X[2], 23, 0xc4ac5665);

  Step<I>(A, B, C, D, X[0], 6, 0xf4292244);   Step<I>(D, A, B, C, X[7], 10, 0x432aff97);
  Step<I>(C, D, A, B, X[14], 15, 0xab9423a7); Step<I>(B, C, D, A, X[5], 21, 0xfc93a039);
  Step<I>(A, B, C, D, X[12], 6, 0x655b59c3);  Step<I>(D, A, B, C, X[3], 10, 0x8f0ccc92);
  Step<I>(C, D, A, B, X[10], 15, 0xffeff47d); Step<I>(B, C, D, A, X[1], 21, 0x85845dd1);
  Step<I>(A, B, C, D, X[8], 6, 0x6fa87e4f);   Step<I>(D, A, B, C, X[15], 10, 0xfe2ce6e0);
  Step<I>(C, D, A, B, X[6], 15, 0xa3014314);  Step<I>(B, C, D, A, X[13], 21, 0x4e0811a1);
  Step<I>(A, B, C, D, X[4], 6, 0xf7537e82);   Step<I>(D, A, B, C, X[11], 10, 0xbd3af235);
  Step<I>(C, D, A, B, X[2], 15, 0x2ad7d2bb);  Step<I>(B, C, D, A, X[9], 21, 0xeb86d391);
  // clang-format on

  State[0] += A;
  State[1] += B;
  State[2] += C;
  State[3] += D;
}

// Out must have room for 4 * Count bytes: 8 for the message length, 16 for the digest.
void EncodeLittleEndian(std::uint8_t* Out, const std::uint32_t* Words, std::size_t Count) {
  for (std::size_t K = 0; K < Count; ++K)
    for (int Byte = 0; Byte < 4; ++Byte) Out[4 * K + Byte] = std::uint8_t(Words[K] >> (8 * Byte));
}

// A multiple of the 64-byte block, so as long as reads come back full, MD5Update leaves nothing
// waiting in the context's buffer.
constexpr std::size_t BlockBufferSize = 4096;

}  // namespace

// Buffer stays unset, as Count says how many of its bytes are valid and a block is transformed
// only once it is full.
void MD5Init(TMD5Context& Context) {
  Context.Count[0] = Context.Count[1] = 0;
  Context.State[0] = 0x67452301;
  Context.State[1] = 0xefcdab89;
  Context.State[2] = 0x98badcfe;
  Context.State[3] = 0x10325476;
}

void MD5Update(TMD5Context& Context, const void* Bytes, std::size_t Count) {
  const auto* Input = static_cast<const std::uint8_t*>(Bytes);
  // Count holds bits, so after 70 bytes it is 560, and 560 >> 3 is 70, which leaves 6 in the
  // buffer.
  std::size_t Index = (Context.Count[0] >> 3) & 0x3F;  // bytes already in the buffer
  const std::uint64_t Bits = std::uint64_t(Count) << 3;
  const std::uint32_t Low = Context.Count[0] + std::uint32_t(Bits);
  // A sum smaller than the old low word has wrapped and carries one: 0xFFFFFFF8 plus 8 bits gives
  // 0. The upper half of Bits is nonzero only for a single call of 512 MiB or more.
  Context.Count[1] += std::uint32_t(Bits >> 32) + (Low < Context.Count[0] ? 1 : 0);
  Context.Count[0] = Low;

  std::size_t Done = 0;
  const std::size_t PartLen = 64 - Index;
  // With 60 bytes waiting and 100 arriving, 4 complete the buffer, 64 are transformed in place and
  // 32 are left to copy.
  if (Count >= PartLen) {
    std::memcpy(&Context.Buffer[Index], Input, PartLen);
    Transform(Context.State, Context.Buffer);
    // Whole blocks straight from the caller's bytes; only the remainder is copied.
    for (Done = PartLen; Done + 63 < Count; Done += 64) Transform(Context.State, &Input[Done]);
    Index = 0;
  }
  // The remainder is always less than the free space, so the buffer is never full between calls.
  // The test also keeps a null pointer with a zero count away from memcpy.
  if (Count > Done) std::memcpy(&Context.Buffer[Index], &Input[Done], Count - Done);
}

void MD5Final(TMD5Digest Digest, TMD5Context& Context) {
  static const std::uint8_t Padding[64] = {0x80};
  std::uint8_t Bits[8];
  // The length must be saved before padding, since the MD5Update calls below add to Count.
  EncodeLittleEndian(Bits, Context.Count, 2);
  const std::size_t Index = (Context.Count[0] >> 3) & 0x3F;
  // Pads to 56 bytes modulo 64, with at least one byte: 3 waiting bytes get 53, 56 get 64, and 60
  // get 60. The 8 length bytes then complete the last block, so State is final when it is encoded.
  MD5Update(Context, Padding, Index < 56 ? 56 - Index : 120 - Index);
  MD5Update(Context, Bits, 8);
  EncodeLittleEndian(Digest, Context.State, 4);
  // The context needs MD5Init before it can be used again.
  std::memset(&Context, 0, sizeof Context);
}

void MD5Stream(platform::File& Stream, TMD5Digest Digest) {
  TMD5Context Context;
  MD5Init(Context);
  const std::optional<std::uint64_t> Size = Stream.Size();
  const std::optional<std::uint64_t> Start = Stream.Position();
  if (Stream.Seek(0)) {
    std::uint8_t Block[BlockBufferSize];
    std::uint64_t Total = 0;
    // The size read at the start ends the loop even if the file keeps growing; when it is unknown,
    // only the end or a failed read does.
    while (!Size || Total < *Size) {
      const std::int64_t Got = Stream.Read(Block, sizeof Block);
      if (Got <= 0) break;  // the end, or a failed read: the digest covers what was read
      Total += static_cast<std::uint64_t>(Got);
      MD5Update(Context, Block, static_cast<std::size_t>(Got));
    }
  }
  // Done before MD5Final, and skipped when the starting position could not be read. If the seek to
  // 0 failed, the digest is that of empty input.
  if (Start) Stream.Seek(*Start);
  MD5Final(Digest, Context);
}

void MD5File(const std::string& FileName, TMD5Digest Digest) {
  platform::OpenFailure Refused;
  auto Stream =
      platform::File::Open(FileName, platform::Access::Read, platform::Share::None, Refused);
  if (!Stream) throw EFileOpenError(FileName, std::move(Refused));
  MD5Stream(*Stream, Digest);
}

std::string DigestToHex(const TMD5Digest Digest) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Text(32, '0');
  for (int K = 0; K < 16; ++K) {
    // The high half comes first, so the byte 0x0A becomes "0A".
    Text[2 * K] = Digits[Digest[K] >> 4];
    Text[2 * K + 1] = Digits[Digest[K] & 0x0F];
  }
  return Text;
}

void TMD5Hasher::Add(std::string_view Bytes) {
  MD5Update(Context, Bytes.data(), Bytes.size());
  Count += Bytes.size();
}

std::string TMD5Hasher::Hex() {
  TMD5Digest Digest;
  MD5Final(Digest, Context);
  return DigestToHex(Digest);
}

std::string MD5HexFrom(platform::File& Stream, std::uint64_t Offset) {
  TMD5Hasher Hasher;
  if (Stream.Seek(Offset)) {
    // Large blocks: this reads whole signature databases of hundreds of megabytes.
    std::vector<char> Block(std::size_t{64} << 10);
    for (std::int64_t Got; (Got = Stream.Read(Block.data(), Block.size())) > 0;)
      Hasher.Add({Block.data(), static_cast<std::size_t>(Got)});
  }
  return Hasher.Hex();
}

std::string MD5Hex(std::string_view Bytes) {
  TMD5Hasher Hasher;
  Hasher.Add(Bytes);
  return Hasher.Hex();
}

std::string SizeText(std::uint64_t Size) {
  // 3 GiB (3221225472) becomes -1073741824, and 4 GiB plus 5 bytes becomes 5.
  return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(Size)));
}

std::string FileSizeText(const std::string& FileName) {
  const auto Stream = platform::File::Open(FileName, platform::Access::Read, platform::Share::None);
  if (!Stream) return "-1";
  const std::optional<std::uint64_t> Size = Stream->Size();
  // An unknown size gives the same "-1" as a failed open.
  return Size ? SizeText(*Size) : "-1";
}

std::string FileFingerprint(const std::string& FileName) {
  TMD5Digest Digest;
  // The stream opened in MD5File is destroyed on return, before FileSizeText opens the file again.
  // If that second open fails, nothing is raised and the text ends in ":-1".
  MD5File(FileName, Digest);
  return DigestToHex(Digest) + ":" + FileSizeText(FileName);
}

}  // namespace fq
