/*
 * Writes, checks and installs signature bundles: tar archives that hold a text manifest and plain
 * .av files, each file listed with its SHA-256, size and record count. MakeBundle digests a
 * folder's files, puts the manifest first and then copies the files behind it. Install unpacks a
 * bundle into a folder beside the set in use, holds it against its manifest, and only then swaps
 * folders by renaming. Which of the sibling folders exist is the only record of how far a change
 * got, and RecoverLocked reads it to undo or finish a change that was cut short. Changes run under
 * an exclusive lock on a file beside the set, while RecoverBeforeLoad normally takes it shared.
 */
#include "fqBundle.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "avDataBase.h"
#include "avTypes.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqProgramDir.h"
#include "fqSha256.h"

namespace fq::bundle {
namespace {

namespace fs = std::filesystem;

// Compared as a whole line, so a manifest whose first line ends in another number is refused
// before anything else in it is read.
constexpr std::string_view FormatLine = "format=FerroQuill signature bundle 1";
constexpr std::size_t MaxVersionLength = 200;
constexpr std::size_t MaxManifestSize = std::size_t{1} << 20;
// The error messages below spell this size out as 312 bytes, so they must change together with the
// layout of TVirusRecord.
constexpr std::uint64_t RecordSize = sizeof(TVirusRecord);

[[noreturn]] void Fail(const std::string& Why) { throw EBundleError(Why); }

// Going through char8_t makes the path read the bytes as UTF-8; a plain char string would be taken
// in the system's own code page on Windows.
fs::path FsPathOf(const std::string& Utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(Utf8.data()), Utf8.size()));
}

// True for a file as well as a folder. A path that cannot be examined counts as absent, since the
// error is dropped.
bool Exists(const std::string& Path) {
  std::error_code Ignored;
  return fs::exists(FsPathOf(Path), Ignored);
}

// The set changes pass two names in the same parent folder, so a whole set moves in one step
// without its files being copied.
void Rename(const std::string& From, const std::string& To) {
  std::error_code Error;
  fs::rename(FsPathOf(From), FsPathOf(To), Error);
  if (Error)
    Fail("не удалось переименовать папку " + From + " в " + To + ": " + Error.message());
}

// A path that is not there is no error: remove_all then just removes nothing.
void RemoveTree(const std::string& Path) {
  std::error_code Error;
  fs::remove_all(FsPathOf(Path), Error);
  if (Error) Fail("не удалось удалить папку " + Path + ": " + Error.message());
}

void MakeFolder(const std::string& Path) {
  if (const auto Failure = platform::CreateFolders(Path))
    Fail("не удалось создать папку " + Path + ": " + Failure->Words);
}

// The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be negative
// there and pass as control characters.
bool IsControl(char Ch) { return static_cast<unsigned char>(Ch) < 0x20 || Ch == 0x7F; }

// A name from a bundle as a message shows it: a control character as "?".
std::string Shown(std::string Name) {
  std::replace_if(Name.begin(), Name.end(), IsControl, '?');
  return Name;
}

// Names Windows gives to devices, with any extension: a file of the set must never be one.
bool IsDeviceName(const std::string& Name) {
  // The stem ends at the first dot, not the last, so "con.x.av" gives "con" and is refused.
  // "com1.av" gives "com1", caught by the digit test below, while "com10.av" passes.
  const std::string Stem = LowerAscii(Name.substr(0, Name.find('.')));
  static const std::set<std::string> Devices = {"con", "prn", "aux", "nul"};
  if (Devices.count(Stem)) return true;
  return Stem.size() == 4 && (Stem.starts_with("com") || Stem.starts_with("lpt")) &&
         Stem[3] >= '1' && Stem[3] <= '9';
}

// A signature file directly in the folder: ".av" at its end, no separator, drive colon or
// control character, no device name. So no name of a bundle reaches outside D.
bool IsSignatureFileName(const std::string& Name) {
  // The length test must come first: on a name shorter than three bytes the subtraction would wrap
  // round and substr would throw. It also refuses a bare ".av".
  if (Name.size() <= 3 || Name.size() > 255 || LowerAscii(Name.substr(Name.size() - 3)) != ".av")
    return false;
  // Backslash and colon are refused on every system, so whether a bundle is accepted does not
  // depend on where it is opened.
  if (std::any_of(Name.begin(), Name.end(),
                  [](char Ch) { return Ch == '/' || Ch == '\\' || Ch == ':' || IsControl(Ch); }))
    return false;
  return !IsDeviceName(Name);
}

// Without this, "D/" plus ".new" would name "D/.new", a folder inside the set instead of one
// beside it. The last character always stays, so "/" remains "/".
std::string WithoutTrailingDelim(std::string Path) {
  while (Path.size() > 1 && platform::FolderSeparators.find(Path.back()) != std::string::npos)
    Path.pop_back();
  return Path;
}

