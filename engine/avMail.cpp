// Mail decoding in one pass over the lines of each nesting level.
//
//   mbox:       From ...  message  (empty line)  From ...  message
//   message:    header lines (folded lines start with a blank)  empty line  body
//   multipart:  preamble  --B  part  --B  part  --B--  epilogue      (B: its boundary parameter)
//
// Each part is read as a message one level deeper; a message/rfc822 body too. A leaf's body is
// decoded by its transfer encoding; text that is not reported is searched for uuencoded blocks.
// Every search moves forward only, so each level costs time linear in its text.
#include "avMail.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "avHex.h"
#include "avTypes.h"
#include "fqCodePage.h"

namespace fq {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t MaxNameBytes = 255;
constexpr std::string_view TextPlain = "text/plain";
constexpr std::string_view MessageRfc822 = "message/rfc822";

bool IsBlank(char Ch) { return Ch == ' ' || Ch == '\t'; }

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// ---- Lines and header fields ----

// One line of Text from At: its content without the line end (LF or CR LF), and where the next
// line starts.
struct TLine {
  std::string_view Body;
  std::size_t Next;
};

TLine LineAt(std::string_view Text, std::size_t At) {
  const std::size_t Feed = Text.find('\n', At);
  const std::size_t End = Feed == npos ? Text.size() : Feed;
  std::string_view Body = Text.substr(At, End - At);
  if (!Body.empty() && Body.back() == '\r') Body.remove_suffix(1);
  return {Body, Feed == npos ? Text.size() : Feed + 1};
}

// Where content from From that a line at At follows ends: the line end before it belongs to
// that line (a multipart delimiter's, for instance).
std::size_t EndBeforeLine(std::string_view Text, std::size_t From, std::size_t At) {
  if (At > From && Text[At - 1] == '\n') --At;
  if (At > From && Text[At - 1] == '\r') --At;
  return At;
}

// The first line after the one at From (a place after a line feed) that begins with Byte, or
// npos. Sixty-four places are compared at a time, sixteen to a vector: the head of every file
// scanned is searched so, and a text of short lines then costs no more than one of long lines.
std::size_t NextLineStartingWith(std::string_view Text, std::size_t From, char Byte) {
  using TBlock = unsigned char __attribute__((vector_size(16)));
  constexpr std::size_t Step = 4 * sizeof(TBlock);
  const auto StartsIn = [&](std::size_t At) {
    TBlock Here, Next;
    std::memcpy(&Here, Text.data() + At, sizeof Here);
    std::memcpy(&Next, Text.data() + At + 1, sizeof Next);
    return (Here == '\n') & (Next == static_cast<unsigned char>(Byte));
  };
  std::size_t At = From;
  for (; At + Step < Text.size(); At += Step) {
    const auto Starts = StartsIn(At) | StartsIn(At + 16) | StartsIn(At + 32) | StartsIn(At + 48);
    std::uint64_t Lanes[2];
    std::memcpy(Lanes, &Starts, sizeof Lanes);
    if ((Lanes[0] | Lanes[1]) != 0) break;
  }
  for (; At + 1 < Text.size(); ++At)
    if (Text[At] == '\n' && Text[At + 1] == Byte) return At + 1;
  return npos;
}

// Length of the field name when Line is a header field ("Name: value"), else npos.
std::size_t FieldNameLength(std::string_view Line) {
  for (std::size_t K = 0; K < Line.size(); ++K) {
    const auto Ch = static_cast<unsigned char>(Line[K]);
    if (Ch == ':') return K == 0 ? npos : K;
    if (Ch <= ' ' || Ch > '~') return npos;
  }
  return npos;
}

// The header fields that decide how a part is read, unfolded ("" when absent), and where its
// body starts.
struct THeaders {
  std::string ContentType;
  std::string Encoding;
  std::string Disposition;
  std::size_t BodyStart = 0;
};

// The header ends at an empty line, or at the first line that is neither a field nor a folded
// continuation of one (a part without headers, a plain text). An mbox "From " line before it is
// passed over; of repeated fields the first holds.
THeaders ReadHeaders(std::string_view Text) {
  THeaders Found;
  std::size_t At = Text.starts_with("From ") ? LineAt(Text, 0).Next : 0;
  bool InField = false;
  std::string* Value = nullptr;  // the kept field that folded lines continue
  while (At < Text.size()) {
    const TLine Line = LineAt(Text, At);
    if (Line.Body.empty()) {
      At = Line.Next;
      break;
    }
    if (IsBlank(Line.Body.front())) {
      if (!InField) break;
      if (Value) Value->append(Line.Body);
    } else {
      const std::size_t NameLength = FieldNameLength(Line.Body);
      if (NameLength == npos) break;
      const std::string Name = LowerAscii(std::string(Line.Body.substr(0, NameLength)));
      Value = Name == "content-type"                ? &Found.ContentType
              : Name == "content-transfer-encoding" ? &Found.Encoding
              : Name == "content-disposition"       ? &Found.Disposition
                                                    : nullptr;
      if (Value && !Value->empty()) Value = nullptr;
      if (Value) Value->assign(Line.Body.substr(NameLength + 1));
      InField = true;
    }
    At = Line.Next;
  }
  Found.BodyStart = At;
  return Found;
}

// The first item of a header value, before any parameter, lower case: "multipart/mixed".
std::string MainValue(std::string_view Value) {
  return LowerAscii(std::string(Trimmed(Value.substr(0, Value.find(';')))));
}

// ---- Parameters and file names ----

struct TParam {
  std::string Name;  // lower case
  std::string Value;
};

// The "; name=value" parameters of a header value; a value is a token or a quoted string.
std::vector<TParam> ReadParams(std::string_view Text) {
  std::vector<TParam> Params;
  for (std::size_t At = Text.find(';'); At < Text.size();) {
    const std::size_t Equal = Text.find_first_of("=;", At + 1);
    if (Equal == npos || Text[Equal] == ';') {
      At = Equal;
      continue;
    }
    TParam Param{LowerAscii(std::string(Trimmed(Text.substr(At + 1, Equal - At - 1)))), {}};
    At = Equal + 1;
    while (At < Text.size() && IsBlank(Text[At])) ++At;
    if (At < Text.size() && Text[At] == '"') {
      for (++At; At < Text.size() && Text[At] != '"'; ++At) {
        if (Text[At] == '\\' && At + 1 < Text.size()) ++At;
        Param.Value += Text[At];
      }
      At = Text.find(';', At);
    } else {
      const std::size_t End = std::min(Text.find(';', At), Text.size());
      Param.Value = Trimmed(Text.substr(At, End - At));
      At = End;
    }
    Params.push_back(std::move(Param));
  }
  return Params;
}

const TParam* FindParam(const std::vector<TParam>& Params, std::string_view Name) {
  const auto Found = std::ranges::find(Params, Name, &TParam::Name);
  return Found == Params.end() ? nullptr : &*Found;
}

// The byte that the two hex digits after Text[At] stand for ("=4D", "%4D"), or -1.
int EscapedByte(std::string_view Text, std::size_t At) {
  if (At + 2 >= Text.size()) return -1;
  const int High = HexDigitValue(Text[At + 1]);
  const int Low = HexDigitValue(Text[At + 2]);
  return High < 0 || Low < 0 ? -1 : High * 16 + Low;
}

// Text with each Escape that two hex digits follow turned into their byte.
std::string Unescaped(std::string_view Text, char Escape) {
  std::string Out;
  for (std::size_t At = 0; At < Text.size(); ++At) {
    const int Byte = Text[At] == Escape ? EscapedByte(Text, At) : -1;
    Out += Byte < 0 ? Text[At] : static_cast<char>(Byte);
    if (Byte >= 0) At += 2;
  }
  return Out;
}

// A name's bytes in Charset as UTF-8: Windows-1251 is converted, any other charset passes as
// it is (UTF-8 and ASCII are what mail programs send).
std::string InCharset(std::string Bytes, std::string_view Charset) {
  const std::string Name = LowerAscii(std::string(Charset.substr(0, Charset.find('*'))));
  return Name == "windows-1251" || Name == "cp1251" ? platform::Cp1251ToUtf8(Bytes) : Bytes;
}

void AppendBase64(std::string_view Text, std::size_t Max, std::string& Out);

// An RFC 2047 encoded word at Start ("=?charset?B?...?=" or "?Q?"): its text, and where it ends.
struct TEncodedWord {
  std::string Text;
  std::size_t End;
};

// Each search stops at the next "?", so a text of many "=?" costs linear time.
std::optional<TEncodedWord> ReadEncodedWord(std::string_view Text, std::size_t Start) {
  const std::size_t Mark = Text.find('?', Start + 2);
  if (Mark == npos || Mark + 2 >= Text.size() || Text[Mark + 2] != '?') return std::nullopt;
  const char Kind = Text[Mark + 1];
  const std::size_t Close = Text.find('?', Mark + 3);
  if (Close == npos || Close + 1 >= Text.size() || Text[Close + 1] != '=') return std::nullopt;
  const std::string_view Data = Text.substr(Mark + 3, Close - Mark - 3);
  std::string Bytes;
  if (Kind == 'B' || Kind == 'b') {
    AppendBase64(Data, npos, Bytes);
  } else if (Kind == 'Q' || Kind == 'q') {
    std::string Spaced(Data);
    std::ranges::replace(Spaced, '_', ' ');
    Bytes = Unescaped(Spaced, '=');
  } else {
    return std::nullopt;
  }
  return TEncodedWord{InCharset(std::move(Bytes), Text.substr(Start + 2, Mark - Start - 2)),
                      Close + 2};
}

// Text with its encoded words decoded; blanks between two adjacent encoded words are dropped.
std::string DecodedWords(std::string_view Text) {
  std::string Out;
  bool AfterWord = false;
  for (std::size_t At = 0; At < Text.size();) {
    const std::size_t Start = Text.find("=?", At);
    const std::string_view Gap = Text.substr(At, Start == npos ? npos : Start - At);
    if (Start == npos) {
      Out += Gap;
      break;
    }
    const std::optional<TEncodedWord> Word = ReadEncodedWord(Text, Start);
    if (!Word || !AfterWord || !Trimmed(Gap).empty()) Out += Gap;
    Out += Word ? Word->Text : "=?";
    At = Word ? Word->End : Start + 2;
    AfterWord = Word.has_value();
  }
  return Out;
}

// The RFC 2231 form of parameter Name: "name*=charset'language'%XX..." or pieces "name*0",
// "name*1*", ... joined in order (the charset given with the first); nothing when absent.
std::optional<std::string> ExtendedParam(const std::vector<TParam>& Params, std::string_view Name) {
  struct TPiece {
    unsigned Index;
    bool Encoded;  // percent-encoded, the first one with the charset in front
    std::string_view Value;
  };
  std::vector<TPiece> Pieces;
  for (const TParam& Param : Params) {
    const std::string_view Key = Param.Name;
    if (Key.size() <= Name.size() || !Key.starts_with(Name) || Key[Name.size()] != '*') continue;
    const std::string_view Rest = Key.substr(Name.size() + 1);
    unsigned Index = 0;
    const auto [End, Error] = std::from_chars(Rest.data(), Rest.data() + Rest.size(), Index);
    const std::string_view Tail = Rest.substr(static_cast<std::size_t>(End - Rest.data()));
    if (Rest.empty()) {
      Pieces.push_back({0, true, Param.Value});
    } else if (Error == std::errc() && (Tail.empty() || Tail == "*")) {
      Pieces.push_back({Index, !Tail.empty(), Param.Value});
    }
  }
  if (Pieces.empty()) return std::nullopt;
  std::ranges::stable_sort(Pieces, {}, &TPiece::Index);
  std::string Bytes;
  std::string_view Charset;
  for (TPiece& Piece : Pieces) {
    if (Piece.Encoded && &Piece == &Pieces.front()) {
      const std::size_t Quote = Piece.Value.find('\'');
      const std::size_t Second = Quote == npos ? npos : Piece.Value.find('\'', Quote + 1);
      if (Second != npos) {
        Charset = Piece.Value.substr(0, Quote);
        Piece.Value.remove_prefix(Second + 1);
      }
    }
    Bytes += Piece.Encoded ? Unescaped(Piece.Value, '%') : std::string(Piece.Value);
  }
  return InCharset(std::move(Bytes), Charset);
}

// A file name parameter: its RFC 2231 form when there is one, else the plain value with its
// encoded words decoded (as most mail programs write them, against the rules, inside quotes).
std::string NameParam(const std::vector<TParam>& Params, std::string_view Name) {
  if (std::optional<std::string> Extended = ExtendedParam(Params, Name)) return *Extended;
  const TParam* Plain = FindParam(Params, Name);
  return Plain ? DecodedWords(Plain->Value) : std::string();
}

// ---- Transfer encodings ----
// The decoders stop once Out holds more than Max bytes; the part is then reported cut.

constexpr auto Base64Values = [] {
  std::array<std::int8_t, 256> Values{};
  Values.fill(-1);
  constexpr std::string_view Alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t K = 0; K < Alphabet.size(); ++K)
    Values[static_cast<unsigned char>(Alphabet[K])] = static_cast<std::int8_t>(K);
  return Values;
}();

