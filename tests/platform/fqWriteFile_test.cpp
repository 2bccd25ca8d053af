// Files on Linux: writing a file safely (a regular file is replaced whole by a rename, whatever
// else the path names - a link, a FIFO, a device - keeps its kind, a file the user may not write
// is refused, and the process's umask is never changed), and reading one that cannot be read
// says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "HeldFiles.h"
#include "TempDir.h"
#include "fqFile.h"

// The test is linked with --wrap=umask: every call of umask in it, the file layer included,
// passes through here and is counted.
extern "C" mode_t __real_umask(mode_t Mask);
namespace {
std::atomic<int> UmaskCalls{0};
}
extern "C" mode_t __wrap_umask(mode_t Mask) {
  ++UmaskCalls;
  return __real_umask(Mask);
}

namespace fq::platform {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& Path) {
  struct stat St {};
  EXPECT_EQ(::stat(Path.c_str(), &St), 0) << Path;
  return St.st_mode;
}

std::size_t EntriesIn(const std::string& Dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(Dir), {}));
}

TEST(WriteFileAtomically, KeepsTheKindOfWhatThePathNames) {
  struct Case {
    const char* Name;
    // Lays out the fixture and returns the path to write; Check looks at the result.
    std::function<std::string(const test::TempDir&)> Make;
    std::function<void(const test::TempDir&, const std::string&)> Check;
  } Cases[] = {
      {"a regular file keeps its permissions",
       [](const test::TempDir& Dir) {
         const std::string File = Dir.Write("private.txt", "old");
         ::chmod(File.c_str(), 0600);
         return File;
       },
       [](const test::TempDir&, const std::string& File) {
         EXPECT_EQ(test::ReadWholeFile(File), "new");
         EXPECT_EQ(ModeOf(File), S_IFREG | 0600);
       }},
      {"a link to a file stays a link and its file is replaced",
       [](const test::TempDir& Dir) {
         Dir.Write("sub/target.txt", "old");
         fs::create_symlink("sub/target.txt", Dir.Path() + "link");
         fs::create_symlink(Dir.Path() + "link", Dir.Path() + "link2");
         return Dir.Path() + "link2";
       },
       [](const test::TempDir& Dir, const std::string& Link) {
         EXPECT_TRUE(fs::is_symlink(Link));
         EXPECT_TRUE(fs::is_symlink(Dir.Path() + "link"));
         EXPECT_EQ(test::ReadWholeFile(Dir.Path() + "sub/target.txt"), "new");
         EXPECT_EQ(EntriesIn(Dir.Path() + "sub"), 1u);
       }},
      {"a dangling link stays a link and its file is made",
       [](const test::TempDir& Dir) {
         fs::create_symlink("made.txt", Dir.Path() + "link");
         return Dir.Path() + "link";
       },
       [](const test::TempDir& Dir, const std::string& Link) {
         EXPECT_TRUE(fs::is_symlink(Link));
         EXPECT_EQ(test::ReadWholeFile(Dir.Path() + "made.txt"), "new");
       }},
      {"a link to a character device writes to the device",
       [](const test::TempDir& Dir) {
         fs::create_symlink("/dev/null", Dir.Path() + "mynull");
         return Dir.Path() + "mynull";
       },
       [](const test::TempDir&, const std::string& Link) {
         EXPECT_TRUE(fs::is_symlink(Link));
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    test::TempDir Dir;
    const std::string Path = C.Make(Dir);
    ASSERT_NO_THROW(WriteFileAtomically(Path, "new"));
    C.Check(Dir, Path);
  }
}

// A pipe is written where it is: a FIFO, and an open pipe reached through /proc, as
// /dev/stdout reaches the standard output.
TEST(WriteFileAtomically, WritesPipesInPlace) {
  test::TempDir Dir;
  const std::string Fifo = Dir.Path() + "pipe";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  const int FifoReader = ::open(Fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(FifoReader, 0);
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  const std::pair<std::string, int> Cases[] = {
      {Fifo, FifoReader},
      {"/proc/self/fd/" + std::to_string(Pipe[1]), Pipe[0]},
  };
  for (const auto& [Path, Reader] : Cases) {
    ASSERT_NO_THROW(WriteFileAtomically(Path, "through the pipe")) << Path;
    char Got[64] = {};
    EXPECT_EQ(::read(Reader, Got, sizeof Got), 16) << Path;
    EXPECT_STREQ(Got, "through the pipe");
  }
  for (const int Fd : {FifoReader, Pipe[0], Pipe[1]}) ::close(Fd);
  EXPECT_TRUE(fs::is_fifo(Fifo));
}

// The error keeps the system's code with the file, and what the code means.
TEST(WriteFileAtomically, ErrorsNameTheFileAndTheReasonAndLeaveNothingBehind) {
  struct Case {
    const char* Name;
    std::function<std::string(const test::TempDir&)> Make;
    const char* Reason;
    OpenProblem Kind;
  } Cases[] = {
      {"a FIFO nobody reads",
       [](const test::TempDir& Dir) {
         const std::string Fifo = Dir.Path() + "pipe";
         ::mkfifo(Fifo.c_str(), 0600);
         return Fifo;
       },
       "no program reads from this FIFO", OpenProblem::Other},
      {"a folder", [](const test::TempDir& Dir) { return Dir.MakeDir("folder"); }, "it is a folder",
       OpenProblem::Folder},
      {"a loop of links",
       [](const test::TempDir& Dir) {
         fs::create_symlink("b", Dir.Path() + "a");
         fs::create_symlink("a", Dir.Path() + "b");
         return Dir.Path() + "a";
       },
       "Too many levels of symbolic links", OpenProblem::LinkLoop},
      {"a missing folder", [](const test::TempDir& Dir) { return Dir.Path() + "missing/file.txt"; },
       "No such file or directory", OpenProblem::Missing},
      {"a full disk", [](const test::TempDir&) { return std::string("/dev/full"); },
       "No space left on device", OpenProblem::NoSpace},
      {"a name too long",
       [](const test::TempDir& Dir) { return Dir.Path() + std::string(300, 'n'); },
       "File name too long", OpenProblem::TooLong},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    test::TempDir Dir;
    const std::string Path = C.Make(Dir);
    const std::size_t Before = EntriesIn(Dir.Path());
    try {
      WriteFileAtomically(Path, "new");
      ADD_FAILURE() << "no error";
    } catch (const FileError& Error) {
      EXPECT_EQ(std::string(Error.what()), "cannot write \"" + Path + "\": " + C.Reason);
      EXPECT_EQ(Error.Path(), Path);
      EXPECT_EQ(Error.Problem().Kind, C.Kind);
    }
    EXPECT_EQ(EntriesIn(Dir.Path()), Before);
  }
}

// The folder would let a rename replace a read-only file; the writer refuses it, with the
// reason, and leaves it as it was.
TEST(WriteFileAtomically, RefusesAFileTheUserMayNotWrite) {
  test::TempDir Dir;
  const std::string File = Dir.Write("ro.log", "old");
  ASSERT_EQ(::chmod(File.c_str(), 0444), 0);
  const test::TWithoutRootRights AsAnOrdinaryUser;
  if (const int Probe = ::open(File.c_str(), O_WRONLY | O_CLOEXEC); Probe >= 0) {
    ::close(Probe);
    GTEST_SKIP() << "running as root, and the right to write any file cannot be dropped";
  }
  const std::string Link = Dir.Path() + "link.log";
  fs::create_symlink("ro.log", Link);
  for (const std::string& Path : {File, Link}) {
    try {
      WriteFileAtomically(Path, "new");
      ADD_FAILURE() << Path << " written";
    } catch (const std::runtime_error& Error) {
      EXPECT_EQ(std::string(Error.what()), "cannot write \"" + Path + "\": Permission denied");
    }
  }
  EXPECT_EQ(test::ReadWholeFile(File), "old");
  EXPECT_EQ(ModeOf(File), S_IFREG | 0444);
  EXPECT_TRUE(fs::is_symlink(Link));
  EXPECT_EQ(EntriesIn(Dir.Path()), 2u);
}

// Another thread may create files at any moment: the umask is read by the system when the
// file is made, never set and put back.
TEST(WriteFileAtomically, NewFileTakesTheUmaskWithoutChangingIt) {
  test::TempDir Dir;
  const mode_t Saved = ::umask(027);
  UmaskCalls = 0;
  WriteFileAtomically(Dir.Path() + "new.txt", "x");
  EXPECT_EQ(UmaskCalls.load(), 0);
  ::umask(Saved);
  EXPECT_EQ(ModeOf(Dir.Path() + "new.txt"), S_IFREG | 0640);
}

TEST(ReadWholeFile, SaysWhyAFileCannotBeRead) {
  test::TempDir Dir;
  const std::string Fifo = Dir.Path() + "pipe";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  const std::string Loop = Dir.Path() + "loop";
  ASSERT_EQ(::symlink("loop", Loop.c_str()), 0);
  const std::string Locked = Dir.Write("locked", "x");
  ASSERT_EQ(::chmod(Locked.c_str(), 0), 0);
  const test::TWithoutRootRights AsAnOrdinaryUser;
  const std::tuple<std::string, const char*, OpenProblem, std::error_code> Cases[] = {
      {Fifo, "it is a FIFO, not a regular file", OpenProblem::NotRegular, {}},
      {Dir.Path(), "it is a folder", OpenProblem::Folder, {}},
      {"/dev/zero", "it is a character device, not a regular file", OpenProblem::NotRegular, {}},
      {Dir.Path() + "missing", "No such file or directory", OpenProblem::Missing,
       std::make_error_code(std::errc::no_such_file_or_directory)},
      {Loop, "Too many levels of symbolic links", OpenProblem::LinkLoop,
       std::make_error_code(std::errc::too_many_symbolic_link_levels)},
      {Locked, "Permission denied", OpenProblem::NoAccess,
       std::make_error_code(std::errc::permission_denied)},
  };
  for (const auto& [Path, Reason, Kind, Code] : Cases) {
    try {
      ReadWholeFile(Path);
      ADD_FAILURE() << Path << " read";
    } catch (const FileError& Error) {
      EXPECT_EQ(std::string(Error.what()), "cannot read \"" + Path + "\": " + Reason);
      EXPECT_EQ(Error.Problem().Kind, Kind) << Path;
      if (Code) {
        EXPECT_EQ(Error.code(), Code) << Path;
      }
    }
  }
}

}  // namespace
}  // namespace fq::platform
