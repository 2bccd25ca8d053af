// MD5 (RFC 1321) and the file fingerprint: 32 upper-case hex digits of the digest, ":", and
// the file size as FileSizeText gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "fqFile.h"

namespace fq {

using TMD5Digest = std::uint8_t[16];

struct TMD5Context {
  std::uint32_t State[4];
  std::uint32_t Count[2];  // message length in bits, low word first
  std::uint8_t Buffer[64];
};

void MD5Init(TMD5Context& Context);
void MD5Update(TMD5Context& Context, const void* Bytes, std::size_t Count);
// Writes the digest and fills the context with zeros.
void MD5Final(TMD5Digest Digest, TMD5Context& Context);

// The MD5 of bytes handed on in pieces, and how many there were.
class TMD5Hasher {
 public:
  TMD5Hasher() { MD5Init(Context); }
  void Add(std::string_view Bytes);
  std::uint64_t Size() const { return Count; }
  // The digest as DigestToHex writes it; the hasher is spent afterwards.
  std::string Hex();

 private:
  TMD5Context Context;
  std::uint64_t Count = 0;
};

// The digest of Stream from Offset to its end, as DigestToHex writes it; the next read starts
// where it ends. A failing read ends the digest there, without an error.
std::string MD5HexFrom(platform::File& Stream, std::uint64_t Offset);

// Digest of the whole stream; its position is the same afterwards. A failing read ends the
// digest there, without an error.
void MD5Stream(platform::File& Stream, TMD5Digest Digest);

// Raised by MD5File when the file cannot be opened; Problem is the file system's answer.
class EFileOpenError : public std::runtime_error {
 public:
  EFileOpenError(std::string File, platform::OpenFailure Refusal)
      : std::runtime_error("cannot open \"" + File + "\": " + Refusal.Words),
        FileName(std::move(File)),
        Problem(std::move(Refusal)) {}

  std::string FileName;
  platform::OpenFailure Problem;
};

// Digest of a file; raises EFileOpenError when it cannot be opened.
void MD5File(const std::string& FileName, TMD5Digest Digest);

std::string DigestToHex(const TMD5Digest Digest);
// The digest of Bytes as DigestToHex writes it.
std::string MD5Hex(std::string_view Bytes);

// A size as the 32-bit size query reports it: the low 32 bits read as signed, in decimal.
std::string SizeText(std::uint64_t Size);

// The size as the 32-bit size query gives it, read as signed: "-1" when the file cannot be
// opened, negative from 2 GiB on, low 32 bits only above 4 GiB. Stored fingerprints rely on it.
std::string FileSizeText(const std::string& FileName);

// MD5File, DigestToHex and FileSizeText joined with ":"; raises EFileOpenError.
std::string FileFingerprint(const std::string& FileName);

}  // namespace fq
