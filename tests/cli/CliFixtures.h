// Shared pieces of the fqscan and fqsig end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HeldFiles.h"

namespace fq::test {

inline const std::string FqScan = FQSCAN_PATH;
inline const std::string FqSig = FQSIG_PATH;

// The text of a timed line "[hh:mm:ss]  TEXT"; the line itself when it has no time stamp.
std::string Untimed(const std::string& Line);
// Every stdout line without its time stamp.
std::vector<std::string> UntimedLines(const TRunResult& Run);
bool Contains(const std::vector<std::string>& Lines, const std::string& Line);
// Text as a JSON string holds it (quotes and backslashes escaped), for expected output lines.
std::string JsonText(const std::string& Text);

}  // namespace fq::test
