#include "fqSigSource.h"

#include <cstring>
#include <functional>
#include <stdexcept>

#include "fqCodePage.h"
#include "fqDirWalk.h"
#include "fqFile.h"

namespace fq::sig {
namespace {

constexpr std::size_t MaxPatternBytes = 127;

// A line that becomes no record: skipped with a warning, or an error.
struct TLineSkip {
  std::string Reason;
};
struct TLineError {
  std::string Reason;
};

bool AllOf(const std::string& Text, const char* Allowed) {
  return !Text.empty() && Text.find_first_not_of(Allowed) == std::string::npos;
}

constexpr const char* HexDigits = "0123456789abcdefABCDEF";

std::string UpperAscii(std::string Text) {
  for (char& Ch : Text)
    if (Ch >= 'a' && Ch <= 'z') Ch = static_cast<char>(Ch - 'a' + 'A');
  return Text;
}

TVirusRecord RecordOrError(const std::string& Name, std::int32_t Kind,
                           const std::string& Signature) {
  try {
    return MakeVirusRecord(Name, Kind, Signature);
  } catch (const std::invalid_argument& Error) {
    throw TLineError{Error.what()};
  }
}

// MD5:SIZE:NAME. The size is signed, as fingerprints of files from 2 GiB on are written.
TVirusRecord ParseHdbLine(const std::string& Line) {
  const auto Fields = platform::SplitOn(Line, ':');
  if (Fields.size() != 3) throw TLineError{"expected MD5:SIZE:NAME"};
  const std::string& Md5 = Fields[0];
  if (Md5.size() != 32 || !AllOf(Md5, HexDigits)) throw TLineError{"bad MD5 '" + Md5 + "'"};
  const std::string& Size = Fields[1];
  const std::string Digits = Size.starts_with('-') ? Size.substr(1) : Size;
  if (!AllOf(Digits, "0123456789") || Digits.size() > 10)
    throw TLineError{"bad size '" + Size + "'"};
  return RecordOrError(Fields[2], SignFingerprint, UpperAscii(Md5) + ":" + Size);
}

// NAME:TARGET:OFFSET:HEX.
TVirusRecord ParseNdbLine(const std::string& Line) {
  const auto Fields = platform::SplitOn(Line, ':');
  if (Fields.size() != 4) throw TLineError{"expected NAME:TARGET:OFFSET:HEX"};
  if (!AllOf(Fields[1], "0123456789")) throw TLineError{"bad target '" + Fields[1] + "'"};
  if (Fields[2] != "*") throw TLineSkip{"offset '" + Fields[2] + "' is not supported, only '*'"};
  const std::string& Hex = Fields[3];
  if (Hex.empty()) throw TLineError{"empty pattern"};
  if (!AllOf(Hex, HexDigits)) throw TLineSkip{"pattern has wildcards or alternatives"};
  if (Hex.size() % 2 != 0) throw TLineError{"pattern has an odd number of hex digits"};
  if (Hex.size() / 2 > MaxPatternBytes)
    throw TLineError{"pattern of " + std::to_string(Hex.size() / 2) + " bytes is longer than " +
                     std::to_string(MaxPatternBytes)};
  return RecordOrError(Fields[0], SignHexPattern, Hex);
}

bool IsBlank(const std::string& Line) { return Line.find_first_not_of(" \t") == std::string::npos; }

bool IsComment(const std::string& Line) {
  const auto First = Line.find_first_not_of(" \t");
  return First != std::string::npos && Line[First] == '#';
}

void ReadLines(const std::string& FileName, const std::string& Content,
               const std::function<TVirusRecord(const std::string&)>& Parse, TSourceResult& Into) {
  const std::vector<std::string> Lines = platform::SplitLines(Content);
  for (std::size_t Index = 0; Index < Lines.size(); ++Index) {
    const std::string& Line = Lines[Index];
    const int LineNo = static_cast<int>(Index) + 1;
    if (IsBlank(Line) || IsComment(Line)) continue;
    const std::string Where = FileName + ":" + std::to_string(LineNo) + ": ";
    try {
      Into.Records.push_back(Parse(Line));
    } catch (const TLineSkip& Skip) {
      Into.Warnings.push_back(Where + Skip.Reason + "; line skipped");
      ++Into.SkippedLines;
    } catch (const TLineError& Error) {
      Into.Errors.push_back(Where + Error.Reason);
    }
  }
}

}  // namespace

TVirusRecord MakeVirusRecord(const std::string& Name, std::int32_t Kind,
                             const std::string& Signature) {
  bool Lossless = false;
  const std::string StoredName = platform::Utf8ToCp1251(Name, &Lossless);
  if (Name.empty()) throw std::invalid_argument("empty name");
  if (!Lossless)
    throw std::invalid_argument("name '" + Name + "' cannot be written in Windows-1251");
  if (StoredName.size() > TVirusRecord::VirNameCapacity)
    throw std::invalid_argument("name '" + Name + "' is longer than 51 Windows-1251 bytes");
  if (Signature.size() > TVirusRecord::SignatureCapacity)
    throw std::invalid_argument("signature is longer than 255 characters");
  TVirusRecord Record;
  std::memset(&Record, 0, sizeof Record);
  Record.VirNameLength = static_cast<std::uint8_t>(StoredName.size());
  std::memcpy(Record.VirName, StoredName.data(), StoredName.size());
  Record.SignType = Kind;
  Record.SignatureLength = static_cast<std::uint8_t>(Signature.size());
  std::memcpy(Record.Signature, Signature.data(), Signature.size());
  return Record;
}

void ReadSignatureSource(const std::string& FileName, TSourceResult& Into) {
  const std::string Ext = LowerAscii(platform::ExtractFileExt(FileName));
  std::function<TVirusRecord(const std::string&)> Parse;
  if (Ext == ".hdb") {
    Parse = ParseHdbLine;
  } else if (Ext == ".ndb") {
    Parse = ParseNdbLine;
  } else {
    Into.Errors.push_back(FileName + ": unknown source type '" + Ext + "' (expected .hdb or .ndb)");
    return;
  }
  std::string Content;
  try {
    Content = platform::ReadWholeFile(FileName);
  } catch (const std::exception& Error) {
    Into.Errors.push_back(Error.what());
    return;
  }
  ReadLines(FileName, Content, Parse, Into);
}

std::string SignatureFileBytes(const std::vector<TVirusRecord>& Records) {
  std::string Bytes(Records.size() * sizeof(TVirusRecord), '\0');
  if (!Records.empty()) std::memcpy(Bytes.data(), Records.data(), Bytes.size());
  return Bytes;
}

}  // namespace fq::sig
