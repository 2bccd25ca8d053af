// SHA-256 (FIPS 180-4), for the digests of signature bundles. The work is the system's own
// library's: Nettle on Linux (Debian's nettle-dev, which libarchive already links), the
// Cryptography API: Next Generation (BCrypt) on Windows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace fq::platform {

// A digest fed in pieces. Raises std::runtime_error when the system refuses to hash.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::string_view Bytes);
  // The 64 lower-case hex digits of the digest of everything fed; the digest starts anew.
  std::string HexDigest();

 private:
  struct Impl;  // per system
  std::unique_ptr<Impl> Self;
};

// The digest of Bytes as HexDigest writes it.
std::string Sha256Hex(std::string_view Bytes);

// Hex digits of Bytes, two lower-case digits a byte.
std::string LowerHex(std::string_view Bytes);

}  // namespace fq::platform
