#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "HeldFiles.h"
#include "TempDir.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"
#include "fqFile.h"

namespace fq::platform {
namespace {

TEST(ExtractFileExt, TakesTheLastDotOfTheNameOnly) {
  const std::pair<const char*, const char*> Cases[] = {
      {"/a/b.tar.gz", ".gz"}, {"/a/README", ""},         {"/a.b/README", ""},
      {"/a/file.", "."},      {"/a/.hidden", ".hidden"}, {"a:b\\c.EXE", ".EXE"},
  };
  for (const auto& [Path, Ext] : Cases) EXPECT_EQ(ExtractFileExt(Path), Ext) << Path;
}

TEST(FileOpen, RefusesWhatIsNotARegularFile) {
  test::TempDir Dir;
  const std::string Held = Dir.Path() + "pipe";
  const test::TUnreadableFile Unreadable(Held);
  const std::string Device = PathDelim == '/' ? "/dev/null" : "NUL";
  for (const std::string& Path : {Held, Dir.Path(), Dir.Path() + "missing", Device})
    EXPECT_FALSE(File::Open(Path, Access::Read, Share::ReadWrite)) << Path;
  EXPECT_TRUE(File::Open(Dir.Write("f", "x"), Access::Read, Share::None));
}

// Every message that names a file that could not be read says why, whatever letters the name
// holds.
TEST(WhyFileCannotOpen, TellsWhyForAnyName) {
  test::TempDir Dir;
  for (const std::string Name : {"held.exe", "Вирус.exe", "日本語.exe"}) {
    const test::TUnreadableFile Unreadable(Dir.Path() + Name);
    EXPECT_EQ(WhyFileCannotOpen(Dir.Path() + Name), test::UnreadableReason) << Name;
    EXPECT_EQ(WhyFileCannotOpen(Dir.MakeDir(Name + ".d")), "it is a folder") << Name;
    EXPECT_EQ(WhyFileCannotOpen(Dir.Path() + "нет-" + Name), std::strerror(ENOENT)) << Name;
  }
}

TEST(WalkTree, NeverEntersAPseudoFileSystem) {
  if (PathDelim != '/') GTEST_SKIP() << "Linux only: /proc under Wine is a folder of drive Z:";
  int Files = 0;
  WalkVisitor Visitor;
  Visitor.OnFile = [&](const WalkEntry&) { ++Files; };
  WalkTree("/proc/", Visitor);
  EXPECT_EQ(Files, 0);
}

TEST(WalkTree, TakesAFolderWithOrWithoutItsSeparatorAndNeverAnEmptyPath) {
  test::TempDir Dir;
  const std::string File = Dir.Write("sub/f", "x");
  const std::string Sub = Dir.Path() + "sub";
  const std::pair<std::string, std::vector<std::string>> Cases[] = {
      {Sub + PathDelim, {File}}, {Sub, {File}}, {"", {}}};
  for (const auto& [Folder, Expected] : Cases) {
    std::vector<std::string> Files;
    WalkVisitor Visitor;
    // Bounded, should an empty path ever start a walk of the root.
    Visitor.ShouldStop = [&] { return Files.size() > 1; };
    Visitor.OnFile = [&](const WalkEntry& Entry) { Files.push_back(Entry.Path); };
    WalkTree(Folder, Visitor);
    EXPECT_EQ(Files, Expected) << "'" << Folder << "'";
  }
}

TEST(WalkTree, ShouldStopEndsTheWholeWalk) {
  test::TempDir Dir;
  for (const char* Name : {"a/1", "a/2", "b/3", "c"}) Dir.Write(Name, "x");
  int Files = 0;
  WalkVisitor Visitor;
  Visitor.ShouldStop = [&] { return Files == 1; };
  Visitor.OnFile = [&](const WalkEntry&) { ++Files; };
  WalkTree(Dir.Path(), Visitor);
  EXPECT_EQ(Files, 1);
}

TEST(CodePage, CyrillicRoundTripsAndHasTwoCases) {
  const std::string Utf8 = "Вирус Ёё";
  bool Lossless = false;
  const std::string Cp = Utf8ToCp1251(Utf8, &Lossless);
  EXPECT_TRUE(Lossless);
  EXPECT_EQ(Cp, "\xC2\xE8\xF0\xF3\xF1 \xA8\xB8");
  EXPECT_EQ(Cp1251ToUtf8(Cp), Utf8);
  EXPECT_EQ(Cp1251Upper(0xE8), 0xC8);
  EXPECT_EQ(Cp1251Lower(0xA8), 0xB8);
  EXPECT_EQ(Cp1251Upper('1'), '1');
}

}  // namespace
}  // namespace fq::platform
