// fqsig: makes and reads the signature files the scanner loads.
//
//   fqsig fingerprint FILE...     a .hdb line per file: MD5:SIZE:NAME
//   fqsig build OUT.av INPUT...   a signature file from .hdb and .ndb sources
//   fqsig list PATH...            index, kind, name and signature of every record
//   fqsig import OUT.av DB...     a signature file from .hdb, .hsb, .ndb, .cvd and .cld databases
//   fqsig bundle OUT.fqb DIR      a signature bundle of the .av files of DIR, with a version
//   fqsig install BUNDLE          the bundle's set into DataBases/, the set before kept
//   fqsig rollback                the previous set of DataBases/ back
//
// Exit status: 0 ok, 2 an error (reported on stderr).
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "avDataBase.h"
#include "avHash.h"
#include "avReport.h"
#include "fqBundle.h"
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
    "Использование: fqsig fingerprint ФАЙЛ...\n"
    "               fqsig build OUT.av INPUT.hdb|INPUT.ndb...\n"
    "               fqsig list ФАЙЛ.av|ПАПКА...\n"
    "               fqsig import [--shorten-names] [--any-target] OUT.av БАЗА...\n"
    "               fqsig bundle [--version ТЕКСТ] OUT.fqb ПАПКА\n"
    "               fqsig install [--database ПАПКА] ПАКЕТ.fqb\n"
    "               fqsig rollback [--database ПАПКА]\n"
    "\n"
    "fingerprint  выводит строку .hdb (MD5:SIZE:NAME) для каждого файла\n"
    "build        записывает файл сигнатур из исходников .hdb и .ndb, целиком или никак\n"
    "list         выводит номер, вид, имя и сигнатуру каждой записи через табуляцию;\n"
    "             папка читается в том порядке, в каком ее загружает сканер\n"
    "import       записывает файл сигнатур из баз .hdb, .hsb, .ndb, .cvd и .cld: берет то,\n"
    "             что может выразить запись, и для каждого исходника и вида строк сообщает,\n"
    "             сколько взято и сколько пропущено и почему; версию баз .cvd и .cld\n"
    "             записывает рядом с OUT.av (OUT.av.version)\n"
    "  --shorten-names  сокращать имена длиннее 51 байта вместо пропуска строки\n"
    "  --any-target     брать шаблоны для одного вида файлов (они ищутся во всех файлах)\n"
    "bundle       записывает пакет баз: файлы .av папки и манифест с версией, датой, числом\n"
    "             записей и SHA-256 каждого файла; без --version версия берется из записей\n"
    "             import (OUT.av.version)\n"
    "install      проверяет пакет и устанавливает его набор в папку баз (по умолчанию\n"
    "             DataBases рядом с fqsig) целиком или никак; прежний набор остается в\n"
    "             ПАПКА.previous\n"
    "rollback     возвращает прежний набор баз (установленный становится прежним)\n"
    "\n"
    "Код выхода: 0 успешно, 2 ошибка (сообщение в stderr).\n";

void Complain(const std::string& Message) {
  platform::WriteText(stderr, "fqsig: " + Message + "\n");
}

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
      platform::WriteText(stdout, Line + "\n");
    } catch (const EFileOpenError& Error) {
      Complain("не удается прочитать \"" + Error.FileName + "\": " + ProblemWords(Error.Problem));
      Status = ExitError;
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
    return Out + " назван как исходник (" + Ext + "); файл сигнатур для записи - OUT.av";
  for (const std::string& Input : Inputs) {
    std::error_code NotThere;
    if (Input == Out || std::filesystem::equivalent(Input, Out, NotThere))
      return Out + " также указан среди исходников";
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
    if (Total > Shown) Complain(Kind + ": еще " + std::to_string(Total - Shown) + " не показано");
  }
  std::uint64_t Count() const { return Total; }

 private:
  static constexpr std::uint64_t Shown = 100;
  const std::string Kind;
  std::uint64_t Total = 0;
};

// Writes (or, for an empty Versions, removes) the note of the versions OUT was made from, which
// fqsig bundle takes as the bundle's version.
int NoteVersion(const std::string& Out, const std::string& Versions) {
  try {
    bundle::WriteVersionNote(Out, Versions);
    return ExitOk;
  } catch (const std::exception& Error) {
    Complain(std::string("ошибка: ") + Error.what());
    return ExitError;
  }
}

