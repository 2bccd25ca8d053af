// The logical drives of Windows, for the choice of a scan area.
#pragma once

#include <string>
#include <vector>

namespace fq::platform {

enum class DriveType { Unknown, Removable, Fixed, Network, CdRom, RamDisk };

struct Drive {
  std::string Root;  // "C:\"
  DriveType Type;
};

// Every logical drive in the system's order (GetLogicalDriveStringsW), with its type
// (GetDriveTypeW). A letter that names no drive of a known type is listed as Unknown.
std::vector<Drive> LogicalDrives();

}  // namespace fq::platform
