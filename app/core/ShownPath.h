// Paths as a message box shows them: a path can be tens of thousands of characters long, and a
// box must stay readable, so the middle of a long one gives way to "…".
#pragma once

#include <cstddef>
#include <string>

namespace fq::app {

// The most characters of a path a message box shows.
inline constexpr std::size_t MaxShownPathChars = 80;

// Path (UTF-8) cut in the middle to at most MaxChars characters (code points, never bytes):
// "начало…конец", keeping its start and its file name (the text from the last '/' or '\'; the
// end of the file name when that alone is too long). A path that fits is returned unchanged.
// The ellipsis counts; a MaxChars below 2 is taken as 2. A byte that is not valid UTF-8 never
// makes the cut fall inside a valid character.
std::string ShownPath(const std::string& Path, std::size_t MaxChars = MaxShownPathChars);

}  // namespace fq::app
