// The rows of the scan-area list: every drive the platform reports, then the user folders.
#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "fqDrives.h"

namespace fq::app {

struct TAreaRow {
  std::string Caption;
  int Image;  // TAreaImage
};

// The image of a drive row by its type: fixed and RAM disk 3, network 0, CD-ROM 1,
// removable 2, any other type 0.
int DriveImage(platform::DriveType Type);

// The drive rows in the platform's order, then one row per PATH entry with its kept image.
std::vector<TAreaRow> ScanAreaRows(const std::vector<platform::Drive>& Drives,
                                   const std::vector<TPathEntry>& Folders);

}  // namespace fq::app
