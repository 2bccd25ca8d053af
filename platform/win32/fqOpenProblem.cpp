// Why a file cannot be opened for reading, told from the file system's own answers, so every
// message that names a file that could not be read also says why. The name reaches the system
// in UTF-16 and in extended-length form: a narrow call would read it in the ANSI code page, which
// cannot hold every name, and a Win32 path misses long paths and names such as "con.exe".
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "fqFile.h"
#include "fqOpenPath.h"
#include "fqWide.h"

namespace fq::platform {

namespace {

OpenProblem KindOf(unsigned long SystemCode) {
  switch (SystemCode) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return OpenProblem::Missing;
    case ERROR_ACCESS_DENIED:
      return OpenProblem::NoAccess;
    case ERROR_WRITE_PROTECT:
      return OpenProblem::NoAccess;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return OpenProblem::Busy;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return OpenProblem::NoSpace;
    case ERROR_FILENAME_EXCED_RANGE:
      return OpenProblem::TooLong;
    case ERROR_CANT_RESOLVE_FILENAME:  // a loop of symbolic links or junctions
      return OpenProblem::LinkLoop;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_IO_DEVICE:
      return OpenProblem::DeviceError;
    default:
      return OpenProblem::Other;
  }
}

}  // namespace

OpenFailure OpenFailureOf(unsigned long SystemCode) {
  return {KindOf(SystemCode), ErrorText(SystemCode), SystemErrorCode(SystemCode)};
}

OpenFailure WhyFileFailsToOpen(const std::string& Path) {
  const DWORD Attributes = AttributesOf(Path);
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY))
    return {OpenProblem::Folder, "it is a folder"};
  // The C runtime words the system's answer as on POSIX: a file another program holds without
  // sharing is "Permission denied".
  std::FILE* Probe = ::_wfopen(WidePath(Path).c_str(), L"rb");
  // The kind from the system's own code, which the C runtime keeps beside errno: errno alone
  // says "Permission denied" for a file held without sharing too.
  if (!Probe) return {KindOf(_doserrno), std::strerror(errno)};
  const HANDLE Handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(Probe)));
  const bool OnDisk = ::GetFileType(Handle) == FILE_TYPE_DISK;
  std::fclose(Probe);
  if (!OnDisk) return {OpenProblem::NotRegular, "it is not a regular file"};
  return {OpenProblem::Changed, "it changed while it was being opened"};
}

}  // namespace fq::platform
