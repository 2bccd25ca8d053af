// fqscan's quarantine commands: --quarantine-list, --restore ID [--to DIR] and
// --quarantine-delete ID, and the line of an entry in the listing.
#pragma once

#include <cstdio>
#include <string>

#include "fqQuarantine.h"
#include "fqScanArgs.h"

namespace fq::cli {

// An entry as --quarantine-list prints it, its fields separated by tabs: id, state ("ok", or
// "поврежден: " and why), time of the move, size, MD5, virus, member, original path. A damaged
// entry has only its id, state and what its record still told; control characters in the
// fields are shown escaped, so no name splits a column or a line.
std::string QuarantineListLine(const TQuarantineEntry& Entry);

// Runs the command of Args on Store, printing to Out and complaining to Err ("fqscan: ...");
// returns the exit status: 0 done, 2 refused or failed.
int RunQuarantineCommand(const TScanArgs& Args, TQuarantine& Store, std::FILE* Out, std::FILE* Err);

}  // namespace fq::cli
