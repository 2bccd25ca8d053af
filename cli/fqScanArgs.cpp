/*
 * Turns fqscan's command line into a TScanArgs and writes the usage text, both from one table of
 * option rows. ParseScanArgs derives getopt_long's short and long option lists from that table,
 * finds the row for each code that comes back and lets its Apply store the value. Apply cannot
 * report an error, so an unusable value is stored as a marker (BadJobs, BadLimit, TwoCommands).
 * The checks after the loop turn a marker into TParseResult's Error, where they also refuse
 * options that do not go together.
 */
#include "fqScanArgs.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <iterator>

#include "fqCodePage.h"

namespace fq::cli {
namespace {

// Codes start at 256, above every character, so "below 256" tells a row that has a short form from
// one that is long only. OptFirstLimit has to stay last: the limit rows take the codes from it
// upwards, and a name added after it would share a code with one of them.
enum TLongOnly : int {
  OptAllFiles = 256,
  OptExclude,
  OptJson,
  OptPlugins,
  OptNoPlugins,
  OptListPlugins,
  OptVersion,
  OptNoArchives,
  OptQuarantine,
  OptQuarantineList,
  OptRestore,
  OptRestoreTo,
  OptQuarantineDelete,
  OptFirstLimit,  // the container limits follow, in the order of ContainerLimitOptions
};

constexpr unsigned MaxJobs = 1024;
constexpr unsigned BadJobs = MaxJobs + 1;

// The number given to -j, or BadJobs when it is no whole number from 1 to MaxJobs.
unsigned JobsFrom(const char* Text) {
  // from_chars takes no leading blank or sign and sets an error on empty or overflowing text. Stop
  // has to reach End, so "8x" is refused although it starts with a number; "0" and "1025" fail the
  // range test.
  unsigned Value = 0;
  const char* const End = Text + std::strlen(Text);
  const auto [Stop, Error] = std::from_chars(Text, End, Value);
  return Error == std::errc() && Stop == End && Value >= 1 && Value <= MaxJobs ? Value : BadJobs;
}

// A second quarantine command on one command line is marked, to be refused.
constexpr auto TwoCommands = static_cast<TQuarantineCommand>(-1);

// A second command gives TwoCommands even when it repeats the first, and a third leaves it so,
// because the marker is not None either.
void Command(TScanArgs& A, TQuarantineCommand Command, const char* Id) {
  A.QuarantineCommand = A.QuarantineCommand == TQuarantineCommand::None ? Command : TwoCommands;
  A.QuarantineId = Id;
}

// One option: ParseScanArgs reads its names, Argument and Apply, ScanUsage its names, Argument and
// Help. A line break in Help starts a new line in the help column.
struct TOptionRow {
  const char* Long;
  int Short;             // a character, or a TLongOnly value
  const char* Argument;  // null for a flag
  const char* Help;
  std::function<void(TScanArgs&, const char*)> Apply;
};

// The --help row has to stay last, since OptionTable cuts off the final row and puts it back after
// the limits.
const TOptionRow BaseOptions[] = {
    {"database", 'd', "ПАПКА", "папка сигнатур (по умолчанию DataBases/ рядом с fqscan)",
     [](TScanArgs& A, const char* V) { A.DataBaseDir = V; }},
    {"ext", 'e', "СПИСОК",
     "фильтр расширений для папок, например '*.exe,*.dll'\n"
     "(по умолчанию строки EXT файла Options.ini рядом\n"
     "с fqscan, иначе *.exe,*.dll,*.com,*.scr,*.bat)",
     [](TScanArgs& A, const char* V) { A.ExtList = V; }},
    {"all-files", OptAllFiles, nullptr,
     "в папках проверять каждый файл, каким бы ни было\n"
     "его расширение",
     [](TScanArgs& A, const char*) { A.AllFiles = true; }},
    {"exclude", OptExclude, "ШАБЛОН",
     "в папках пропускать эту папку, файл или шаблон ('*'\n"
     "и '?' по всему пути); можно повторять, добавляется\n"
     "к строкам EXCLUDE файла Options.ini рядом с fqscan",
     [](TScanArgs& A, const char* V) { A.Exclude.push_back(V); }},
    {"jobs", 'j', "N",
     "сканировать папки в N потоков (по умолчанию\n"
     "по одному на ядро)",
     [](TScanArgs& A, const char* V) { A.Jobs = JobsFrom(V); }},
    {"verbose", 'v', nullptr, "выводить также строку о каждом проверенном файле",
     [](TScanArgs& A, const char*) { A.Verbose = true; }},
    {"infected", 'i', nullptr,
     "выводить только зараженные и пропущенные файлы\n"
     "и счетчики",
     [](TScanArgs& A, const char*) { A.InfectedOnly = true; }},
    {"json", OptJson, nullptr, "выводить по объекту JSON на событие (JSON Lines)",
     [](TScanArgs& A, const char*) { A.Json = true; }},
    {"report", 'r', "ФАЙЛ", "записать также отчет в ФАЙЛ (Windows-1251, CR LF)",
     [](TScanArgs& A, const char* V) { A.ReportFile = V; }},
    {"plugins", OptPlugins, "ПАПКА",
     "папка модулей расширения (по умолчанию ModulesAPI/\n"
     "рядом с fqscan)",
     [](TScanArgs& A, const char* V) { A.PluginDir = V; }},
    {"no-plugins", OptNoPlugins, nullptr, "не загружать модули расширения",
     [](TScanArgs& A, const char*) { A.NoPlugins = true; }},
    {"list-plugins", OptListPlugins, nullptr, "перечислить загруженные модули и выйти",
     [](TScanArgs& A, const char*) { A.ListPlugins = true; }},
    {"version", OptVersion, nullptr, "показать версии и число сигнатур и выйти",
     [](TScanArgs& A, const char*) { A.Version = true; }},
    {"no-archives", OptNoArchives, nullptr,
     "не открывать архивы, сжатые файлы и почту\n"
     "(по умолчанию как в SCANARCHIVES файла Options.ini\n"
     "рядом с fqscan, иначе открывать)",
     [](TScanArgs& A, const char*) { A.ScanArchives = false; }},
    {"quarantine", OptQuarantine, nullptr,
     "после сканирования поместить каждый зараженный\n"
     "файл в карантин (Quarantine/ рядом с fqscan)",
     [](TScanArgs& A, const char*) { A.Quarantine = true; }},
    {"quarantine-list", OptQuarantineList, nullptr,
     "перечислить карантин, по строке на запись через\n"
     "табуляцию: ID, состояние, время, размер, MD5, вирус,\n"
     "объект в архиве, путь",
     [](TScanArgs& A, const char*) { Command(A, TQuarantineCommand::List, ""); }},
    {"restore", OptRestore, "ID",
     "вернуть файл записи карантина на его место\n"
     "(никогда поверх существующего файла)",
     [](TScanArgs& A, const char* V) { Command(A, TQuarantineCommand::Restore, V); }},
    {"to", OptRestoreTo, "ПАПКА", "с --restore: записать файл в ПАПКУ",
     [](TScanArgs& A, const char* V) { A.RestoreTo = V; }},
    {"quarantine-delete", OptQuarantineDelete, "ID", "удалить запись карантина навсегда",
     [](TScanArgs& A, const char* V) { Command(A, TQuarantineCommand::Delete, V); }},
    {"help", 'h', nullptr, "показать эту справку и выйти",
     [](TScanArgs& A, const char*) { A.Help = true; }},
};

// Matched to ContainerLimitOptions by index, so both arrays need the same order; the assertion
// below compares only their lengths.
constexpr const char* LimitHelp[] = {
    "открывать вложенные контейнеры не глубже N уровней\n"
    "(по умолчанию 10)",
    "проверять не больше N файлов одного контейнера\n"
    "(по умолчанию 10000)",
    "распаковывать из одного файла не больше N МиБ\n"
    "(по умолчанию 1024)",
    "проверять файлы контейнера не больше N МиБ\n"
    "(по умолчанию 256)",
    "останавливаться на N распакованных байтах\n"
    "на прочитанный байт (по умолчанию 250)",
};
static_assert(std::size(LimitHelp) == std::size(ContainerLimitOptions));
constexpr std::uint64_t BadLimit = 0;

// The option rows: the base options, then one per container limit before --help.
const std::vector<TOptionRow>& OptionTable() {
  // Built once, on the first call, and kept until the program ends, so the row pointers RowFor
  // returns stay valid.
  static const std::vector<TOptionRow> Rows = [] {
    std::vector<TOptionRow> All(std::begin(BaseOptions), std::end(BaseOptions) - 1);
    for (std::size_t K = 0; K < std::size(ContainerLimitOptions); ++K) {
      const TContainerLimitOption* Limit = &ContainerLimitOptions[K];
      // The + 2 skips the leading dashes of LongOption, because getopt_long wants the bare name
      // and OptionName adds the dashes itself.
      All.push_back({Limit->LongOption + 2, OptFirstLimit + int(K), "N", LimitHelp[K],
                     [Limit](TScanArgs& A, const char* V) {
                       // Each use is appended, so a bad number is still refused when a good one
                       // for the same limit follows. A typed 0 ends as BadLimit too.
                       A.ArchiveLimits.emplace_back(Limit, ParseLimitNumber(V).value_or(BadLimit));
                     }});
    }
    All.push_back(std::end(BaseOptions)[-1]);
    return All;
  }();
  return Rows;
}

const TOptionRow* RowFor(int Code) {
  for (const TOptionRow& Row : OptionTable())
    if (Row.Short == Code) return &Row;
  return nullptr;
}

std::string OptionName(const TOptionRow& Row) {
  // Four spaces stand in for "-d, ", so the long names line up in the help.
  std::string Name = Row.Short < 256 ? std::string("-") + char(Row.Short) + ", " : "    ";
  Name += "--";
  Name += Row.Long;
  if (Row.Argument) Name += std::string(" ") + Row.Argument;
  return Name;
}

}  // namespace

TParseResult ParseScanArgs(int Argc, char** Argv) {
  std::string Short = ":";  // leading ':' reports a missing argument as ':'
  std::vector<option> Long;
  // For the present table Short becomes ":d:e:j:vir:h", a colon after a letter meaning that it
  // takes a value. A long option returns its row's Short, so -d and --database arrive as the same
  // code.
  for (const TOptionRow& Row : OptionTable()) {
    Long.push_back({Row.Long, Row.Argument ? required_argument : no_argument, nullptr, Row.Short});
    if (Row.Short < 256) {
      Short += char(Row.Short);
      if (Row.Argument) Short += ':';
    }
  }
  // getopt_long finds the end of the array by this all-zero entry.
  Long.push_back({nullptr, 0, nullptr, 0});

  TParseResult Result;
  // opterr = 0 keeps getopt from printing its own message. Both variables are global to the
  // process, so two threads must not parse at once.
  opterr = 0;
  optind = 1;
  for (int Code; (Code = getopt_long(Argc, Argv, Short.c_str(), Long.data(), nullptr)) != -1;) {
    const std::string Given = Argv[optind - 1];
    if (Code == '?') {
      // optopt holds the character of an unknown short option, which may sit inside a group such
      // as -vx. It is 0 for an unknown long name and 256 or more for a long-only flag given a
      // value, as in --json=1; the whole word is quoted then.
      Result.Error = optopt && optopt < 256
                         ? std::string("неизвестный параметр '-") + char(optopt) + "'"
                         : "неизвестный параметр '" + Given + "'";
      return Result;
    }
    if (Code == ':') {
      Result.Error = "параметру '" + Given + "' нужно значение";
      return Result;
    }
    RowFor(Code)->Apply(Result.Args, optarg);
  }
  // GNU getopt_long has moved the words that are not options to the end of Argv by now, so paths
  // may stand between options.
  for (int I = optind; I < Argc; ++I) Result.Args.Paths.push_back(Argv[I]);

  const TScanArgs& A = Result.Args;
  // A repeated -j overwrites the earlier value, so only the last one is judged here.
  if (A.Jobs == BadJobs) {
    Result.Error = "параметру '-j' нужно число потоков от 1 до " + std::to_string(MaxJobs);
    return Result;
  }
  for (const auto& [Limit, Number] : A.ArchiveLimits)
    if (Number == BadLimit) {
      Result.Error = std::string("параметру '") + Limit->LongOption + "' нужно целое число от 1";
      return Result;
    }
  // Has to come before the --to test: TwoCommands is not Restore, so --to would otherwise be
  // blamed for the doubled command.
  if (A.QuarantineCommand == TwoCommands) {
    Result.Error = "укажите одну из команд --quarantine-list, --restore и --quarantine-delete";
    return Result;
  }
  if (!A.RestoreTo.empty() && A.QuarantineCommand != TQuarantineCommand::Restore) {
    Result.Error = "параметр '--to' используется с '--restore'";
    return Result;
  }
  // Returns with or without an error, so a quarantine command never reaches the demand for a path
  // below.
  if (A.QuarantineCommand != TQuarantineCommand::None) {
    if (!A.Paths.empty()) Result.Error = "команды карантина не принимают ПУТЬ";
    return Result;
  }
  if (A.Paths.empty() && !A.Help && !A.Version && !A.ListPlugins) Result.Error = "не указан ПУТЬ";
  // An empty one, as a script's unset variable gives, names nothing to scan.
  if (std::find(A.Paths.begin(), A.Paths.end(), std::string()) != A.Paths.end())
    Result.Error = "ПУТЬ не может быть пустым";
  return Result;
}

std::string ScanUsage() {
  std::string Text =
      "Использование: fqscan [ПАРАМЕТРЫ] ПУТЬ...\n"
      "               fqscan --quarantine-list | --restore ID [--to ПАПКА] |\n"
      "                      --quarantine-delete ID\n"
      "Проверяет файлы и папки на известные вирусы.\n\n";
  for (const TOptionRow& Row : OptionTable()) {
    std::string Help = Row.Help;
    std::string Name = OptionName(Row);
    // Counts characters, not bytes, because a Cyrillic letter takes two bytes in UTF-8. "-j,
    // --jobs N" is 12 wide and gets 14 spaces; "--quarantine-delete ID" with its indent is 26, so
    // its text starts on the next line.
    const std::size_t Width = platform::Utf8Characters(Name);
    const std::string Indent = "\n" + std::string(2 + 26, ' ');
    // A name that fills the column puts its text on the next line, never straight against it.
    if (Width < 25)
      Name.append(26 - Width, ' ');
    else
      Name += Indent;
    // Indent itself begins with a line break, so Pos has to step over the inserted text or the
    // loop would find that same break forever.
    for (std::size_t Pos = 0; (Pos = Help.find('\n', Pos)) != std::string::npos;
         Pos += Indent.size())
      Help.replace(Pos, 1, Indent);
    Text += "  " + Name + Help + "\n";
  }
  Text +=
      "\nКод выхода: 0 зараженных файлов нет, 1 найден зараженный файл, 2 ошибка (также\n"
      "файл, который не удалось поместить в карантин), 130 прервано.\n";
  return Text;
}

}  // namespace fq::cli
