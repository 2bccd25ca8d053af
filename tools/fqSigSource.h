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
// pattern over 127 bytes, a line over MaxSourceLine bytes) is an error. Messages quote input
// texts cut to their start.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "avTypes.h"

namespace fq::sig {

// The longest line a source may have, far beyond any line that makes a record: a source is
// read a line at a time, and no line takes more memory than this.
inline constexpr std::size_t MaxSourceLine = std::size_t{1} << 20;

// Where the lines of a source go, each as soon as it is read: every line that is neither blank
// nor a comment gives exactly one record, one warning (the line is skipped) or one error.
struct TSourceSink {
  std::function<void(const TVirusRecord&)> Record;  // in input order
  std::function<void(const std::string&)> Warning;  // "FILE:LINE: ...; line skipped"
  std::function<void(const std::string&)> Error;    // "FILE:LINE: ...", or "FILE: ..." once
};

// Reads one source file, chosen by its extension (.hdb or .ndb, any case), line by line.
void ReadSignatureSource(const std::string& FileName, const TSourceSink& Sink);

// The longest pattern a record holds, in bytes.
inline constexpr std::size_t MaxPatternBytes = 127;
inline constexpr const char* HexDigits = "0123456789abcdefABCDEF";

// Whether Text is not empty and holds only characters of Allowed.
bool AllOf(const std::string& Text, const char* Allowed);
bool HasControlCharacter(const std::string& Text);
std::string UpperAscii(std::string Text);
// The size field of a fingerprint line as the scanner compares it: the low 32 bits of the size,
// read as signed. Whole sizes up to 64 bits are taken, and the scanner's own negative form;
// raises std::invalid_argument saying what is wrong with any other text.
std::string StoredSize(const std::string& Size);

// NUL to US and DEL: bytes that no stored name holds and no printed text passes on.
constexpr bool IsControlCharacter(char Ch) {
  return static_cast<unsigned char>(Ch) < 0x20 || Ch == 0x7F;
}

// A record with the name (UTF-8, stored as Windows-1251), the kind and the signature text.
// Raises std::invalid_argument when the name or the signature does not fit.
TVirusRecord MakeVirusRecord(const std::string& Name, std::int32_t Kind,
                             const std::string& Signature);

// The raw bytes of a record as a signature file holds them.
inline std::string_view RecordBytes(const TVirusRecord& Record) {
  return {reinterpret_cast<const char*>(&Record), sizeof Record};
}

}  // namespace fq::sig
