#include "fqScanArgs.h"

#include <getopt.h>

#include <charconv>
#include <cstring>
#include <functional>
#include <iterator>

namespace fq::cli {
namespace {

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
  unsigned Value = 0;
  const char* const End = Text + std::strlen(Text);
  const auto [Stop, Error] = std::from_chars(Text, End, Value);
  return Error == std::errc() && Stop == End && Value >= 1 && Value <= MaxJobs ? Value : BadJobs;
}

// A second quarantine command on one command line is marked, to be refused.
constexpr auto TwoCommands = static_cast<TQuarantineCommand>(-1);

void Command(TScanArgs& A, TQuarantineCommand Command, const char* Id) {
  A.QuarantineCommand = A.QuarantineCommand == TQuarantineCommand::None ? Command : TwoCommands;
  A.QuarantineId = Id;
}

struct TOptionRow {
  const char* Long;
  int Short;             // a character, or a TLongOnly value
  const char* Argument;  // null for a flag
  const char* Help;
  std::function<void(TScanArgs&, const char*)> Apply;
};

const TOptionRow BaseOptions[] = {
    {"database", 'd', "DIR", "signature folder (default: DataBases/ beside fqscan)",
     [](TScanArgs& A, const char* V) { A.DataBaseDir = V; }},
    {"ext", 'e', "LIST",
     "extension filter of folder walks, e.g. '*.exe,*.dll'\n"
     "(default: the EXT lines of Options.ini beside fqscan,\n"
     "else *.exe,*.dll,*.com,*.scr,*.bat)",
     [](TScanArgs& A, const char* V) { A.ExtList = V; }},
    {"all-files", OptAllFiles, nullptr, "folder walks scan every file once, whatever its extension",
     [](TScanArgs& A, const char*) { A.AllFiles = true; }},
    {"exclude", OptExclude, "PATTERN",
     "folder walks pass over this folder, file or pattern ('*'\n"
     "and '?' on the whole path); repeatable, added to the\n"
     "EXCLUDE lines of Options.ini beside fqscan",
     [](TScanArgs& A, const char* V) { A.Exclude.push_back(V); }},
    {"jobs", 'j', "N", "scan folder trees with N threads (default: one per core)",
     [](TScanArgs& A, const char* V) { A.Jobs = JobsFrom(V); }},
    {"verbose", 'v', nullptr, "also print a line for every checked file",
     [](TScanArgs& A, const char*) { A.Verbose = true; }},
    {"infected", 'i', nullptr, "print only infected and skipped files and the counters",
     [](TScanArgs& A, const char*) { A.InfectedOnly = true; }},
    {"json", OptJson, nullptr, "print one JSON object per event (JSON Lines)",
     [](TScanArgs& A, const char*) { A.Json = true; }},
    {"report", 'r', "FILE", "also write the report to FILE (Windows-1251, CR LF)",
     [](TScanArgs& A, const char* V) { A.ReportFile = V; }},
    {"plugins", OptPlugins, "DIR", "plug-in folder (default: ModulesAPI/ beside fqscan)",
     [](TScanArgs& A, const char* V) { A.PluginDir = V; }},
    {"no-plugins", OptNoPlugins, nullptr, "load no plug-in",
     [](TScanArgs& A, const char*) { A.NoPlugins = true; }},
    {"list-plugins", OptListPlugins, nullptr, "list the loaded plug-ins and exit",
     [](TScanArgs& A, const char*) { A.ListPlugins = true; }},
    {"version", OptVersion, nullptr, "print the versions and the number of signatures, exit",
     [](TScanArgs& A, const char*) { A.Version = true; }},
    {"no-archives", OptNoArchives, nullptr,
     "do not open archives, compressed files and mail (default:\n"
     "SCANARCHIVES of Options.ini beside fqscan, else open them)",
     [](TScanArgs& A, const char*) { A.ScanArchives = false; }},
    {"quarantine", OptQuarantine, nullptr,
     "move every infected file into the quarantine\n(Quarantine/ beside fqscan) after the scan",
     [](TScanArgs& A, const char*) { A.Quarantine = true; }},
    {"quarantine-list", OptQuarantineList, nullptr,
     "list the quarantine, one tab-separated line per entry:\n"
     "ID, state, time moved, size, MD5, virus, member, path",
     [](TScanArgs& A, const char*) { Command(A, TQuarantineCommand::List, ""); }},
    {"restore", OptRestore, "ID",
     "write the file of a quarantine entry back to its path\n(never over an existing file)",
     [](TScanArgs& A, const char* V) { Command(A, TQuarantineCommand::Restore, V); }},
    {"to", OptRestoreTo, "DIR", "with --restore: write the file into DIR instead",
     [](TScanArgs& A, const char* V) { A.RestoreTo = V; }},
    {"quarantine-delete", OptQuarantineDelete, "ID", "delete a quarantine entry for good",
     [](TScanArgs& A, const char* V) { Command(A, TQuarantineCommand::Delete, V); }},
    {"help", 'h', nullptr, "print this help and exit",
     [](TScanArgs& A, const char*) { A.Help = true; }},
};

constexpr const char* LimitHelp[] = {
    "open containers nested at most N deep (default 10)",
    "check at most N members of one container (default 10000)",
    "unpack at most N MiB from one file (default 1024)",
    "check members of at most N MiB (default 256)",
    "stop at N unpacked bytes per byte read (default 250)",
};
static_assert(std::size(LimitHelp) == std::size(ContainerLimitOptions));
constexpr std::uint64_t BadLimit = 0;

// The option rows: the base options, then one per container limit before --help.
const std::vector<TOptionRow>& OptionTable() {
  static const std::vector<TOptionRow> Rows = [] {
    std::vector<TOptionRow> All(std::begin(BaseOptions), std::end(BaseOptions) - 1);
    for (std::size_t K = 0; K < std::size(ContainerLimitOptions); ++K) {
      const TContainerLimitOption* Limit = &ContainerLimitOptions[K];
      All.push_back({Limit->LongOption + 2, OptFirstLimit + int(K), "N", LimitHelp[K],
                     [Limit](TScanArgs& A, const char* V) {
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
  for (const TOptionRow& Row : OptionTable()) {
    Long.push_back({Row.Long, Row.Argument ? required_argument : no_argument, nullptr, Row.Short});
    if (Row.Short < 256) {
      Short += char(Row.Short);
      if (Row.Argument) Short += ':';
    }
  }
  Long.push_back({nullptr, 0, nullptr, 0});

  TParseResult Result;
  opterr = 0;
  optind = 1;
  for (int Code; (Code = getopt_long(Argc, Argv, Short.c_str(), Long.data(), nullptr)) != -1;) {
    const std::string Given = Argv[optind - 1];
    if (Code == '?') {
      Result.Error = optopt && optopt < 256 ? std::string("unknown option '-") + char(optopt) + "'"
                                            : "unknown option '" + Given + "'";
      return Result;
    }
    if (Code == ':') {
      Result.Error = "option '" + Given + "' needs an argument";
      return Result;
    }
    RowFor(Code)->Apply(Result.Args, optarg);
  }
  for (int I = optind; I < Argc; ++I) Result.Args.Paths.push_back(Argv[I]);

  const TScanArgs& A = Result.Args;
  if (A.Jobs == BadJobs) {
    Result.Error = "option '-j' needs a number of threads from 1 to " + std::to_string(MaxJobs);
    return Result;
  }
  for (const auto& [Limit, Number] : A.ArchiveLimits)
    if (Number == BadLimit) {
      Result.Error =
          std::string("option '") + Limit->LongOption + "' needs a whole number from 1 on";
      return Result;
    }
  if (A.QuarantineCommand == TwoCommands) {
    Result.Error = "give one of --quarantine-list, --restore and --quarantine-delete";
    return Result;
  }
  if (!A.RestoreTo.empty() && A.QuarantineCommand != TQuarantineCommand::Restore) {
    Result.Error = "option '--to' goes with '--restore'";
    return Result;
  }
  if (A.QuarantineCommand != TQuarantineCommand::None) {
    if (!A.Paths.empty()) Result.Error = "the quarantine commands take no PATH";
    return Result;
  }
  if (A.Paths.empty() && !A.Help && !A.Version && !A.ListPlugins) Result.Error = "no PATH given";
  return Result;
}

std::string ScanUsage() {
  std::string Text =
      "Usage: fqscan [OPTIONS] PATH...\n"
      "       fqscan --quarantine-list | --restore ID [--to DIR] | --quarantine-delete ID\n"
      "Scans files and folder trees for known viruses.\n\n";
  for (const TOptionRow& Row : OptionTable()) {
    std::string Help = Row.Help;
    std::string Name = OptionName(Row);
    if (Name.size() < 26) Name.resize(26, ' ');
    const std::string Indent = "\n" + std::string(2 + 26, ' ');
    for (std::size_t Pos = 0; (Pos = Help.find('\n', Pos)) != std::string::npos;
         Pos += Indent.size())
      Help.replace(Pos, 1, Indent);
    Text += "  " + Name + Help + "\n";
  }
  Text +=
      "\nExit status: 0 no infected file, 1 infected file found, 2 error (also a file that\n"
      "could not be moved into the quarantine), 130 interrupted.\n";
  return Text;
}

}  // namespace fq::cli