std::string Join(const std::string& Folder, const std::string& Name) {
  return platform::WithTrailingDelim(Folder) + Name;
}

// The whole text must be digits: "12x", "+5", an empty text and a value too large for 64 bits all
// give no number.
std::optional<std::uint64_t> Number(std::string_view Text) {
  std::uint64_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size() || Text.empty()) return {};
  return Value;
}

// Digests are compared as text in CheckAgainst, so only the lower-case spelling is accepted here.
bool IsSha256Hex(std::string_view Text) {
  return Text.size() == 64 && std::all_of(Text.begin(), Text.end(), [](char Ch) {
           return (Ch >= '0' && Ch <= '9') || (Ch >= 'a' && Ch <= 'f');
         });
}

// "file=SHA256 SIZE RECORDS NAME"
std::optional<TBundleFile> ParseFileLine(std::string_view Value) {
  // Splitting only measures the first three fields; the name is cut from the original text behind
  // them and their three spaces. With a 64-character digest, size "624" and count "2" it starts at
  // offset 64 + 3 + 1 + 3 = 71.
  const std::vector<std::string> Fields = platform::SplitOn(Value, ' ');
  if (Fields.size() < 4) return {};
  TBundleFile File;
  File.Sha256 = Fields[0];
  const auto Size = Number(Fields[1]);
  const auto Records = Number(Fields[2]);
  // The name is the rest of the line: it may hold spaces.
  File.Name = std::string(Value.substr(Fields[0].size() + Fields[1].size() + Fields[2].size() + 3));
  if (!IsSha256Hex(File.Sha256) || !Size || !Records) return {};
  File.Size = *Size;
  File.Records = *Records;
  return File;
}

// What a signature file's size says of it: its records, or why it is none.
std::optional<std::uint64_t> WholeRecords(std::uint64_t Size) {
  // With records of 312 bytes, 624 gives 2 and 625 gives nothing. An empty file is valid and has 0
  // records, so callers must test the optional and not the number.
  if (Size % RecordSize != 0) return {};
  return Size / RecordSize;
}

// --- reading a tar through a platform::File, writing one through an AtomicFileWriter ---

struct TReadSource {
  platform::File File;
  char Buffer[1 << 16];
  // Lets Unpack tell a disk error from a file that is no tar, as libarchive reports both as a
  // failed open.
  bool ReadFailed = false;
};

// Called by libarchive whenever it wants more input. Returning 0 means the end of the file and -1
// an error; the block handed out lies in Source, so Source must outlive the reader.
la_ssize_t ReadBlock(archive* Archive, void* Data, const void** Block) {
  auto* Source = static_cast<TReadSource*>(Data);
  const std::int64_t Got = Source->File.Read(Source->Buffer, sizeof Source->Buffer);
  if (Got < 0) {
    Source->ReadFailed = true;
    archive_set_error(Archive, EIO, "ошибка чтения");
    return -1;
  }
  *Block = Source->Buffer;
  return static_cast<la_ssize_t>(Got);
}

// An exception must not travel through the frames of a C library, so it is turned into an archive
// error here, which the TBundleWriter call that caused the write then throws as EBundleError.
la_ssize_t WriteBlock(archive* Archive, void* Data, const void* Block, size_t Count) {
  try {
    static_cast<platform::AtomicFileWriter*>(Data)->Write(
        {static_cast<const char*>(Block), Count});
    return static_cast<la_ssize_t>(Count);
  } catch (const std::exception& Error) {
    // The text goes in through "%s" because a path in it may hold a percent sign, which would
    // otherwise be read as a format.
    archive_set_error(Archive, EIO, "%s", Error.what());
    return -1;
  }
}

// These deleters let Fail throw from the middle of reading or writing without leaking libarchive's
// objects.
struct TArchiveFree {
  void operator()(archive* Reader) const { archive_read_free(Reader); }
};
struct TArchiveWriteFree {
  void operator()(archive* Writer) const { archive_write_free(Writer); }
};
struct TEntryFree {
  void operator()(archive_entry* Entry) const { archive_entry_free(Entry); }
};

std::string ArchiveError(archive* Archive) {
  const char* Text = archive_error_string(Archive);
  return Text ? Text : "неизвестная ошибка";
}

// Use it as Header, then Data until exactly the announced size is written, for each member in
// turn, and Commit at the end.
class TBundleWriter {
 public:
  explicit TBundleWriter(const std::string& Out)
      : Out(Out), File(Out), Writer(archive_write_new()) {
    // Pax extensions are written only where the plain tar header cannot hold a value. A last block
    // of 1 byte means that the final block is not padded up to the full block size.
    if (archive_write_set_format_pax_restricted(Writer.get()) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(Writer.get(), 1) != ARCHIVE_OK ||
        archive_write_open(Writer.get(), &File, nullptr, WriteBlock, nullptr) != ARCHIVE_OK)
      Fail(Out + ": " + ArchiveError(Writer.get()));
  }

