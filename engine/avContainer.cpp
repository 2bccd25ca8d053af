#include "avContainer.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "avMail.h"
#include "avReport.h"
#include "avSignatures.h"

namespace fq {
namespace {

using TBytes = std::span<const unsigned char>;

bool StartsWith(TBytes Head, std::string_view Magic, std::size_t At = 0) {
  return Head.size() >= At + Magic.size() &&
         std::memcmp(Head.data() + At, Magic.data(), Magic.size()) == 0;
}

bool Contains(TBytes Head, std::string_view Magic) {
  const auto* Begin = reinterpret_cast<const char*>(Head.data());
  return std::string_view(Begin, Head.size()).find(Magic) != std::string_view::npos;
}

// A tar header without the "ustar" magic (the old format) is known by its checksum: the sum of
// its 512 bytes with the checksum field read as spaces.
bool IsOldTarHeader(TBytes Head) {
  if (Head.size() < 512 || Head[0] == 0) return false;
  unsigned Stored = 0;
  bool Digits = false;
  for (std::size_t K = 148; K < 156 && Head[K] != 0 && Head[K] != ' '; ++K) {
    if (Head[K] < '0' || Head[K] > '7') return false;
    Stored = Stored * 8 + unsigned(Head[K] - '0');
    Digits = true;
  }
  if (!Digits) return false;
  unsigned Sum = 0;
  for (std::size_t K = 0; K < 512; ++K) Sum += (K >= 148 && K < 156) ? ' ' : Head[K];
  return Sum == Stored;
}

// Magic numbers of the archive formats and compressed streams libarchive reads.
constexpr std::string_view ArchiveMagics[] = {
    {"PK\x03\x04", 4}, {"PK\x05\x06", 4}, {"PK\x07\x08", 4},  // ZIP
    {"7z\xBC\xAF\x27\x1C", 6},                                // 7-Zip
    {"Rar!\x1A\x07", 6},                                      // RAR 4 and 5
    {"MSCF\0\0\0\0", 8},                                      // cabinet
    {"!<arch>\n", 8},                                         // ar
    {"070707", 6}, {"070701", 6}, {"070702", 6},              // cpio, text headers
    {"\xC7\x71", 2}, {"\x71\xC7", 2},                         // cpio, binary headers
    {"\x1F\x8B", 2},                                          // gzip
    {"BZh", 3},                                               // bzip2
    {"\xFD" "7zXZ\0", 6},                                     // xz
    {"\x5D\0\0", 3},                                          // lzma
    {"\x28\xB5\x2F\xFD", 4},                                  // zstd
    {"\x04\x22\x4D\x18", 4}, {"\x02\x21\x4C\x18", 4},         // lz4, and its legacy frames
    {"\x1F\x9D", 2},                                          // compress
    {"LZIP", 4},                                              // lzip
    {"xar!", 4},                                              // xar
};

}  // namespace

std::optional<std::uint64_t> ParseLimitNumber(const std::string& Text) {
  std::uint64_t Number = 0;
  if (Text.empty() || Text.size() > 12) return std::nullopt;
  for (char Digit : Text) {
    if (Digit < '0' || Digit > '9') return std::nullopt;
    Number = Number * 10 + std::uint64_t(Digit - '0');
  }
  if (Number == 0) return std::nullopt;
  return Number;
}

TContainerKind RecogniseContainer(TBytes Head) {
  for (std::string_view Magic : ArchiveMagics)
    if (StartsWith(Head, Magic)) return TContainerKind::Archive;
  if (StartsWith(Head, "ustar", 257) || IsOldTarHeader(Head)) return TContainerKind::Archive;
  if (StartsWith(Head, "CD001", 32769)) return TContainerKind::Archive;  // ISO 9660
  if (StartsWith(Head, "MZ")) {
    // A self-extracting 7-Zip, RAR or cabinet archive stands near the program's start; a ZIP's
    // directory is at its end.
    const bool ArchiveInside = Contains(Head, {"7z\xBC\xAF\x27\x1C", 6}) ||
                               Contains(Head, "Rar!\x1A\x07") ||
                               Contains(Head, {"MSCF\0\0\0\0", 8});
    return ArchiveInside ? TContainerKind::Archive : TContainerKind::Executable;
  }
  const std::string_view Text(reinterpret_cast<const char*>(Head.data()), Head.size());
  if (LooksLikeMail(Text.substr(0, 16 * 1024))) return TContainerKind::Mail;
  return TContainerKind::None;
}

namespace {

constexpr std::size_t InputBlock = 64 * 1024;
// Below this many bytes unpacked the ratio is not judged: small files compress well.
constexpr std::uint64_t RatioFloor = 16 * TContainerLimits::MiB;

// Where libarchive reads a container from: the file on disk, or a member held in memory.
class TArchiveInput {
 public:
  virtual ~TArchiveInput() = default;
  virtual la_ssize_t Read(const void** Block) = 0;
  virtual la_int64_t Seek(la_int64_t Offset, int Whence) = 0;
  std::uint64_t Served = 0;  // bytes handed to libarchive, for the compression ratio
};

class TFileInput final : public TArchiveInput {
 public:
  explicit TFileInput(platform::File& File) : File(File), Block(InputBlock) {}
  la_ssize_t Read(const void** Out) override {
    const std::int64_t Got = File.Read(Block.data(), Block.size());
    *Out = Block.data();
    if (Got > 0) Served += static_cast<std::uint64_t>(Got);
    return static_cast<la_ssize_t>(Got);
  }
  la_int64_t Seek(la_int64_t Offset, int Whence) override {
    std::optional<std::uint64_t> Base = 0;
    if (Whence == SEEK_CUR) Base = File.Position();
    if (Whence == SEEK_END) Base = File.Size();
    if (!Base || (Offset < 0 && std::uint64_t(-Offset) > *Base)) return ARCHIVE_FATAL;
    const std::uint64_t To = *Base + static_cast<std::uint64_t>(Offset);
    return File.Seek(To) ? static_cast<la_int64_t>(To) : ARCHIVE_FATAL;
  }

