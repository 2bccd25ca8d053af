// The texts of the scan report, shared by the desktop program and fqscan, and the report
// file format: Windows-1251, one line per report line, each ended by CR LF.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "avTypes.h"
#include "fqFile.h"

namespace fq {

inline constexpr const char* ProgramVersion = "v1.0.2";

inline constexpr const char* TxtScanStarted = "Сканирование запущено";
inline constexpr const char* TxtScanTarget = "Объект сканирования: ";
inline constexpr const char* TxtScanComplete = "Сканирование завершено";
inline constexpr const char* TxtFilesChecked = "Файлов проверено: ";
inline constexpr const char* TxtFilesSkipped = "Файлов пропущено: ";
inline constexpr const char* TxtFilesInfected = "Файлов заражено: ";

// Report line kinds; also the image index of a results row.
enum TLineKind : int { lkPlain = -1, lkInfo = 0, lkSkipped = 1, lkInfected = 2 };

// "[hh:mm:ss]", local time, 24-hour clock.
std::string TimeStamp();
// 79 "=" characters.
std::string ReportSeparator();
// Time stamp, two spaces, text: a timed line as the results list and the report show it.
std::string TimedLine(const std::string& Text);

// A path written into a line: carriage returns and line feeds become "?", so no file name
// can forge a report line or an option.
std::string LinePath(const std::string& Path);
// Before the reason a file was skipped, where the information dialog tells it.
inline constexpr const char* TxtSkipReason = "Причина: ";
// A file system's refusal in Russian: "нет доступа", "не найден", "занят другой программой",
// "на диске нет места", ...; a problem without a Russian name keeps the system's words. The one
// place where the system's error codes become words for the user.
std::string ProblemWords(const platform::OpenFailure& Problem);
// Why a file could not be opened, as the reason of its skip: "не удается открыть файл: нет
// доступа", "... занят другой программой", ...; a problem without a Russian name keeps the
// system's words.
std::string CannotOpenReason(const platform::OpenFailure& Problem);
// The same for a folder that could not be listed: "не удается открыть папку: нет доступа".
std::string CannotOpenFolderReason(const platform::OpenFailure& Problem);
// Why a file's read failed part of the way, as the reason of its skip: "не удается прочитать
// файл: ошибка ввода-вывода".
std::string CannotReadReason(const platform::OpenFailure& Problem);
// Why a file could not be read or written, in words for the user, taken from the error the file
// layer raised (never guessed afterwards from what is at the path now): "не найден", "нет
// доступа", ...; for a write, "папка не найдена" when a folder on the way is missing. An error
// that is no file system's answer gives its own text.
std::string ReadFailureReason(const std::exception& Error);
std::string WriteFailureReason(const std::exception& Error);
// A plug-in's report of a skipped file, as its reason.
inline constexpr const char* TxtSkippedByPlugin = "пропущен модулем расширения";

// "[Пропущен] PATH" for a file that could not be read (Code SkipUnreadable), "[Пропущен -
// REASON ] PATH" for one not checked whole; "[Заражен - NAME ] PATH", and for a detection inside
// a container "[Заражен - NAME (MEMBER) ] PATH"; " >> Проверка файла >> PATH".
std::string SkippedText(const std::string& Path, int Code = SkipUnreadable,
                        const std::string& Reason = {});
// The virus name with the member it was found in: "NAME (MEMBER)", or NAME alone.
std::string DetectionName(const std::string& VirName, const std::string& Member);
std::string InfectedText(const std::string& Path, const std::string& VirName,
                         const std::string& Member = {});
std::string CheckedLine(const std::string& Path);
// " Помещен в карантин >> PATH", " Восстановлен из карантина >> PATH".
std::string QuarantinedText(const std::string& Path);
std::string RestoredText(const std::string& Path);

// Writes the lines as a report file, whole or not at all; characters that Windows-1251 cannot
// hold become "?". Raises std::runtime_error naming the file.
void WriteReportFile(const std::string& FileName, const std::vector<std::string>& Lines);
// The same after Kept, the bytes of a report file read before, which are written as they are
// (bytes that are no Windows-1251 text and any line ends included), with a line end after them
// when their last line has none.
void WriteReportFile(const std::string& FileName, std::string_view Kept,
                     const std::vector<std::string>& Lines);
// What WriteReportFile writes after the file's first bytes, handed to a writer that may hold
// more bytes before Kept; Writer is not committed.
void WriteReportText(platform::AtomicFileWriter& Writer, std::string_view Kept,
                     const std::vector<std::string>& Lines);
// The lines of a report file's bytes (Windows-1251, any line ends) as UTF-8.
std::vector<std::string> ReportFileLines(std::string_view Bytes);

}  // namespace fq
