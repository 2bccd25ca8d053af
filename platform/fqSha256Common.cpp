/*
 * Wraps the incremental digest into a single call and turns raw bytes into hex text, independently
 * of the system's hashing library.
 */
#include "fqSha256.h"

namespace fq::platform {

std::string Sha256Hex(std::string_view Bytes) {
  Sha256 Digest;
  Digest.Update(Bytes);
  return Digest.HexDigest();
}

std::string LowerHex(std::string_view Bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string Hex;
  Hex.reserve(Bytes.size() * 2);
  for (const char Byte : Bytes) {
    // Without the unsigned step a negative char would index outside Digits.
    const unsigned Value = static_cast<unsigned char>(Byte);
    Hex += Digits[Value >> 4];
    Hex += Digits[Value & 15];
  }
  return Hex;
}

}  // namespace fq::platform
