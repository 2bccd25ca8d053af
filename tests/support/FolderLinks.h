// Links between folders in test trees, and the removal of such trees: how a link is made, and
// how it is removed without entering it, differ between the systems.
#pragma once

#include <string>

namespace fq::test {

// Makes Link a symbolic link to the folder Target, which is given relative to Link's folder with
// '/' between names. Returns an empty text, or why this system makes no such link here.
std::string MakeFolderLink(const std::string& Link, const std::string& Target);

// Removes the folder Root and everything in it, also folders a test made unreadable or files it
// made read-only. A link is removed without being entered, so a loop of links ends nothing.
void RemoveTree(const std::string& Root);

}  // namespace fq::test
