// Importing the signature databases users of the field already have on disk:
//
//   .hdb, .hsb  HASH:SIZE:NAME[:LEVEL...]                 -> fingerprints, when HASH is an MD5
//                                                            and SIZE is known
//   .ndb        NAME:TARGET:OFFSET:HEX[:MIN[:MAX]]         -> patterns, when OFFSET is '*', HEX
//                                                            has no wildcards and fits a record,
//                                                            and TARGET is 0 (any file)
//   .cvd, .cld  a 512-byte text header, then a tar (through gzip in a .cvd, perhaps plain in a
//               .cld) whose .hdb, .hsb and .ndb members are read as above
//
// Unlike a build, an import takes what a record can express and counts the rest, per source and
// per kind, with the reason each line was skipped. A source that cannot be read whole (a .cvd
// whose MD5 does not match its header, a damaged or truncated tar) is an error: nothing of an
// import is written unless every source was read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "avTypes.h"

namespace fq::sig {

struct TImportOptions {
  bool ShortenNames = false;  // cut names to 51 Windows-1251 bytes instead of skipping them
  bool AnyTarget = false;     // take patterns meant for one kind of file, searched in every file
};

// What the lines of one kind in one source gave.
struct TKindTally {
  std::uint64_t Imported = 0;
  std::uint64_t Shortened = 0;                   // imported with a shortened name
  std::map<std::string, std::uint64_t> Skipped;  // reason -> lines
};

// One source: a database file, or a member of a .cvd or .cld ("main.cvd:main.hdb").
struct TSourceTally {
  std::string Source;
  std::map<std::string, TKindTally> Kinds;  // "отпечатки" (fingerprints), "шаблоны" (patterns)
  std::string NotRead;                      // why a member was not read at all, if it was not
};

// The header of a .cvd or .cld.
struct TDatabaseHeader {
  std::string BuildTime;
  std::uint32_t Version = 0;
  std::uint64_t Signatures = 0;
  std::string Md5;  // of what follows the header, in a .cvd
};

struct TImportSink {
  std::function<void(const TVirusRecord&)> Record;               // in input order
  std::function<void(const TSourceTally&)> SourceDone;           // after each source
  std::function<void(const TDatabaseHeader&)> Header = nullptr;  // a .cvd or .cld was opened
};

// Imports one database file, chosen by its extension (any case). Raises std::runtime_error
// naming the file when it cannot be read whole.
void ImportDatabase(const std::string& FileName, const TImportOptions& Options,
                    const TImportSink& Sink);

// The header of a .cvd or .cld: its first 512 bytes, "ClamAV-VDB:" and eight fields separated
// by ':' and padded with spaces. Raises std::runtime_error saying what is wrong.
TDatabaseHeader ParseDatabaseHeader(std::string_view Header);

}  // namespace fq::sig
