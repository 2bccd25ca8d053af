// File errors as codes: what a code means for the file it concerns, the same on every system
// for the generic codes (errno values), and by the backend's OpenFailureOf for the system's own.
#include <cerrno>
#include <cstring>
#include <utility>

#include "fqFile.h"

namespace fq::platform {

namespace {

// Folds errno values into the kinds callers tell apart; a read-only file system (EROFS) counts as
// no access, and an unlisted code becomes Other.
OpenProblem GenericKind(int Code) {
  switch (Code) {
    case ENOENT:
    case ENOTDIR:
      return OpenProblem::Missing;
    case EACCES:
    case EPERM:
    case EROFS:
      return OpenProblem::NoAccess;
    case EBUSY:
    case ETXTBSY:
      return OpenProblem::Busy;
    case EISDIR:
      return OpenProblem::Folder;
    case ENOSPC:
#ifdef EDQUOT
    // Not every system defines EDQUOT, hence the guard; an exhausted quota is treated like a full
    // disk.
    case EDQUOT:
#endif
      return OpenProblem::NoSpace;
    case ENAMETOOLONG:
      return OpenProblem::TooLong;
    case ELOOP:
      return OpenProblem::LinkLoop;
    case EIO:
      return OpenProblem::DeviceError;
    default:
      return OpenProblem::Other;
  }
}

OpenFailure GenericFailure(int Code) {
  return {GenericKind(Code), std::strerror(Code), std::error_code(Code, std::generic_category())};
}

// A generic code of the same sense, for a failure the system gave no code for.
std::error_code CodeOf(OpenProblem Kind) {
  // Not an exact inverse of GenericKind. ENOTDIR becomes Missing and comes back as ENOENT, while
  // the codes chosen for NotRegular and Changed would be read by GenericKind as Other. Keep the
  // kind itself where it matters.
  switch (Kind) {
    case OpenProblem::Missing:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case OpenProblem::NoAccess:
      return std::make_error_code(std::errc::permission_denied);
    case OpenProblem::Busy:
      return std::make_error_code(std::errc::device_or_resource_busy);
    case OpenProblem::Folder:
      return std::make_error_code(std::errc::is_a_directory);
    case OpenProblem::NotRegular:
      return std::make_error_code(std::errc::not_supported);
    case OpenProblem::Changed:
      return std::make_error_code(std::errc::resource_unavailable_try_again);
    case OpenProblem::NoSpace:
      return std::make_error_code(std::errc::no_space_on_device);
    case OpenProblem::TooLong:
      return std::make_error_code(std::errc::filename_too_long);
    case OpenProblem::LinkLoop:
      return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    case OpenProblem::DeviceError:
    case OpenProblem::Other:
      // Both end in the I/O error below, so the code alone no longer separates a device error from
      // an unknown cause.
      break;
  }
  return std::make_error_code(std::errc::io_error);
}

}  // namespace

// The category decides how the number is read, since the same value can mean different things as a
// system code and as an errno value. A code of another category keeps only its message, with kind
// Other.
OpenFailure FailureOf(const std::error_code& Code) {
  if (Code.category() == std::system_category())
    return OpenFailureOf(static_cast<unsigned long>(Code.value()));
  if (Code.category() == std::generic_category()) return GenericFailure(Code.value());
  return {OpenProblem::Other, Code.message()};
}

std::error_code SystemErrorCode(unsigned long SystemCode) {
  return {static_cast<int>(SystemCode), std::system_category()};
}

// Keeps Code as given and derives the kind and the words from it.
FileError::FileError(std::error_code Code, std::string Path, const std::string& Doing)
    : FileError(Code, FailureOf(Code), std::move(Path), Doing) {}

// Starts from a known problem instead: its own code wins, and CodeOf supplies one only when that
// code is zero, so the base system_error does not carry a success value.
FileError::FileError(OpenFailure Problem, std::string Path, const std::string& Doing)
    : FileError(Problem.Code ? Problem.Code : CodeOf(Problem.Kind), std::move(Problem),
                std::move(Path), Doing) {}

// Both public forms end here. Message is built from the members FilePath and Why, as Path and
// Problem have been moved from by then; FilePath and Why must therefore stay declared before
// Message. A missing file reads: cannot read "a.txt": No such file or directory.
FileError::FileError(std::error_code Code, OpenFailure Problem, std::string Path,
                     const std::string& Doing)
    : std::system_error(Code),
      FilePath(std::move(Path)),
      Why(std::move(Problem)),
      Message("cannot " + Doing + " \"" + FilePath + "\": " + Why.Words) {}

}  // namespace fq::platform
