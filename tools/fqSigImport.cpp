/*
 * Turns signature databases, either plain text or a tar behind a 512-byte header, into virus
 * records for the caller's sink. ImportDatabase chooses the way by the file extension, and both
 * ways feed a TSourceReader, which cuts its source into lines, makes a record of each usable one
 * and tallies the others by reason. An unusable line raises TSkip and costs only itself. A damaged
 * file raises a runtime_error that ends the import, possibly after records have already reached
 * the sink.
 */
#include "fqSigImport.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "avHash.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqSigSource.h"

namespace fq::sig {
namespace {

constexpr std::size_t HeaderSize = 512;
constexpr std::size_t BlockSize = 64 * 1024;
const std::string FingerprintKind = "отпечатки";
const std::string PatternKind = "шаблоны";

enum class TLineKind { Hashes, Patterns };

// Both hash extensions give one kind, because HashRecord judges each line by its number of digits
// and not by the file it came from.
std::optional<TLineKind> LineKindOf(const std::string& Name) {
  const std::string Ext = LowerAscii(platform::ExtractFileExt(Name));
  if (Ext == ".hdb" || Ext == ".hsb") return TLineKind::Hashes;
  if (Ext == ".ndb") return TLineKind::Patterns;
  return std::nullopt;
}

// A line that makes no record, and why.
struct TSkip {
  // Take counts skipped lines under this text, so lines skipped for one cause must carry the same
  // words. HashRecord puts the digit count in it, which tallies hashes of 40 and 64 digits apart.
  std::string Reason;
};

// The name as a record holds it: shortened to 51 Windows-1251 bytes when the user asked for it,
// else a longer name skips the line.
std::string StorableName(const std::string& Name, const TImportOptions& Options, bool& Shortened) {
  if (Name.empty() || HasControlCharacter(Name)) throw TSkip{"неверная строка"};
  bool Lossless = false;
  std::string Stored = platform::Utf8ToCp1251(Name, &Lossless);
  if (!Lossless) throw TSkip{"имя нельзя записать в Windows-1251"};
  // The limit counts Windows-1251 bytes, one for each character, so the cut below cannot split a
  // letter. A name of 60 Cyrillic letters takes 120 bytes in UTF-8 but 60 here, and loses its last
  // 9.
  Shortened = Stored.size() > TVirusRecord::VirNameCapacity;
  if (Shortened && !Options.ShortenNames) throw TSkip{"имя длиннее 51 байта"};
  Stored.resize(std::min(Stored.size(), TVirusRecord::VirNameCapacity));
  return platform::Cp1251ToUtf8(Stored);
}

// HASH:SIZE:NAME, perhaps followed by engine levels.
TVirusRecord HashRecord(const std::vector<std::string>& Fields, const TImportOptions& Options,
                        bool& Shortened) {
  if (Fields.size() < 3 || Fields.size() > 5) throw TSkip{"неверная строка"};
  const std::string& Hash = Fields[0];
  // Tested before the length, so that text which is no hash counts as a malformed line and only a
  // hexadecimal one of another length as a different hash.
  if (!AllOf(Hash, HexDigits)) throw TSkip{"неверная строка"};
  if (Hash.size() != 32) throw TSkip{"хеш не MD5 (" + std::to_string(Hash.size()) + " цифр)"};
  if (Fields[1] == "*") throw TSkip{"размер файла не указан"};
  std::string Size;
  // Take catches nothing but TSkip, so without this translation one bad size would end the whole
  // import.
  try {
    Size = StoredSize(Fields[1]);
  } catch (const std::invalid_argument&) {
    throw TSkip{"неверная строка"};
  }
  const std::string Name = StorableName(Fields[2], Options, Shortened);
  return MakeVirusRecord(Name, SignFingerprint, UpperAscii(Hash) + ":" + Size);
}

// NAME:TARGET:OFFSET:HEX[:MIN[:MAX]].
TVirusRecord PatternRecord(const std::vector<std::string>& Fields, const TImportOptions& Options,
                           bool& Shortened) {
  if (Fields.size() < 4 || Fields.size() > 6 || !AllOf(Fields[1], "0123456789"))
    throw TSkip{"неверная строка"};
  // The record receives only the name and the hex digits. With AnyTarget the target is dropped,
  // and a pattern meant for one kind of file is stored without that limit.
  if (Fields[1] != "0" && !Options.AnyTarget) throw TSkip{"шаблон для одного вида файлов"};
  // An offset would be lost in the same way, so only patterns that may stand anywhere are taken.
  if (Fields[2] != "*") throw TSkip{"смещение не '*'"};
  const std::string& Hex = Fields[3];
  if (Hex.empty() || HasControlCharacter(Hex)) throw TSkip{"неверная строка"};
  if (!AllOf(Hex, HexDigits)) throw TSkip{"подстановки в шаблоне"};
  if (Hex.size() % 2 != 0) throw TSkip{"неверная строка"};
  if (Hex.size() / 2 > MaxPatternBytes)
    throw TSkip{"шаблон длиннее " + std::to_string(MaxPatternBytes) + " байт"};
  const std::string Name = StorableName(Fields[0], Options, Shortened);
  return MakeVirusRecord(Name, SignHexPattern, Hex);
}

// Counts the lines of one source and hands its records on.
class TSourceReader {
 public:
  // The splitter's callback holds this, so a reader must stay where it was built; ImportMembers
  // constructs it in place for that reason. Options and Sink are kept as references and must
  // outlive it.
  TSourceReader(std::string Source, TLineKind Kind, const TImportOptions& Options,
                const TImportSink& Sink)
      : Kind(Kind),
        Options(Options),
        Sink(Sink),
        Tally(Kind == TLineKind::Hashes ? FingerprintKind : PatternKind),
        Splitter(MaxSourceLine, [this](std::string_view Line, std::uint64_t, std::uint64_t Length) {
          Take(Line, Length);
        }) {
    Done.Source = std::move(Source);
  }

