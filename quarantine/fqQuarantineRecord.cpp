/*
 * Turns a quarantine record into its text and back. Writing escapes the free-text values so that
 * each field stays on one line; reading splits the lines into a map, undoes the escapes, then
 * checks the fields one at a time. The first fault throws, so a caller gets a fully checked record
 * or none. The functions share no state.
 */
#include "fqQuarantineRecord.h"

#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>

#include "avHash.h"
#include "avHex.h"
#include "fqFile.h"

namespace fq {
namespace {

// "%" is escaped too, so a name that really contains "%0A" is written "%250A" and reads back as
// those three characters, not as a line break.
std::string Escaped(std::string_view Value) {
  std::string Text;
  for (const char Ch : Value) {
    if (Ch == '%') {
      Text += "%25";
    } else if (Ch == '\r') {
      Text += "%0D";
    } else if (Ch == '\n') {
      Text += "%0A";
    } else {
      Text += Ch;
    }
  }
  return Text;
}

// A "%" not followed by two hex digits stands for itself.
std::string Unescaped(std::string_view Value) {
  std::string Text;
  for (std::size_t K = 0; K < Value.size(); ++K) {
    if (Value[K] == '%' && K + 2 < Value.size() && HexDigitValue(Value[K + 1]) >= 0 &&
        HexDigitValue(Value[K + 2]) >= 0) {
      Text += static_cast<char>(HexDigitValue(Value[K + 1]) * 16 + HexDigitValue(Value[K + 2]));
      K += 2;
    } else {
      Text += Value[K];
    }
  }
  return Text;
}

// 16 bytes as DigestToHex writes them: 32 upper-case hex digits.
std::string SixteenBytesHex(std::string_view Bytes) {
  // Only the pointer is passed on, so Bytes must hold at least 16 bytes; the length is not checked
  // here.
  return DigestToHex(reinterpret_cast<const std::uint8_t*>(Bytes.data()));
}

// The 16 bytes that SixteenBytesHex gives Text; nothing when Text is no such text.
std::optional<std::string> SixteenBytes(std::string_view Text) {
  if (Text.size() != 32 || HexDigitsOnly(Text).size() != Text.size()) return std::nullopt;
  std::string Bytes = HexPatternBytes(Text);
  // Converting back and comparing refuses lower-case digits, which the length and digit tests let
  // through.
  if (SixteenBytesHex(Bytes) != Text) return std::nullopt;
  return Bytes;
}

[[noreturn]] void Refuse(const std::string& Why) {
  throw std::runtime_error("запись карантина повреждена: " + Why);
}

}  // namespace

std::string RecordText(const TQuarantineRecord& Record) {
  const TQuarantineEntry& E = Record.Entry;
  return "path=" + Escaped(E.OriginalPath) + "\n" +  //
         "size=" + std::to_string(E.Size) + "\n" +   //
         "md5=" + E.MD5 + "\n" +                     //
         "virus=" + Escaped(E.VirusName) + "\n" +    //
         "member=" + Escaped(E.Member) + "\n" +      //
         "moved=" + Escaped(E.MovedAt) + "\n" +      //
         "key=" + SixteenBytesHex(Record.Key) + "\n";
}

TQuarantineRecord ParseRecord(std::string_view Text) {
  std::map<std::string, std::string, std::less<>> Fields;
  for (const std::string& Line : platform::SplitLines(Text)) {
    const auto Equals = Line.find('=');
    if (Equals == std::string::npos) Refuse("строка без \"=\"");
    // The split is at the first "=", so "path=/a=b" gives the value "/a=b". When a key is
    // repeated, emplace keeps its first value.
    Fields.emplace(Line.substr(0, Equals), Unescaped(std::string_view(Line).substr(Equals + 1)));
  }
  const auto Field = [&](const char* Key) -> const std::string& {
    const auto Found = Fields.find(Key);
    if (Found == Fields.end()) Refuse(std::string("нет поля ") + Key);
    return Found->second;
  };
  TQuarantineRecord Record;
  TQuarantineEntry& E = Record.Entry;
  E.OriginalPath = Field("path");
  if (E.OriginalPath.empty()) Refuse("пустое поле path");
  const std::string& Size = Field("size");
  // from_chars takes no sign or leading space and reports overflow; the End test refuses trailing
  // text such as "12x".
  if (const auto [End, Error] = std::from_chars(Size.data(), Size.data() + Size.size(), E.Size);
      Error != std::errc() || End != Size.data() + Size.size() || Size.empty())
    Refuse("поле size не число");
  E.MD5 = Field("md5");
  if (!SixteenBytes(E.MD5)) Refuse("поле md5 не из 32 шестнадцатеричных цифр");
  E.VirusName = Field("virus");
  // The one field that may be absent: it then reads as empty.
  E.Member = Fields.contains("member") ? Field("member") : std::string();
  E.MovedAt = Field("moved");
  const std::optional<std::string> Key = SixteenBytes(Field("key"));
  if (!Key) Refuse("поле key не из 32 шестнадцатеричных цифр");
  Record.Key = *Key;
  return Record;
}

}  // namespace fq