 private:
  platform::File& File;
  std::vector<unsigned char> Block;
};

class TMemoryInput final : public TArchiveInput {
 public:
  explicit TMemoryInput(std::string_view Bytes) : Bytes(Bytes) {}
  la_ssize_t Read(const void** Out) override {
    const std::size_t Count = std::min(InputBlock, Bytes.size() - Position);
    *Out = Bytes.data() + Position;
    Position += Count;
    Served += Count;
    return static_cast<la_ssize_t>(Count);
  }
  la_int64_t Seek(la_int64_t Offset, int Whence) override {
    const auto Base = static_cast<la_int64_t>(Whence == SEEK_CUR   ? Position
                                              : Whence == SEEK_END ? Bytes.size()
                                                                   : 0);
    const la_int64_t To = Base + Offset;
    if (To < 0 || To > static_cast<la_int64_t>(Bytes.size())) return ARCHIVE_FATAL;
    Position = static_cast<std::size_t>(To);
    return To;
  }

 private:
  std::string_view Bytes;
  std::size_t Position = 0;
};

la_ssize_t ReadCallback(archive*, void* Input, const void** Block) {
  return static_cast<TArchiveInput*>(Input)->Read(Block);
}
la_int64_t SeekCallback(archive*, void* Input, la_int64_t Offset, int Whence) {
  return static_cast<TArchiveInput*>(Input)->Seek(Offset, Whence);
}

struct TArchiveCloser {
  void operator()(archive* Reader) const { archive_read_free(Reader); }
};
using TArchive = std::unique_ptr<archive, TArchiveCloser>;

// Opens a reader of every format libarchive has over Input, through the compressions it
// decodes itself (never one it would hand to an outside program); nothing when the bytes are no
// archive it knows. A stream that only the raw format takes without any filter is no container.
TArchive OpenArchive(TArchiveInput& Input) {
  TArchive Reader(archive_read_new());
  if (!Reader) return nullptr;
  for (int (*Filter)(archive*) :
       {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
        archive_read_support_filter_xz, archive_read_support_filter_lzma,
        archive_read_support_filter_lzip, archive_read_support_filter_zstd,
        archive_read_support_filter_lz4, archive_read_support_filter_compress,
        archive_read_support_filter_rpm})
    Filter(Reader.get());
  archive_read_support_format_all(Reader.get());
  archive_read_support_format_raw(Reader.get());
  archive_read_set_read_callback(Reader.get(), ReadCallback);
  archive_read_set_seek_callback(Reader.get(), SeekCallback);
  archive_read_set_callback_data(Reader.get(), &Input);
  if (archive_read_open1(Reader.get()) != ARCHIVE_OK) return nullptr;
  return Reader;
}

bool IsBareStream(archive* Reader) {
  return archive_format(Reader) == ARCHIVE_FORMAT_RAW && archive_filter_count(Reader) <= 1;
}

// A compressed single stream has one member with no name of its own: it is named after the
// container without its compression suffix.
std::string StreamMemberName(const std::string& ContainerName) {
  const std::string::size_type Slash = ContainerName.find_last_of("/\\");
  std::string Name = Slash == std::string::npos ? ContainerName : ContainerName.substr(Slash + 1);
  const std::string::size_type Dot = Name.rfind('.');
  if (Dot != std::string::npos && Dot > 0) {
    Name.erase(Dot);
  }
  return Name.empty() ? "data" : Name;
}

std::string MiBText(std::uint64_t Bytes) {
  return std::to_string(Bytes / TContainerLimits::MiB) + " МБ";
}

std::string Joined(const std::string& Prefix, const std::string& Name) {
  return Prefix.empty() ? Name : Prefix + "/" + Name;
}

std::string DepthReason(const TContainerLimits& Limits, const std::string& Path) {
  return "превышена глубина вложенности (" + std::to_string(Limits.MaxDepth) + "): " + Path;
}
std::string MemberSizeReason(const TContainerLimits& Limits) {
  return "файл больше предела (" + MiBText(Limits.MaxMemberBytes) + ")";
}
std::string UnpackedReason(const TContainerLimits& Limits) {
  return "превышен объем распаковки (" + MiBText(Limits.MaxBytes) + ")";
}
std::string Where(const std::string& Prefix) { return Prefix.empty() ? "" : ": " + Prefix; }

// A member's bytes for the matcher, and for the next level when the member is a container.
class TMemberBytes : public TByteSource {
 public:
  // From the head on, the bytes are kept: the member is opened next.
  virtual void KeepFrom(TBytes Head) = 0;
  // The member's whole bytes once kept; nothing when a limit or a failed read cut them.
  virtual std::optional<std::string_view> Whole() = 0;
};

// A member already in memory (a decoded mail part, a member of a nested container).
class TMemoryMember final : public TMemberBytes {
 public:
  explicit TMemoryMember(std::string_view Bytes) : Source(Bytes), Bytes(Bytes) {}
  std::optional<std::uint64_t> Size() const override { return Source.Size(); }
  std::size_t ReadUpTo(void* Buffer, std::size_t Count) override {
    return Source.ReadUpTo(Buffer, Count);
  }
  void KeepFrom(TBytes) override {}
  std::optional<std::string_view> Whole() override { return Bytes; }

