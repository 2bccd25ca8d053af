// The scan-area rows: the drive list from the mount table and the images of drives and folders.
#include <gtest/gtest.h>

#include "ImageIndex.h"
#include "ScanAreas.h"
#include "TempDir.h"

namespace fq::app {
namespace {

// Checks how a mount's file system type and root folder lead to a drive picture, and how the text
// of a mount table becomes the rows of the scan-area list. The parameterised cases run
// MountDriveType and DriveImage in one go, while DriveTypeTest hands drive kinds straight to
// DriveImage, which helps to tell which of the two steps broke. The mount table tests pass literal
// text and a fake folder check, so their input does not depend on the mounts of the machine.
struct TDriveCase {
  const char* What;
  const char* Type;
  const char* Root;
  int Image;
};

class DriveImageTest : public testing::TestWithParam<TDriveCase> {};

TEST_P(DriveImageTest, FollowsTheFileSystemType) {
  const TDriveCase& Case = GetParam();
  EXPECT_EQ(DriveImage(platform::MountDriveType(Case.Type, Case.Root)), Case.Image);
}

// The folder alone cannot decide: under /media/ an iso9660 mount expects the CD picture and a vfat
// one the removable picture. The roots end in a slash, the form in which the drive list gives them
// too.
INSTANTIATE_TEST_SUITE_P(
    Mounts, DriveImageTest,
    testing::Values(TDriveCase{"ext4 root", "ext4", "/", imgFixedDrive},
                    TDriveCase{"overlay root", "overlay", "/", imgFixedDrive},
                    TDriveCase{"tmpfs is a RAM disk", "tmpfs", "/tmp/", imgFixedDrive},
                    TDriveCase{"nfs", "nfs4", "/srv/share/", imgNetworkDrive},
                    TDriveCase{"cifs", "cifs", "/mnt/win/", imgNetworkDrive},
                    TDriveCase{"sshfs", "fuse.sshfs", "/mnt/remote/", imgNetworkDrive},
                    TDriveCase{"cd", "iso9660", "/media/cdrom/", imgCdRom},
                    TDriveCase{"dvd udf", "udf", "/mnt/dvd/", imgCdRom},
                    TDriveCase{"usb stick", "vfat", "/media/user/STICK/", imgRemovable},
                    TDriveCase{"run media", "exfat", "/run/media/u/CARD/", imgRemovable}),
    [](const testing::TestParamInfo<TDriveCase>& Info) { return test::CaseName(Info.param.What); });

TEST(DriveTypeTest, EveryWindowsTypeHasItsImage) {
  using platform::DriveType;
  EXPECT_EQ(DriveImage(DriveType::Fixed), imgFixedDrive);
  EXPECT_EQ(DriveImage(DriveType::RamDisk), imgFixedDrive);
  EXPECT_EQ(DriveImage(DriveType::Network), imgNetworkDrive);
  EXPECT_EQ(DriveImage(DriveType::CdRom), imgCdRom);
  EXPECT_EQ(DriveImage(DriveType::Removable), imgRemovable);
  // An unknown kind shares the network picture, not the one for fixed drives.
  EXPECT_EQ(DriveImage(DriveType::Unknown), imgNetworkDrive);
}

// Takes the place of a real folder check and refuses only the mount that lies over a single file.
// The trailing slash matters: without it the comparison would not match the root as it is passed,
// and the file would be listed as a drive.
bool AnyFolder(const std::string& Folder) { return Folder != "/etc/hosts/"; }

// A container's mount table: the root is an overlay, devices are mounted on folders and over
// single files, and the pseudo file systems are everywhere.
TEST(MountInfoTest, ListsTheRootFirstThenDeviceMountsOnFolders) {
  const char* const MountInfo =
      "20 1 0:19 / /proc rw,nosuid - proc proc rw\n"
      "21 1 0:20 / /sys rw - sysfs sysfs rw\n"
      "22 1 8:1 /data /data rw,relatime shared:1 master:2 - ext4 /dev/sda1 rw\n"
      "1 0 0:18 / / rw,relatime - overlay overlay rw,lowerdir=/l\n"
      "23 1 8:1 /hosts /etc/hosts rw - ext4 /dev/sda1 rw\n"
      "24 1 0:21 / /dev/shm rw - tmpfs shm rw\n"
      "25 1 8:17 / /media/user/MY\\040STICK rw - vfat /dev/sdb1 rw\n"
      "26 1 0:22 / /dev/pts rw - devpts /dev/pts rw\n"
      "27 1 8:1 /data /data rw - ext4 /dev/sda1 rw\n"
      "28 1 11:0 / /mnt/cd ro - iso9660 /dev/sr0 ro\n"
      "broken line\n";
  const std::vector<platform::Drive> Drives = platform::DrivesFromMountInfo(MountInfo, AnyFolder);
  std::vector<TAreaRow> Rows =
      ScanAreaRows(Drives, {{"/home/u/docs/", imgUserFolder}, {"/gone/", imgUserFolderMissing}});
  // Pairs of caption and image let a single comparison check the number, the order and the content
  // of the rows, with the user folders after the drives.
  std::vector<std::pair<std::string, int>> Seen;
  for (const TAreaRow& Row : Rows) Seen.emplace_back(Row.Caption, Row.Image);
  EXPECT_EQ(Seen, (std::vector<std::pair<std::string, int>>{{"/", imgFixedDrive},
                                                            {"/data/", imgFixedDrive},
                                                            {"/media/user/MY STICK/", imgRemovable},
                                                            {"/mnt/cd/", imgCdRom},
                                                            {"/home/u/docs/", imgUserFolder},
                                                            {"/gone/", imgUserFolderMissing}}));
}

TEST(MountInfoTest, WithoutAMountTableTheRootIsStillADrive) {
  const std::vector<platform::Drive> Drives = platform::DrivesFromMountInfo("", AnyFolder);
  // An ASSERT, because reading the first element of an empty list is undefined.
  ASSERT_EQ(Drives.size(), 1u);
  EXPECT_EQ(Drives[0].Root, "/");
}

}  // namespace
}  // namespace fq::app