// Characters outside the alphabet (line ends, stray garbage) are skipped, as mail programs do;
// "=" ends the data. A last group cut short still yields its whole bytes.
void AppendBase64(std::string_view Text, std::size_t Max, std::string& Out) {
  std::uint32_t Bits = 0;
  int Sextets = 0;
  for (const char Ch : Text) {
    if (Ch == '=' || Out.size() > Max) break;
    const int Value = Base64Values[static_cast<unsigned char>(Ch)];
    if (Value < 0) continue;
    Bits = Bits << 6 | static_cast<std::uint32_t>(Value);
    if (++Sextets < 4) continue;
    Out += static_cast<char>(Bits >> 16);
    Out += static_cast<char>(Bits >> 8);
    Out += static_cast<char>(Bits);
    Bits = 0;
    Sextets = 0;
  }
  if (Sextets >= 2) Out += static_cast<char>(Bits >> (Sextets * 6 - 8));
  if (Sextets == 3) Out += static_cast<char>(Bits >> 2);
}

// "=XX" is a byte; "=" before the line end (blanks may come between) is a soft line break that
// joins the lines; any other "=" stays as it is.
void AppendQuotedPrintable(std::string_view Text, std::size_t Max, std::string& Out) {
  for (std::size_t At = 0; At < Text.size() && Out.size() <= Max; ++At) {
    if (Text[At] != '=') {
      Out += Text[At];
      continue;
    }
    if (const int Byte = EscapedByte(Text, At); Byte >= 0) {
      Out += static_cast<char>(Byte);
      At += 2;
      continue;
    }
    std::size_t After = At + 1;
    while (After < Text.size() && IsBlank(Text[After])) ++After;
    if (After + 1 < Text.size() && Text[After] == '\r' && Text[After + 1] == '\n') ++After;
    if (After == Text.size() || Text[After] == '\n') {
      At = After;
    } else {
      Out += '=';
    }
  }
}

