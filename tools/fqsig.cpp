// fqsig: makes and reads the signature files the scanner loads.
//
//   fqsig fingerprint FILE...     a .hdb line per file: MD5:SIZE:NAME
//   fqsig build OUT.av INPUT...   a signature file from .hdb and .ndb sources
//   fqsig list PATH...            index, kind, name and signature of every record
//   fqsig import OUT.av DB...     a signature file from .hdb, .hsb, .ndb, .cvd and .cld databases
//
// Exit status: 0 ok, 2 an error (reported on stderr).
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "avDataBase.h"
#include "avHash.h"
#include "fqCodePage.h"
#include "fqConsole.h"
#include "fqDirWalk.h"
#include "fqFile.h"
#include "fqSigImport.h"
#include "fqSigSource.h"

namespace {

using namespace fq;

enum TExitCode : int { ExitOk = 0, ExitError = 2 };

constexpr const char* Usage =
    "Usage: fqsig fingerprint FILE...\n"
    "       fqsig build OUT.av INPUT.hdb|INPUT.ndb...\n"
    "       fqsig list FILE.av|FOLDER...\n"
    "       fqsig import [--shorten-names] [--any-target] OUT.av DATABASE...\n"
    "\n"
    "fingerprint  prints a .hdb line (MD5:SIZE:NAME) for each file\n"
    "build        writes a signature file from .hdb and .ndb sources, whole or not at all\n"
    "list         prints index, kind, name and signature of each record, tab-separated;\n"
    "             a folder is read in the order the scanner loads it\n"
    "import       writes a signature file from .hdb, .hsb, .ndb, .cvd and .cld databases: takes\n"
    "             what a record can express and says, for each source and kind of line, how\n"
    "             many lines it took and how many it skipped, and why\n"
    "  --shorten-names  cut names longer than 51 bytes instead of skipping their lines\n"
    "  --any-target     take patterns meant for one kind of file (searched in every file)\n";

void Complain(const std::string& Message) { std::fprintf(stderr, "fqsig: %s\n", Message.c_str()); }

// A file name as the NAME field of a .hdb line: a ':' would split the line, and a control
// character is no part of a name that build takes.
std::string HdbName(std::string Name) {
  for (char& Ch : Name)
    if (Ch == ':' || sig::IsControlCharacter(Ch)) Ch = '_';
  return Name;
}

int Fingerprint(const std::vector<std::string>& Files) {
  int Status = ExitOk;
  for (const std::string& File : Files) {
    try {
      const std::string Line =
          FileFingerprint(File) + ":" + HdbName(platform::ExtractFileName(File));
      std::printf("%s\n", Line.c_str());
    } catch (const std::exception& Error) {
      Complain(Error.what());
      Status = ExitError;
    }
  }
  return Status;
}

// Why OUT must not be written: it is one of the inputs (by any name), or it is named as a
// source, as when the output was left out of the command line. Empty when it may be.
std::string OutProblem(const std::string& Out, const std::vector<std::string>& Inputs) {
  const std::string Ext = LowerAscii(platform::ExtractFileExt(Out));
  if (Ext == ".hdb" || Ext == ".hsb" || Ext == ".ndb" || Ext == ".cvd" || Ext == ".cld")
    return Out + " is named as a source (" + Ext + "); the signature file to write is OUT.av";
  for (const std::string& Input : Inputs) {
    std::error_code NotThere;
    if (Input == Out || std::filesystem::equivalent(Input, Out, NotThere))
      return Out + " is also an input";
  }
  return {};
}

// Messages of one kind on stderr: the first hundred as they come, the rest only counted, so
// that a source of millions of bad lines neither floods the terminal nor fills the memory.
class TCappedMessages {
 public:
  explicit TCappedMessages(std::string Kind) : Kind(std::move(Kind)) {}

  void Add(const std::string& Message) {
    if (Total++ < Shown) Complain(Kind + ": " + Message);
  }
  // One line with the count of the messages not shown, if any.
  void Finish() const {
    if (Total > Shown)
      Complain(Kind + ": " + std::to_string(Total - Shown) + " more " + Kind + "s not shown");
  }
  std::uint64_t Count() const { return Total; }

