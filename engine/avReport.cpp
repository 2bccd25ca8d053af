/*
 * Turns scan results and file errors into Russian UTF-8 lines, and converts such lines to and from
 * the bytes of a Windows-1251 report. The functions that give reasons build on ProblemWords, and
 * SkippedText sets a reason into its line. Text stays UTF-8 until WriteReportText encodes it;
 * ReportFileLines decodes it again. Nothing is kept between calls.
 */
#include "avReport.h"

#include <ctime>

#include "fqCodePage.h"
#include "fqFile.h"
#include "fqTime.h"

namespace fq {

std::string TimeStamp() {
  const std::time_t Now = std::time(nullptr);
  const std::tm Local = platform::LocalTime(Now);
  // The stamp takes 10 characters and a terminator; a format that outgrows the 16 bytes would
  // leave the contents unspecified.
  char Text[16];
  std::strftime(Text, sizeof Text, "[%H:%M:%S]", &Local);
  return Text;
}

std::string ReportSeparator() { return std::string(79, '='); }

std::string TimedLine(const std::string& Text) { return TimeStamp() + "  " + Text; }

std::string LinePath(const std::string& Path) {
  std::string Safe = Path;
  // Swapping byte for byte is sound in UTF-8: CR and LF never occur inside a multi-byte character.
  for (char& Ch : Safe)
    if (Ch == '\r' || Ch == '\n') Ch = '?';
  return Safe;
}

std::string ProblemWords(const platform::OpenFailure& Problem) {
  using enum platform::OpenProblem;
  switch (Problem.Kind) {
    case Missing:
      return "не найден";
    case NoAccess:
      return "нет доступа";
    case Busy:
      return "занят другой программой";
    case Folder:
      return "это папка";
    case NotRegular:
      return "это не обычный файл";
    case Changed:
      return "изменился при открытии";
    case NoSpace:
      return "на диске нет места";
    case TooLong:
      return "слишком длинный путь";
    case LinkLoop:
      return "символические ссылки ведут по кругу";
    case DeviceError:
      return "ошибка ввода-вывода";
    case Other:
      break;
  }
  // Reached for Other and for a kind with no case above, so a new kind shows the system's words
  // until it gets a case.
  return Problem.Words;
}

std::string ReadFailureReason(const std::exception& Error) {
  // The pointer cast yields null for another exception type instead of throwing, which leads to
  // what() below.
  if (const auto* Failed = dynamic_cast<const platform::FileError*>(&Error))
    return ProblemWords(Failed->Problem());
  return Error.what();
}

std::string WriteFailureReason(const std::exception& Error) {
  const auto* Failed = dynamic_cast<const platform::FileError*>(&Error);
  if (!Failed) return Error.what();
  // A file that is written need not exist: what is missing is a folder on its way.
  if (Failed->Problem().Kind == platform::OpenProblem::Missing) return "папка не найдена";
  return ProblemWords(Failed->Problem());
}

std::string CannotOpenReason(const platform::OpenFailure& Problem) {
  return "не удается открыть файл: " + ProblemWords(Problem);
}

std::string CannotReadReason(const platform::OpenFailure& Problem) {
  return "не удается прочитать файл: " + ProblemWords(Problem);
}

std::string CannotOpenFolderReason(const platform::OpenFailure& Problem) {
  return "не удается открыть папку: " + ProblemWords(Problem);
}

std::string SkippedText(const std::string& Path, int Code, const std::string& Reason) {
  // SkipUnreadable wins even when a Reason is passed, so that reason does not show in the line.
  if (Code == SkipUnreadable || Reason.empty()) return "[Пропущен] " + LinePath(Path);
  return "[Пропущен - " + LinePath(Reason) + " ] " + LinePath(Path);
}

std::string DetectionName(const std::string& VirName, const std::string& Member) {
  return Member.empty() ? VirName : VirName + " (" + Member + ")";
}

std::string InfectedText(const std::string& Path, const std::string& VirName,
                         const std::string& Member) {
  // Cleaned after joining, so a line break in the member's name is replaced too.
  return "[Заражен - " + LinePath(DetectionName(VirName, Member)) + " ] " + LinePath(Path);
}

std::string CheckedLine(const std::string& Path) {
  return " >> Проверка файла >> " + LinePath(Path);
}

std::string QuarantinedText(const std::string& Path) {
  return " Помещен в карантин >> " + LinePath(Path);
}

std::string RestoredText(const std::string& Path) {
  return " Восстановлен из карантина >> " + LinePath(Path);
}

void WriteReportFile(const std::string& FileName, const std::vector<std::string>& Lines) {
  WriteReportFile(FileName, {}, Lines);
}

void WriteReportFile(const std::string& FileName, std::string_view Kept,
                     const std::vector<std::string>& Lines) {
  platform::AtomicFileWriter Writer(FileName);
  WriteReportText(Writer, Kept, Lines);
  // Comes last: an exception while writing leaves before the commit.
  Writer.Commit();
}

void WriteReportText(platform::AtomicFileWriter& Writer, std::string_view Kept,
                     const std::vector<std::string>& Lines) {
  Writer.Write(Kept);
  // Kept ending in "abc" gets a CR LF, "abc\n" does not; the empty test must come first, as back()
  // needs a character.
  if (!Kept.empty() && Kept.back() != '\n' && Kept.back() != '\r') Writer.Write("\r\n");
  for (const std::string& Line : Lines) {
    Writer.Write(platform::Utf8ToCp1251(LinePath(Line)));
    Writer.Write("\r\n");
  }
}

std::vector<std::string> ReportFileLines(std::string_view Bytes) {
  std::vector<std::string> Lines = platform::SplitLines(Bytes);
  // Splitting before decoding works because Windows-1251 has one byte per character.
  for (std::string& Line : Lines) Line = platform::Cp1251ToUtf8(Line);
  return Lines;
}

}  // namespace fq
