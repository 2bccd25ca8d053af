// Links between folders in test trees, folders deeper than a path can name, and the removal of
// such trees: how a link or a deep folder is made, and how it is removed without entering a link,
// differ between the systems.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fq::test {

// Makes Link a symbolic link to the folder Target, which is given relative to Link's folder with
// '/' between names. Returns an empty text, or why this system makes no such link here.
std::string MakeFolderLink(const std::string& Link, const std::string& Target);
// Makes Link a symbolic link to the file Target, given relative to Link's folder. Returns an
// empty text, or why this system makes no such link here.
std::string MakeFileLink(const std::string& Link, const std::string& Target);

// Writes Content to a file named Name at the bottom of a chain of new folders under the folder
// Root (which ends with a separator), deep enough that the file's full path has at least Length
// bytes, and returns that path. Empty on Windows, whose tests make their own chains.
std::string WriteDeepFile(const std::string& Root, std::size_t Length, const std::string& Name,
                          std::string_view Content);

// Removes the folder Root and everything in it, also folders a test made unreadable, files it
// made read-only, or folders deeper than a path can name. A link is removed without being
// entered, so a loop of links ends nothing.
void RemoveTree(const std::string& Root);

}  // namespace fq::test
