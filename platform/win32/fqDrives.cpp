/*
 * Lists the drive roots the system reports and pairs each with its type, mapped from the system's
 * code.
 */
#include "fqDrives.h"

#include <windows.h>

#include "fqWide.h"

namespace fq::platform {
namespace {

DriveType TypeOf(const wchar_t* Root) {
  switch (::GetDriveTypeW(Root)) {
    case DRIVE_REMOVABLE:
      return DriveType::Removable;
    case DRIVE_FIXED:
      return DriveType::Fixed;
    case DRIVE_REMOTE:
      return DriveType::Network;
    case DRIVE_CDROM:
      return DriveType::CdRom;
    case DRIVE_RAMDISK:
      return DriveType::RamDisk;
    default:
      return DriveType::Unknown;
  }
}

}  // namespace

std::vector<Drive> LogicalDrives() {
  // The roots come as "A:\", "C:\", ... one after another, each ending with a zero.
  std::wstring Roots(::GetLogicalDriveStringsW(0, nullptr), L'\0');
  // For two drives the first call asks for 9 characters, the closing zero included, and this one
  // returns 8; c_str() supplies the zero that ends the loop.
  Roots.resize(::GetLogicalDriveStringsW(static_cast<DWORD>(Roots.size()), Roots.data()));
  std::vector<Drive> Drives;
  for (const wchar_t* Root = Roots.c_str(); *Root; Root += std::wcslen(Root) + 1)
    Drives.push_back(Drive{Utf8(Root), TypeOf(Root)});
  return Drives;
}

}  // namespace fq::platform
