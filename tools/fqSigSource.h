// The text sources fqsig builds signature files from:
//
//   .hdb  MD5:SIZE:NAME                        -> a fingerprint record (kind 0), "MD5:SIZE"
//   .ndb  NAME:TARGET:OFFSET:HEX[:MIN[:MAX]]   -> a pattern record (kind 1), Signature HEX
//
// SIZE is stored as the scanner writes a file's size: the low 32 bits read as signed, so a
// line for a 3 GiB file gets -1073741824. MIN and MAX, engine levels, do not apply here.
// Blank lines and lines starting with '#' are skipped. Pattern lines this engine cannot
// search for (an offset other than '*', wildcards or alternatives in HEX) are skipped with a
// warning; a line that cannot become a record (wrong field count, bad MD5 or size, a name that
// holds a control character or does not fit 51 Windows-1251 bytes, a NUL in the pattern, a
// pattern over 127 bytes) is an error. Messages quote input texts cut to their start.
#pragma once

#include <string>
#include <vector>

#include "avTypes.h"

namespace fq::sig {

struct TSourceResult {
  std::vector<TVirusRecord> Records;  // in input order
  std::vector<std::string> Warnings;  // "FILE:LINE: ..."
  std::vector<std::string> Errors;    // "FILE:LINE: ..." or "FILE: ..."
  int SkippedLines = 0;
};

// Appends the records of one source file, chosen by its extension (.hdb or .ndb, any case).
void ReadSignatureSource(const std::string& FileName, TSourceResult& Into);

// NUL to US and DEL: bytes that no stored name holds and no printed text passes on.
constexpr bool IsControlCharacter(char Ch) {
  return static_cast<unsigned char>(Ch) < 0x20 || Ch == 0x7F;
}

// A record with the name (UTF-8, stored as Windows-1251), the kind and the signature text.
// Raises std::invalid_argument when the name or the signature does not fit.
TVirusRecord MakeVirusRecord(const std::string& Name, std::int32_t Kind,
                             const std::string& Signature);

// The raw bytes of records as a signature file holds them.
std::string SignatureFileBytes(const std::vector<TVirusRecord>& Records);

}  // namespace fq::sig