// Reads the sources line by line and writes each record as it comes to a temporary file that
// replaces OUT only when every line was read without an error and some record resulted.
int Build(const std::string& Out, const std::vector<std::string>& Inputs) {
  if (const std::string Problem = OutProblem(Out, Inputs); !Problem.empty()) {
    Complain("ошибка: " + Problem + "; " + Out + " не записан");
    return ExitError;
  }
  TCappedMessages Warnings("предупреждение");
  TCappedMessages Errors("ошибка");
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
      Complain(Out + " не записан");
      return ExitError;
    }
    if (Records == 0) {
      Complain("ошибка: ни одна строка исходников не дает записи; " + Out + " не записан");
      return ExitError;
    }
    Writer.Commit();
  } catch (const std::exception& Error) {
    Complain(Error.what());
    Complain(Out + " не записан");
    return ExitError;
  }
  platform::WriteText(stdout, Out + ": записей записано: " + std::to_string(Records) +
                                  ", строк пропущено: " + std::to_string(Warnings.Count()) + "\n");
  return NoteVersion(Out, "");  // a note of an earlier import no longer holds
}

int UsageError(const std::string& Message);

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

// What the note beside an imported file says of one database: "main.cvd 62 (BUILD TIME)".
std::string VersionText(const std::string& Database, const sig::TDatabaseHeader& Header) {
  return platform::ExtractFileName(Database) + " " + std::to_string(Header.Version) + " (" +
         Header.BuildTime + ")";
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
      return UsageError("неизвестный ключ '" + Args[First] + "'");
  }
  if (Args.size() - First < 2) return UsageError("не хватает аргументов команды 'import'");
  const std::string& Out = Args[First];
  const std::vector<std::string> Inputs(Args.begin() + static_cast<std::ptrdiff_t>(First) + 1,
                                        Args.end());
  if (const std::string Problem = OutProblem(Out, Inputs); !Problem.empty()) {
    Complain("ошибка: " + Problem + "; " + Out + " не записан");
    return ExitError;
  }
  std::uint64_t Records = 0;
  std::string Versions;  // of the .cvd and .cld databases read, for the note beside OUT
  std::string Reading;   // the database being read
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
              platform::WriteText(stdout, Line + "\n");
            },
        .Header =
            [&](const sig::TDatabaseHeader& Header) {
              Versions += (Versions.empty() ? "" : ", ") + VersionText(Reading, Header);
              platform::WriteText(stdout, "версия базы " + std::to_string(Header.Version) + " от " +
                                              Header.BuildTime + ", сигнатур: " +
                                              std::to_string(Header.Signatures) + "\n");
            },
    };
    for (const std::string& Input : Inputs) {
      Reading = Input;
      sig::ImportDatabase(Input, Options, Sink);
    }
    if (Records == 0) {
      Complain("ошибка: ни одна строка баз не дает записи; " + Out + " не записан");
      return ExitError;
    }
    Writer.Commit();
  } catch (const std::exception& Error) {
    Complain(Error.what());
    Complain(Out + " не записан");
    return ExitError;
  }
  platform::WriteText(stdout, Out + ": записей записано: " + std::to_string(Records) + "\n");
  return NoteVersion(Out, Versions);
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
        platform::WriteText(stdout, std::to_string(Index++) + "\t" +
                                        std::to_string(Record.SignType) + "\t" +
                                        ListText(Record.VirNameText()) + "\t" +
                                        ListText(Record.SignatureText()) + "\n");
    }
  }
  return Status;
}

// Takes "--NAME VALUE" from Args when it is there; false for a "--NAME" without its value.
bool TakeOption(std::vector<std::string>& Args, const std::string& Name,
                std::optional<std::string>& Value) {
  for (std::size_t I = 0; I < Args.size(); ++I) {
    if (Args[I] != Name) continue;
    if (I + 1 == Args.size()) return false;
    Value = Args[I + 1];
    Args.erase(Args.begin() + static_cast<std::ptrdiff_t>(I),
               Args.begin() + static_cast<std::ptrdiff_t>(I) + 2);
  }
  return true;
}

// "1.0 от 2027-01-04 10:55 UTC, файлов 2, записей 4"
std::string SetText(const bundle::TManifest& Manifest) {
  return Manifest.Version + " от " + Manifest.Date + ", файлов " +
         std::to_string(Manifest.Files.size()) + ", записей " + std::to_string(Manifest.Records);
}

