/*
 * Appends single JSON fields to a string that the caller owns. Braces and the commas between
 * fields are the caller's work, and keys are copied without escaping, so they must be plain text.
 * AppendEscaped writes the value and reports whether it was valid UTF-8, which decides whether
 * AppendJsonField adds the hex copy.
 */
#include "fqJson.h"

#include <cstdio>

#include "fqCodePage.h"

namespace fq::cli {
namespace {

void AppendUnicodeEscape(std::string& Out, unsigned Code) {
  char Buffer[8];
  std::snprintf(Buffer, sizeof Buffer, "\\u%04x", Code);
  Out += Buffer;
}

// The JSON string body of Text; returns false when some byte was not valid UTF-8.
bool AppendEscaped(std::string& Out, std::string_view Text) {
  bool Valid = true;
  for (std::size_t I = 0; I < Text.size();) {
    const unsigned char Ch = static_cast<unsigned char>(Text[I]);
    const std::size_t Length = platform::Utf8SequenceLength(Text, I);
    if (Length == 0) {
      AppendUnicodeEscape(Out, Ch);
      Valid = false;
      ++I;
      continue;
    }
    if (Length > 1) {
      Out.append(Text.substr(I, Length));
    } else if (Ch == '"' || Ch == '\\') {
      Out += '\\';
      Out += static_cast<char>(Ch);
    } else if (Ch == '\n') {
      Out += "\\n";
    } else if (Ch == '\r') {
      Out += "\\r";
    } else if (Ch == '\t') {
      Out += "\\t";
    } else if (Ch < 0x20 || Ch == 0x7F) {
      AppendUnicodeEscape(Out, Ch);
    } else {
      Out += static_cast<char>(Ch);
    }
    I += Length;
  }
  return Valid;
}

}  // namespace

void AppendJsonField(std::string& Out, std::string_view Key, std::string_view Value) {
  Out += '"';
  Out += Key;
  Out += "\":\"";
  const bool Valid = AppendEscaped(Out, Value);
  Out += '"';
  if (Valid) return;
  static constexpr char Hex[] = "0123456789abcdef";
  Out += ",\"";
  Out += Key;
  Out += "_bytes\":\"";
  for (const char Ch : Value) {
    Out += Hex[static_cast<unsigned char>(Ch) >> 4];
    Out += Hex[static_cast<unsigned char>(Ch) & 0x0F];
  }
  Out += '"';
}

void AppendJsonNumber(std::string& Out, std::string_view Key, long long Number) {
  Out += '"';
  Out += Key;
  Out += "\":";
  Out += std::to_string(Number);
}

}  // namespace fq::cli
