/*
 * Lays out the program folder a scan starts from. A database is one TVirusRecord written as raw
 * bytes, with the fingerprint of a file on disk as its signature. The bundle is packed from a
 * folder filled the same way.
 */
#include "DesktopFixtures.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "avHash.h"
#include "fqBundle.h"
#include "avTypes.h"
#include "fqCodePage.h"

namespace fq::test {

void WriteOptionsFile(const TempDir& Program, const std::vector<std::string>& Lines) {
  std::string Content;
  for (const std::string& Line : Lines) Content += platform::Utf8ToCp1251(Line) + "\r\n";
  Program.Write("Options.ini", Content);
}

void WriteFingerprintDataBase(const TempDir& Program, const std::string& VirName,
                              const std::string& Path) {
  TVirusRecord Record;
  // The whole record goes to disk, so unused array tails and any padding must be zero, not stack
  // leftovers.
  std::memset(&Record, 0, sizeof Record);
  // VirName must fit both the record's array and a one-byte length; "EICAR-Test" gives 10.
  Record.VirNameLength = static_cast<std::uint8_t>(VirName.size());
  std::memcpy(Record.VirName, VirName.data(), VirName.size());
  Record.SignType = SignFingerprint;
  const std::string Fingerprint = FileFingerprint(Path);
  Record.SignatureLength = static_cast<std::uint8_t>(Fingerprint.size());
  std::memcpy(Record.Signature, Fingerprint.data(), Fingerprint.size());
  Program.Write("DataBases/test.av",
                std::string_view(reinterpret_cast<const char*>(&Record), sizeof Record));
}

void WriteEicarDataBase(const TempDir& Program) {
  // The inner Write runs first, as an argument, so the file exists when its fingerprint is taken.
  WriteFingerprintDataBase(Program, "EICAR-Test", Program.Write("eicar.com", EicarTestString()));
}

std::string PlantInfected(const TempDir& Program, const TempDir& Area,
                          const std::string& Relative) {
  const std::string Path = Area.Write(Relative, EicarTestString());
  WriteFingerprintDataBase(Program, "EICAR-Test", Path);
  return Path;
}

std::string WriteOtherBundle(const TempDir& Dir, const std::string& Version) {
  WriteFingerprintDataBase(Dir, "Other-Test", Dir.Write("other.bin", "no test scans this"));
  const std::string Bundle = Dir.In("set.fqb");
  bundle::MakeBundle(Bundle, Dir.In("DataBases"), Version, "2027-01-04 10:55 UTC");
  return Bundle;
}

}  // namespace fq::test