  void Header(const std::string& Name, std::uint64_t Size) {
    const std::unique_ptr<archive_entry, TEntryFree> Entry(archive_entry_new());
    archive_entry_set_pathname_utf8(Entry.get(), Name.c_str());
    archive_entry_set_filetype(Entry.get(), AE_IFREG);
    archive_entry_set_perm(Entry.get(), 0644);
    // The size stands in the header ahead of the content, so it must be known before the first
    // byte is written. libarchive takes no more content than this for the member.
    archive_entry_set_size(Entry.get(), static_cast<la_int64_t>(Size));
    if (archive_write_header(Writer.get(), Entry.get()) != ARCHIVE_OK)
      Fail(Out + ": " + ArchiveError(Writer.get()));
  }
  void Data(std::string_view Bytes) {
    // A short count is a failure too: it is what comes back when more bytes are passed than the
    // header announced.
    if (archive_write_data(Writer.get(), Bytes.data(), Bytes.size()) !=
        static_cast<la_ssize_t>(Bytes.size()))
      Fail(Out + ": " + ArchiveError(Writer.get()));
  }
  void Commit() {
    // Closing writes the end of the archive through WriteBlock, so it must succeed before the file
    // itself is committed.
    if (archive_write_close(Writer.get()) != ARCHIVE_OK)
      Fail(Out + ": " + ArchiveError(Writer.get()));
    File.Commit();
  }

 private:
  const std::string Out;
  // Must be declared before Writer. Members are destroyed in reverse order, and freeing an archive
  // that is still open may write to this file once more.
  platform::AtomicFileWriter File;
  std::unique_ptr<archive, TArchiveWriteFree> Writer;
};

// The SHA-256 and size of a file, read a block at a time.
TBundleFile DigestOf(const std::string& Path, const std::string& Name) {
  // The size is counted from the same bytes that are digested, so the two always describe one
  // reading of the file. Records stays for the caller to fill in.
  platform::Sha256 Digest;
  TBundleFile File{.Name = Name};
  platform::ReadFileBlocks(Path, [&](std::string_view Block) {
    Digest.Update(Block);
    File.Size += Block.size();
  });
  File.Sha256 = Digest.HexDigest();
  return File;
}

// Unpacks the bundle's members into Folder, checking each name as it comes, and returns the
// manifest's text and what each signature file turned out to be.
struct TUnpacked {
  // Stays empty when the bundle has no manifest member, which is different from an empty manifest;
  // Install refuses the first by name and ParseManifest the second.
  std::optional<std::string> Manifest;
  std::map<std::string, TBundleFile> Files;  // by lower-case name
};

