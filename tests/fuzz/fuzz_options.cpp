// The options file reader on any bytes: it never fails, and what it reads is what the lines say.
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "avOptionsFile.h"
#include "fqFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Content(reinterpret_cast<const char*>(Data), Size);
  const fq::TOptionsFile Options = fq::ParseOptionsFile(Content);
  // Every EXT and PATH row comes from one line of its key.
  std::size_t Rows = 0;
  for (const std::string& Line : fq::platform::SplitLines(Content)) {
    const std::string Key = fq::OptionKey(Line);
    Rows += Key == "EXT" || Key == "PATH";
  }
  if (Options.Ext.size() + Options.Path.size() != Rows) fq::fuzz::Disagree();
  return 0;
}
