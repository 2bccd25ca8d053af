#include "fqVisibleText.h"

#include <cstdio>

#include "fqCodePage.h"

namespace fq::cli {
namespace {

void AppendEscape(std::string& Out, const char* Format, unsigned char Code) {
  char Escape[8];
  std::snprintf(Escape, sizeof Escape, Format, Code);
  Out += Escape;
}

}  // namespace

std::string VisibleText(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size();) {
    const auto Byte = static_cast<unsigned char>(Text[I]);
    if (Byte < 0x20 || Byte == 0x7F) {
      AppendEscape(Out, "\\x%02x", Byte);
      ++I;
      continue;
    }
    const std::size_t Length = platform::Utf8SequenceLength(Text, I);
    if (Length == 0) {
      // A lone byte 0x80 to 0x9F is a C1 control to a terminal that reads 8-bit text (0x9B
      // starts a sequence as ESC [ does); other bytes that are not UTF-8 stay as they are.
      if (Byte <= 0x9F) {
        AppendEscape(Out, "\\x%02x", Byte);
      } else {
        Out += Text[I];
      }
      ++I;
    } else if (Length == 2 && Byte == 0xC2 && static_cast<unsigned char>(Text[I + 1]) <= 0x9F) {
      // U+0080..U+009F in UTF-8: C2 followed by the code point's own byte.
      AppendEscape(Out, "\\u00%02x", static_cast<unsigned char>(Text[I + 1]));
      I += 2;
    } else {
      Out.append(Text.substr(I, Length));
      I += Length;
    }
  }
  return Out;
}

}  // namespace fq::cli