// A member's name and type are checked before any file is made for it. The manifest may stand
// anywhere in the tar and is returned as text, not written to Folder. On failure the files
// unpacked so far stay there, and the caller has to remove them.
TUnpacked Unpack(const std::string& Bundle, const std::string& Folder) {
  auto Source = std::make_unique<TReadSource>(TReadSource{
      .File = [&] {
        auto Opened = platform::File::Open(Bundle, platform::Access::Read, platform::Share::Read);
        if (!Opened) Fail("файл не открывается: " + platform::WhyFileCannotOpen(Bundle));
        return std::move(*Opened);
      }(),
      .Buffer = {}});
  const std::unique_ptr<archive, TArchiveFree> Reader(archive_read_new());
  archive_read_support_format_tar(Reader.get());
  if (archive_read_open(Reader.get(), Source.get(), nullptr, ReadBlock, nullptr) != ARCHIVE_OK) {
    // What was read is no tar, unless the read itself failed.
    if (!Source->ReadFailed) Fail("это не пакет баз (не архив tar)");
    Fail("пакет не прочитан: " + ArchiveError(Reader.get()));
  }
  TUnpacked Unpacked;
  archive_entry* Entry = nullptr;
  for (;;) {
    const int Status = archive_read_next_header(Reader.get(), &Entry);
    if (Status == ARCHIVE_EOF) break;
    // Anything but ARCHIVE_OK ends the unpacking, so a mere warning from libarchive about a member
    // refuses the bundle as well.
    if (Status != ARCHIVE_OK)
      Fail("пакет поврежден или обрезан: " + ArchiveError(Reader.get()));
    const char* Utf8 = archive_entry_pathname_utf8(Entry);
    // A member without a readable name becomes an empty one, which the checks below refuse.
    const std::string Name = Utf8 ? Utf8 : "";
    // A hard link can carry the type of a regular file, so it needs its own test.
    if (archive_entry_filetype(Entry) != AE_IFREG || archive_entry_hardlink(Entry))
      Fail("в пакете не файл: " + Shown(Name) + " (пакет содержит только файлы)");
    const bool IsManifest = Name == ManifestName;
    if (!IsManifest && !IsSignatureFileName(Name))
      Fail("недопустимое имя в пакете: \"" + Shown(Name) +
           "\" (только имена файлов .av без папок)");
    // Names are compared in lower case, because "Main.av" and "main.av" would be one file on a
    // file system that ignores case and the second would replace the first.
    if (IsManifest ? Unpacked.Manifest.has_value() : Unpacked.Files.count(LowerAscii(Name)) > 0)
      Fail("файл " + Name + " встречается в пакете дважды");
    std::string ManifestBytes;
    std::optional<platform::AtomicFileWriter> Out;
    if (!IsManifest) Out.emplace(Join(Folder, Name));
    platform::Sha256 Digest;
    std::uint64_t Size = 0;
    char Buffer[1 << 16];
    for (;;) {
      const la_ssize_t Got = archive_read_data(Reader.get(), Buffer, sizeof Buffer);
      if (Got < 0) Fail("пакет поврежден или обрезан: " + ArchiveError(Reader.get()));
      if (Got == 0) break;
      const std::string_view Piece(Buffer, static_cast<std::size_t>(Got));
      Size += Piece.size();
      if (IsManifest) {
        // Tested on the bytes that really arrive and before they are appended, so the text kept in
        // memory never grows past the limit.
        if (Size > MaxManifestSize) Fail("манифест пакета больше 1 МБ");
        ManifestBytes += Piece;
      } else {
        Digest.Update(Piece);
        Out->Write(Piece);
      }
    }
    if (IsManifest) {
      Unpacked.Manifest = std::move(ManifestBytes);
      continue;
    }
    Out->Commit();
    const auto Records = WholeRecords(Size);
    Unpacked.Files[LowerAscii(Name)] =
        TBundleFile{Name, Size, Records.value_or(0), Digest.HexDigest()};
    if (!Records)
      Fail("файл " + Name + " не является файлом сигнатур: его размер " + std::to_string(Size) +
           " не кратен размеру записи (312 байт)");
  }
  return Unpacked;
}

// Every file the manifest names is in the bundle as it says, and no other.
void CheckAgainst(const TManifest& Manifest, const std::map<std::string, TBundleFile>& Files) {
  std::uint64_t Records = 0;
  for (const TBundleFile& Named : Manifest.Files) {
    // Found by the lower-case key but then compared as spelled: a manifest that says "Main.av"
    // does not match a member "main.av".
    const auto Found = Files.find(LowerAscii(Named.Name));
    if (Found == Files.end() || Found->second.Name != Named.Name)
      Fail("в пакете нет файла " + Named.Name + ", названного в манифесте");
    const TBundleFile& Got = Found->second;
    if (Got.Size != Named.Size)
      Fail("размер файла " + Named.Name + " " + std::to_string(Got.Size) +
           " байт, а в манифесте " + std::to_string(Named.Size));
    if (Got.Sha256 != Named.Sha256)
      Fail("SHA-256 файла " + Named.Name + " не совпадает с манифестом (файл поврежден или "
           "подменен)");
    if (Got.Records != Named.Records)
      Fail("в файле " + Named.Name + " записей " + std::to_string(Got.Records) +
           ", а в манифесте " + std::to_string(Named.Records));
    Records += Got.Records;
  }
  // Every named file was found above and ParseManifest lets no name occur twice, so a larger map
  // means a file the manifest leaves out. The loop only finds which one to report.
  if (Files.size() > Manifest.Files.size()) {
    for (const auto& [Key, Got] : Files)
      if (std::none_of(Manifest.Files.begin(), Manifest.Files.end(),
                       [&](const TBundleFile& Named) { return Named.Name == Got.Name; }))
        Fail("в пакете есть файл " + Got.Name + ", которого нет в манифесте");
  }
  // Catches a total in the manifest's head that disagrees with its own file lines.
  if (Records != Manifest.Records)
    Fail("в манифесте всего записей " + std::to_string(Manifest.Records) + ", а в файлах " +
         std::to_string(Records));
}

// No manifest gives an empty result; one that cannot be read or parsed throws. Every standard
// exception leaves as EBundleError, the one type the callers catch.
std::optional<TManifest> ManifestIn(const std::string& Folder) {
  const std::string Path = Join(Folder, ManifestName);
  if (!platform::FileExists(Path)) return {};
  try {
    return ParseManifest(platform::ReadWholeFile(Path));
  } catch (const EBundleError& Error) {
    Fail(Path + ": " + Error.what());
  } catch (const std::exception& Error) {
    Fail(Error.what());
  }
}