  void Feed(std::string_view Piece) { Splitter.Feed(Piece); }

  // Call it once, after the last Feed. The splitter finishes first, because a last line it still
  // delivers has to be in Counts before they are copied into Done.
  void Finish() {
    Splitter.Finish();
    Done.Kinds[Tally] = Counts;
    Sink.SourceDone(Done);
  }

 private:
  void Take(std::string_view Text, std::uint64_t Length) {
    const std::string Line(Text);
    const auto First = Line.find_first_not_of(" \t\r");
    // Blank lines and comments are left out of the tally altogether, even when they are too long.
    if (First == std::string::npos || Line[First] == '#') return;
    // Length is that of the whole line, while Text stops at the splitter's limit, so a difference
    // means that the line was cut. Parsing the rest could make a wrong record out of half a
    // pattern.
    if (Length > Line.size()) {
      ++Counts.Skipped["строка длиннее 1 МиБ"];
      return;
    }
    bool Shortened = false;
    try {
      const auto Fields = platform::SplitOn(Line, ':');
      const TVirusRecord Record = Kind == TLineKind::Hashes
                                      ? HashRecord(Fields, Options, Shortened)
                                      : PatternRecord(Fields, Options, Shortened);
      // The counters move only once the sink has returned, so a record it refuses by throwing is
      // not counted as imported. Such an exception passes through and ends the import.
      Sink.Record(Record);
      ++Counts.Imported;
      Counts.Shortened += Shortened ? 1 : 0;
    } catch (const TSkip& Skip) {
      ++Counts.Skipped[Skip.Reason];
    }
  }

