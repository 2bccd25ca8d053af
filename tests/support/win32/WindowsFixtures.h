// Fixtures and looks that only the Windows tests need. Files with names a Win32 path takes for
// something else ("con.exe", "aux", "name."), and folder chains deeper than any path the system
// takes whole, are made the way the file layer opens them: in extended-length form, each folder
// of a chain relative to the one before it.
#pragma once

#include <string>
#include <string_view>

#include "FolderLinks.h"

namespace fq::test {

// Writes Content to the new file Path; "con.exe" is a file here, not the console. Returns Path.
std::string WriteLiterally(const std::string& Path, std::string_view Content);

// Makes Depth folders named Name below the folder Root, each in the one before, and writes File
// with Content in the deepest. Returns the file's path: Root, then Name Depth times, then File.
std::string MakeFolderChain(const std::string& Root, const std::string& Name, int Depth,
                            const std::string& File, std::string_view Content);

// The manifest the program file Program carries (its resource 1); empty when it has none.
std::string ManifestOf(const std::string& Program);

// How a manifest makes its program long-path aware.
inline constexpr std::string_view LongPathAware =
    "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
    "</longPathAware>";

}  // namespace fq::test
