// SHA-256 through the Cryptography API: Next Generation.
#include "fqSha256.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <stdexcept>

namespace fq::platform {
namespace {

void Check(NTSTATUS Status, const char* What) {
  // Warning and informational statuses differ here: BCRYPT_SUCCESS accepts any non-negative
  // status. The cast makes a failure print as a positive decimal, so 0xC0000008 reads 3221225480.
  if (!BCRYPT_SUCCESS(Status))
    throw std::runtime_error(std::string("SHA-256: ") + What + " failed (NTSTATUS " +
                             std::to_string(static_cast<unsigned long>(Status)) + ")");
}

}  // namespace

struct Sha256::Impl {
  BCRYPT_ALG_HANDLE Algorithm = nullptr;
  BCRYPT_HASH_HANDLE Hash = nullptr;

  void Start() {
    Check(BCryptCreateHash(Algorithm, &Hash, nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
  }
  void Drop() {
    if (Hash) BCryptDestroyHash(Hash);
    // Cleared so that a second Drop does nothing, as when Start throws in HexDigest and the
    // destructor follows.
    Hash = nullptr;
  }
  ~Impl() {
    // The hash goes before the provider it was created from.
    Drop();
    if (Algorithm) BCryptCloseAlgorithmProvider(Algorithm, 0);
  }
};

Sha256::Sha256() : Self(std::make_unique<Impl>()) {
  // If this or Start throws, ~Sha256 does not run, but the finished member Self still releases
  // what was opened.
  Check(BCryptOpenAlgorithmProvider(&Self->Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
        "BCryptOpenAlgorithmProvider");
  Self->Start();
}

Sha256::~Sha256() = default;

void Sha256::Update(std::string_view Bytes) {
  // BCryptHashData takes a 32-bit count: a larger piece goes in parts.
  constexpr std::size_t Part = std::size_t{1} << 30;
  // 2.5 GiB goes in as 1, 1 and 0.5 GiB; empty input leaves the hash unchanged.
  while (!Bytes.empty()) {
    const std::string_view Piece = Bytes.substr(0, Part);
    Check(BCryptHashData(Self->Hash,
                         reinterpret_cast<PUCHAR>(const_cast<char*>(Piece.data())),
                         static_cast<ULONG>(Piece.size()), 0),
          "BCryptHashData");
    Bytes.remove_prefix(Piece.size());
  }
}

std::string Sha256::HexDigest() {
  unsigned char Digest[32];
  Check(BCryptFinishHash(Self->Hash, Digest, sizeof Digest, 0), "BCryptFinishHash");
  // A finished hash takes no more data, so a new one replaces it and the next Update begins a new
  // message.
  Self->Drop();
  Self->Start();
  return LowerHex({reinterpret_cast<const char*>(Digest), sizeof Digest});
}

}  // namespace fq::platform