int Bundle(std::vector<std::string> Args) {
  std::optional<std::string> Version;
  if (!TakeOption(Args, "--version", Version)) return UsageError("после --version нет текста");
  if (Args.size() != 2) return UsageError("команде 'bundle' нужны OUT.fqb и ПАПКА");
  const std::string& Out = Args[0];
  if (!Version) Version = bundle::NotedVersion(Args[1]);
  if (Version->empty()) {
    Complain("ошибка: укажите --version: ни у одного файла .av папки " + Args[1] +
             " нет записи о версии от fqsig import; " + Out + " не записан");
    return ExitError;
  }
  try {
    const bundle::TManifest Made = bundle::MakeBundle(Out, Args[1], *Version, bundle::DateNow());
    platform::WriteText(stdout, Out + ": пакет баз " + SetText(Made) + "\n");
    return ExitOk;
  } catch (const std::exception& Error) {
    Complain("ошибка: " + std::string(Error.what()) + "; " + Out + " не записан");
    return ExitError;
  }
}

// The folder --database names, or DataBases beside fqsig.
bundle::TSignatureFolder FolderOf(const std::optional<std::string>& DataBaseDir) {
  return DataBaseDir ? bundle::TSignatureFolder(*DataBaseDir)
                     : bundle::TSignatureFolder::ProgramFolder();
}

int Install(std::vector<std::string> Args) {
  std::optional<std::string> DataBaseDir;
  if (!TakeOption(Args, "--database", DataBaseDir)) return UsageError("после --database нет папки");
  if (Args.size() != 1) return UsageError("команде 'install' нужен один пакет");
  bundle::TSignatureFolder Folder = FolderOf(DataBaseDir);
  try {
    const bundle::TManifest Installed = Folder.Install(Args[0]);
    platform::WriteText(stdout, Folder.Path() + ": установлен набор баз " + SetText(Installed) +
                                    "; прежний набор сохранен в " + Folder.Path() +
                                    ".previous\n");
    return ExitOk;
  } catch (const std::exception& Error) {
    Complain("ошибка: пакет " + Args[0] + " не установлен: " + Error.what() +
             "; базы не изменены");
    return ExitError;
  }
}

int RollBack(std::vector<std::string> Args) {
  std::optional<std::string> DataBaseDir;
  if (!TakeOption(Args, "--database", DataBaseDir)) return UsageError("после --database нет папки");
  if (!Args.empty()) return UsageError("команде 'rollback' не нужны аргументы");
  bundle::TSignatureFolder Folder = FolderOf(DataBaseDir);
  try {
    Folder.RollBack();
    const std::optional<bundle::TManifest> Back = Folder.Installed();
    platform::WriteText(stdout, Folder.Path() + ": возвращен прежний набор баз" +
                                    (Back ? " " + SetText(*Back) : std::string()) + "\n");
    return ExitOk;
  } catch (const std::exception& Error) {
    Complain("ошибка: " + std::string(Error.what()) + "; базы не изменены");
    return ExitError;
  }
}

int UsageError(const std::string& Message) {
  Complain(Message);
  platform::WriteText(stderr, Usage);
  return ExitError;
}

}  // namespace

int main(int Argc, char** Argv) {
  const std::vector<std::string> Args = platform::CommandLineArguments(Argc, Argv);
  if (Args.empty()) return UsageError("не указана команда");
  const std::string& Command = Args[0];
  const std::vector<std::string> Rest(Args.begin() + 1, Args.end());
  if (Command == "--help" || Command == "-h") {
    platform::WriteText(stdout, Usage);
    return ExitOk;
  }
  if (Command == "fingerprint" && !Rest.empty()) return Fingerprint(Rest);
  if (Command == "build" && Rest.size() >= 2)
    return Build(Rest[0], std::vector<std::string>(Rest.begin() + 1, Rest.end()));
  if (Command == "list" && !Rest.empty()) return List(Rest);
  if (Command == "import") return Import(Rest);
  if (Command == "bundle") return Bundle(Rest);
  if (Command == "install") return Install(Rest);
  if (Command == "rollback") return RollBack(Rest);
  if (Command == "fingerprint" || Command == "build" || Command == "list")
    return UsageError("не хватает аргументов команды '" + Command + "'");
  return UsageError("неизвестная команда '" + Command + "'");
}