// The name on a uuencode "begin NNN name" line (NNN: the mode, octal), or nothing.
std::optional<std::string_view> UuBeginName(std::string_view Line) {
  constexpr std::string_view Begin = "begin ";
  if (!Line.starts_with(Begin)) return std::nullopt;
  std::size_t After = Begin.size();
  while (After < Line.size() && After < Begin.size() + 4 && Line[After] >= '0' &&
         Line[After] <= '7')
    ++After;
  if (After == Begin.size() || After == Line.size() || Line[After] != ' ') return std::nullopt;
  return Trimmed(Line.substr(After + 1));
}

// A uuencoded character's six bits; "`" stands for zero, as a space does.
std::uint32_t UuValue(char Ch) { return static_cast<std::uint32_t>(Ch - ' ') & 63; }

// A data line: characters from space to "`" only, and no more of them than its length character
// announces (one more for the check character some encoders add).
bool IsUuDataLine(std::string_view Line) {
  if (!std::ranges::all_of(Line, [](char Ch) { return Ch >= ' ' && Ch <= '`'; })) return false;
  return Line.empty() || Line.size() - 1 <= (UuValue(Line[0]) + 2) / 3 * 4 + 1;
}

// Decodes the data lines from At on: to the zero-length line and the "end" after it, or, when
// they are missing, to the first line that is no data line or the text's end. Answers where
// the block's lines stop.
std::size_t AppendUuencoded(std::string_view Text, std::size_t At, std::size_t Max,
                            std::string& Out) {
  while (At < Text.size() && Out.size() <= Max) {
    const TLine Line = LineAt(Text, At);
    if (Line.Body == "end") return Line.Next;
    if (!IsUuDataLine(Line.Body)) return At;
    // An empty line is a zero-length line whose space a transport stripped.
    const std::uint32_t Length = Line.Body.empty() ? 0 : UuValue(Line.Body[0]);
    if (Length == 0) {
      const TLine After = LineAt(Text, Line.Next);
      return After.Body == "end" ? After.Next : Line.Next;
    }
    const std::string_view Data = Line.Body.substr(1);
    // Characters missing at a line's end were spaces a transport stripped: zero bits.
    const auto Sextet = [&](std::size_t K) { return K < Data.size() ? UuValue(Data[K]) : 0; };
    for (std::size_t Done = 0, K = 0; Done < Length; K += 4) {
      const std::uint32_t Bits =
          Sextet(K) << 18 | Sextet(K + 1) << 12 | Sextet(K + 2) << 6 | Sextet(K + 3);
      for (int Shift = 16; Shift >= 0 && Done < Length; Shift -= 8, ++Done)
        Out += static_cast<char>(Bits >> Shift);
    }
    At = Line.Next;
  }
  return At;
}