  const TLineKind Kind;
  const TImportOptions& Options;
  const TImportSink& Sink;
  const std::string Tally;
  TKindTally Counts;
  TSourceTally Done;
  platform::LineSplitter Splitter;
};

[[noreturn]] void Fail(const std::string& FileName, const std::string& Why) {
  throw std::runtime_error(FileName + ": " + Why);
}

platform::File OpenOrFail(const std::string& FileName) {
  platform::OpenFailure Refused;
  auto In = platform::File::Open(FileName, platform::Access::Read, platform::Share::Write, Refused);
  if (!In) Fail(FileName, "не удается открыть: " + Refused.Words);
  return std::move(*In);
}

// Reads Count bytes whole, or fails as a truncated file.
void ReadWhole(platform::File& In, const std::string& FileName, char* Into, std::size_t Count) {
  if (In.ReadUpTo(Into, Count) != Count) Fail(FileName, "файл обрезан: нет заголовка");
}

// libarchive reads the body from the file, after the header.
struct TBodyInput {
  platform::File& In;
  std::vector<char> Block = std::vector<char>(BlockSize);
};

// libarchive uses the block until it asks for the next one, so the buffer lives in TBodyInput and
// not in this function. A return of 0 tells it that the input has ended.
la_ssize_t ReadBody(archive*, void* Data, const void** Block) {
  auto& Input = *static_cast<TBodyInput*>(Data);
  *Block = Input.Block.data();
  return static_cast<la_ssize_t>(Input.In.ReadUpTo(Input.Block.data(), Input.Block.size()));
}

struct TArchiveCloser {
  void operator()(archive* Reader) const { archive_read_free(Reader); }
};

// The members of the tar behind the header: .hdb, .hsb and .ndb members are imported, the
// others named as not read. Any error of the tar or its compression fails the whole file.
void ImportMembers(platform::File& In, const std::string& FileName, const TImportOptions& Options,
                   const TImportSink& Sink) {
  std::unique_ptr<archive, TArchiveCloser> Reader(archive_read_new());
  if (!Reader) Fail(FileName, "недостаточно памяти");
  // libarchive also reads a tar without compression, so a plain body needs no filter of its own.
  archive_read_support_filter_gzip(Reader.get());
  archive_read_support_format_tar(Reader.get());
  TBodyInput Input{In};
  const auto Damaged = [&] {
    const char* Why = archive_error_string(Reader.get());
    Fail(FileName, std::string("архив сигнатур поврежден или обрезан") + (Why ? ": " : "") +
                       (Why ? Why : ""));
  };
  if (archive_read_open(Reader.get(), &Input, nullptr, ReadBody, nullptr) != ARCHIVE_OK) Damaged();
  const std::string Container = platform::ExtractFileName(FileName);
  archive_entry* Entry = nullptr;
  // Warnings count as damage too: any status but ARCHIVE_OK and ARCHIVE_EOF ends the import.
  for (int Status; (Status = archive_read_next_header(Reader.get(), &Entry)) != ARCHIVE_EOF;) {
    if (Status != ARCHIVE_OK) Damaged();
    const char* Path = archive_entry_pathname(Entry);
    const std::string Member = Path ? Path : "";
    const std::string Source = Container + ":" + Member;
    const std::optional<TLineKind> Kind = LineKindOf(Member);
    std::optional<TSourceReader> Lines;
    if (Kind) Lines.emplace(Source, *Kind, Options, Sink);
    const void* Block = nullptr;
    std::size_t Size = 0;
    la_int64_t Offset = 0;
    // The data of members that are not imported is read as well, so damage inside them also fails
    // the file.
    for (int Read;
         (Read = archive_read_data_block(Reader.get(), &Block, &Size, &Offset)) != ARCHIVE_EOF;) {
      if (Read != ARCHIVE_OK) Damaged();
      if (Lines) Lines->Feed({static_cast<const char*>(Block), Size});
    }
    // Of the members without a known kind only regular files are reported; folders and the like
    // pass silently.
    if (Lines)
      Lines->Finish();
    else if (archive_entry_filetype(Entry) == AE_IFREG)
      Sink.SourceDone({Source, {}, "вид базы не поддерживается"});
  }
}

void ImportContainer(const std::string& FileName, bool CheckMd5, const TImportOptions& Options,
                     const TImportSink& Sink) {
  platform::File In = OpenOrFail(FileName);
  std::string Text(HeaderSize, '\0');
  ReadWhole(In, FileName, Text.data(), Text.size());
  TDatabaseHeader Header;
  try {
    Header = ParseDatabaseHeader(Text);
  } catch (const std::runtime_error& Error) {
    Fail(FileName, Error.what());
  }
  // The check runs before the sink sees the header or a record, so a container that fails it
  // delivers nothing.
  if (CheckMd5) {
    if (LowerAscii(MD5HexFrom(In, HeaderSize)) != LowerAscii(Header.Md5))
      Fail(FileName, "MD5 содержимого не совпадает с заголовком: файл поврежден или обрезан");
    // Hashing has moved the read position, and the tar must be read from just behind the header.
    // Without the check, ReadWhole has left the file there already.
    if (!In.Seek(HeaderSize)) Fail(FileName, "ошибка чтения");
  }
  // Header may be left empty in the sink; Record and SourceDone are called untested and must be
  // set.
  if (Sink.Header) Sink.Header(Header);
  ImportMembers(In, FileName, Options, Sink);
}

void ImportText(const std::string& FileName, TLineKind Kind, const TImportOptions& Options,
                const TImportSink& Sink) {
  platform::File In = OpenOrFail(FileName);
  TSourceReader Lines(FileName, Kind, Options, Sink);
  std::vector<char> Block(BlockSize);
  // A block may end in the middle of a line; the splitter inside Lines carries the beginning over
  // to the next block.
  for (std::size_t Got; (Got = In.ReadUpTo(Block.data(), Block.size())) > 0;)
    Lines.Feed({Block.data(), Got});
  Lines.Finish();
}

std::optional<std::uint64_t> Number(const std::string& Text) {
  // Eighteen digits always fit into 64 bits, so stoull cannot overflow.
  if (!AllOf(Text, "0123456789") || Text.size() > 18) return std::nullopt;
  return std::stoull(Text);
}

}  // namespace

TDatabaseHeader ParseDatabaseHeader(std::string_view Header) {
  constexpr std::string_view Magic = "ClamAV-VDB:";
  if (!Header.starts_with(Magic)) throw std::runtime_error("нет заголовка ClamAV-VDB");
  // Cuts the padding of spaces and zero bytes, which would otherwise stick to the last field. The
  // length 2 is needed because the literal contains a zero byte. The prefix found above ensures
  // that End is a real position.
  const std::size_t End = Header.find_last_not_of(std::string_view(" \0", 2));
  const auto Fields = platform::SplitOn(Header.substr(0, End + 1), ':');
  // ClamAV-VDB, build time, version, signatures, level, MD5, signature, builder[, seconds]
  if (Fields.size() < 8) throw std::runtime_error("в заголовке меньше восьми полей");
  const auto Version = Number(Fields[2]);
  const auto Signatures = Number(Fields[3]);
  // Keeps the cast to 32 bits below from silently changing a larger version.
  if (!Version || *Version > UINT32_MAX || !Signatures)
    throw std::runtime_error("в заголовке неверная версия или число сигнатур");
  if (Fields[5].size() != 32 || !AllOf(Fields[5], HexDigits))
    throw std::runtime_error("в заголовке неверный MD5");
  return {Fields[1], static_cast<std::uint32_t>(*Version), *Signatures, Fields[5]};
}

void ImportDatabase(const std::string& FileName, const TImportOptions& Options,
                    const TImportSink& Sink) {
  const std::string Ext = LowerAscii(platform::ExtractFileExt(FileName));
  // Only a .cvd has its MD5 compared. For a .cld the field must still be well formed, as
  // ParseDatabaseHeader checks it, but its value is not used.
  if (Ext == ".cvd" || Ext == ".cld")
    return ImportContainer(FileName, Ext == ".cvd", Options, Sink);
  if (const auto Kind = LineKindOf(FileName)) return ImportText(FileName, *Kind, Options, Sink);
  Fail(FileName, "неизвестный вид базы '" + Ext + "' (ожидается .hdb, .hsb, .ndb, .cvd или .cld)");
}

}  // namespace fq::sig
