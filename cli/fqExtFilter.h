// The user's extension filter as fqscan fills it: captions such as "*.exe", from --ext, from
// the EXT lines of Options.ini, or the program's five defaults.
#pragma once

#include <string>
#include <vector>

namespace fq::cli {

std::vector<std::string> DefaultExtCaptions();
// The values of the EXT lines of an options file (Windows-1251, any line end), in file order;
// raises std::runtime_error naming the file when it cannot be read.
std::vector<std::string> ReadExtCaptions(const std::string& OptionsFile);
// Refills UserExtList as a scan start does: each caption's extension, case kept, duplicates kept.
void ApplyExtCaptions(const std::vector<std::string>& Captions);

}  // namespace fq::cli
