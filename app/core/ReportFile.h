// The report file read at start. A report of any size opens at once and in little memory: a
// large one is shown from its last lines, and the rest stays in the file, where every save of
// the report copies it from.
#pragma once

#include <cstdint>
#include <string>

#include "ReportLines.h"

namespace fq::app {

// How much of a report file's end is read at most.
inline constexpr std::uint64_t ShownReportBytes = std::uint64_t{4} << 20;

// The lines of the report file FileName: all of them when it holds at most ShownReportBytes
// bytes; else the lines that start within its last ShownReportBytes bytes (a last line longer
// than that is shown from inside), after a line that tells how much is not shown and where the
// whole report is. Raises std::runtime_error naming the file when it cannot be read.
TReportLines ReadReportFile(const std::string& FileName);

}  // namespace fq::app