// Whether Line delimits the parts of the multipart with this boundary: nothing when it does
// not, else whether it is the closing delimiter "--boundary--". Blanks may follow.
std::optional<bool> DelimiterLine(std::string_view Line, std::string_view Boundary) {
  if (!Line.starts_with("--") || !Line.substr(2).starts_with(Boundary)) return std::nullopt;
  std::string_view Rest = Line.substr(2 + Boundary.size());
  const bool Closing = Rest.starts_with("--");
  if (Closing) Rest.remove_prefix(2);
  if (!Trimmed(Rest).empty()) return std::nullopt;
  return Closing;
}

// The name as a part's name: control characters shown as "?", at most MaxNameBytes bytes
// (never cutting a UTF-8 sequence).
std::string ReadableName(std::string Name) {
  if (Name.size() > MaxNameBytes) {
    std::size_t Cut = MaxNameBytes;
    while (Cut > 0 && (static_cast<unsigned char>(Name[Cut]) & 0xC0) == 0x80) --Cut;
    Name.resize(Cut);
  }
  for (char& Ch : Name)
    if (static_cast<unsigned char>(Ch) < ' ' || Ch == '\x7F') Ch = '?';
  return Name;
}

// ---- The walk ----

// Reports the parts of one text in order and keeps the limits.
class TMailWalk {
 public:
  TMailWalk(const TMailLimits& Limits, const TOnMailPart& OnPart)
      : Limits(Limits), OnPart(OnPart) {}