 private:
  TMemorySource Source;
  std::string_view Bytes;
};

// One file's container walk: the limits, the bytes unpacked so far at every depth, the first
// detection and the first reason a part could not be checked.
class TContainerWalk {
 public:
  TContainerWalk(const TSignatureSet& Signatures, const TContainerLimits& Limits)
      : Signatures(Signatures), Limits(Limits) {}

  // The members of an archive read from Input; ContainerName names a bare stream's member.
  void WalkArchive(TArchiveInput& Input, const std::string& Prefix,
                   const std::string& ContainerName, unsigned Depth);
  // The parts of a mail.
  void WalkMail(std::string_view Text, const std::string& Prefix, unsigned Depth);

  bool Done() const { return Verdict.RecordIndex >= 0 || OutOfBytes; }
  TMemberVerdict Result() && { return std::move(Verdict); }

  void Skip(std::string Reason) {
    if (Verdict.SkipReason.empty()) Verdict.SkipReason = std::move(Reason);
  }

 private:
  class TArchiveMember;
  // Matches one member's bytes, then opens it in turn when it is a container.
  void CheckMember(TMemberBytes& Source, const std::string& Path, unsigned Depth);

  const TSignatureSet& Signatures;
  const TContainerLimits& Limits;
  std::uint64_t Unpacked = 0;
  bool OutOfBytes = false;  // the file's unpacked bytes reached their limit: nothing more is read
  TMemberVerdict Verdict;
};

// A member's bytes as libarchive unpacks them, counted against the limits.
class TContainerWalk::TArchiveMember final : public TMemberBytes {
 public:
  TArchiveMember(TContainerWalk& Walk, archive* Reader, const TArchiveInput& Input,
                 std::optional<std::uint64_t> Declared, std::uint64_t UnpackedBefore)
      : Walk(Walk), Reader(Reader), Input(Input), Declared(Declared),
        UnpackedBefore(UnpackedBefore) {}

