// Text bound for a terminal: a file or virus name may hold control characters (ESC sequences
// clear the screen or set the window title), so they are shown, never sent.
#pragma once

#include <string>
#include <string_view>

namespace fq::cli {

// Text with every control character written visibly: C0 controls and DEL as "\xHH", the C1
// controls U+0080 to U+009F as "\u00HH", and the bytes 0x80 to 0x9F that are not part of a UTF-8
// sequence (C1 controls to an 8-bit terminal) as "\xHH". Everything else, other bytes that are
// not UTF-8 included, is unchanged.
std::string VisibleText(std::string_view Text);

}  // namespace fq::cli