// The ".av" files of Dir in load order, each with its name; a file in a subfolder is refused.
std::vector<std::pair<std::string, std::string>> SignatureFilesIn(const std::string& Dir) {
  const std::string Folder = platform::WithTrailingDelim(Dir);
  std::vector<std::pair<std::string, std::string>> Files;
  ForEachSignatureFile(Folder, [&](const std::string& Path) {
    // Folder ends in a separator, so cutting its length off leaves a bare name. Any separator
    // still in it means the file lies deeper.
    const std::string Name = Path.substr(Folder.size());
    if (Name.find_first_of(platform::FolderSeparators) != std::string::npos)
      Fail("файл " + Path + " лежит во вложенной папке: пакет берет только файлы .av самой "
           "папки");
    Files.emplace_back(Path, Name);
  });
  return Files;
}

}  // namespace

// ParseManifest reads this back by position, so the order of the first four lines and of the
// fields in a file line must change in both together. The name comes last because it may hold
// spaces.
std::string ManifestText(const TManifest& Manifest) {
  std::string Text = std::string(FormatLine) + "\nversion=" + Manifest.Version +
                     "\ndate=" + Manifest.Date + "\nrecords=" + std::to_string(Manifest.Records) +
                     "\n";
  for (const TBundleFile& File : Manifest.Files)
    Text += "file=" + File.Sha256 + " " + std::to_string(File.Size) + " " +
            std::to_string(File.Records) + " " + File.Name + "\n";
  return Text;
}

TManifest ParseManifest(std::string_view Text) {
  const std::vector<std::string> Lines = platform::SplitLines(Text);
  if (Lines.empty() || Lines[0] != FormatLine)
    Fail("это не манифест пакета баз (первая строка не \"" + std::string(FormatLine) + "\")");
  TManifest Manifest;
  const char* const Keys[] = {"version=", "date=", "records="};
  for (std::size_t Index = 1; Index < Lines.size(); ++Index) {
    const std::string& Line = Lines[Index];
    const std::string Where = "манифест, строка " + std::to_string(Index + 1) + ": ";
    if (Index <= 3) {
      const std::string Key = Keys[Index - 1];
      if (!Line.starts_with(Key)) Fail(Where + "ожидается " + Key.substr(0, Key.size() - 1));
      const std::string Value = Line.substr(Key.size());
      if (Index == 1) {
        if (const std::string Problem = VersionProblem(Value); !Problem.empty())
          Fail(Where + Problem);
        Manifest.Version = Value;
      } else if (Index == 2) {
        if (Value.empty() || std::any_of(Value.begin(), Value.end(), IsControl))
          Fail(Where + "неверная дата");
        Manifest.Date = Value;
      } else {
        const auto Records = Number(Value);
        if (!Records) Fail(Where + "число записей не число");
        Manifest.Records = *Records;
      }
      continue;
    }
    const auto File = Line.starts_with("file=") ? ParseFileLine(Line.substr(5)) : std::nullopt;
    if (!File) Fail(Where + "ожидается file=SHA256 РАЗМЕР ЗАПИСЕЙ ИМЯ");
    if (!IsSignatureFileName(File->Name))
      Fail(Where + "недопустимое имя файла \"" + Shown(File->Name) +
           "\" (только имена файлов .av без папок)");
    for (const TBundleFile& Before : Manifest.Files)
      if (LowerAscii(Before.Name) == LowerAscii(File->Name))
        Fail(Where + "файл " + File->Name + " назван дважды");
    Manifest.Files.push_back(*File);
  }
  // The loop checks only the lines that exist: a text that stops after "version=" raises no error
  // there and is caught here.
  if (Lines.size() < 4) Fail("манифест обрезан: нет версии, даты или числа записей");
  if (Manifest.Files.empty()) Fail("в манифесте нет ни одного файла");
  return Manifest;
}

std::string VersionProblem(const std::string& Version) {
  if (Version.empty()) return "версия пуста";
  // The manifest is read line by line, so a line break in the version would start a new line and
  // spoil every line after it.
  if (std::any_of(Version.begin(), Version.end(), IsControl))
    return "версия содержит перевод строки или управляющий символ";
  // Counts bytes, not letters: a Cyrillic letter takes two in UTF-8, so 100 of them reach the
  // limit.
  if (Version.size() > MaxVersionLength) return "версия длиннее 200 байт";
  return {};
}

