// Paths of any length for the POSIX calls. The folder walk reaches folders at any depth and
// hands out their full paths, but a path of PATH_MAX bytes or more is refused by every call that
// takes a whole path (ENAMETOOLONG). Such a path is resolved in stretches shorter than that:
// each stretch of folders is opened relative to the one before, following links as one call on
// the whole path would, and the last stretch is left to a call relative to that folder (openat,
// fstatat, unlinkat).
#pragma once

#include <string>

namespace fq::platform {

class PathAt {
 public:
  // Opens the folders on Path's way when the path is too long for one call.
  explicit PathAt(const std::string& Path);
  ~PathAt();
  PathAt(const PathAt&) = delete;
  PathAt& operator=(const PathAt&) = delete;

  // False when a folder on the way could not be opened; Error() then says why (an errno).
  explicit operator bool() const { return Dir != Failed; }
  int Error() const { return Code; }
  // The folder the rest is relative to: AT_FDCWD for a short path, which Rest() holds whole.
  int Folder() const { return Dir; }
  const char* Rest() const { return Last.c_str(); }

 private:
  static constexpr int Failed = -1;
  int Dir;
  int Code = 0;
  std::string Last;
};

}  // namespace fq::platform