  std::optional<std::uint64_t> Size() const override { return Declared; }
  std::size_t ReadUpTo(void* Buffer, std::size_t Count) override {
    auto* Out = static_cast<char*>(Buffer);
    std::size_t Done = 0;
    while (Done < Count && !Stopped && Status >= ARCHIVE_WARN) {
      const la_ssize_t Got = archive_read_data(Reader, Out + Done, Count - Done);
      if (Got == 0) break;
      if (Got < 0) {
        Status = static_cast<int>(Got);
        break;
      }
      Done += static_cast<std::size_t>(Got);
      Account(static_cast<std::uint64_t>(Got));
    }
    if (Keep) Kept.append(Out, Done);
    return Done;
  }
  void KeepFrom(TBytes Head) override {
    Keep = true;
    Kept.assign(reinterpret_cast<const char*>(Head.data()), Head.size());
  }
  std::optional<std::string_view> Whole() override {
    std::array<char, 64 * 1024> Block;
    while (ReadUpTo(Block.data(), Block.size()) == Block.size()) {
    }
    if (Failed() || !LimitReason.empty()) return std::nullopt;
    return Kept;
  }

  bool Failed() const { return Status < ARCHIVE_WARN; }
  bool FailedFatally() const { return Status == ARCHIVE_FATAL; }
  std::string LimitReason;  // set when a limit stopped the reading

 private:
  void Account(std::uint64_t Got) {
    Member += Got;
    Walk.Unpacked += Got;
    const TContainerLimits& Limits = Walk.Limits;
    const std::uint64_t FromThisLevel = Walk.Unpacked - UnpackedBefore;
    if (Member > Limits.MaxMemberBytes) {
      Stop(MemberSizeReason(Limits));
    } else if (Walk.Unpacked > Limits.MaxBytes) {
      Walk.OutOfBytes = true;
      Stop(UnpackedReason(Limits));
    } else if (FromThisLevel > RatioFloor &&
               FromThisLevel / std::max<std::uint64_t>(Input.Served, 1) > Limits.MaxRatio) {
      Walk.OutOfBytes = true;
      Stop("степень сжатия выше предела (" + std::to_string(Limits.MaxRatio) + ":1)");
    }
  }
  void Stop(std::string Reason) {
    Stopped = true;
    LimitReason = std::move(Reason);
  }

