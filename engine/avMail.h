// Mail and mail-like text as a container: the parts of a MIME message that may carry a file
// (base64 and quoted-printable bodies, named attachments, at any depth of nested multiparts and
// forwarded messages), the uuencoded blocks of any text, and every message of an mbox file,
// decoded so that the signature walk can search them.
//
// Our own small decoder, as no library serves both the Linux and the Windows build: standard
// library only, no file or system access. Malformed input never throws and never reads out of
// bounds, and the work is linear in the text's size (times the bounded nesting depth).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace fq {

// Whether the head of a file looks like mail or mail-like text: a first line that is an mbox
// "From " separator or a well-known message header ("Received:", "Return-Path:", "From:",
// "Subject:", "MIME-Version:", "Content-Type:", "X-...:", ... in any case), or a uuencode
// "begin NNN name" line anywhere in Head. Cheap: meant for the head of every clean file.
bool LooksLikeMail(std::string_view Head);

struct TMailPart {
  // The attachment's file name (Content-Disposition filename, else Content-Type name, with
  // RFC 2231 and RFC 2047 encodings decoded; UTF-8, Windows-1251 converted), or the name on
  // the uuencode "begin" line; "part N" (N counting the parts reported, from 1) when there is
  // none. Control characters become "?"; at most 255 bytes.
  std::string Name;
  std::string Bytes;  // the decoded content
};

struct TMailLimits {
  std::size_t MaxPartBytes;     // a part that decodes to more is cut here and reported Truncated
  std::size_t MaxParts;         // parts reported at most
  std::size_t MaxNesting = 16;  // multipart and message/rfc822 levels entered at most
};

enum class TMailEnd {
  Complete,      // every part was reported
  NestingLimit,  // every part was reported, but content nested deeper than MaxNesting was not
                 // looked into
  PartLimit,     // MaxParts parts were reported and the text holds more
  Stopped,       // OnPart answered false
};

// Called for each part in order of appearance; Truncated says the part is longer than
// MaxPartBytes and Bytes holds its first MaxPartBytes bytes. Answers false to stop the walk.
using TOnMailPart = std::function<bool(const TMailPart& Part, bool Truncated)>;

// Decodes every part of Text that may carry a file and hands each to OnPart:
// - each MIME leaf part with a base64 or quoted-printable transfer encoding, or with a file name
//   (then its bytes as they stand);
// - the parts of multiparts (boundary delimiter lines; a missing closing one ends the last part
//   at the text's end) and the message of message/rfc822 parts, to MaxNesting levels;
// - every uuencoded block ("begin NNN name" ... "end", or the text's end) in any text that is
//   not itself reported: a plain text file, a text part, a preamble or epilogue;
// - every message of an mbox (a text that starts with "From "; each such line at the start or
//   after an empty line begins a message).
// Header names are read in any case, folded header lines unfolded; CR LF and LF line ends both
// work. Base64 skips whitespace and other characters outside its alphabet and ends at "=";
// quoted-printable turns "=XX" into a byte and drops "=" at a line end with the line end.
TMailEnd ForEachMailPart(std::string_view Text, const TMailLimits& Limits,
                         const TOnMailPart& OnPart);

}  // namespace fq
