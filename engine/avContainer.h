// Containers: archives, compressed files and mail, recognised by their first bytes and opened
// member by member, each member going through the same signature matcher as a file. Archives
// and single-stream compression are read through libarchive; mail through our own decoder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fqFile.h"

namespace fq {

class TSignatureSet;

// Whether containers are opened, and how far: the limits against archive bombs. A limit that
// is reached leaves the file skipped with its reason, never reported clean.
struct TContainerLimits {
  static constexpr std::uint64_t MiB = 1024 * 1024;
  bool Enabled = true;
  std::uint64_t MaxDepth = 10;               // containers inside containers
  std::uint64_t MaxMembers = 10000;          // members of one container
  std::uint64_t MaxBytes = 1024 * MiB;       // bytes unpacked from one file, at every depth
  std::uint64_t MaxMemberBytes = 256 * MiB;  // bytes of one member
  std::uint64_t MaxRatio = 250;              // bytes unpacked per byte of its container
};

// The limits as options: the key of the options file, the long option of fqscan, the field,
// and the unit its number counts (sizes in MiB).
struct TContainerLimitOption {
  const char* Key;
  const char* LongOption;
  std::uint64_t TContainerLimits::*Field;
  std::uint64_t Unit;
};
inline constexpr TContainerLimitOption ContainerLimitOptions[] = {
    {"ARCHIVEDEPTH", "--max-depth", &TContainerLimits::MaxDepth, 1},
    {"ARCHIVEFILES", "--max-files", &TContainerLimits::MaxMembers, 1},
    {"ARCHIVESIZE", "--max-scansize", &TContainerLimits::MaxBytes, TContainerLimits::MiB},
    {"ARCHIVEFILESIZE", "--max-filesize", &TContainerLimits::MaxMemberBytes,
     TContainerLimits::MiB},
    {"ARCHIVERATIO", "--max-ratio", &TContainerLimits::MaxRatio, 1},
};
// The options file's switch of container scanning: "SCANARCHIVES=ON" or "OFF".
inline constexpr const char* ScanArchivesKey = "SCANARCHIVES";

// A limit's number as a user writes it: a whole number from 1 on; nothing for other text.
std::optional<std::uint64_t> ParseLimitNumber(const std::string& Text);

// What the first bytes of a file say it may be.
enum class TContainerKind {
  None,        // a plain file
  Archive,     // an archive or a compressed stream
  Executable,  // a program, which may carry a self-extracting archive at its end
  Mail,        // mail, an mbox, or text holding uuencoded blocks
};
TContainerKind RecogniseContainer(std::span<const unsigned char> Head);

// The verdict on the members of a container.
struct TMemberVerdict {
  std::int32_t RecordIndex = -1;  // the first detection in walk order, or -1
  std::string Member;             // where it lies: member paths of each level joined by '/'
  std::string SkipReason;         // without a detection: why some part could not be checked
};

// Opens the container File (of the kind its head gave) and checks every member, nested
// containers level by level, until the first detection. FileName names a single compressed
// stream's member. A program that carries no archive is a plain file: no detection, no reason.
// File has been read once without a failure; one of the read again is a reason.
TMemberVerdict ScanContainer(const TSignatureSet& Signatures, platform::File& File,
                             const std::string& FileName, TContainerKind Kind,
                             const TContainerLimits& Limits);

}  // namespace fq