std::string DateNow() {
  using namespace std::chrono;
  // Rounded down to the minute first, then split into day and remainder. 1500 minutes past the
  // clock's epoch give day 1 and 60 minutes, shown as 01:00.
  const auto Now = floor<minutes>(system_clock::now());
  const auto Day = floor<days>(Now);
  const year_month_day Date{Day};
  const hh_mm_ss Time{Now - Day};
  char Text[32];
  std::snprintf(Text, sizeof Text, "%04d-%02u-%02u %02d:%02d UTC", static_cast<int>(Date.year()),
                static_cast<unsigned>(Date.month()), static_cast<unsigned>(Date.day()),
                static_cast<int>(Time.hours().count()), static_cast<int>(Time.minutes().count()));
  return Text;
}

// Reads each file twice: once to fill the manifest, which goes out first, and once to copy it. The
// output file is opened only after the whole folder has passed the first reading.
TManifest MakeBundle(const std::string& Out, const std::string& Dir, const std::string& Version,
                     const std::string& Date) {
  if (const std::string Problem = VersionProblem(Version); !Problem.empty()) Fail(Problem);
  if (!platform::DirectoryExists(Dir)) Fail("папка " + Dir + " не существует");
  TManifest Manifest{.Version = Version, .Date = Date};
  std::vector<std::string> Paths;
  try {
    for (const auto& [Path, Name] : SignatureFilesIn(Dir)) {
      TBundleFile File = DigestOf(Path, Name);
      const auto Records = WholeRecords(File.Size);
      if (!Records)
        Fail("файл " + Path + " не является файлом сигнатур: его размер не кратен размеру "
             "записи (312 байт)");
      File.Records = *Records;
      Manifest.Records += File.Records;
      Manifest.Files.push_back(File);
      Paths.push_back(Path);
    }
    if (Manifest.Files.empty()) Fail("в папке " + Dir + " нет файлов .av");
    TBundleWriter Writer(Out);
    const std::string Text = ManifestText(Manifest);
    Writer.Header(ManifestName, Text.size());
    Writer.Data(Text);
    // Paths and Manifest.Files were filled side by side, so one index serves both.
    for (std::size_t Index = 0; Index < Paths.size(); ++Index) {
      const TBundleFile& File = Manifest.Files[Index];
      Writer.Header(File.Name, File.Size);
      platform::Sha256 Digest;
      std::uint64_t Size = 0;
      platform::ReadFileBlocks(Paths[Index], [&](std::string_view Block) {
        Size += Block.size();
        // A file that has grown must not be written past its announced size, but counting goes on
        // so that the test below fails. One that was 624 bytes and is now 936 ends with Size 936.
        if (Size > File.Size) return;
        Digest.Update(Block);
        Writer.Data(Block);
      });
      // A file that shrank or grew differs in size, and one altered in place differs in digest.
      // The throw comes before Writer.Commit.
      if (Size != File.Size || Digest.HexDigest() != File.Sha256)
        Fail("файл " + Paths[Index] + " изменился, пока записывался пакет");
    }
    Writer.Commit();
  } catch (const EBundleError&) {
    throw;
  } catch (const std::exception& Error) {
    Fail(Error.what());
  }
  return Manifest;
}

std::string VersionNoteName(const std::string& SignatureFile) { return SignatureFile + ".version"; }

// Only the first line counts. An absent note, an empty one and one whose first line is blank all
// mean that no version is noted.
std::optional<std::string> ReadVersionNote(const std::string& SignatureFile) {
  const std::string Note = VersionNoteName(SignatureFile);
  if (!platform::FileExists(Note)) return {};
  const std::vector<std::string> Lines = platform::SplitLines(platform::ReadWholeFile(Note));
  if (Lines.empty() || Lines[0].empty()) return {};
  return Lines[0];
}

// An empty text removes the note instead of leaving an empty file, and it is no error if there was
// none.
void WriteVersionNote(const std::string& SignatureFile, const std::string& Text) {
  const std::string Note = VersionNoteName(SignatureFile);
  if (Text.empty()) {
    if (!platform::FileExists(Note)) return;
    if (const auto Failure = platform::RemoveFile(Note))
      Fail("не удалось удалить " + Note + ": " + Failure->Words);
    return;
  }
  platform::WriteFileAtomically(Note, Text + "\n");
}

// Joins the notes in the order the files are visited. Files without a note add nothing and equal
// notes are repeated: two files noted "7" give "7, 7".
std::string NotedVersion(const std::string& Dir) {
  std::string Version;
  ForEachSignatureFile(platform::WithTrailingDelim(Dir), [&](const std::string& Path) {
    if (const auto Note = ReadVersionNote(Path))
      Version += (Version.empty() ? "" : ", ") + *Note;
  });
  return Version;
}

// ---------------------------------------------------------------------------------------------

