// The Linux mount table (/proc/self/mountinfo), and the one list of pseudo file systems that the
// folder walk never enters, the drive list never shows and the folder tree of the add-scan-area
// dialog leaves out. The parsing is plain text and is built on every system; only Linux has the
// table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fq::platform {

struct MountEntry {
  std::string Point;   // where it is mounted, ending with '/'
  std::string Type;    // the file-system type: "ext4", "proc", ...
  std::string Source;  // what is mounted: "/dev/sda1", "proc", ...
};

// The entries of a mountinfo text, in its order; lines that are no entry are passed over.
std::vector<MountEntry> ParseMountInfo(std::string_view MountInfo);
// The mount table of this process; empty when it cannot be read.
std::vector<MountEntry> ReadMountTable();
// A file system whose "files" are kernel interfaces, not data (proc, sysfs, devpts, cgroup, ...):
// reading them can block, never end or act on a device.
bool IsPseudoFileSystem(std::string_view Type);

}  // namespace fq::platform