  void Mailbox(std::string_view Text);
  TMailEnd End() const {
    return Result == TMailEnd::Complete && TooDeep ? TMailEnd::NestingLimit : Result;
  }

 private:
  void Entity(std::string_view Text, std::size_t Depth, std::string_view DefaultType);
  void Multipart(std::string_view Body, std::string_view Boundary, std::size_t Depth,
                 std::string_view PartType);
  void Uuencoded(std::string_view Text);
  void Report(std::string Name, std::string Bytes);
  bool Running() const { return Result == TMailEnd::Complete; }

  const TMailLimits& Limits;
  const TOnMailPart& OnPart;
  TMailEnd Result = TMailEnd::Complete;
  bool TooDeep = false;
  std::size_t Reported = 0;
};

// In an mbox each message starts with a "From " line, at the start or after an empty line
// (mbox writers quote a body's "From " as ">From "). Any other text is one message.
void TMailWalk::Mailbox(std::string_view Text) {
  std::size_t Start = 0;
  bool AfterEmpty = false;
  if (Text.starts_with("From ")) {
    for (std::size_t At = LineAt(Text, 0).Next; At < Text.size() && Running();) {
      const TLine Line = LineAt(Text, At);
      if (AfterEmpty && Line.Body.starts_with("From ")) {
        Entity(Text.substr(Start, At - Start), 0, TextPlain);
        Start = At;
      }
      AfterEmpty = Line.Body.empty();
      At = Line.Next;
    }
  }
  if (Running()) Entity(Text.substr(Start), 0, TextPlain);
}

