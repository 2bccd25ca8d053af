// The mail decoder on any bytes: it ends, keeps its limits, and a walk cut short by a limit or
// a stop reports the same first parts as a walk without one.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "avMail.h"

namespace {

struct TSeen {
  std::string Name;
  std::string Bytes;
  bool Truncated;
  bool operator==(const TSeen&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fq::fuzz::TFuzzInput In(Data, Size);
  const fq::TMailLimits Limits{In.Byte() * 4u, In.Byte() % 16u, In.Byte() % 20u};
  const std::size_t StopAfter = In.Byte();  // 0: never stop
  const std::string Text = In.Rest();
  fq::LooksLikeMail(Text);

  const auto Walk = [&](const fq::TMailLimits& With, std::size_t Stop, std::vector<TSeen>& Seen) {
    return fq::ForEachMailPart(Text, With, [&](const fq::TMailPart& Part, bool Truncated) {
      if (Part.Bytes.size() > With.MaxPartBytes) fq::fuzz::Disagree();
      if (Truncated && Part.Bytes.size() != With.MaxPartBytes) fq::fuzz::Disagree();
      if (Part.Name.empty() || Part.Name.size() > 255) fq::fuzz::Disagree();
      for (const char Ch : Part.Name)
        if (static_cast<unsigned char>(Ch) < ' ') fq::fuzz::Disagree();
      Seen.push_back({Part.Name, Part.Bytes, Truncated});
      return Seen.size() != Stop;
    });
  };
  std::vector<TSeen> Limited;
  const fq::TMailEnd End = Walk(Limits, StopAfter, Limited);
  std::vector<TSeen> Whole;
  const fq::TMailEnd WholeEnd = Walk({Limits.MaxPartBytes, SIZE_MAX, Limits.MaxNesting}, 0, Whole);

  if (Limited.size() > Whole.size() || !std::equal(Limited.begin(), Limited.end(), Whole.begin()))
    fq::fuzz::Disagree();
  switch (End) {
    case fq::TMailEnd::Stopped:
      if (Limited.size() != StopAfter) fq::fuzz::Disagree();
      break;
    case fq::TMailEnd::PartLimit:
      if (Limited.size() != Limits.MaxParts || Whole.size() <= Limits.MaxParts)
        fq::fuzz::Disagree();
      break;
    default:  // the whole walk, nested content passed over or not
      if (Limited != Whole || End != WholeEnd) fq::fuzz::Disagree();
  }
  return 0;
}