TSignatureFolder::TSignatureFolder(const std::string& DataBaseDir)
    : Current(WithoutTrailingDelim(DataBaseDir)),
      Staging(Current + ".new"),
      Kept(Current + ".previous"),
      Outgoing(Current + ".old"),
      Returning(Current + ".rollback"),
      LockFile(Current + ".lock") {}

TSignatureFolder TSignatureFolder::ProgramFolder() {
  return TSignatureFolder(platform::ProgramDir() + "DataBases");
}

void TSignatureFolder::Step(TChangeStep Next) const {
  // The hook runs before the step it names. If it throws, that counts as a failure of the step and
  // is undone like one, except at Discard, where the new set is already in place.
  if (StepHook) StepHook(Next);
}

bool TSignatureFolder::HasPrevious() const { return platform::DirectoryExists(Kept); }

std::optional<TManifest> TSignatureFolder::Installed() const { return ManifestIn(Current); }

std::optional<TManifest> TSignatureFolder::Previous() const { return ManifestIn(Kept); }

platform::FileLock TSignatureFolder::LockForChange() const {
  // The lock file lies beside D, in the folder a change makes D in.
  const std::string Parent =
      Current.substr(0, Current.size() - platform::ExtractFileName(Current).size());
  // A relative name such as "DataBases" leaves no parent part, so there is no folder to make.
  if (!Parent.empty()) MakeFolder(Parent);
  try {
    return platform::FileLock(LockFile, platform::FileLock::Mode::Exclusive);
  } catch (const platform::FileError& Error) {
    Fail("не удалось закрыть набор баз от других программ (" + LockFile + "): " +
         Error.Problem().Words);
  }
}

// Current and Kept are the normal state at rest; the other three folders exist only during a
// change or after one that did not finish.
bool TSignatureFolder::CutShort() const {
  return Exists(Staging) || Exists(Returning) || Exists(Outgoing);
}

void TSignatureFolder::Recover() {
  const platform::FileLock Lock = LockForChange();
  // RecoverLocked takes no lock itself, so that Install and RollBack can call it under the one
  // they already hold.
  RecoverLocked();
}

// Needs the exclusive lock. Each rename is done only if its source is there and its target is
// free, so a recovery that is itself cut short can be run again.
void TSignatureFolder::RecoverLocked() {
  // A roll-back before its commit: the previous set goes back to where it was.
  if (Exists(Returning)) {
    // If Current is missing, Kept holds the set that was in use and not the previous one. It must
    // go back first, which frees the name Kept for Returning.
    if (!Exists(Current) && Exists(Kept)) Rename(Kept, Current);
    if (!Exists(Kept)) Rename(Returning, Kept);
  }
  // An install before its commit: the old set goes back, the new one away.
  if (Exists(Staging)) {
    // Same order as above: after the second rename of an install, Kept is the set in use and
    // Outgoing the one before it, so Kept moves out before Outgoing moves in.
    if (!Exists(Current) && Exists(Kept)) Rename(Kept, Current);
    if (Exists(Outgoing) && !Exists(Kept)) Rename(Outgoing, Kept);
    // Removed last, because its presence marks the install as not committed. Were it gone first
    // and the recovery interrupted, the next run would delete Outgoing instead of putting it back.
    RemoveTree(Staging);
  }
  // An install after its commit: the set before the previous one goes.
  if (Exists(Outgoing)) RemoveTree(Outgoing);
}

// Runs the renames of a change. A failure among them is undone by the same rules as a crash at
// that point, and the original exception goes on to the caller.
void TSignatureFolder::Commit(const std::function<void()>& Renames) {
  try {
    Renames();
  } catch (...) {
    try {
      RecoverLocked();
    } catch (const EBundleError&) {
      // The first failure is the one to tell; the next change recovers again.
    }
    throw;
  }
}