void TMailWalk::Entity(std::string_view Text, std::size_t Depth, std::string_view DefaultType) {
  if (Depth > Limits.MaxNesting) {
    TooDeep = true;
    return;
  }
  const THeaders Headers = ReadHeaders(Text);
  const std::string_view Body = Text.substr(Headers.BodyStart);
  const std::string_view TypeValue =
      Headers.ContentType.empty() ? DefaultType : std::string_view(Headers.ContentType);
  const std::string Type = MainValue(TypeValue);
  const std::vector<TParam> TypeParams = ReadParams(TypeValue);
  const std::string Encoding = MainValue(Headers.Encoding);
  const bool Encoded = Encoding == "base64" || Encoding == "quoted-printable";
  const auto Decode = [&](std::size_t Max) {
    std::string Bytes;
    if (Encoding == "base64") {
      AppendBase64(Body, Max, Bytes);
    } else {
      AppendQuotedPrintable(Body, Max, Bytes);
    }
    return Bytes;
  };

  if (Type.starts_with("multipart/")) {
    const TParam* Boundary = FindParam(TypeParams, "boundary");
    if (Boundary && !Boundary->Value.empty()) {
      Multipart(Body, Boundary->Value, Depth,
                Type == "multipart/digest" ? MessageRfc822 : TextPlain);
      return;
    }
  }
  if (Type == MessageRfc822 || Type == "message/global") {
    if (Encoded) {
      Entity(Decode(npos), Depth + 1, TextPlain);
    } else {
      Entity(Body, Depth + 1, TextPlain);
    }
    return;
  }
  std::string Name = NameParam(ReadParams(Headers.Disposition), "filename");
  if (Name.empty()) Name = NameParam(TypeParams, "name");
  if (Encoded) {
    Report(std::move(Name), Decode(Limits.MaxPartBytes));
    return;
  }
  if (!Name.empty()) {
    const bool Long = Body.size() > Limits.MaxPartBytes;
    Report(std::move(Name), std::string(Long ? Body.substr(0, Limits.MaxPartBytes + 1) : Body));
  }
  if (Running()) Uuencoded(Body);
}

