#include "DesktopFixtures.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "avHash.h"
#include "avTypes.h"
#include "fqCodePage.h"

namespace fq::test {

void WriteOptionsFile(const TempDir& Program, const std::vector<std::string>& Lines) {
  std::string Content;
  for (const std::string& Line : Lines) Content += platform::Utf8ToCp1251(Line) + "\r\n";
  Program.Write("Options.ini", Content);
}

std::string PlantInfected(const TempDir& Program, const TempDir& Area,
                          const std::string& Relative) {
  const std::string Path = Area.Write(Relative, EicarTestString());
  TVirusRecord Record;
  std::memset(&Record, 0, sizeof Record);
  const std::string Name = "EICAR-Test";
  Record.VirNameLength = static_cast<std::uint8_t>(Name.size());
  std::memcpy(Record.VirName, Name.data(), Name.size());
  Record.SignType = SignFingerprint;
  const std::string Fingerprint = FileFingerprint(Path);
  Record.SignatureLength = static_cast<std::uint8_t>(Fingerprint.size());
  std::memcpy(Record.Signature, Fingerprint.data(), Fingerprint.size());
  Program.Write("DataBases/test.av",
                std::string_view(reinterpret_cast<const char*>(&Record), sizeof Record));
  return Path;
}

}  // namespace fq::test