  TContainerWalk& Walk;
  archive* Reader;
  const TArchiveInput& Input;
  std::optional<std::uint64_t> Declared;
  std::uint64_t UnpackedBefore;  // the file's unpacked bytes when this container was opened
  std::uint64_t Member = 0;
  bool Stopped = false;
  int Status = ARCHIVE_OK;
  bool Keep = false;
  std::string Kept;
};

void TContainerWalk::WalkArchive(TArchiveInput& Input, const std::string& Prefix,
                                 const std::string& ContainerName, unsigned Depth) {
  TArchive Reader = OpenArchive(Input);
  if (!Reader) {
    Skip("формат архива не поддерживается или архив поврежден" + Where(Prefix));
    return;
  }
  if (IsBareStream(Reader.get())) return;  // no container after all
  const std::uint64_t UnpackedBefore = Unpacked;
  std::uint64_t Members = 0;
  archive_entry* Entry = nullptr;
  while (!Done()) {
    const int Status = archive_read_next_header(Reader.get(), &Entry);
    if (Status == ARCHIVE_EOF) break;
    if (Status < ARCHIVE_WARN) {
      Skip("архив поврежден или обрезан" + Where(Prefix));
      if (Status == ARCHIVE_FATAL) break;
      continue;
    }
    if (++Members > Limits.MaxMembers) {
      Skip("в архиве больше " + std::to_string(Limits.MaxMembers) + " файлов" + Where(Prefix));
      break;
    }
    const auto Type = archive_entry_filetype(Entry);
    if (Type != 0 && Type != AE_IFREG) continue;
    const char* Name = archive_entry_pathname_utf8(Entry);
    if (!Name) Name = archive_entry_pathname(Entry);
    const std::string Path =
        Joined(Prefix, archive_format(Reader.get()) == ARCHIVE_FORMAT_RAW
                           ? StreamMemberName(ContainerName)
                           : std::string(Name ? Name : "?"));
    if (archive_entry_is_data_encrypted(Entry)) {
      Skip("файл зашифрован: " + Path);
      continue;
    }
    const std::optional<std::uint64_t> Declared =
        archive_entry_size_is_set(Entry) && archive_entry_size(Entry) >= 0
            ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(archive_entry_size(Entry)))
            : std::nullopt;
    if (Declared && *Declared > Limits.MaxMemberBytes) {
      Skip(MemberSizeReason(Limits) + ": " + Path);
      continue;
    }
    TArchiveMember Member(*this, Reader.get(), Input, Declared, UnpackedBefore);
    CheckMember(Member, Path, Depth);
    if (Verdict.RecordIndex >= 0) break;
    if (!Member.LimitReason.empty()) Skip(Member.LimitReason + ": " + Path);
    if (Member.Failed()) Skip("не удалось распаковать: " + Path);
    if (Member.FailedFatally()) break;
  }
}

void TContainerWalk::CheckMember(TMemberBytes& Source, const std::string& Path, unsigned Depth) {
  TContainerKind Kind = TContainerKind::None;
  const std::int32_t Index = Signatures.FirstMatch(Source, [&](TBytes Head) {
    Kind = RecogniseContainer(Head);
    // A program inside a container is checked as a file; no archive is looked for at its end.
    if (Kind == TContainerKind::Executable) Kind = TContainerKind::None;
    if (Kind != TContainerKind::None && Depth < Limits.MaxDepth) Source.KeepFrom(Head);
  });
  if (Index >= 0) {
    Verdict.RecordIndex = Index;
    Verdict.Member = Path;
    return;
  }
  if (Kind == TContainerKind::None) return;
  if (Depth >= Limits.MaxDepth) {
    Skip(DepthReason(Limits, Path));
    return;
  }
  const std::optional<std::string_view> Bytes = Source.Whole();
  if (!Bytes) return;  // the caller says why
  if (Kind == TContainerKind::Mail) {
    WalkMail(*Bytes, Path, Depth + 1);
    return;
  }
  TMemoryInput Input(*Bytes);
  WalkArchive(Input, Path, Path, Depth + 1);
}

void TContainerWalk::WalkMail(std::string_view Text, const std::string& Prefix, unsigned Depth) {
  const TMailLimits MailLimits{static_cast<std::size_t>(Limits.MaxMemberBytes),
                               static_cast<std::size_t>(Limits.MaxMembers)};
  const TMailEnd End = ForEachMailPart(Text, MailLimits, [&](const TMailPart& Part, bool Cut) {
    const std::string Path = Joined(Prefix, Part.Name);
    if (Cut) {
      Skip(MemberSizeReason(Limits) + ": " + Path);
      return true;
    }
    Unpacked += Part.Bytes.size();
    if (Unpacked > Limits.MaxBytes) {
      OutOfBytes = true;
      Skip(UnpackedReason(Limits));
      return false;
    }
    TMemoryMember Source(Part.Bytes);
    CheckMember(Source, Path, Depth);
    return !Done();
  });
  if (End == TMailEnd::PartLimit)
    Skip("в письме больше " + std::to_string(Limits.MaxMembers) + " вложений" + Where(Prefix));
  if (End == TMailEnd::NestingLimit)
    Skip("превышена глубина вложенности письма" + Where(Prefix));
}

// Whether a program carries a self-extracting ZIP: the ZIP's end record in its last bytes.
bool CarriesZip(platform::File& File) {
  const std::optional<std::uint64_t> Size = File.SizeAtOpen();
  if (!Size) return false;
  // The end record is 22 bytes, followed by a comment of up to 65,535.
  const std::uint64_t Tail = std::min<std::uint64_t>(*Size, 22 + 65535);
  std::vector<unsigned char> Bytes(static_cast<std::size_t>(Tail));
  if (!File.Seek(*Size - Tail) || File.ReadUpTo(Bytes.data(), Bytes.size()) != Bytes.size())
    return false;
  return Contains(Bytes, "PK\x05\x06");
}

}  // namespace

