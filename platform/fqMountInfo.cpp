#include "fqMountInfo.h"

#include <algorithm>
#include <array>
#include <optional>

#include "fqDirWalk.h"
#include "fqDrives.h"
#include "fqFile.h"

namespace fq::platform {

namespace {

constexpr std::array<std::string_view, 14> NetworkTypes = {
    "nfs",         "nfs4",      "cifs",  "smbfs",       "smb3", "sshfs", "fuse.sshfs",
    "fuse.rclone", "fuse.s3fs", "davfs", "fuse.davfs2", "afs",  "ncpfs", "9p"};
// The union of what the walk and the drive list each kept before: one list for both.
constexpr std::array<std::string_view, 21> PseudoTypes = {
    "proc",    "sysfs",   "cgroup",      "cgroup2",  "devpts", "devtmpfs",   "securityfs",
    "debugfs", "tracefs", "pstore",      "bpf",      "mqueue", "hugetlbfs",  "configfs",
    "fusectl", "autofs",  "binfmt_misc", "efivarfs", "nsfs",   "rpc_pipefs", "selinuxfs"};

bool OneOf(std::string_view Value, const auto& Set) {
  return std::find(Set.begin(), Set.end(), Value) != Set.end();
}

// mountinfo writes a space, tab, line feed and backslash in a path as "\040" and the like.
std::string Unescape(std::string_view Field) {
  std::string Text;
  for (std::size_t I = 0; I < Field.size(); ++I) {
    const auto Octal = [&](std::size_t At) { return Field[At] >= '0' && Field[At] <= '7'; };
    if (Field[I] == '\\' && I + 3 < Field.size() && Octal(I + 1) && Octal(I + 2) && Octal(I + 3)) {
      Text += static_cast<char>((Field[I + 1] - '0') * 64 + (Field[I + 2] - '0') * 8 +
                                (Field[I + 3] - '0'));
      I += 3;
    } else {
      Text += Field[I];
    }
  }
  return Text;
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the mount point is the
// fifth field, the type and the source follow the "-" after the optional fields.
std::optional<MountEntry> ParseLine(const std::string& Line) {
  std::vector<std::string> Fields;
  for (const std::string& Field : SplitOn(Line, ' '))
    if (!Field.empty()) Fields.push_back(Field);
  const auto Dash = std::find(Fields.begin(), Fields.end(), "-");
  if (Fields.size() < 6 || Dash == Fields.end() || Fields.end() - Dash < 3) return std::nullopt;
  MountEntry Mount{Unescape(Fields[4]), Dash[1], Unescape(Dash[2])};
  // The table writes '/' paths on every system.
  Mount.Point = WithTrailingSeparator(std::move(Mount.Point), "/");
  return Mount;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view MountInfo) {
  std::vector<MountEntry> Mounts;
  for (const std::string& Line : SplitLines(MountInfo))
    if (auto Mount = ParseLine(Line)) Mounts.push_back(std::move(*Mount));
  return Mounts;
}

std::vector<MountEntry> ReadMountTable() {
  try {
    return ParseMountInfo(ReadWholeFile("/proc/self/mountinfo"));
  } catch (const FileError&) {
    return {};  // no table (not Linux, or /proc is not mounted)
  }
}

bool IsPseudoFileSystem(std::string_view Type) { return OneOf(Type, PseudoTypes); }

DriveType MountDriveType(std::string_view FileSystemType, std::string_view MountPoint) {
  if (OneOf(FileSystemType, NetworkTypes)) return DriveType::Network;
  if (FileSystemType == "iso9660" || FileSystemType == "udf") return DriveType::CdRom;
  if (MountPoint.starts_with("/media/") || MountPoint.starts_with("/run/media/"))
    return DriveType::Removable;
  if (FileSystemType == "tmpfs" || FileSystemType == "ramfs") return DriveType::RamDisk;
  return DriveType::Fixed;
}

std::vector<Drive> DrivesFromMountInfo(std::string_view MountInfo,
                                       bool (*Exists)(const std::string& Folder)) {
  const std::vector<MountEntry> Mounts = ParseMountInfo(MountInfo);

  // The root always comes first (in a container it is an overlay, not a device); a later
  // mount over "/" hides the earlier ones.
  std::vector<Drive> Drives = {{"/", DriveType::Fixed}};
  for (const MountEntry& Mount : Mounts)
    if (Mount.Point == "/") Drives.front().Type = MountDriveType(Mount.Type, Mount.Point);
  for (const MountEntry& Mount : Mounts) {
    const bool Listed = std::any_of(Drives.begin(), Drives.end(),
                                    [&](const Drive& Known) { return Known.Root == Mount.Point; });
    if (Listed || !Mount.Source.starts_with("/dev/") || IsPseudoFileSystem(Mount.Type) ||
        !Exists(Mount.Point))
      continue;
    Drives.push_back({Mount.Point, MountDriveType(Mount.Type, Mount.Point)});
  }
  return Drives;
}

}  // namespace fq::platform
