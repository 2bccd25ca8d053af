/*
 * Finds out after a failure why a file could not be read or written, by checking the possible
 * causes in turn and returning the first that holds. The order matters: later checks rely on
 * earlier ones having ruled out missing paths and folders, and the last message is what remains
 * when no check matches.
 */
#include "uFileErrors.h"

#include <filesystem>
#include <system_error>

#include "ShownPath.h"
#include "fqFile.h"

namespace fq::app {

namespace fs = std::filesystem;

namespace {

// Going through char8_t makes the path read the bytes as UTF-8, whatever the system's narrow
// encoding is.
fs::path PathOf(const std::string& FileName) {
  return fs::path(std::u8string(FileName.begin(), FileName.end()));
}

std::string Text(const fs::path& Path) {
  const std::u8string Bytes = Path.u8string();
  return std::string(Bytes.begin(), Bytes.end());
}

}  // namespace

std::string ReadFailureReason(const std::string& FileName) {
  const fs::path Path = PathOf(FileName);
  std::error_code Error;
  const fs::file_status Link = fs::symlink_status(Path, Error);
  // status follows a link and symlink_status does not, so a dangling link is a symlink in Link and
  // missing in Target.
  const fs::file_status Target = fs::status(Path, Error);
  if (fs::is_symlink(Link) && !fs::exists(Target)) return "ссылка ведет на несуществующий файл";
  if (!fs::exists(Target)) return "файл не найден";
  if (fs::is_directory(Target)) return "на этом месте находится папка, а не файл";
  if (!fs::is_regular_file(Target)) return "это не обычный файл, а канал, устройство или сокет";
  // Tried on regular files only, since opening a pipe could block.
  if (!platform::File::Open(FileName, platform::Access::Read, platform::Share::ReadWrite))
    return "нет прав на чтение";
  return "ошибка чтения";
}

std::string WriteFailureReason(const std::string& FileName) {
  std::error_code Error;
  // A bare name such as "a.txt" has an empty parent path; made absolute, it gets the current
  // folder as its parent.
  const fs::path Path = fs::absolute(PathOf(FileName), Error);
  const fs::path Folder = Path.parent_path();
  if (!fs::exists(Folder, Error)) return "папка \"" + ShownPath(Text(Folder)) + "\" не существует";
  if (!fs::is_directory(Folder, Error))
    return "\"" + ShownPath(Text(Folder)) + "\" не является папкой";
  if (fs::is_directory(Path, Error)) return "на этом месте находится папка";
  if (!platform::MayWrite(Text(Folder))) return "нет прав на запись в папку";
  if (fs::exists(Path, Error) && !platform::MayWrite(Text(Path))) return "файл защищен от записи";
  return "ошибка записи (возможно, на диске нет места)";
}

}  // namespace fq::app
