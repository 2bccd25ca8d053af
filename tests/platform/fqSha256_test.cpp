// SHA-256 against the examples of FIPS 180-4 (and its long message of NIST's test vectors),
// fed whole and in pieces that cross the 64-byte blocks.
#include <gtest/gtest.h>

#include <string>

#include "fqSha256.h"

namespace fq::platform {
namespace {

struct TVector {
  const char* Name;
  std::string Message;
  const char* Digest;
};

const TVector Vectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"one block", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"a million a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, GivesTheDigestsOfTheStandard) {
  for (const TVector& V : Vectors) {
    SCOPED_TRACE(V.Name);
    EXPECT_EQ(Sha256Hex(V.Message), V.Digest);
    Sha256 Pieces;
    for (std::size_t At = 0; At < V.Message.size(); At += 37)
      Pieces.Update(std::string_view(V.Message).substr(At, 37));
    EXPECT_EQ(Pieces.HexDigest(), V.Digest);
  }
}

TEST(Sha256, StartsAnewAfterEachDigest) {
  Sha256 Digest;
  Digest.Update("xyz");
  Digest.HexDigest();
  Digest.Update("abc");
  EXPECT_EQ(Digest.HexDigest(), Vectors[1].Digest);
}

}  // namespace
}  // namespace fq::platform