 private:
  static constexpr std::uint64_t Shown = 100;
  const std::string Kind;
  std::uint64_t Total = 0;
};

// Reads the sources line by line and writes each record as it comes to a temporary file that
// replaces OUT only when every line was read without an error and some record resulted.
int Build(const std::string& Out, const std::vector<std::string>& Inputs) {
  if (const std::string Problem = OutProblem(Out, Inputs); !Problem.empty()) {
    Complain("error: " + Problem + "; " + Out + " not written");
    return ExitError;
  }
  TCappedMessages Warnings("warning");
  TCappedMessages Errors("error");
  std::uint64_t Records = 0;
  try {
    platform::AtomicFileWriter Writer(Out);
    const sig::TSourceSink Sink{
        .Record =
            [&](const TVirusRecord& Record) {
              ++Records;
              if (Errors.Count() == 0) Writer.Write(sig::RecordBytes(Record));
            },
        .Warning = [&](const std::string& Warning) { Warnings.Add(Warning); },
        .Error = [&](const std::string& Error) { Errors.Add(Error); },
    };
    for (const std::string& Input : Inputs) sig::ReadSignatureSource(Input, Sink);
    Warnings.Finish();
    Errors.Finish();
    if (Errors.Count() > 0) {
      Complain(Out + " not written");
      return ExitError;
    }
    if (Records == 0) {
      Complain("error: no line of the sources makes a record; " + Out + " not written");
      return ExitError;
    }
    Writer.Commit();
  } catch (const std::exception& Error) {
    Complain(Error.what());
    Complain(Out + " not written");
    return ExitError;
  }
  std::printf("%s: %llu records written, %llu lines skipped\n", Out.c_str(),
              static_cast<unsigned long long>(Records),
              static_cast<unsigned long long>(Warnings.Count()));
  return ExitOk;
}

int UsageError(const std::string& Message);

void PrintLine(const std::string& Line) { std::printf("%s\n", Line.c_str()); }

// "отпечатки: взято 10, пропущено 2 (хеш не MD5 (64 цифр): 2)"
std::string TallyText(const std::string& Kind, const sig::TKindTally& Tally) {
  std::uint64_t Skipped = 0;
  std::string Reasons;
  for (const auto& [Reason, Count] : Tally.Skipped) {
    Skipped += Count;
    Reasons += (Reasons.empty() ? "" : "; ") + Reason + ": " + std::to_string(Count);
  }
  std::string Text = Kind + ": взято " + std::to_string(Tally.Imported);
  if (Tally.Shortened > 0) Text += " (имен сокращено: " + std::to_string(Tally.Shortened) + ")";
  Text += ", пропущено " + std::to_string(Skipped);
  if (!Reasons.empty()) Text += " (" + Reasons + ")";
  return Text;
}

// Imports the databases and writes each record as it comes to a temporary file that replaces
// OUT only when every database was read whole and some record resulted.
int Import(const std::vector<std::string>& Args) {
  sig::TImportOptions Options;
  std::size_t First = 0;
  for (; First < Args.size() && Args[First].starts_with("--"); ++First) {
    if (Args[First] == "--shorten-names")
      Options.ShortenNames = true;
    else if (Args[First] == "--any-target")
      Options.AnyTarget = true;
    else
      return UsageError("unknown option '" + Args[First] + "'");
  }
  if (Args.size() - First < 2) return UsageError("missing arguments for 'import'");
  const std::string& Out = Args[First];
  const std::vector<std::string> Inputs(Args.begin() + static_cast<std::ptrdiff_t>(First) + 1,
                                        Args.end());
  if (const std::string Problem = OutProblem(Out, Inputs); !Problem.empty()) {
    Complain("error: " + Problem + "; " + Out + " not written");
    return ExitError;
  }
  std::uint64_t Records = 0;
  try {
    platform::AtomicFileWriter Writer(Out);
    const sig::TImportSink Sink{
        .Record =
            [&](const TVirusRecord& Record) {
              ++Records;
              Writer.Write(sig::RecordBytes(Record));
            },
        .SourceDone =
            [](const sig::TSourceTally& Source) {
              std::string Line = Source.Source + ": ";
              if (!Source.NotRead.empty()) Line += "не прочитан: " + Source.NotRead;
              for (const auto& [Kind, Tally] : Source.Kinds) Line += TallyText(Kind, Tally);
              PrintLine(Line);
            },
        .Header =
            [](const sig::TDatabaseHeader& Header) {
              PrintLine("версия базы " + std::to_string(Header.Version) + " от " +
                        Header.BuildTime + ", сигнатур: " + std::to_string(Header.Signatures));
            },
    };
    for (const std::string& Input : Inputs) sig::ImportDatabase(Input, Options, Sink);
    if (Records == 0) {
      Complain("error: no line of the databases makes a record; " + Out + " not written");
      return ExitError;
    }
    Writer.Commit();
  } catch (const std::exception& Error) {
    Complain(Error.what());
    Complain(Out + " not written");
    return ExitError;
  }
  PrintLine(Out + ": записей записано: " + std::to_string(Records));
  return ExitOk;
}

// Record texts are Windows-1251. A control character would break the columns (a tab or a
// line break), cut the text (a NUL) or drive the terminal (an escape): each is shown as "?".
std::string ListText(const std::string& Stored) {
  std::string Text = platform::Cp1251ToUtf8(Stored);
  for (char& Ch : Text)
    if (sig::IsControlCharacter(Ch)) Ch = '?';
  return Text;
}

// The signature files of PATH in load order: the file itself, or every ".av" file of the
// folder, as the database loader meets them.
std::vector<std::string> SignatureFilesOf(const std::string& Path) {
  if (!platform::DirectoryExists(Path)) return {Path};
  std::vector<std::string> Files;
  ForEachSignatureFile(platform::WithTrailingDelim(Path),
                       [&](const std::string& File) { Files.push_back(File); });
  return Files;
}

int List(const std::vector<std::string>& Paths) {
  int Status = ExitOk;
  std::size_t Index = 0;
  for (const std::string& Path : Paths) {
    for (const std::string& File : SignatureFilesOf(Path)) {
      std::vector<TVirusRecord> Records;
      try {
        Records = ReadSignatureFile(File);
      } catch (const std::exception& Error) {
        Complain(Error.what());
        Status = ExitError;
        continue;
      }
      for (const TVirusRecord& Record : Records)
        std::printf("%zu\t%d\t%s\t%s\n", Index++, Record.SignType,
                    ListText(Record.VirNameText()).c_str(),
                    ListText(Record.SignatureText()).c_str());
    }
  }
  return Status;
}

int UsageError(const std::string& Message) {
  Complain(Message);
  std::fputs(Usage, stderr);
  return ExitError;
}

}  // namespace

int main(int Argc, char** Argv) {
  platform::PrepareConsole();
  const std::vector<std::string> Args = platform::CommandLineArguments(Argc, Argv);
  if (Args.empty()) return UsageError("no command given");
  const std::string& Command = Args[0];
  const std::vector<std::string> Rest(Args.begin() + 1, Args.end());
  if (Command == "--help" || Command == "-h") {
    std::fputs(Usage, stdout);
    return ExitOk;
  }
  if (Command == "fingerprint" && !Rest.empty()) return Fingerprint(Rest);
  if (Command == "build" && Rest.size() >= 2)
    return Build(Rest[0], std::vector<std::string>(Rest.begin() + 1, Rest.end()));
  if (Command == "list" && !Rest.empty()) return List(Rest);
  if (Command == "import") return Import(Rest);
  if (Command == "fingerprint" || Command == "build" || Command == "list")
    return UsageError("missing arguments for '" + Command + "'");
  return UsageError("unknown command '" + Command + "'");
}
