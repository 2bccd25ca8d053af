// What only the Windows backend shows: junction and link loops, drives, the plug-ins' code page
// and short paths, share modes between handles, the registry.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "FolderLinks.h"
#include "HeldFiles.h"
#include "TempDir.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"
#include "fqDrives.h"
#include "fqFile.h"
#include "fqGuardedCall.h"
#include "fqPluginText.h"
#include "fqProgramDir.h"
#include "fqRegistry.h"
#include "fqWide.h"
// After the platform headers, whose DeleteFile and FreeModule <windows.h> would rename:
#include <windows.h>
#include <winioctl.h>

namespace fq::platform {
namespace {

// Makes Link a junction (a mount-point reparse point) to the folder Target. Returns an empty
// text, or why the file system holds none.
std::string MakeJunction(const std::string& Link, const std::string& Target) {
  if (!::CreateDirectoryW(Wide(Link).c_str(), nullptr)) return "CreateDirectoryW failed";
  const HANDLE Handle =
      ::CreateFileW(Wide(Link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) return "the new folder does not open";
  const std::wstring Substitute = L"\\??\\" + Wide(Target);
  const std::wstring Print = Wide(Target);
  // The mount-point layout: tag, data length, reserved, then the two names' offsets and
  // lengths in bytes, then both names, each ending with a zero.
  std::vector<WORD> Data = {0, static_cast<WORD>(Substitute.size() * 2),
                            static_cast<WORD>((Substitute.size() + 1) * 2),
                            static_cast<WORD>(Print.size() * 2)};
  Data.insert(Data.end(), Substitute.begin(), Substitute.end());
  Data.push_back(0);
  Data.insert(Data.end(), Print.begin(), Print.end());
  Data.push_back(0);
  std::vector<BYTE> Buffer(8 + Data.size() * 2);
  const DWORD Tag = IO_REPARSE_TAG_MOUNT_POINT;
  const WORD Length = static_cast<WORD>(Data.size() * 2);
  std::memcpy(Buffer.data(), &Tag, 4);
  std::memcpy(Buffer.data() + 4, &Length, 2);
  std::memcpy(Buffer.data() + 8, Data.data(), Data.size() * 2);
  DWORD Returned = 0;
  const bool Made =
      ::DeviceIoControl(Handle, FSCTL_SET_REPARSE_POINT, Buffer.data(),
                        static_cast<DWORD>(Buffer.size()), nullptr, 0, &Returned, nullptr) != 0;
  const DWORD Error = ::GetLastError();
  ::CloseHandle(Handle);
  return Made ? "" : "FSCTL_SET_REPARSE_POINT fails with error " + std::to_string(Error);
}

// One way to lead a/loop back to the folder a.
struct TLinkKind {
  const char* Name;
  std::string (*Make)(const test::TempDir& Dir);  // empty, or why the link cannot be made
  friend void PrintTo(const TLinkKind& Kind, std::ostream* Out) { *Out << Kind.Name; }
};

class Win32LinkLoop : public testing::TestWithParam<TLinkKind> {};

// Whatever leads back into the walk path, the walk lists the folder's file once and ends.
TEST_P(Win32LinkLoop, TheWalkListsEachFileOnceAndEnds) {
  test::TempDir Dir;
  const std::string File = Dir.Write("a/f.exe", "x");
  const std::string Refused = GetParam().Make(Dir);
  if (!Refused.empty()) GTEST_SKIP() << Refused;
  std::vector<std::string> Files;
  WalkVisitor Visitor;
  Visitor.OnFile = [&](const WalkEntry& Entry) { Files.push_back(Entry.Path); };
  WalkTree(Dir.Path(), Visitor);
  EXPECT_EQ(Files, std::vector<std::string>{File});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Win32LinkLoop,
    testing::Values(TLinkKind{"junction",
                              [](const test::TempDir& Dir) {
                                return MakeJunction(Dir.In("a/loop"), Dir.In("a"));
                              }},
                    TLinkKind{"symbolic link",
                              [](const test::TempDir& Dir) {
                                return test::MakeFolderLink(Dir.In("a/loop"), ".");
                              }}),
    [](const testing::TestParamInfo<TLinkKind>& Info) { return test::CaseName(Info.param.Name); });

TEST(Win32Walk, HiddenAndSystemFilesAreListed) {
  test::TempDir Dir;
  const std::string File = Dir.Write("h.exe", "x");
  ASSERT_TRUE(
      ::SetFileAttributesW(Wide(File).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  std::vector<std::string> Files;
  WalkVisitor Visitor;
  Visitor.OnFile = [&](const WalkEntry& Entry) { Files.push_back(Entry.Path); };
  WalkTree(Dir.Path(), Visitor);
  EXPECT_EQ(Files, std::vector<std::string>{File});
}

TEST(Win32File, ShareModesDecideWhoMayOpenAFileBeside) {
  test::TempDir Dir;
  const std::string Path = Dir.Write("f.bin", "x");
  struct Case {
    Share Held;   // how the first handle shares the file
    Share Asked;  // how the second open shares it
    bool Opens;
  } Cases[] = {
      {Share::None, Share::ReadWrite, false},   // a fingerprint open locks everybody out
      {Share::Write, Share::ReadWrite, false},  // the scan stream lets nobody else read
      {Share::Read, Share::ReadWrite, true},      {Share::ReadWrite, Share::None, false},
      {Share::ReadWrite, Share::ReadWrite, true},
  };
  for (const Case& C : Cases) {
    const auto First = File::Open(Path, Access::Read, C.Held);
    ASSERT_TRUE(First);
    EXPECT_EQ(File::Open(Path, Access::Read, C.Asked).has_value(), C.Opens)
        << static_cast<int>(C.Held) << " " << static_cast<int>(C.Asked);
  }
}

TEST(Win32PluginText, PathsReachPluginsInWindows1251OrTheirShortForm) {
  test::TempDir Dir;
  const std::string Cyrillic = Dir.Write("Вирус.exe", "x");
  EXPECT_EQ(TextForPlugin(Cyrillic), Utf8ToCp1251(Cyrillic));
  const std::string Foreign = Dir.Write("日本語のファイル.exe", "x");
  const std::optional<std::string> Short = TextForPlugin(Foreign);
  ASSERT_TRUE(Short) << "no short name for " << Foreign;
  // The short form names the same file, and comes back unchanged.
  EXPECT_TRUE(FileExists(TextFromPlugin(Short->c_str())));
  EXPECT_TRUE(TextFromPlugin(Short->c_str()).ends_with(".EXE") ||
              TextFromPlugin(Short->c_str()).ends_with(".exe"));
  // Neither form exists for a name that names nothing.
  EXPECT_FALSE(TextForPlugin(Dir.Path() + "нет-日本.exe"));
}

TEST(Win32Drives, TheProgramsDriveIsAFixedDriveRoot) {
  const std::string Drv = MountPointOf(ExecutablePath());
  ASSERT_EQ(Drv.size(), 3u) << Drv;
  EXPECT_EQ(Drv.substr(1), ":\\");
  bool Listed = false;
  for (const Drive& D : LogicalDrives()) {
    EXPECT_EQ(D.Root.size(), 3u) << D.Root;
    if (D.Root == Drv) Listed = D.Type == DriveType::Fixed;
  }
  EXPECT_TRUE(Listed) << Drv;
}

TEST(Win32Registry, KeysBelowClassesRootAreMadeReadAndRemovedWithTheirSubkeys) {
  const std::string Class = "FerroQuill.Test." + std::to_string(::GetCurrentProcessId());
  const std::string Verb = Class + "\\shell\\ZIZO.Scan";
  ASSERT_TRUE(ClassesRootSetDefaultValue(Verb, "Сканировать в FerroQuill..."));
  EXPECT_TRUE(ClassesRootCreateKey(Verb + "\\command"));
  EXPECT_TRUE(ClassesRootHasSubKey(Class + "\\shell", "ZIZO.Scan"));
  EXPECT_TRUE(ClassesRootHasSubKey(Verb, "COMMAND"));  // names compare without case
  EXPECT_FALSE(ClassesRootHasSubKey(Verb, "missing"));
  wchar_t Text[64] = {};
  DWORD Size = sizeof Text;
  ASSERT_EQ(::RegGetValueW(HKEY_CLASSES_ROOT, Wide(Verb).c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                           Text, &Size),
            ERROR_SUCCESS);
  EXPECT_EQ(Utf8(Text), "Сканировать в FerroQuill...");
  EXPECT_TRUE(ClassesRootDeleteKeyTree(Class));
  EXPECT_FALSE(ClassesRootHasSubKey("", Class));
  EXPECT_FALSE(ClassesRootDeleteKeyTree(""));
}

// A hardware exception inside a guarded call ends that call only, again and again, also
// inside an outer guarded call that goes on.
TEST(Win32CallGuarded, AHardwareFaultBecomesAnExceptionOfTheCall) {
  static int* volatile Nowhere = nullptr;
  static volatile int Zero = 0;
  struct TFault {
    const char* Name;
    void (*Make)();
    std::uint32_t Code;
  };
  const TFault Faults[] = {
      {"access violation", [] { *Nowhere = 1; }, EXCEPTION_ACCESS_VIOLATION},
      {"division by zero", [] { Zero = 100 / Zero; }, EXCEPTION_INT_DIVIDE_BY_ZERO},
  };
  for (const TFault& Fault : Faults) {
    SCOPED_TRACE(Fault.Name);
    for (int Round = 0; Round < 3; ++Round) {
      try {
        CallGuarded(Fault.Make);
        ADD_FAILURE() << "no fault";
      } catch (const TCallFault& Caught) {
        EXPECT_EQ(Caught.Code(), Fault.Code);
      }
    }
  }
  const int Outer = CallGuarded([] {
    EXPECT_THROW(CallGuarded([] { *Nowhere = 2; }), TCallFault);
    return 7;
  });
  EXPECT_EQ(Outer, 7);
  EXPECT_EQ(TCallFault(EXCEPTION_ACCESS_VIOLATION).what(), std::string("0xC0000005"));
}

}  // namespace
}  // namespace fq::platform
