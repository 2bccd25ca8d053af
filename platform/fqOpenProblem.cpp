// Why a file cannot be opened for reading, told from the file system's own answers, so every
// message that names a file that could not be read also says why.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "fqFile.h"

namespace fq::platform {
namespace {

const char* NotRegular(std::filesystem::file_type Type) {
  using std::filesystem::file_type;
  switch (Type) {
    case file_type::fifo:
      return "it is a FIFO, not a regular file";
    case file_type::character:
      return "it is a character device, not a regular file";
    case file_type::block:
      return "it is a block device, not a regular file";
    case file_type::socket:
      return "it is a socket, not a regular file";
    default:
      return "it is not a regular file";
  }
}

}  // namespace

std::string WhyFileCannotOpen(const std::string& Path) {
  namespace fs = std::filesystem;
  std::error_code Error;
  const fs::file_status Status = fs::status(Path, Error);
  if (Error) return Error.message();
  if (Status.type() == fs::file_type::directory) return "it is a folder";
  if (Status.type() != fs::file_type::regular) return NotRegular(Status.type());
  std::FILE* Probe = std::fopen(Path.c_str(), "rb");
  if (!Probe) return std::strerror(errno);
  std::fclose(Probe);
  return "it changed while it was being opened";
}

}  // namespace fq::platform
