// SHA-256 through Nettle.
#include "fqSha256.h"

#include <nettle/sha2.h>

namespace fq::platform {

struct Sha256::Impl {
  sha256_ctx Context;
};

Sha256::Sha256() : Self(std::make_unique<Impl>()) { sha256_init(&Self->Context); }

// Defaulted here, where Impl is complete, as unique_ptr needs to delete it.
Sha256::~Sha256() = default;

// Pieces hash as if joined: "ab" and then "c" give the digest of "abc".
void Sha256::Update(std::string_view Bytes) {
  sha256_update(&Self->Context, Bytes.size(), reinterpret_cast<const std::uint8_t*>(Bytes.data()));
}

std::string Sha256::HexDigest() {
  std::uint8_t Digest[SHA256_DIGEST_SIZE];
  sha256_digest(&Self->Context, sizeof Digest, Digest);  // also starts anew
  return LowerHex({reinterpret_cast<const char*>(Digest), sizeof Digest});
}

}  // namespace fq::platform
