// The drives the user can choose as scan areas: the logical drives of Windows, or on Linux the
// mount points of real file systems.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fq::platform {

enum class DriveType { Unknown, Removable, Fixed, Network, CdRom, RamDisk };

struct Drive {
  std::string Root;  // "C:\" on Windows, a mount point ending with "/" on Linux
  DriveType Type;
};

// Windows: every logical drive in the system's order (GetLogicalDriveStringsW), with its type
// (GetDriveTypeW); a letter that names no drive of a known type is listed as Unknown.
// Linux: "/" first, then every folder where a file system of a device (under /dev/) is
// mounted, in the order of /proc/self/mountinfo; pseudo file systems are no drives.
std::vector<Drive> LogicalDrives();

// The Linux drive list from the text of a mountinfo file; Exists tells whether a folder is
// at a mount point (a file mounted over a file is no drive). Shared with the tests.
std::vector<Drive> DrivesFromMountInfo(std::string_view MountInfo,
                                       bool (*Exists)(const std::string& Folder));
// The type of a Linux drive by its file-system type and mount point: network (nfs, cifs,
// smb, sshfs, fuse network types), CD-ROM (iso9660, udf), removable (under /media or
// /run/media), RAM disk (tmpfs, ramfs), fixed otherwise.
DriveType MountDriveType(std::string_view FileSystemType, std::string_view MountPoint);

}  // namespace fq::platform
