#include "fqVisibleText.h"

#include <cstdio>

namespace fq::cli {

std::string VisibleText(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  char Escape[8];
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const auto Byte = static_cast<unsigned char>(Text[I]);
    if (Byte < 0x20 || Byte == 0x7F) {
      std::snprintf(Escape, sizeof Escape, "\\x%02x", Byte);
      Out += Escape;
    } else if (Byte == 0xC2 && I + 1 < Text.size() &&
               static_cast<unsigned char>(Text[I + 1]) >= 0x80 &&
               static_cast<unsigned char>(Text[I + 1]) <= 0x9F) {
      // U+0080..U+009F in UTF-8: C2 followed by the code point's own byte.
      std::snprintf(Escape, sizeof Escape, "\\u00%02x", static_cast<unsigned char>(Text[++I]));
      Out += Escape;
    } else {
      Out += Text[I];
    }
  }
  return Out;
}

}  // namespace fq::cli
