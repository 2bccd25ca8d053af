#include "ShownPath.h"

#include <algorithm>

namespace fq::app {

namespace {

constexpr const char* Ellipsis = "…";

// A UTF-8 continuation byte belongs to the character before it.
bool StartsCharacter(char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) != 0x80; }

std::size_t CharacterCount(const std::string& Text) {
  return static_cast<std::size_t>(std::count_if(Text.begin(), Text.end(), StartsCharacter));
}

// The byte offset where character Index of Text begins (Text.size() past the last one).
std::size_t OffsetOfCharacter(const std::string& Text, std::size_t Index) {
  std::size_t Seen = 0;
  for (std::size_t Offset = 0; Offset < Text.size(); ++Offset)
    if (StartsCharacter(Text[Offset]) && Seen++ == Index) return Offset;
  return Text.size();
}

}  // namespace

std::string ShownPath(const std::string& Path, std::size_t MaxChars) {
  const std::size_t Count = CharacterCount(Path);
  if (Count <= MaxChars) return Path;
  const std::size_t Kept = std::max<std::size_t>(MaxChars, 2) - 1;  // one character is the ellipsis
  // The file name with the separator before it, unless it would leave less than a quarter of
  // the room to the start of the path; without a separator, half the room each.
  const std::size_t Separator = Path.find_last_of("/\\");
  const std::size_t MinHead = std::max<std::size_t>(1, Kept / 4);
  const std::size_t TailChars =
      Separator == std::string::npos
          ? Kept / 2
          : std::min(CharacterCount(Path.substr(Separator)), Kept - MinHead);
  const std::size_t HeadChars = Kept - TailChars;
  return Path.substr(0, OffsetOfCharacter(Path, HeadChars)) + Ellipsis +
         Path.substr(OffsetOfCharacter(Path, Count - TailChars));
}

}  // namespace fq::app
