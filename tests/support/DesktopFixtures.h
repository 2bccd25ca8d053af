// What the desktop programs' tests lay out in a program folder: an options file and a
// detection the scan will find.
#pragma once

#include <string>
#include <vector>

#include "TempDir.h"

namespace fq::test {

// Writes Program's Options.ini from UTF-8 "KEY=VALUE" lines, in Windows-1251 with CR LF.
void WriteOptionsFile(const TempDir& Program, const std::vector<std::string>& Lines);

// Writes Program's DataBases/test.av with one record: the fingerprint of the file at Path,
// named VirName.
void WriteFingerprintDataBase(const TempDir& Program, const std::string& VirName,
                              const std::string& Path);

// Writes Program's DataBases/test.av with one record, "EICAR-Test", the fingerprint of the EICAR
// test file (kept as Program's eicar.com): a database a scan may start with, as one without any
// record is refused. No other file matches it.
void WriteEicarDataBase(const TempDir& Program);

// Writes the EICAR test file as Area/Relative and a fingerprint record "EICAR-Test" for it as
// Program's DataBases/test.av; returns the file's path.
std::string PlantInfected(const TempDir& Program, const TempDir& Area, const std::string& Relative);

// Writes Dir's "set.fqb", a signature bundle of version Version made on "2027-01-04 10:55 UTC":
// one record "Other-Test" for a file no test scans (Dir's other.bin), so a scan with its set
// finds no EICAR file. Returns the bundle's path.
std::string WriteOtherBundle(const TempDir& Dir, const std::string& Version);

}  // namespace fq::test
