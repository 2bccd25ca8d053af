// JSON text for fqscan's --json output (JSON Lines: one object per line).
#pragma once

#include <string>
#include <string_view>

namespace fq::cli {

// Appends `"Key":"Value"` to Out. JSON needs UTF-8 text, but file names are raw bytes: every
// byte that is not part of a valid UTF-8 sequence is written as the code point \u00XX of the
// same value, and then `,"Key_bytes":"HEX"` follows with the raw bytes in lower-case hex, so a
// reader can always get the exact name back. Valid UTF-8 text gets no "_bytes" field.
void AppendJsonField(std::string& Out, std::string_view Key, std::string_view Value);

// Appends `"Key":Number`.
void AppendJsonNumber(std::string& Out, std::string_view Key, long long Number);

}  // namespace fq::cli
