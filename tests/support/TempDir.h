// A temporary folder for one test, removed with everything in it afterwards, and small
// helpers to lay out fixture trees. Paths are UTF-8 and use the system's separator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fq::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending with the system's separator.
  const std::string& Path() const { return Root; }
  // Root + Relative, whose '/' become the system's separator.
  std::string In(std::string Relative) const;
  // Writes Content to In(Relative), creating the folders on the way; returns the full path.
  std::string Write(const std::string& Relative, std::string_view Content) const;
  // Creates In(Relative) as a folder (and its parents); returns it with a trailing separator.
  std::string MakeDir(const std::string& Relative) const;

 private:
  std::string Root;
};

std::string ReadWholeFile(const std::string& Path);

// Makes Folder the current folder of the process (and of the children it starts) for its
// lifetime, then the one before again.
class CurrentFolderScope {
 public:
  explicit CurrentFolderScope(const std::string& Folder);
  ~CurrentFolderScope();
  CurrentFolderScope(const CurrentFolderScope&) = delete;
  CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

 private:
  std::filesystem::path Before;
};

// A UTF-8 path as std::filesystem takes it (a plain std::string would be read in the ANSI code
// page on Windows).
std::filesystem::path FsPath(const std::string& Utf8);

// A parameterised case's description as a test name: every character but letters and digits
// becomes "_" ("hex with a space" -> "hex_with_a_space").
std::string CaseName(const std::string& What);

// The anti-virus test file, assembled at run time so that no file of the repository holds it.
std::string EicarTestString();

// Bytes in base64, lines of 76 characters ended by CR LF.
std::string Base64(const std::string& Bytes);
// A MIME mail with a text part and Bytes attached in base64 as Name.
std::string MailWithAttachment(const std::string& Name, const std::string& Bytes);
// Count bytes that look random, the same for the same Seed.
std::string RandomBytes(std::size_t Count, unsigned Seed);

}  // namespace fq::test