TMemberVerdict ScanContainer(const TSignatureSet& Signatures, platform::File& File,
                             const std::string& FileName, TContainerKind Kind,
                             const TContainerLimits& Limits) {
  TContainerWalk Walk(Signatures, Limits);
  if (Kind == TContainerKind::None) return {};
  // The file is read again from its start: a read that fails now leaves it not checked whole
  // (the matcher's read of it succeeded, so any failure on File is one of this second read).
  const auto NoteReadFailure = [&] {
    Walk.Skip(CannotReadReason(platform::FailureOf(File.LastError())));
  };
  const auto ReadFailed = [&] {
    NoteReadFailure();
    return std::move(Walk).Result();
  };
  if (!File.Seek(0)) return ReadFailed();
  if (Kind == TContainerKind::Executable) {
    const bool Carries = CarriesZip(File);
    if (File.LastError()) return ReadFailed();
    if (!Carries) return {};
    if (!File.Seek(0)) return ReadFailed();
  }
  if (Kind == TContainerKind::Mail) {
    const std::uint64_t Length = File.SizeAtOpen().value_or(0);
    std::string Text;
    Text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(Length, Limits.MaxBytes)));
    const std::size_t Wanted = Text.size();
    Text.resize(File.ReadUpTo(Text.data(), Wanted));
    if (Text.size() < Wanted && File.LastError()) NoteReadFailure();
    if (Length > Limits.MaxBytes) Walk.Skip(UnpackedReason(Limits));
    Walk.WalkMail(Text, "", 1);
    return std::move(Walk).Result();
  }
  TFileInput Input(File);
  Walk.WalkArchive(Input, "", FileName, 1);
  return std::move(Walk).Result();
}

}  // namespace fq
