/*
 * Finds a user-readable reason for a failed read or write by examining the path afterwards,
 * without opening the file. In both functions the first matching check wins, and a general error
 * text remains when none applies.
 */
#include "uFileErrors.h"

#include <QFile>
#include <QFileInfo>

namespace fq::app {

namespace {
QFileInfo InfoOf(const std::string& FileName) {
  return QFileInfo(QFile::decodeName(QByteArray::fromStdString(FileName)));
}
}  // namespace

std::string ReadFailureReason(const std::string& FileName) {
  const QFileInfo Info = InfoOf(FileName);
  // exists() follows links, so a dangling link also counts as missing; this test must come first
  // to tell the two apart.
  if (Info.isSymLink() && !Info.exists()) return "ссылка ведет на несуществующий файл";
  if (!Info.exists()) return "файл не найден";
  if (Info.isDir()) return "на этом месте находится папка, а не файл";
  if (!Info.isFile()) return "это не обычный файл, а канал, устройство или сокет";
  if (!Info.isReadable()) return "нет прав на чтение";
  return "ошибка чтения";
}

std::string WriteFailureReason(const std::string& FileName) {
  const QFileInfo Info = InfoOf(FileName);
  const QFileInfo Folder(Info.absolutePath());
  if (!Folder.exists()) return "папка \"" + Folder.filePath().toStdString() + "\" не существует";
  if (!Folder.isDir()) return "\"" + Folder.filePath().toStdString() + "\" не является папкой";
  if (Info.isDir()) return "на этом месте находится папка";
  if (!Folder.isWritable()) return "нет прав на запись в папку";
  // A missing file is no obstacle to writing, yet isWritable() is false for it, hence the exists()
  // test.
  if (Info.exists() && !Info.isWritable()) return "файл защищен от записи";
  return "ошибка записи (возможно, на диске нет места)";
}

}  // namespace fq::app
