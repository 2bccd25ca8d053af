/*
 * Builds the scan-area rows, drives first, so a folder's row number is its own index plus the
 * number of drives.
 */
#include "ScanAreas.h"

#include "ImageIndex.h"

namespace fq::app {

int DriveImage(platform::DriveType Type) {
  switch (Type) {
    case platform::DriveType::Fixed:
    case platform::DriveType::RamDisk:
      return imgFixedDrive;
    case platform::DriveType::CdRom:
      return imgCdRom;
    case platform::DriveType::Removable:
      return imgRemovable;
    // Network drives land here together with types not named above, so an unfamiliar type still
    // gets a picture.
    default:
      return imgNetworkDrive;
  }
}

std::vector<TAreaRow> ScanAreaRows(const std::vector<platform::Drive>& Drives,
                                   const std::vector<TPathEntry>& Folders) {
  std::vector<TAreaRow> Rows;
  for (const platform::Drive& Drive : Drives) Rows.push_back({Drive.Root, DriveImage(Drive.Type)});
  for (const TPathEntry& Folder : Folders) Rows.push_back({Folder.Caption, Folder.Image});
  return Rows;
}

}  // namespace fq::app
