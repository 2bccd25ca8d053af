// The options file "Options.ini" as the option values read and write it: its exact bytes, the
// reader's rules, and what a failure to read or write leaves behind.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ImageIndex.h"
#include "Options.h"
#include "TempDir.h"
#include "avOptionsFile.h"

namespace fq::app {
namespace {

using test::TempDir;
using TTexts = std::vector<std::string>;

// A state unlike the defaults, so that a reader that forgets or resets a value shows it.
TOptions NonDefaults() {
  TOptions Values;
  Values.AutoSaveReport = true;
  Values.DisplayScnFiles = false;
  Values.RegisterSysMenu = true;
  // The containers are on by default, so only a switched-off start shows whether a reader puts the
  // default back.
  Values.Containers.Enabled = false;
  Values.ReportSavePath = "before.log";
  Values.Ext = {"*.old"};
  // EXPECT is used because the fatal ASSERT macros return without a value and don't compile in a
  // function that returns one.
  EXPECT_TRUE(Values.AddPathEntry("/old/"));
  return Values;
}

// Four single-value lines come first, then one EXT line for each of the five default masks. There
// is no PATH line because no folder was added, and no SCANARCHIVES line because the containers are
// on. The whole file is compared, so the order of the lines and the CR LF after the last one count
// too.
TEST(OptionsFileRulesTest, DefaultsAreNineLines) {
  const TempDir Dir;
  TOptions().SaveOptions(Dir.Path() + "Options.ini");
  EXPECT_EQ(test::ReadWholeFile(Dir.Path() + "Options.ini"),
            "AUTOSAVEREPORT=OFF\r\nAUTOSAVEREPORTTO=FQReport.Log\r\n"
            "DISPLAYSCANFILES=OFF\r\nREGISTERSYSMENU=OFF\r\n"
            "EXT=*.exe\r\nEXT=*.dll\r\nEXT=*.com\r\nEXT=*.scr\r\nEXT=*.bat\r\n");
}

// A line is split at its first "=", and nothing is trimmed on either side. "EXT=" and "EXT" give
// the same pair here, yet the reader keeps the first as an empty row and ignores the second, so it
// can't tell them apart by these two functions alone.
TEST(OptionsFileRulesTest, KeyAndValue) {
  struct TCase {
    const char* What;
    std::string Line, Key, Value;
  };
  const TCase Cases[] = {
      {"plain", "EXT=*.exe", "EXT", "*.exe"},
      {"value holds =", "PATH=/a=b/", "PATH", "/a=b/"},
      {"empty value", "EXT=", "EXT", ""},
      {"empty key", "=x", "", "x"},
      {"no =", "EXT", "", ""},
      {"empty line", "", "", ""},
      {"spaces kept", " EXT = a ", " EXT ", " a "},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(OptionKey(Case.Line), Case.Key) << Case.What;
    EXPECT_EQ(OptionValue(Case.Line), Case.Value) << Case.What;
  }
}

// Each file is read over the state of NonDefaults.
TEST(OptionsFileRulesTest, LoadRules) {
  struct TCase {
    const char* What;
    std::string File;
    // The expected state after the read. Both lists are rebuilt from the file, even when their key
    // is missing, while a single value without a line keeps what it had. In the first case "*.old"
    // gives way to two "*.txt" rows and "/old/" is gone, but the report path is still
    // "before.log".
    TTexts Ext, Paths;
    bool AutoSave, Display, Register;
    std::string ReportPath;
  };
  // A switch with a line is on for exactly "ON" and off for other text: "on" and "On" turn the two
  // switches that start as true to false. The Cyrillic cases show that bytes which form valid
  // UTF-8 are kept as they are, and that the others are decoded from Windows-1251.
  const TCase Cases[] = {
      {"duplicate EXT rows both kept", "EXT=*.txt\r\nEXT=*.txt\r\n", {"*.txt", "*.txt"}, {},
       true, false, true, "before.log"},
      {"only upper-case ON counts",
       "AUTOSAVEREPORT=on\r\nREGISTERSYSMENU=On\r\nDISPLAYSCANFILES=ON\r\n", {}, {}, false, true,
       false, "before.log"},
      {"value runs to the line end", "PATH=/a=b/\r\n", {}, {"/a=b/"}, true, false, true,
       "before.log"},
      {"empty and key-only lines ignored", "EXT=*.exe\r\n\r\nEXT\r\nPATH=/x/\r\n", {"*.exe"},
       {"/x/"}, true, false, true, "before.log"},
      {"only DISPLAYSCANFILES", "DISPLAYSCANFILES=ON", {}, {}, true, true, true, "before.log"},
      {"keys compared exactly", "ext=*.a\r\n EXT=*.b\r\nEXT =*.c\r\nPATHS=/p/\r\n", {}, {}, true,
       false, true, "before.log"},
      {"spaces in a value kept", "EXT=*.exe \r\nAUTOSAVEREPORTTO= r.log\r\n", {"*.exe "}, {},
       true, false, true, " r.log"},
      {"last line wins for single values",
       "AUTOSAVEREPORTTO=a.log\r\nAUTOSAVEREPORT=OFF\r\nAUTOSAVEREPORTTO=b.log\r\n"
       "AUTOSAVEREPORT=ON\r\n",
       {}, {}, true, false, true, "b.log"},
      {"LF, lone CR and no final line end", "EXT=*.a\nEXT=*.b\rEXT=*.c\r\n\r\nEXT=*.d",
       {"*.a", "*.b", "*.c", "*.d"}, {}, true, false, true, "before.log"},
      {"Windows-1251 value decoded",
       "PATH=/home/\xc4\xee\xea\xf3\xec\xe5\xed\xf2\xfb/\r\nEXT=*.\xf4\r\n", {"*.ф"},
       {"/home/Документы/"}, true, false, true, "before.log"},
      {"value saved as UTF-8 by hand kept", "PATH=/home/Документы/\r\n", {},
       {"/home/Документы/"}, true, false, true, "before.log"},
      {"empty file empties the lists only", "", {}, {}, true, false, true, "before.log"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const TempDir Dir;
    // Each case starts from fresh values, since single values survive a read and would leak into
    // the next case.
    TOptions Values = NonDefaults();
    Values.LoadOptions(Dir.Write("Options.ini", Case.File));
    EXPECT_EQ(Values.Ext, Case.Ext);
    EXPECT_EQ(Values.UserFolders(), Case.Paths);
    EXPECT_EQ(Values.AutoSaveReport, Case.AutoSave);
    EXPECT_EQ(Values.DisplayScnFiles, Case.Display);
    EXPECT_EQ(Values.RegisterSysMenu, Case.Register);
    EXPECT_EQ(Values.ReportSavePath, Case.ReportPath);
  }
}

// Read over the switched-off containers of NonDefaults: a file without the line means the
// default, since the line is written only when the switch is off.
TEST(OptionsFileRulesTest, ContainerSwitchFromTheFile) {
  struct TCase {
    const char* What;
    std::string File;
    bool On;
  };
  // The first case proves that the switch goes back to on without a line, so the false results
  // below must come from the line that was read.
  const TCase Cases[] = {
      {"no line: the default", "EXT=*.zip\r\n", true},
      {"OFF", "SCANARCHIVES=OFF\r\n", false},
      {"ON", "SCANARCHIVES=ON\r\n", true},
      {"only upper-case ON counts", "SCANARCHIVES=on\r\n", false},
  };
  for (const TCase& Case : Cases) {
    const TempDir Dir;
    TOptions Values = NonDefaults();
    Values.LoadOptions(Dir.Write("Options.ini", Case.File));
    EXPECT_EQ(Values.Containers.Enabled, Case.On) << Case.What;
  }
}

TEST(OptionsFileRulesTest, RoundTripKeepsValuesAndOrder) {
  const TempDir Dir;
  const std::string Present = Dir.MakeDir("Папка с вирусами");
  const std::string Missing = Dir.Path() + "нет/";
  TOptions Written;
  Written.AutoSaveReport = true;
  Written.DisplayScnFiles = true;
  Written.ReportSavePath = "/home/u/Отчёт=1.log";
  // An empty row, a repeated row and rows differing only in case must all survive, so neither the
  // writer nor the reader may merge, sort or drop rows.
  Written.Ext = {"*.zip", "", "*.ZIP", "*.zip"};
  // A folder that doesn't exist is accepted as well. It is added first so that its place in the
  // list can be checked after reading.
  ASSERT_TRUE(Written.AddPathEntry(Missing));
  ASSERT_TRUE(Written.AddPathEntry(Present));
  const std::string File = Dir.Path() + "Options.ini";
  Written.SaveOptions(File);

  // Cyrillic is stored in Windows-1251.
  const std::string Bytes = test::ReadWholeFile(File);
  // The "=" inside the path is written as it is, which is harmless because only the first one on a
  // line separates key and value.
  EXPECT_NE(Bytes.find("AUTOSAVEREPORTTO=/home/u/\xce\xf2\xf7\xb8\xf2=1.log\r\n"),
            std::string::npos);
  EXPECT_NE(Bytes.find("EXT=*.zip\r\nEXT=\r\nEXT=*.ZIP\r\nEXT=*.zip\r\nPATH="), std::string::npos);
  // In Windows-1251 the same byte is the capital letter Р, so this check holds only while no saved
  // value contains that letter.
  EXPECT_EQ(Bytes.find('\xd0'), std::string::npos);  // no UTF-8 lead byte of Cyrillic

  TOptions Read;
  Read.LoadOptions(File);
  EXPECT_TRUE(Read.AutoSaveReport);
  EXPECT_TRUE(Read.DisplayScnFiles);
  EXPECT_FALSE(Read.RegisterSysMenu);
  EXPECT_EQ(Read.ReportSavePath, Written.ReportSavePath);
  EXPECT_EQ(Read.Ext, Written.Ext);
  EXPECT_EQ(Read.UserFolders(), (TTexts{Missing, Present}));
  // The size check is fatal because the next lines index the list.
  ASSERT_EQ(Read.Paths.size(), 2u);
  EXPECT_EQ(Read.Paths[0].Image, imgUserFolderMissing);
  EXPECT_EQ(Read.Paths[1].Image, imgUserFolder);

  // Images are decided again at each reading.
  Dir.MakeDir("нет");
  // The missing folder now exists, so the same file gives entry 0 the other image. The second read
  // replaces the entries of the first, which keeps index 0 on the same folder.
  Read.LoadOptions(File);
  EXPECT_EQ(Read.Paths[0].Image, imgUserFolder);
}

TEST(OptionsFileRulesTest, UnreadableFileChangesNothing) {
  const TempDir Dir;
  // One name doesn't exist and the other exists but is a folder, so opening and reading can fail
  // in different ways.
  for (const std::string& Name : {Dir.Path() + "absent.ini", Dir.MakeDir("a folder")}) {
    TOptions Values = NonDefaults();
    EXPECT_THROW(Values.LoadOptions(Name), std::runtime_error) << Name;
    // A reader that took the failure for an empty file would clear both lists and switch the
    // containers back on. LoadOptions must therefore have the text before it changes a value.
    EXPECT_EQ(Values.Ext, TTexts{"*.old"});
    EXPECT_EQ(Values.UserFolders(), TTexts{"/old/"});
    EXPECT_TRUE(Values.AutoSaveReport);
    EXPECT_TRUE(Values.RegisterSysMenu);
    EXPECT_FALSE(Values.Containers.Enabled);
    EXPECT_EQ(Values.ReportSavePath, "before.log");
  }
}

TEST(OptionsFileRulesTest, UnwritableFileRaisesWithItsName) {
  // The first path has no parent folder, and the parent of the second is the regular file written
  // below. Neither depends on file permissions, which a privileged account could bypass.
  for (const char* Relative : {"no such folder/Options.ini", "plain/Options.ini"}) {
    const TempDir Dir;
    Dir.Write("plain", "x");
    const std::string File = Dir.Path() + Relative;
    try {
      TOptions().SaveOptions(File);
      // This failure isn't fatal, so the second path is still tried.
      ADD_FAILURE() << "SaveOptions wrote an impossible file " << File;
    } catch (const std::runtime_error& Error) {
      EXPECT_NE(std::string(Error.what()).find(File), std::string::npos) << Error.what();
    }
  }
}

// Such a value would forge a line or come back changed; the old file stays as it was.
TEST(OptionsFileRulesTest, UnstorableValueRefusedAndFileKept) {
  struct TCase {
    const char* What;
    std::string Ext, ReportPath;
  };
  // Each case has one bad value and one good one, so the refusal can be traced to a single field.
  // Written as it stands, the first would become the lines "EXT=*.a" and "PATH=/etc/", and the
  // next read would add a folder nobody chose.
  const TCase Cases[] = {
      {"line feed in a row", "*.a\nPATH=/etc/", "r.log"},
      {"carriage return in the report path", "*.a", "r\r.log"},
      {"character outside Windows-1251", "*.日本", "r.log"},
  };
  for (const TCase& Case : Cases) {
    const TempDir Dir;
    const std::string File = Dir.Write("Options.ini", "EXT=*.keep\r\n");
    TOptions Values;
    // The bad row comes after the five default masks, so every value has to be checked before the
    // old file is touched.
    Values.Ext.push_back(Case.Ext);
    Values.ReportSavePath = Case.ReportPath;
    EXPECT_THROW(Values.SaveOptions(File), std::runtime_error) << Case.What;
    EXPECT_EQ(test::ReadWholeFile(File), "EXT=*.keep\r\n") << Case.What;
  }
}

TEST(OptionsFileRulesTest, AddPathEntryRefusesWhatTheFileCannotHold) {
  struct TCase {
    const char* What;
    std::string Caption;
    bool Added;
  };
  const TCase Cases[] = {
      {"plain", "/srv/data/", true},
      {"Cyrillic", "/home/Документы/", true},
      {"line feed", "/a\nPATH=/b/", false},
      {"carriage return", "/a\r/", false},
      {"outside Windows-1251", "/home/写真/", false},
  };
  for (const TCase& Case : Cases) {
    TOptions Values;
    // A refusal is reported by the return value here, while SaveOptions throws for the same kinds
    // of text.
    EXPECT_EQ(Values.AddPathEntry(Case.Caption), Case.Added) << Case.What;
    EXPECT_EQ(Values.UserFolders(), Case.Added ? TTexts{Case.Caption} : TTexts{}) << Case.What;
  }
}

// Start-up that failed before reading the options leaves defaults in the values; they must not
// replace the user's file.
TEST(OptionsFileRulesTest, DefaultsOfAFailedStartNeverReplaceTheFile) {
  const TempDir Dir;
  const std::string File = Dir.Write("Options.ini", "EXT=*.mine\r\nPATH=/mine/\r\n");
  TOptions Values;
  // This flag stands for the failed start. While it is false, SaveOptions refuses to replace a
  // file that exists.
  Values.OptionsRead = false;
  EXPECT_THROW(Values.SaveOptions(File), std::runtime_error);
  EXPECT_EQ(test::ReadWholeFile(File), "EXT=*.mine\r\nPATH=/mine/\r\n");

  // With no file there is nothing to lose; once read, saving is allowed again.
  Values.SaveOptions(Dir.Path() + "new.ini");
  // Saving to a new file sets the flag, so it is cleared again to show that LoadOptions alone
  // lifts the refusal.
  Values.OptionsRead = false;
  Values.LoadOptions(File);
  Values.SaveOptions(File);
  // The text is searched for, not compared whole, because saving also writes the single-value
  // lines that the first file lacked.
  EXPECT_NE(test::ReadWholeFile(File).find("EXT=*.mine\r\nPATH=/mine/\r\n"), std::string::npos);
}

}  // namespace
}  // namespace fq::app
