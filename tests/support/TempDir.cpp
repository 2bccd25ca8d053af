/*
 * Gives a test its own folder under the system's temporary folder and builds the data it needs
 * there. The TempDir constructor settles a root ending in the separator, In appends a relative
 * path to it, and Write and MakeDir start from In; the destructor hands the root to RemoveTree.
 * UTF-8 text enters std::filesystem through FsPath and comes back through TextOf.
 */
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "FolderLinks.h"
#include "fqDirWalk.h"

namespace fs = std::filesystem;

namespace fq::test {
namespace {

// The reverse of FsPath. u8string gives char8_t text, which does not convert to std::string, so
// the bytes are copied across.
std::string TextOf(const fs::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

}  // namespace

TempDir::TempDir() {
  std::random_device Seed;
  std::mt19937 Random(Seed());
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const fs::path Made = fs::temp_directory_path() / ("fqtest-" + std::to_string(Random()));
    // create_directory answers false when a folder of that name exists already, so a taken name
    // costs one attempt and two tests never share a folder.
    if (fs::create_directory(Made)) {
      Root = TextOf(Made) + platform::PathDelim;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

std::string TempDir::In(std::string Relative) const {
  std::replace(Relative.begin(), Relative.end(), '/', platform::PathDelim);
  return Root + Relative;
}

TempDir::~TempDir() { RemoveTree(Root); }

std::string TempDir::Write(const std::string& Relative, std::string_view Content) const {
  const std::string Full = In(Relative);
  fs::create_directories(FsPath(Full).parent_path());
  std::ofstream Out(FsPath(Full), std::ios::binary | std::ios::trunc);
  Out.write(Content.data(), static_cast<std::streamsize>(Content.size()));
  if (!Out) throw std::runtime_error("cannot write " + Full);
  return Full;
}

// Before is filled ahead of the body, so a Folder that cannot be entered throws with the current
// folder unchanged.
CurrentFolderScope::CurrentFolderScope(const std::string& Folder) : Before(fs::current_path()) {
  fs::current_path(FsPath(Folder));
}

CurrentFolderScope::~CurrentFolderScope() { fs::current_path(Before); }

std::string TempDir::MakeDir(const std::string& Relative) const {
  const std::string Full = In(Relative);
  fs::create_directories(FsPath(Full));
  return platform::WithTrailingDelim(Full);
}

fs::path FsPath(const std::string& Utf8) {
  return fs::path(std::u8string(Utf8.begin(), Utf8.end()));
}

// A file that cannot be opened gives an empty text, just as an empty file does.
std::string ReadWholeFile(const std::string& Path) {
  std::ifstream In(FsPath(Path), std::ios::binary);
  std::ostringstream Buffer;
  Buffer << In.rdbuf();
  return Buffer.str();
}

std::string CaseName(const std::string& What) {
  std::string Name = What;
  for (char& Ch : Name)
    if (!std::isalnum(static_cast<unsigned char>(Ch))) Ch = '_';
  return Name;
}

std::string EicarTestString() {
  // The standard 68-byte test file, each byte stored one higher so that no file of the
  // repository holds it and other scanners leave the repository alone.
  std::string Text = "Y6P\"Q&ABQ\\5]Q[Y65)Q_*8DD*8~%FJDBS.TUBOEBSE.BOUJWJSVT.UFTU.GJMF\"%I,I+";
  for (char& Ch : Text) --Ch;
  return Text;
}

std::string Base64(const std::string& Bytes) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string Out;
  for (std::size_t K = 0; K < Bytes.size(); K += 3) {
    // Three bytes fill 24 bits, read out as four 6-bit digits. "Ma" gives 0x4D6100, so digits 19,
    // 22 and 4, and with the missing third byte as "=" the result is "TWE=".
    std::uint32_t Group = std::uint32_t(static_cast<unsigned char>(Bytes[K])) << 16;
    if (K + 1 < Bytes.size()) Group |= std::uint32_t(static_cast<unsigned char>(Bytes[K + 1])) << 8;
    if (K + 2 < Bytes.size()) Group |= static_cast<unsigned char>(Bytes[K + 2]);
    Out += Digits[Group >> 18 & 63];
    Out += Digits[Group >> 12 & 63];
    Out += K + 1 < Bytes.size() ? Digits[Group >> 6 & 63] : '=';
    Out += K + 2 < Bytes.size() ? Digits[Group & 63] : '=';
    // The group starting at byte 54 of each 57 completes a line: 19 groups of 4 digits are 76.
    if (K % 57 == 54) Out += "\r\n";
  }
  return Out;
}

// Base64 has no "-", so the encoded bytes can never look like the boundary line "--XX".
std::string MailWithAttachment(const std::string& Name, const std::string& Bytes) {
  return "From: a@example.org\r\nSubject: invoice\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n--XX\r\n"
         "Content-Type: text/plain\r\n\r\nsee attached\r\n--XX\r\n"
         "Content-Type: application/octet-stream; name=\"" + Name + "\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(Bytes) + "\r\n--XX--\r\n";
}

// The standard fixes the output of mt19937, so a seed gives the same bytes on every system.
std::string RandomBytes(std::size_t Count, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::string Bytes(Count, '\0');
  for (char& Byte : Bytes) Byte = static_cast<char>(Random());
  return Bytes;
}

}  // namespace fq::test
