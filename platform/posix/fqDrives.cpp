#include "fqDrives.h"

#include "fqFile.h"

namespace fq::platform {

std::vector<Drive> LogicalDrives() {
  std::string MountInfo;
  try {
    MountInfo = ReadWholeFile("/proc/self/mountinfo");
  } catch (const std::exception&) {
    // Without the mount table the root is still a drive.
  }
  return DrivesFromMountInfo(MountInfo,
                             [](const std::string& Folder) { return DirectoryExists(Folder); });
}

}  // namespace fq::platform