// The parts between "--Boundary" lines; the text before the first and after the closing one is
// searched for uuencoded blocks. Without a closing delimiter the last part runs to the end;
// without any delimiter the whole body is such text.
void TMailWalk::Multipart(std::string_view Body, std::string_view Boundary, std::size_t Depth,
                          std::string_view PartType) {
  std::optional<std::size_t> PartStart;  // none in the preamble
  for (std::size_t At = 0; At < Body.size() && Running();) {
    const TLine Line = LineAt(Body, At);
    if (const std::optional<bool> Closing = DelimiterLine(Line.Body, Boundary)) {
      const std::size_t From = PartStart.value_or(0);
      const std::string_view Before = Body.substr(From, EndBeforeLine(Body, From, At) - From);
      if (PartStart) {
        Entity(Before, Depth + 1, PartType);
      } else {
        Uuencoded(Before);
      }
      if (*Closing) {
        if (Running()) Uuencoded(Body.substr(Line.Next));
        return;
      }
      PartStart = Line.Next;
    }
    At = Line.Next;
  }
  if (!Running()) return;
  if (PartStart) {
    Entity(Body.substr(*PartStart), Depth + 1, PartType);
  } else {
    Uuencoded(Body);
  }
}

void TMailWalk::Uuencoded(std::string_view Text) {
  for (std::size_t At = 0; At < Text.size() && Running();) {
    const TLine Line = LineAt(Text, At);
    At = Line.Next;
    if (const std::optional<std::string_view> Name = UuBeginName(Line.Body)) {
      std::string Bytes;
      At = AppendUuencoded(Text, At, Limits.MaxPartBytes, Bytes);
      Report(std::string(*Name), std::move(Bytes));
    }
  }
}

void TMailWalk::Report(std::string Name, std::string Bytes) {
  if (Reported == Limits.MaxParts) {
    Result = TMailEnd::PartLimit;
    return;
  }
  ++Reported;
  const bool Truncated = Bytes.size() > Limits.MaxPartBytes;
  if (Truncated) Bytes.resize(Limits.MaxPartBytes);
  const TMailPart Part{Name.empty() ? "part " + std::to_string(Reported) : ReadableName(Name),
                       std::move(Bytes)};
  if (!OnPart(Part, Truncated)) Result = TMailEnd::Stopped;
}

// First lines that only mail starts with (compared in lower case); "x-..." fields too.
constexpr std::array<std::string_view, 15> MailFieldNames = {
    "received",
    "return-path",
    "delivered-to",
    "mime-version",
    "content-type",
    "from",
    "sender",
    "reply-to",
    "to",
    "cc",
    "subject",
    "message-id",
    "date",
    "content-transfer-encoding",
    "content-disposition",
};

}  // namespace

bool LooksLikeMail(std::string_view Head) {
  const std::string_view First = LineAt(Head, 0).Body;
  if (First.starts_with("From ")) return true;
  if (const std::size_t NameLength = FieldNameLength(First); NameLength != npos) {
    const std::string Name = LowerAscii(std::string(First.substr(0, NameLength)));
    if (Name.starts_with("x-") || std::ranges::find(MailFieldNames, Name) != MailFieldNames.end())
      return true;
  }
  if (UuBeginName(First)) return true;
  for (std::size_t At = NextLineStartingWith(Head, 0, 'b'); At != npos;
       At = NextLineStartingWith(Head, At, 'b'))
    if (UuBeginName(LineAt(Head, At).Body)) return true;
  return false;
}

TMailEnd ForEachMailPart(std::string_view Text, const TMailLimits& Limits,
                         const TOnMailPart& OnPart) {
  TMailWalk Walk(Limits, OnPart);
  Walk.Mailbox(Text);
  return Walk.End();
}

}  // namespace fq
