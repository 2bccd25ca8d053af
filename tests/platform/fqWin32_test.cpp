// What only the Windows backend shows: extended-length paths (names Win32 paths cannot reach,
// folders deeper than any path), junction and link loops, drives, the plug-ins' code page and
// short paths, share modes between handles, the safe writer's Windows cases, the registry,
// hardware faults caught in guarded calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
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
#include "win32/WindowsFixtures.h"
// After the platform headers, whose DeleteFile and FreeModule <windows.h> would rename:
#include <windows.h>
#include <winioctl.h>

#undef DeleteFile  // <windows.h> names DeleteFileW so; the one tested is fq::platform::DeleteFile

namespace fq::platform {
namespace {

TEST(Win32Paths, ReachTheFileSystemInExtendedLengthFormAndLiterally) {
  const std::wstring Current = WidePath(".");
  ASSERT_TRUE(Current.starts_with(L"\\\\?\\")) << Utf8(Current);
  const std::wstring CurrentRoot = Current.substr(0, LongPathRootLength(Current));
  const std::pair<const char*, std::wstring> Cases[] = {
      {"C:\\dir\\file.exe", L"\\\\?\\C:\\dir\\file.exe"},
      {"c:/dir//./sub/../file.exe", L"\\\\?\\c:\\dir\\file.exe"},
      {"C:\\..\\..\\file.exe", L"\\\\?\\C:\\file.exe"},  // ".." never climbs above the root
      {"C:\\", L"\\\\?\\C:\\"},
      {"C:\\dir\\", L"\\\\?\\C:\\dir"},
      {"\\\\server\\share\\dir\\..\\file.exe", L"\\\\?\\UNC\\server\\share\\file.exe"},
      // Names a Win32 path takes for a device, or cuts short, stay the names they are.
      {"C:\\dir\\con.exe", L"\\\\?\\C:\\dir\\con.exe"},
      {"C:\\dir\\aux", L"\\\\?\\C:\\dir\\aux"},
      {"C:\\dir\\name.", L"\\\\?\\C:\\dir\\name."},
      {"C:\\dir\\name ", L"\\\\?\\C:\\dir\\name "},
      // Device forms are kept; a bare device name is the device.
      {"\\\\?\\C:\\dir\\..", L"\\\\?\\C:\\dir\\.."},
      {"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},
      {"NUL", L"\\\\.\\NUL"},
      {"com1:", L"\\\\.\\com1"},
      // Relative paths start from the current folder (of the drive).
      {"sub\\f.txt", Current + L"\\sub\\f.txt"},
      {"\\f.txt", CurrentRoot + L"f.txt"},
      {"", L""},
  };
  for (const auto& [Path, Expected] : Cases)
    EXPECT_EQ(Utf8(WidePath(Path)), Utf8(Expected)) << Path;
  for (const char* Shown : {"C:\\dir\\con.exe", "\\\\server\\share\\f"})
    EXPECT_EQ(Utf8(WithoutLongPrefix(WidePath(Shown))), Shown);
}

// What a scan does with files: find them in a walk, see they exist, open and read them.
void ExpectWalkedAndOpened(const test::TempDir& Dir, const std::vector<std::string>& Paths,
                           const std::string& Content) {
  std::vector<std::string> Walked;
  WalkVisitor Visitor;
  Visitor.OnFile = [&](const WalkEntry& Entry) { Walked.push_back(Entry.Path); };
  WalkTree(Dir.Path(), Visitor);
  std::sort(Walked.begin(), Walked.end());
  std::vector<std::string> Expected = Paths;
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Walked, Expected);
  for (const std::string& Path : Paths) {
    SCOPED_TRACE(Path);
    EXPECT_TRUE(FileExists(Path));
    auto Opened = File::Open(Path, Access::Read, Share::None);
    ASSERT_TRUE(Opened) << WhyFileCannotOpen(Path);
    std::string Got(Content.size() + 1, '\0');
    Got.resize(Opened->ReadUpTo(Got.data(), Got.size()));
    EXPECT_EQ(Got, Content);
  }
}

// Under Wine a path ends at 4,096 bytes of the Linux path it maps to, which 450 folders pass;
// on Windows a Win32 path ends at 260 characters.
TEST(Win32LongPaths, AFileBelowAnyPathLimitIsWalkedAndOpened) {
  test::TempDir Dir;
  const std::string Deep = test::MakeFolderChain(Dir.Path(), "abcdefghi", 450, "deep.com", "deep");
  ASSERT_GT(Deep.size(), 4500u);
  ExpectWalkedAndOpened(Dir, {Deep}, "deep");
  // Wine cannot delete a file below its Linux path limit; the answer says what happened.
  EXPECT_EQ(DeleteFile(Deep), !FileExists(Deep));
}

TEST(Win32ReservedNames, NamesWin32PathsCannotReachAreWalkedOpenedAndDeleted) {
  test::TempDir Dir;
  std::vector<std::string> Paths;
  for (const char* Name : {"con.exe", "nul.com", "COM1.dll", "aux", "con.txt", "lpt9", "prn.exe",
                           "dot.", "space ", "dots.exe.."})
    Paths.push_back(test::WriteLiterally(Dir.In(Name), "hidden"));
  ExpectWalkedAndOpened(Dir, Paths, "hidden");
  for (const std::string& Path : Paths) {
    EXPECT_TRUE(DeleteFile(Path)) << Path;
    EXPECT_FALSE(FileExists(Path)) << Path;
  }
}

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
    const char* Name;
    Access HeldFor;  // the first handle
    Share Held;
    Access AskedFor;  // the second open
    Share Asked;
    bool Opens;
  } Cases[] = {
      // Readers never lock each other out: two scans of one file (hard links, two threads).
      {"a fingerprint beside a fingerprint", Access::Read, Share::None, Access::Read, Share::None,
       true},
      {"a scan stream beside a scan stream", Access::Read, Share::Write, Access::Read, Share::Write,
       true},
      {"a fingerprint beside a scan stream", Access::Read, Share::Write, Access::Read, Share::None,
       true},
      // The share mode still decides about writers.
      {"a fingerprint keeps writers out", Access::Read, Share::None, Access::ReadWrite,
       Share::ReadWrite, false},
      {"a fingerprint refuses a file open for writing", Access::ReadWrite, Share::ReadWrite,
       Access::Read, Share::None, false},
      {"a scan stream lets others write", Access::ReadWrite, Share::ReadWrite, Access::Read,
       Share::Write, true},
      {"a writer that shares nothing locks everybody out", Access::ReadWrite, Share::None,
       Access::Read, Share::ReadWrite, false},
      {"a writer that shares reading", Access::ReadWrite, Share::Read, Access::Read,
       Share::ReadWrite, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto First = File::Open(Path, C.HeldFor, C.Held);
    ASSERT_TRUE(First);
    EXPECT_EQ(File::Open(Path, C.AskedFor, C.Asked).has_value(), C.Opens);
  }
}

std::size_t EntriesIn(const std::string& Dir) {
  std::size_t Count = 0;
  WalkVisitor Visitor;
  Visitor.OnFile = [&](const WalkEntry&) { ++Count; };
  WalkTree(Dir, Visitor);
  return Count;
}

// The file a path leads to, links followed, as the system names it.
std::string FinalPathOf(const std::string& Path) {
  const HANDLE Handle = ::CreateFileW(WidePath(Path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  wchar_t Final[1024] = {};
  ::GetFinalPathNameByHandleW(Handle, Final, 1024, FILE_NAME_NORMALIZED);
  ::CloseHandle(Handle);
  return Utf8(WithoutLongPrefix(Final));
}

// A read-only file, a folder: refused with the reason, nothing replaced and nothing left behind.
TEST(Win32WriteFile, RefusesWhatItMustNotReplace) {
  test::TempDir Dir;
  const std::string ReadOnly = Dir.Write("ro.log", "old");
  ASSERT_TRUE(::SetFileAttributesW(WidePath(ReadOnly).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::pair<std::string, const char*> Cases[] = {
      {ReadOnly, "it is read-only"},
      {Dir.MakeDir("folder"), "it is a folder"},
  };
  for (const auto& [Path, Reason] : Cases) {
    try {
      WriteFileAtomically(Path, "new");
      ADD_FAILURE() << Path << " written";
    } catch (const std::runtime_error& Error) {
      EXPECT_EQ(std::string(Error.what()), "cannot write \"" + Path + "\": " + Reason);
    }
  }
  EXPECT_EQ(test::ReadWholeFile(ReadOnly), "old");
  EXPECT_FALSE(MayWrite(ReadOnly));
  EXPECT_EQ(EntriesIn(Dir.Path()), 1u);
}

TEST(Win32WriteFile, WritesThroughALinkToTheFileItLeadsTo) {
  test::TempDir Dir;
  const std::string Target = Dir.Write("reports\\fq.log", "old");
  const std::string Link = Dir.In("link.log");
  const std::string Refused = test::MakeFileLink(Link, "reports/fq.log");
  if (!Refused.empty()) GTEST_SKIP() << Refused;
  WriteFileAtomically(Link, "new");
  EXPECT_EQ(test::ReadWholeFile(Target), "new");
  EXPECT_EQ(FinalPathOf(Link), Target);  // still a link, to the same file
  EXPECT_EQ(EntriesIn(Dir.Path()), 2u);
}

// The null device takes the content, as a device does on Linux; no file named NUL appears.
TEST(Win32WriteFile, TheNullDeviceIsWrittenInPlace) {
  EXPECT_NO_THROW(WriteFileAtomically("NUL", "discarded"));
  EXPECT_NO_THROW(WriteFileAtomically("nul:", "discarded"));
  EXPECT_FALSE(FileExists(Utf8(WidePath(".")) + "\\NUL"));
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
