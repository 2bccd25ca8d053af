// fqscan's command line: one option table, from which both the parser and the usage text are
// made.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "avContainer.h"

namespace fq::cli {

// What fqscan does with the quarantine instead of a scan.
enum class TQuarantineCommand { None, List, Restore, Delete };

struct TScanArgs {
  std::vector<std::string> Paths;
  std::string DataBaseDir;             // empty: DataBases/ in the program folder
  std::optional<std::string> ExtList;  // -e: comma-separated captions
  bool AllFiles = false;               // folder walks scan every file once
  std::vector<std::string> Exclude;    // --exclude, after the EXCLUDE lines of Options.ini
  unsigned Jobs = 0;                   // -j: threads of a folder scan; 0: one per core
  bool Verbose = false;                // -v: a line for every checked file
  bool InfectedOnly = false;           // -i: only infected and skipped lines, counters
  bool Json = false;                   // JSON Lines instead of report lines
  std::string ReportFile;              // -r: also write the report here
  std::string PluginDir;               // empty: ModulesAPI/ in the program folder
  bool NoPlugins = false;
  bool ListPlugins = false;
  bool Version = false;
  bool Help = false;
  bool Quarantine = false;  // --quarantine: infected files are moved in after the scan
  TQuarantineCommand QuarantineCommand = TQuarantineCommand::None;
  std::string QuarantineId;  // the entry of --restore and --quarantine-delete
  std::string RestoreTo;     // --to: the folder a restore writes into; empty: the original path
  std::optional<bool> ScanArchives;  // --no-archives; unset: as the options file says
  // --max-depth and the other container limits, in the order given.
  std::vector<std::pair<const TContainerLimitOption*, std::uint64_t>> ArchiveLimits;
};

struct TParseResult {
  TScanArgs Args;
  std::string Error;  // empty when the command line is good
};

TParseResult ParseScanArgs(int Argc, char** Argv);
std::string ScanUsage();

}  // namespace fq::cli
