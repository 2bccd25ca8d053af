#include "fqSigSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>

#include "avHash.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"
#include "fqFile.h"

namespace fq::sig {
namespace {

// A line that becomes no record: skipped with a warning, or an error.
struct TLineSkip {
  std::string Reason;
};
struct TLineError {
  std::string Reason;
};

// Input text quoted in a message: control characters shown as \xNN, a long text cut after its
// start, so that a message neither floods the terminal nor drives it.
std::string Quoted(const std::string& Text) {
  constexpr std::size_t Shown = 40;
  std::string Out = "'";
  std::size_t At = 0;
  // Never cut inside a UTF-8 sequence: continuation bytes go with their lead byte.
  for (; At < Text.size() && (At < Shown || (Text[At] & 0xC0) == 0x80); ++At) {
    const auto Byte = static_cast<unsigned char>(Text[At]);
    if (IsControlCharacter(Text[At])) {
      constexpr const char* Hex = "0123456789ABCDEF";
      Out += std::string("\\x") + Hex[Byte >> 4] + Hex[Byte & 15];
    } else {
      Out += Text[At];
    }
  }
  Out += '\'';
  if (At < Text.size()) Out += "... (" + std::to_string(Text.size()) + " байт)";
  return Out;
}

TVirusRecord RecordOrError(const std::string& Name, std::int32_t Kind,
                           const std::string& Signature) {
  try {
    return MakeVirusRecord(Name, Kind, Signature);
  } catch (const std::invalid_argument& Error) {
    throw TLineError{Error.what()};
  }
}

// MD5:SIZE:NAME.
TVirusRecord ParseHdbLine(const std::string& Line) {
  const auto Fields = platform::SplitOn(Line, ':');
  if (Fields.size() != 3) throw TLineError{"ожидается MD5:SIZE:NAME"};
  const std::string& Md5 = Fields[0];
  if (Md5.size() != 32 || !AllOf(Md5, HexDigits)) throw TLineError{"неверный MD5 " + Quoted(Md5)};
  std::string Size;
  try {
    Size = StoredSize(Fields[1]);
  } catch (const std::invalid_argument& Error) {
    throw TLineError{Error.what()};
  }
  return RecordOrError(Fields[2], SignFingerprint, UpperAscii(Md5) + ":" + Size);
}

// A pattern this engine searches for as it is. One with anything but hex digits (wildcards,
// alternatives, ranges) is skipped; a NUL or another control character is an error, as no
// pattern syntax uses them.
void CheckPattern(const std::string& Hex) {
  if (Hex.empty()) throw TLineError{"пустой шаблон"};
  if (Hex.find('\0') != std::string::npos) throw TLineError{"в шаблоне символ NUL"};
  if (HasControlCharacter(Hex)) throw TLineError{"в шаблоне управляющий символ"};
  const auto Other = Hex.find_first_not_of(HexDigits);
  if (Other != std::string::npos)
    throw TLineSkip{"в шаблоне подстановки или варианты (" + Quoted(std::string(1, Hex[Other])) +
                    ")"};
  if (Hex.size() % 2 != 0) throw TLineError{"в шаблоне нечетное число шестнадцатеричных цифр"};
  if (Hex.size() / 2 > MaxPatternBytes)
    throw TLineError{"шаблон из " + std::to_string(Hex.size() / 2) + " байт длиннее " +
                     std::to_string(MaxPatternBytes)};
}

// NAME:TARGET:OFFSET:HEX, optionally followed by :MIN or :MIN:MAX, the range of engine levels
// a line is meant for. FerroQuill has no engine levels: the fields are checked and not used.
TVirusRecord ParseNdbLine(const std::string& Line) {
  const auto Fields = platform::SplitOn(Line, ':');
  if (Fields.size() < 4 || Fields.size() > 6)
    throw TLineError{"ожидается NAME:TARGET:OFFSET:HEX[:MIN[:MAX]]"};
  if (!AllOf(Fields[1], "0123456789")) throw TLineError{"неверный TARGET " + Quoted(Fields[1])};
  for (std::size_t Level = 4; Level < Fields.size(); ++Level)
    if (!AllOf(Fields[Level], "0123456789"))
      throw TLineError{"неверный уровень движка " + Quoted(Fields[Level])};
  const std::string& Hex = Fields[3];
  CheckPattern(Hex);
  if (Fields[2] != "*")
    throw TLineSkip{"смещение " + Quoted(Fields[2]) + " не поддерживается, только '*'"};
  return RecordOrError(Fields[0], SignHexPattern, Hex);
}

bool IsBlank(const std::string& Line) { return Line.find_first_not_of(" \t") == std::string::npos; }

bool IsComment(const std::string& Line) {
  const auto First = Line.find_first_not_of(" \t");
  return First != std::string::npos && Line[First] == '#';
}

// One line of a source: a record, a warning or an error, or nothing for a blank line or a
// comment. A line longer than MaxSourceLine comes cut to its start, with its whole length.
void TakeLine(const std::string& Where, const std::string& Line, std::uint64_t Length,
              const std::function<TVirusRecord(const std::string&)>& Parse,
              const TSourceSink& Sink) {
  if (IsComment(Line)) return;
  if (Length > Line.size()) {
    Sink.Error(Where + "строка из " + std::to_string(Length) + " байт длиннее " +
               std::to_string(MaxSourceLine));
    return;
  }
  if (IsBlank(Line)) return;
  try {
    Sink.Record(Parse(Line));
  } catch (const TLineSkip& Skip) {
    Sink.Warning(Where + Skip.Reason + "; строка пропущена");
  } catch (const TLineError& Error) {
    Sink.Error(Where + Error.Reason);
  }
}

}  // namespace

bool AllOf(const std::string& Text, const char* Allowed) {
  return !Text.empty() && Text.find_first_not_of(Allowed) == std::string::npos;
}

bool HasControlCharacter(const std::string& Text) {
  return std::any_of(Text.begin(), Text.end(), IsControlCharacter);
}

std::string UpperAscii(std::string Text) {
  for (char& Ch : Text)
    if (Ch >= 'a' && Ch <= 'z') Ch = static_cast<char>(Ch - 'a' + 'A');
  return Text;
}

// -2147483648 to -1 is the scanner's form of sizes from 2 GiB on.
std::string StoredSize(const std::string& Size) {
  const bool Negative = Size.starts_with('-');
  const std::string Digits = Negative ? Size.substr(1) : Size;
  const auto Bad = [&](const char* Why) {
    return std::invalid_argument("неверный размер " + Quoted(Size) + ": " + Why);
  };
  if (!AllOf(Digits, "0123456789")) throw Bad("не целое число");
  if (Digits.size() > 1 && Digits.front() == '0') throw Bad("ведущий ноль");
  if (Negative && Digits == "0") throw Bad("отрицательный ноль");
  std::uint64_t Value = 0;
  for (const char Digit : Digits) {
    const auto D = static_cast<std::uint64_t>(Digit - '0');
    if (Value > (UINT64_MAX - D) / 10) throw Bad("больше 64 бит");
    Value = Value * 10 + D;
  }
  if (!Negative) return SizeText(Value);
  if (Value > 2147483648u) throw Bad("меньше наименьшего 32-битного размера, -2147483648");
  return Size;
}

TVirusRecord MakeVirusRecord(const std::string& Name, std::int32_t Kind,
                             const std::string& Signature) {
  bool Lossless = false;
  const std::string StoredName = platform::Utf8ToCp1251(Name, &Lossless);
  if (Name.empty()) throw std::invalid_argument("пустое имя");
  if (HasControlCharacter(Name))
    throw std::invalid_argument("в имени " + Quoted(Name) + " управляющий символ");
  if (!Lossless)
    throw std::invalid_argument("имя " + Quoted(Name) + " нельзя записать в Windows-1251");
  if (StoredName.size() > TVirusRecord::VirNameCapacity)
    throw std::invalid_argument("имя " + Quoted(Name) + " длиннее 51 байта Windows-1251");
  if (Signature.size() > TVirusRecord::SignatureCapacity)
    throw std::invalid_argument("сигнатура длиннее 255 символов");
  TVirusRecord Record;
  std::memset(&Record, 0, sizeof Record);
  Record.VirNameLength = static_cast<std::uint8_t>(StoredName.size());
  std::memcpy(Record.VirName, StoredName.data(), StoredName.size());
  Record.SignType = Kind;
  Record.SignatureLength = static_cast<std::uint8_t>(Signature.size());
  std::memcpy(Record.Signature, Signature.data(), Signature.size());
  return Record;
}

void ReadSignatureSource(const std::string& FileName, const TSourceSink& Sink) {
  const std::string Ext = LowerAscii(platform::ExtractFileExt(FileName));
  std::function<TVirusRecord(const std::string&)> Parse;
  if (Ext == ".hdb") {
    Parse = ParseHdbLine;
  } else if (Ext == ".ndb") {
    Parse = ParseNdbLine;
  } else {
    Sink.Error(FileName + ": неизвестный вид исходника '" + Ext + "' (ожидается .hdb или .ndb)");
    return;
  }
  // An error the sink raises (a failed write) ends the reading and goes on to the caller; one
  // of reading the file is the file's error.
  struct TSinkFailed {
    std::exception_ptr Error;
  };
  std::string Line;
  try {
    platform::ReadLines(FileName, MaxSourceLine,
                        [&](std::string_view Text, std::uint64_t Number, std::uint64_t Length) {
                          Line.assign(Text);
                          const std::string Where = FileName + ":" + std::to_string(Number) + ": ";
                          try {
                            TakeLine(Where, Line, Length, Parse, Sink);
                          } catch (...) {
                            throw TSinkFailed{std::current_exception()};
                          }
                        });
  } catch (const TSinkFailed& Failed) {
    std::rethrow_exception(Failed.Error);
  } catch (const std::runtime_error& Error) {
    Sink.Error(Error.what());
  }
}

}  // namespace fq::sig
