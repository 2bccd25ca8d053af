// Archives written by libarchive itself for the tests of containers, so Linux and Windows test
// the same bytes.
#pragma once

#include <string>
#include <vector>

namespace fq::test {

struct TArchiveMember {
  std::string Name;
  std::string Bytes;
};

// An archive of Format ("zip", "7zip", "pax", "raw", ...) through Filter ("none", "gzip",
// ...), with the writer options Options ("zip:compression=store", ...).
std::string WriteArchive(const char* Format, const char* Filter,
                         const std::vector<TArchiveMember>& Members, const char* Options = "",
                         const char* Passphrase = nullptr);

}  // namespace fq::test
