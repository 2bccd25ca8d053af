// The signature loader on any bytes laid out as a database folder of one or two signature
// files: it loads whole records only, and the matcher builds from whatever it loaded.
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "avDataBase.h"
#include "avMatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fq::fuzz::TFuzzInput In(Data, Size);
  const std::size_t Split = In.Byte() * 4u;
  const std::string First = In.Bytes(Split);
  const std::string Second = In.Rest();
  const auto& Dir = fq::fuzz::Scratch();
  Dir.Write("db/a.av", First);
  Dir.Write("db/sub/b.AV", Second);
  fq::ClearDataBase();
  fq::LoadDataBaseDir(Dir.Path() + "db/");
  const std::size_t Whole =
      First.size() / sizeof(fq::TVirusRecord) + Second.size() / sizeof(fq::TVirusRecord);
  if (static_cast<std::size_t>(fq::RecordCount) != Whole) fq::fuzz::Disagree();
  if (fq::DataBase.Records.size() != Whole) fq::fuzz::Disagree();
  if (fq::ReadSignatureFile(Dir.Path() + "db/a.av").size() !=
      First.size() / sizeof(fq::TVirusRecord))
    fq::fuzz::Disagree();
  const fq::TSignatureMatcher Matcher(fq::DataBase.Records);
  return 0;
}
