#include "avReport.h"

#include <ctime>

#include "fqCodePage.h"
#include "fqFile.h"
#include "fqTime.h"

namespace fq {

std::string TimeStamp() {
  const std::time_t Now = std::time(nullptr);
  const std::tm Local = platform::LocalTime(Now);
  char Text[16];
  std::strftime(Text, sizeof Text, "[%H:%M:%S]", &Local);
  return Text;
}

std::string ReportSeparator() { return std::string(79, '='); }

std::string TimedLine(const std::string& Text) { return TimeStamp() + "  " + Text; }

std::string LinePath(const std::string& Path) {
  std::string Safe = Path;
  for (char& Ch : Safe)
    if (Ch == '\r' || Ch == '\n') Ch = '?';
  return Safe;
}

std::string SkippedText(const std::string& Path, int Code, const std::string& Reason) {
  if (Code == SkipUnreadable || Reason.empty()) return "[Пропущен] " + LinePath(Path);
  return "[Пропущен - " + LinePath(Reason) + " ] " + LinePath(Path);
}

std::string DetectionName(const std::string& VirName, const std::string& Member) {
  return Member.empty() ? VirName : VirName + " (" + Member + ")";
}

std::string InfectedText(const std::string& Path, const std::string& VirName,
                         const std::string& Member) {
  return "[Заражен - " + LinePath(DetectionName(VirName, Member)) + " ] " + LinePath(Path);
}

std::string CheckedLine(const std::string& Path) {
  return " >> Проверка файла >> " + LinePath(Path);
}

void WriteReportFile(const std::string& FileName, const std::vector<std::string>& Lines) {
  WriteReportFile(FileName, {}, Lines);
}

void WriteReportFile(const std::string& FileName, std::string_view Kept,
                     const std::vector<std::string>& Lines) {
  std::string Content(Kept);
  if (!Content.empty() && Content.back() != '\n' && Content.back() != '\r') Content += "\r\n";
  for (const std::string& Line : Lines) {
    Content += platform::Utf8ToCp1251(LinePath(Line));
    Content += "\r\n";
  }
  platform::WriteFileAtomically(FileName, Content);
}

std::vector<std::string> ReportFileLines(std::string_view Bytes) {
  std::vector<std::string> Lines = platform::SplitLines(Bytes);
  for (std::string& Line : Lines) Line = platform::Cp1251ToUtf8(Line);
  return Lines;
}

}  // namespace fq
