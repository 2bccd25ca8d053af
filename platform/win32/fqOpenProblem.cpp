// Why a file cannot be opened for reading, told from the file system's own answers, so every
// message that names a file that could not be read also says why. The name reaches the system
// in UTF-16 and in extended-length form: a narrow call would read it in the ANSI code page, which
// cannot hold every name, and a Win32 path misses long paths and names such as "con.exe".
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fqFile.h"
#include "fqOpenPath.h"
#include "fqWide.h"

namespace fq::platform {

std::string WhyFileCannotOpen(const std::string& Path) {
  const DWORD Attributes = AttributesOf(Path);
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY))
    return "it is a folder";
  // The C runtime words the system's answer as on POSIX: a file another program holds without
  // sharing is "Permission denied".
  std::FILE* Probe = ::_wfopen(WidePath(Path).c_str(), L"rb");
  if (!Probe) return std::strerror(errno);
  const HANDLE Handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(Probe)));
  const bool OnDisk = ::GetFileType(Handle) == FILE_TYPE_DISK;
  std::fclose(Probe);
  return OnDisk ? "it changed while it was being opened" : "it is not a regular file";
}

}  // namespace fq::platform