// Whatever can be wrong with the bundle shows while only Staging is touched; the set in use is not
// moved until the check against the manifest has passed.
TManifest TSignatureFolder::Install(const std::string& Bundle) {
  const platform::FileLock Lock = LockForChange();
  // Clears what an earlier change left, so that unpacking starts without old files and the name
  // Outgoing is free for the renames.
  RecoverLocked();
  // What a failed unpack left is removed now, or by the next change's Recover.
  const auto DiscardStaging = [&] {
    try {
      RemoveTree(Staging);
    } catch (const EBundleError&) {
    }
  };
  TManifest Manifest;
  try {
    Step(TChangeStep::Unpack);
    MakeFolder(Staging);
    const TUnpacked Unpacked = Unpack(Bundle, Staging);
    Step(TChangeStep::Verify);
    if (!Unpacked.Manifest) Fail("это не пакет баз: в нем нет манифеста");
    Manifest = ParseManifest(*Unpacked.Manifest);
    CheckAgainst(Manifest, Unpacked.Files);
    // Stored exactly as it came and only after the checks, so a manifest in Staging means that its
    // files matched it. Installed later reads this copy.
    platform::WriteFileAtomically(Join(Staging, ManifestName), *Unpacked.Manifest);
  } catch (const EBundleError&) {
    DiscardStaging();
    throw;
  } catch (const std::exception& Error) {
    DiscardStaging();
    Fail(Error.what());
  } catch (...) {
    DiscardStaging();
    throw;
  }
  Commit([&] {
    Step(TChangeStep::SetAsidePrevious);
    if (Exists(Kept)) Rename(Kept, Outgoing);
    // Recover counts on the set in use being put aside before the new one comes.
    if (!Exists(Current)) MakeFolder(Current);
    Step(TChangeStep::SetAsideCurrent);
    Rename(Current, Kept);
    Step(TChangeStep::PutInPlace);
    // The install takes effect with this rename. Once Staging is gone, RecoverLocked keeps the new
    // set and merely deletes Outgoing.
    Rename(Staging, Current);
  });
  Step(TChangeStep::Discard);
  // A failure here undoes nothing: the new set stays in use, and the next recovery removes the
  // leftover folder.
  if (Exists(Outgoing)) RemoveTree(Outgoing);
  return Manifest;
}

// Exchanges the set in use with the previous one, so a second roll-back restores the first state.
// Both names are taken, so the exchange goes through the third name, Returning.
void TSignatureFolder::RollBack() {
  const platform::FileLock Lock = LockForChange();
  RecoverLocked();
  // Asked only after the recovery, which may just have put the previous set back under this name.
  if (!HasPrevious()) Fail("прежнего набора баз нет (папки " + Kept + "): возвращать нечего");
  Commit([&] {
    Step(TChangeStep::SetAsidePrevious);
    Rename(Kept, Returning);
    if (!Exists(Current)) MakeFolder(Current);
    Step(TChangeStep::SetAsideCurrent);
    Rename(Current, Kept);
    Step(TChangeStep::PutInPlace);
    // After this rename no extra folder is left, so unlike an install there is nothing to discard.
    Rename(Returning, Current);
  });
}

// The lock returned is for the caller to hold while it loads, which keeps changes out meanwhile.
// Without a value the load goes ahead unlocked.
std::optional<platform::FileLock> RecoverBeforeLoad(const std::string& DataBaseDir) {
  using enum platform::FileLock::Mode;
  TSignatureFolder Folder(DataBaseDir);
  const auto Recover = [&] {
    try {
      Folder.RecoverLocked();
    } catch (const EBundleError&) {
      // The folders stay as they are; the next install or roll-back tells why.
    }
  };
  std::optional<platform::FileLock> Lock;
  try {
    // Shared, so that loaders do not wait for each other: no change runs while it is held, so
    // what a change leaves beside D now was left by one cut short.
    Lock.emplace(Folder.LockFile, Shared);
    if (!Folder.CutShort()) return Lock;
    // The shared hold is given up before the exclusive one is asked for: two loaders that both
    // kept theirs would wait for each other for ever. Another program may act in between, which is
    // harmless as RecoverLocked looks at the folders afresh.
    Lock.reset();
    Lock.emplace(Folder.LockFile, Exclusive);
  } catch (const platform::FileError&) {
    // A folder the user may not write: no change of the set can be under way from here.
    Recover();
    return std::nullopt;
  }
  Recover();
  Lock->Share();
  return Lock;
}

// Gives an empty line when the folder has no manifest, as with a set that did not come from a
// bundle.
std::string BundleVersionLine(const std::string& DataBaseDir) {
  const std::string Line = "Версия баз сигнатур: ";
  std::optional<TManifest> Manifest;
  try {
    Manifest = TSignatureFolder(DataBaseDir).Installed();
  } catch (const EBundleError&) {
    return Line + "неизвестна (манифест поврежден)";
  }
  if (!Manifest) return {};
  // Sets of name and size, so the order of files does not matter. Contents are not read, and a
  // file whose size cannot be had counts as 0 bytes.
  std::set<std::pair<std::string, std::uint64_t>> Named, Found;
  for (const TBundleFile& File : Manifest->Files) Named.emplace(File.Name, File.Size);
  try {
    for (const auto& [Path, Name] : SignatureFilesIn(DataBaseDir))
      Found.emplace(Name, platform::FileSizeOf(Path).value_or(0));
  } catch (const EBundleError&) {
    // ParseManifest accepts no manifest without files, so Named is never empty and the cleared set
    // always differs from it.
    Found.clear();  // a file in a subfolder: the set is not the bundle's
  }
  const std::string Text = Line + Manifest->Version + " от " + Manifest->Date;
  return Named == Found ? Text : Text + " (файлы баз изменены после установки)";
}

}  // namespace fq::bundle
