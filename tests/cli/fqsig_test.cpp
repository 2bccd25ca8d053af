// fqsig end to end: fingerprints, building signature files from sources, listing them, and
// the round trip into a scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CliFixtures.h"
#include "TempDir.h"
#include "avDataBase.h"
#include "avHash.h"
#include "fqCodePage.h"
#include "fqDirWalk.h"

namespace fq::test {
namespace {

namespace fs = std::filesystem;

// RFC 1321's digest of "abc".
const std::string AbcMd5 = "900150983CD24FB0D6963F7D28E17F72";

// Each test works in a fresh folder and runs fqsig as a separate program, so what is checked is
// the exit code, the two output streams and the files left behind. Out() is just a path: nothing
// exists there until a test or a build writes it.
class FqSigTest : public ::testing::Test {
 protected:
  TempDir Dir;
  static TRunResult Sig(const std::vector<std::string>& Args) { return RunProgram(FqSig, Args); }
  std::string Out() const { return Dir.Path() + "out.av"; }
  TRunResult List(const std::string& Path) const { return Sig({"list", Path}); }
};

TEST_F(FqSigTest, FingerprintPrintsHdbLinesAndNamesUnreadableFiles) {
  if (platform::PathDelim != '/')
    GTEST_SKIP() << "a FIFO, and names with a colon or control characters: Linux only";
  // The three readable files have the same content, so their lines differ by name alone. They are
  // mixed with the two unreadable ones below to show that a failure does not stop the files after
  // it.
  const std::string Abc = Dir.Write("abc.txt", "abc");
  // A colon separates the fields of an hdb line, so one inside a file name has to become an
  // underscore or the printed line could not be read back by build.
  const std::string Odd = Dir.Write("a:b.bin", "abc");
  const std::string Controls = Dir.Write("tab\tesc\x1b.bin", "abc");
  const std::string Missing = Dir.Path() + "missing.bin";
  const std::string Fifo = Dir.Path() + "pipe";
  // Opening a pipe for reading waits until something opens it for writing, and here nothing does.
  // fqsig must see that it is not a regular file first, or this run would hang.
  MakeFifo(Fifo);
  const TRunResult Run = Sig({"fingerprint", Abc, Missing, Odd, Fifo, Controls});
  // One unreadable file is enough for exit code 2, though the lines for the readable ones are
  // still printed.
  EXPECT_EQ(Run.ExitCode, 2);
  const std::vector<std::string> Expected = {AbcMd5 + ":3:abc.txt", AbcMd5 + ":3:a_b.bin",
                                             AbcMd5 + ":3:tab_esc_.bin"};
  EXPECT_EQ(Run.OutLines(), Expected);
  const std::vector<std::string> Errors = {
      "fqsig: не удается прочитать \"" + Missing + "\": не найден",
      "fqsig: не удается прочитать \"" + Fifo + "\": это не обычный файл"};
  EXPECT_EQ(Run.ErrLines(), Errors);
}

TEST_F(FqSigTest, BuildTakesHdbAndNdbLinesInInputOrderAndSkipsUnsupportedPatterns) {
  // CRLF line ends, a comment and an empty line must all be accepted. The carriage return must not
  // end up in the stored name, which the listing below compares exactly.
  const std::string Hdb =
      Dir.Write("a.hdb",
                "# fingerprints\r\n"
                "\r\n" +
                    AbcMd5 + ":3:Абв.Test\r\n" + "d41d8cd98f00b204e9800998ecf8427e:0:Empty\r\n");
  const std::string Ndb = Dir.Write("b.NDB",
                                    "Plain:0:*:616263\n"
                                    "  # indented comment\n"
                                    "AtOffset:0:10:616263\n"
                                    "Wild:0:*:61??63\n"
                                    "Alternatives:1:*:61(62|63)\n"
                                    "Levels:0:*:6465:51:255\n"
                                    "MinLevel:0:*:6667:90\n"
                                    "Last:0:*:6a6B\n");
  const TRunResult Built = Sig({"build", Out(), Hdb, Ndb});
  ASSERT_EQ(Built.ExitCode, 0) << Built.Err;
  EXPECT_NE(Built.Out.find("строк пропущено: 3"), std::string::npos) << Built.Out;
  for (const std::string Line : {":3: ", ":4: ", ":5: "})
    EXPECT_NE(Built.Err.find(Ndb + Line), std::string::npos) << Line << "\n" << Built.Err;

  const TRunResult Listed = List(Out());
  EXPECT_EQ(Listed.ExitCode, 0) << Listed.Err;
  // The columns are the record's index, its type (0 for a fingerprint, 1 for a byte pattern), its
  // name and its signature text. The index runs on from the first source into the second. The
  // digest given in lower case is listed in upper case, while a pattern keeps its letters as
  // written, as 6a6B shows.
  const std::vector<std::string> Expected = {
      "0\t0\tАбв.Test\t" + AbcMd5 + ":3",
      "1\t0\tEmpty\tD41D8CD98F00B204E9800998ECF8427E:0",
      "2\t1\tPlain\t616263",
      "3\t1\tLevels\t6465",
      "4\t1\tMinLevel\t6667",
      "5\t1\tLast\t6a6B",
  };
  EXPECT_EQ(Listed.OutLines(), Expected);
  // The stored name is Windows-1251, one byte per letter.
  EXPECT_EQ(ReadSignatureFile(Out()).front().VirNameText(), platform::Utf8ToCp1251("Абв.Test"));
}

TEST_F(FqSigTest, BuildErrorsNameFileAndLineAndWriteNothing) {
  const std::string Good = AbcMd5 + ":3:Good\n";
  struct Case {
    const char* Name;
    const char* File;
    std::string Content;
    std::string Where;  // expected in stderr
  } Cases[] = {
      {"too few hdb fields", "x.hdb", Good + AbcMd5 + ":3\n", "x.hdb:2:"},
      {"too many hdb fields", "x.hdb", Good + AbcMd5 + ":3:A:B\n", "x.hdb:2:"},
      {"short MD5", "x.hdb", "900150983CD24FB0:3:Short\n", "x.hdb:1:"},
      {"MD5 not hex", "x.hdb", "Z00150983CD24FB0D6963F7D28E17F72:3:Bad\n", "x.hdb:1:"},
      {"size not a number", "x.hdb", AbcMd5 + ":three:Bad\n", "x.hdb:1:"},
      {"size beyond 64 bits", "x.hdb", AbcMd5 + ":18446744073709551616:Bad\n", "x.hdb:1:"},
      {"size with a leading zero", "x.hdb", AbcMd5 + ":03:Bad\n", "x.hdb:1:"},
      {"size minus zero", "x.hdb", AbcMd5 + ":-0:Bad\n", "x.hdb:1:"},
      {"size below 32 bits", "x.hdb", AbcMd5 + ":-2147483649:Bad\n", "x.hdb:1:"},
      {"size with a plus", "x.hdb", AbcMd5 + ":+3:Bad\n", "x.hdb:1:"},
      {"name with a NUL", "x.hdb", AbcMd5 + ":3:Bad" + std::string(1, '\0') + "\n",
       "x.hdb:1: в имени 'Bad\\x00' управляющий символ"},
      {"name with a tab", "x.hdb", AbcMd5 + ":3:Bad\tName\n", "x.hdb:1:"},
      {"name with an escape", "x.hdb", AbcMd5 + ":3:\x1b[2JBad\n", "x.hdb:1:"},
      {"name of 1,000,000 bytes", "x.hdb", AbcMd5 + ":3:" + std::string(1000000, 'N') + "\n",
       "x.hdb:1: имя 'NNNN"},
      {"line over 1 MiB", "x.hdb", Good + AbcMd5 + ":3:" + std::string(10 << 20, 'N') + "\n",
       "x.hdb:2: строка из 10485795 байт длиннее 1048576"},
      {"ndb line over 1 MiB", "y.ndb", "Name:0:*:" + std::string(2 << 20, 'a') + "\r\n",
       "y.ndb:1: строка из 2097161 байт длиннее 1048576"},
      {"empty name", "x.hdb", AbcMd5 + ":3:\n", "x.hdb:1:"},
      {"name over 51 bytes", "x.hdb", AbcMd5 + ":3:" + std::string(52, 'N') + "\n", "x.hdb:1:"},
      {"Cyrillic name over 51 bytes", "x.hdb",
       AbcMd5 + ":3:" +
           [] {
             // The length limit applies to the stored Windows-1251 form: this name is 104 bytes in
             // UTF-8 but 52 when stored, one too many.
             std::string Name;
             for (int I = 0; I < 26; ++I) Name += "Ж";  // 52 UTF-8 bytes, 26 stored
             for (int I = 0; I < 26; ++I) Name += "ж";  // 52 stored bytes in all
             return Name;
           }() +
           "\n",
       "x.hdb:1:"},
      {"name outside Windows-1251", "x.hdb", AbcMd5 + ":3:Virus\xe2\x82\xac\xe4\xb8\x80\n",
       "x.hdb:1:"},
      {"ndb field count", "y.ndb", "Name:0:*\n", "y.ndb:1:"},
      {"ndb odd hex", "y.ndb", "Name:0:*:616\n", "y.ndb:1:"},
      {"ndb NUL in the pattern", "y.ndb", "Name:0:*:61" + std::string(1, '\0') + "62\n",
       "y.ndb:1: в шаблоне символ NUL"},
      {"ndb engine level not a number", "y.ndb", "Name:0:*:6162:x\n", "y.ndb:1:"},
      {"ndb seven fields", "y.ndb", "Name:0:*:6162:1:2:3\n", "y.ndb:1:"},
      {"ndb pattern over 127 bytes", "y.ndb", "Long:0:*:" + std::string(256, 'a') + "\n",
       "y.ndb:1:"},
      {"unknown source type", "z.txt", Good, "z.txt"},
  };
  // The cases share one folder and one output path, so a file written by any of them would also
  // fail the cases after it.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Input = Dir.Write(C.File, C.Content);
    const TRunResult Run = Sig({"build", Out(), Input});
    EXPECT_EQ(Run.ExitCode, 2);
    // The message is cut here for the test's own report, since a failure in the cases with
    // megabytes of input could otherwise flood the log.
    EXPECT_NE(Run.Err.find(Dir.Path() + C.Where), std::string::npos) << Run.Err.substr(0, 500);
    EXPECT_LT(Run.Err.size(), 1000u) << "messages quote input texts cut short";
    EXPECT_FALSE(fs::exists(Out()));
  }
}

// A build that makes no record would write an empty signature file that detects nothing: it is
// an error, and nothing is written.
TEST_F(FqSigTest, BuildWithoutAnyRecordIsAnErrorAndWritesNothing) {
  // Three ways to reach the end of the input with no record. The lines of the last case would be
  // mere warnings beside a good line; they lead to an error here because nothing else is left.
  const std::pair<const char*, std::string> Cases[] = {
      {"an empty source", ""},
      {"comments and blank lines", "# nothing yet\n\n   \n"},
      {"only skipped lines", "Wild:0:*:61??63\nAt:0:10:616263\n"},
  };
  for (const auto& [What, Content] : Cases) {
    SCOPED_TRACE(What);
    // An output from before is put in place for each case, so the test sees that it is kept, not
    // just that no new file appears.
    Dir.Write("out.av", "previous");
    const TRunResult Run = Sig({"build", Out(), Dir.Write("empty.ndb", Content)});
    EXPECT_EQ(Run.ExitCode, 2);
    EXPECT_NE(Run.Err.find("ни одна строка исходников не дает записи; " + Out() + " не записан"),
              std::string::npos)
        << Run.Err;
    EXPECT_EQ(ReadWholeFile(Out()), "previous");
  }
}

// Warnings and errors beyond the first hundred are counted in one line, whatever the number of
// lines they are about.
TEST_F(FqSigTest, BuildShowsTheFirstHundredMessagesOfAKindAndCountsTheRest) {
  // The good line matters for the warnings: without it the build would have no record and would
  // fail for that reason instead of ending with 0. Errors end with 2 whether or not a good line is
  // there.
  const struct Case {
    const char* Kind;
    std::string Line;  // repeated 250 times, after one good line
    int Exit;
  } Cases[] = {{"предупреждение", "Wild:0:*:61??63\n", 0}, {"ошибка", "Bad:0:*:616\n", 2}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Kind);
    std::string Source = "Good:0:*:616263\n";
    for (int Line = 0; Line < 250; ++Line) Source += C.Line;
    const std::string Input = Dir.Write("many.ndb", Source);
    const TRunResult Run = Sig({"build", Out(), Input});
    EXPECT_EQ(Run.ExitCode, C.Exit);
    const std::vector<std::string> Lines = Run.ErrLines();
    // The prefix includes the input's path, so the closing line that gives the number of messages
    // not shown does not match it and is not counted among the hundred.
    const std::string Prefix = std::string("fqsig: ") + C.Kind + ": " + Input + ":";
    EXPECT_EQ(std::count_if(Lines.begin(), Lines.end(),
                            [&](const std::string& Line) { return Line.starts_with(Prefix); }),
              100);
    EXPECT_TRUE(Lines.front().starts_with(Prefix + "2: ")) << Lines.front();
    EXPECT_TRUE(Contains(Lines, std::string("fqsig: ") + C.Kind + ": еще 150 не показано"))
        << Run.Err.substr(Run.Err.size() - 300);
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Set from the macros the compiler defines when the address or thread sanitizer is on; the memory
// test below reads it to skip itself.
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// fqsig reads its sources a line at a time and writes each record as it comes: its memory does
// not grow with its input, neither with the number of lines nor with the length of one.
TEST_F(FqSigTest, BuildTakesLittleMemoryWhateverItsInput) {
  if (platform::PathDelim != '/') GTEST_SKIP() << "Linux only: the shell's ulimit";
  if (Sanitized) GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
  std::string Many;
  for (int Line = 0; Line < 200000; ++Line) Many += "Sig" + std::to_string(Line) + ":0:*:4d5a\n";
  // The two inputs strain memory in different ways: many short lines whose records add up to about
  // 62 MB, and a single line of 30 MB. The length in the second message is 30 << 20, or 31457280,
  // plus the 35 characters before the name.
  const struct Case {
    const char* What;
    const char* File;
    std::string Content;
    int Exit;
    std::string Err;
  } Cases[] = {
      {"200,000 lines, 62 MB of records", "many.ndb", Many, 0, ""},
      {"one line of 30 MB", "long.hdb", AbcMd5 + ":3:" + std::string(30 << 20, 'N') + "\n", 2,
       "long.hdb:1: строка из 31457315 байт длиннее 1048576"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    const std::string Input = Dir.Write(C.File, C.Content);
    // 64 MB of address space: the records alone of the first case would take more.
    const TRunResult Run = RunProgram(
        "/bin/sh", {"-c", "ulimit -v 65536 && exec \"$0\" \"$@\"", FqSig, "build", Out(), Input});
    // The shell takes the first argument after its script as $0, here fqsig, and the rest as $@.
    // Since exec replaces the shell, the limit applies to fqsig itself and the exit code is its
    // own.
    EXPECT_EQ(Run.ExitCode, C.Exit) << Run.Err;
    // An empty expected text is found in any output, so for the first case the exit code is the
    // real check.
    EXPECT_NE(Run.Err.find(C.Err), std::string::npos) << Run.Err;
  }
  // Both cases write to the same path. The full count shows that the first build stored every
  // record and that the failed second one left them alone.
  EXPECT_EQ(ReadSignatureFile(Out()).size(), 200000u);
}

// The scanner compares a file's size as the low 32 bits read as signed: that is the form a
// fingerprint record must hold to match.
TEST_F(FqSigTest, BuildStoresSizesAsTheScannerWritesThem) {
  // Sizes from 2147483648 up wrap: 3221225472 minus 4294967296 is -1073741824, 4294967296 keeps
  // just its zero low bits, and the largest 64-bit number has all low bits set, which reads as -1.
  // A source may also give the signed form directly, down to -2147483648, and it is stored
  // unchanged.
  const std::pair<const char*, const char*> Cases[] = {
      {"0", "0"},
      {"3", "3"},
      {"2147483647", "2147483647"},
      {"2147483648", "-2147483648"},
      {"3221225472", "-1073741824"},
      {"4294967296", "0"},
      {"18446744073709551615", "-1"},
      {"-1073741824", "-1073741824"},
      {"-2147483648", "-2147483648"},
  };
  std::string Source;
  for (const auto& [Size, Stored] : Cases) Source += AbcMd5 + ":" + Size + ":Sized\n";
  ASSERT_EQ(Sig({"build", Out(), Dir.Write("sizes.hdb", Source)}).ExitCode, 0);
  const std::vector<TVirusRecord> Records = ReadSignatureFile(Out());
  // The loop below pairs records with cases by index, so the counts must agree first. They also
  // show that equal lines are not merged: sizes 0 and 4294967296 give the same text and still make
  // two records.
  ASSERT_EQ(Records.size(), std::size(Cases));
  for (std::size_t I = 0; I < Records.size(); ++I)
    EXPECT_EQ(Records[I].SignatureText(), AbcMd5 + ":" + Cases[I].second) << Cases[I].first;
}

TEST_F(FqSigTest, BuildNeverWritesOverAnInput) {
  const std::string Ndb = "Name:0:*:616263\n";
  // In each case the output path leads to main.ndb, but by a different way. In the first it is not
  // among the inputs, so comparing the output with the inputs would not be enough; in the third
  // the names differ and the link has to be followed.
  struct Case {
    const char* Name;
    std::string Out;
    std::vector<std::string> Inputs;
  } Cases[] = {
      {"the output left out", "main.ndb", {"main.hdb"}},
      {"the output named as its input", "main.ndb", {"main.ndb"}},
      {"the output a link to an input", "link.av", {"main.hdb", "main.ndb"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TempDir Work;
    const std::string Hdb = Work.Write("main.hdb", AbcMd5 + ":3:Abc\n");
    const std::string Main = Work.Write("main.ndb", Ndb);
    std::error_code NoLink;
    // The form with an error code does not throw, so where links cannot be made just the link case
    // is skipped and the others still run.
    fs::create_symlink("main.ndb", Work.Path() + "link.av", NoLink);
    if (NoLink && C.Out == "link.av") continue;  // a file system without symbolic links (Wine's)
    std::vector<std::string> Args = {"build", Work.Path() + C.Out};
    for (const std::string& Input : C.Inputs) Args.push_back(Work.Path() + Input);
    const TRunResult Run = Sig(Args);
    EXPECT_EQ(Run.ExitCode, 2);
    EXPECT_NE(Run.Err.find("не записан"), std::string::npos) << Run.Err;
    // The exit code alone would not show that the source survived, so its content is compared too.
    EXPECT_EQ(ReadWholeFile(Main), Ndb);
  }
}

// Here the build fails on a malformed line, with an output from an earlier build already in place;
// that file must keep its content.
TEST_F(FqSigTest, BuildKeepsAnExistingFileWhenItFails) {
  Dir.Write("out.av", "previous");
  const std::string Bad = Dir.Write("bad.hdb", "not a line\n");
  EXPECT_EQ(Sig({"build", Out(), Bad}).ExitCode, 2);
  EXPECT_EQ(ReadWholeFile(Out()), "previous");
}

// A signature file made elsewhere may hold any bytes in its texts.
TEST_F(FqSigTest, ListShowsControlCharactersAsQuestionMarks) {
  TVirusRecord Record{};
  // The NUL is added as a character because a C string literal would end there. The length field
  // is then taken from the string's size, so the "C" after the NUL is part of the name.
  const std::string Name = std::string("A\tB\x1b[2J") + '\0' + "C";
  Record.VirNameLength = static_cast<std::uint8_t>(Name.size());
  std::copy(Name.begin(), Name.end(), Record.VirName);
  Record.SignType = 1;
  Record.SignatureLength = 3;
  std::copy_n("6\n1", 3, Record.Signature);
  // The bytes of a single record, with nothing before or after them, make a complete signature
  // file.
  const std::string File =
      Dir.Write("odd.av", std::string(reinterpret_cast<const char*>(&Record), sizeof Record));
  const TRunResult Listed = List(File);
  // The tab, the escape, the NUL and the line feed each become one question mark. The printable
  // "[2J" stays, harmless to a terminal without its escape.
  EXPECT_EQ(Listed.OutLines(), std::vector<std::string>{"0\t1\tA?B?[2J?C\t6?1"});
}

// The messages and the usage are in Russian, as the rest of the product speaks.
TEST_F(FqSigTest, BadCommandLinesShowUsage) {
  const std::pair<std::vector<std::string>, std::string> Cases[] = {
      {{}, "fqsig: не указана команда"},
      {{"frobnicate"}, "fqsig: неизвестная команда 'frobnicate'"},
      {{"build", "x.av"}, "fqsig: не хватает аргументов команды 'build'"},
      {{"list"}, "fqsig: не хватает аргументов команды 'list'"},
      {{"fingerprint"}, "fqsig: не хватает аргументов команды 'fingerprint'"},
  };
  // The specific message must be the first line on stderr, with the usage after it. Asking for
  // help, further down, prints the usage to stdout instead and ends with 0.
  for (const auto& [Args, Message] : Cases) {
    SCOPED_TRACE(Message);
    const TRunResult Run = Sig(Args);
    EXPECT_EQ(Run.ExitCode, 2);
    ASSERT_FALSE(Run.ErrLines().empty());
    EXPECT_EQ(Run.ErrLines().front(), Message);
    EXPECT_NE(Run.Err.find("Использование: fqsig fingerprint"), std::string::npos) << Run.Err;
  }
  const TRunResult Help = Sig({"--help"});
  EXPECT_EQ(Help.ExitCode, 0);
  EXPECT_TRUE(Help.Out.starts_with("Использование: fqsig")) << Help.Out;
  // Every command has its synopsis line in the head and its description below, in one order.
  const std::vector<std::string> Lines = Help.OutLines();
  // These hold the line numbers found for the previous command. Each new one must not be smaller,
  // which checks both parts of the help against the order of the list below.
  std::size_t Synopsis = 0, Described = 0;
  for (const char* Command :
       {"fingerprint", "build", "list", "import", "bundle", "install", "rollback"}) {
    SCOPED_TRACE(Command);
    const auto SynopsisAt = [&](const std::string& Line) {
      return Line.find("fqsig " + std::string(Command) + " ") != std::string::npos;
    };
    const auto DescriptionAt = [&](const std::string& Line) {
      return Line.starts_with(std::string(Command) + " ");
    };
    // If nothing matches, the result is the number of lines. The two assertions that follow catch
    // that, and the first also keeps the later look at the line after the synopsis within bounds.
    const auto S = std::find_if(Lines.begin(), Lines.end(), SynopsisAt) - Lines.begin();
    const auto D = std::find_if(Lines.begin(), Lines.end(), DescriptionAt) - Lines.begin();
    ASSERT_LT(std::size_t(S) + 1, Lines.size());
    ASSERT_LT(std::size_t(D), Lines.size());
    EXPECT_GE(std::size_t(S), Synopsis);
    EXPECT_GE(std::size_t(D), Described);
    Synopsis = std::size_t(S);
    Described = std::size_t(D);
    // Both sides must agree: a following line that names fqsig must not be empty, and one that
    // does not must be. A description directly after a synopsis would fail.
    EXPECT_EQ(Lines[S + 1].find("fqsig ") == std::string::npos, Lines[S + 1].empty())
        << "the synopsis lines come together, then a blank line";
  }
}

// A folder is listed in the order the scanner loads it, and the scanner reports the first
// matching record of that order.
TEST_F(FqSigTest, ListOfAFolderFollowsTheLoadOrder) {
  const std::string Db = Dir.MakeDir("db");
  // The nested name checks that subfolders are read as well. Each source gives two records, hence
  // the eight expected at the end.
  const std::string Names[] = {"one", "two", "sub/three", "four"};
  for (const std::string& Name : Names) {
    const std::string Source =
        Dir.Write("src/" + Name + ".ndb",
                  "First-" + fs::path(Name).filename().string() + ":0:*:616263\nSecond:0:*:6162\n");
    fs::create_directories(fs::path(Db + Name).parent_path());
    ASSERT_EQ(Sig({"build", Db + Name + ".av", Source}).ExitCode, 0);
  }
  // A file without the .av extension in the same folder must add nothing to the listing.
  Dir.Write("db/ignored.txt", std::string(312, 'x'));

  const TRunResult Listed = List(Db);
  ASSERT_EQ(Listed.ExitCode, 0) << Listed.Err;
  // The expected order comes from the loader itself, run inside the test, and is not written out
  // here, because the order in which a file system returns names is not fixed.
  LoadDataBaseDir(Db);
  std::vector<std::string> Expected;
  for (std::size_t I = 0; I < DataBase.Records.size(); ++I)
    Expected.push_back(std::to_string(I) + "\t1\t" + DataBase.Records[I].VirNameText() + "\t" +
                       DataBase.Records[I].SignatureText());
  EXPECT_EQ(Listed.OutLines(), Expected);
  ASSERT_EQ(Expected.size(), 8u);

  // The target contains "abc" and so also "ab", which means that all eight records match it. Which
  // name is reported then depends on the load order alone, and it has to be that of record 0.
  const std::string Target = Dir.Write("target.bin", "xxabcxx");
  const TRunResult Scanned = RunProgram(FqScan, {"--json", "-d", Db, Target});
  EXPECT_EQ(Scanned.OutLines().front(), R"({"event":"infected","path":")" + JsonText(Target) +
                                            R"(","virus":")" + DataBase.Records[0].VirNameText() +
                                            R"("})");
}

TEST_F(FqSigTest, FingerprintBuildListScanRoundTrip) {
  const std::string Sample = Dir.Write("samples/sample.bin", "a harmless sample");
  const TRunResult Fingerprint = Sig({"fingerprint", Sample});
  ASSERT_EQ(Fingerprint.ExitCode, 0);
  // The printed fingerprint goes into the source file unchanged, so this also proves that build
  // accepts what fingerprint prints.
  const std::string Hdb = Dir.Write("sample.hdb", Fingerprint.Out);
  const std::string Db = Dir.MakeDir("db");
  ASSERT_EQ(Sig({"build", Db + "sample.av", Hdb}).ExitCode, 0);

  const TRunResult Listed = List(Db + "sample.av");
  // The digest and size are worked out again by the test's own process, so the listing is compared
  // with something other than fqsig's output.
  const std::vector<std::string> Expected = {"0\t0\tsample.bin\t" + FileFingerprint(Sample)};
  EXPECT_EQ(Listed.OutLines(), Expected);

  const TRunResult Scanned = RunProgram(FqScan, {"-d", Db, "-e", "*.bin", Dir.Path() + "samples"});
  // Exit code 1 is the scanner's answer when it has found an infected file.
  EXPECT_EQ(Scanned.ExitCode, 1) << Scanned.Err;
  EXPECT_TRUE(Contains(UntimedLines(Scanned), "[Заражен - sample.bin ] " + Sample));
}

// The database the build places beside the programs knows the test file both ways: by its
// fingerprint, and by its bytes inside a larger file.
TEST_F(FqSigTest, DefaultDatabaseDetectsTheTestFileWholeAndEmbedded) {
  // The whole file matches by digest and size. The text around the second copy changes both, so
  // that file can be found by the byte pattern alone.
  const std::string Whole = Dir.Write("whole.com", EicarTestString());
  const std::string Embedded = Dir.Write("embedded.com", "prefix " + EicarTestString() + " suffix");
  // No -d is given, so the scanner has to find its default database by itself.
  const TRunResult Run = RunProgram(FqScan, {"--json", Whole, Embedded});
  // Infected files are counted apart: with two of them and nothing else scanned, the checked count
  // stays 0.
  const std::vector<std::string> Expected = {
      R"({"event":"infected","path":")" + JsonText(Whole) + R"(","virus":"EICAR-Test-File"})",
      R"({"event":"infected","path":")" + JsonText(Embedded) + R"(","virus":"EICAR-Test-File"})",
      R"({"event":"summary","checked":0,"skipped":0,"infected":2})"};
  EXPECT_EQ(Run.OutLines(), Expected);

  const TRunResult Listed = List((fs::path(FqScan).parent_path() / "DataBases").string());
  ASSERT_EQ(Listed.OutLines().size(), 2u);
  EXPECT_EQ(Listed.OutLines()[0], "0\t0\tEICAR-Test-File\t44D88612FEA8A8F36DE82E1278ABB02F:68");
  EXPECT_TRUE(Listed.OutLines()[1].starts_with("1\t1\tEICAR-Test-File\t"));
}

}  // namespace
}  // namespace fq::test
