#include "TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace fq::test {

TempDir::TempDir() {
  std::string Pattern = (fs::temp_directory_path() / "fqtest-XXXXXX").string();
  if (::mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  Root = Pattern + "/";
}

TempDir::~TempDir() {
  std::error_code Ignored;
  // Folders made unreadable by a test must be removable again.
  for (auto It = fs::recursive_directory_iterator(
           Root, fs::directory_options::skip_permission_denied, Ignored);
       It != fs::recursive_directory_iterator(); It.increment(Ignored)) {
    fs::permissions(It->path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
  }
  fs::remove_all(Root, Ignored);
}

std::string TempDir::Write(const std::string& Relative, std::string_view Content) const {
  const fs::path Full = fs::path(Root) / Relative;
  fs::create_directories(Full.parent_path());
  std::ofstream Out(Full, std::ios::binary | std::ios::trunc);
  Out.write(Content.data(), static_cast<std::streamsize>(Content.size()));
  if (!Out) throw std::runtime_error("cannot write " + Full.string());
  return Full.string();
}

std::string TempDir::MakeDir(const std::string& Relative) const {
  const fs::path Full = fs::path(Root) / Relative;
  fs::create_directories(Full);
  std::string Text = Full.string();
  if (Text.back() != '/') Text += '/';
  return Text;
}

std::string ReadWholeFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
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

}  // namespace fq::test
