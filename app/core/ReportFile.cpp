#include "ReportFile.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "ShownPath.h"
#include "avReport.h"
#include "fqFile.h"

namespace fq::app {

namespace {

// "Не удалось прочитать файл отчета "PATH": REASON.", from the file layer's error.
std::runtime_error CannotRead(const std::string& FileName, const platform::FileError& Error) {
  return std::runtime_error("Не удалось прочитать файл отчета \"" + ShownPath(FileName) +
                            "\": " + ReadFailureReason(Error) + ".");
}

std::runtime_error CannotRead(const std::string& FileName, const platform::File& In) {
  return CannotRead(FileName, platform::FileError(In.LastError(), FileName, "read"));
}

// Up to Count bytes of In from Offset on.
std::string ReadPart(platform::File& In, const std::string& FileName, std::uint64_t Offset,
                     std::uint64_t Count) {
  if (!In.Seek(Offset)) throw CannotRead(FileName, In);
  std::string Bytes(static_cast<std::size_t>(Count), '\0');
  Bytes.resize(In.ReadUpTo(Bytes.data(), Bytes.size()));
  if (Bytes.size() < Count && In.LastError()) throw CannotRead(FileName, In);
  return Bytes;
}

// Where the first line after Bytes' first byte starts (a CR LF pair is one line end); 1 when no
// line starts there before the end.
std::size_t FirstLineStart(std::string_view Bytes) {
  for (std::size_t At = 1; At < Bytes.size(); ++At) {
    const char Before = Bytes[At - 1];
    if (Before == '\n' || (Before == '\r' && Bytes[At] != '\n')) return At;
  }
  return 1;
}

std::string AbsolutePath(const std::string& FileName) {
  std::error_code Failed;
  const std::filesystem::path Path =
      std::filesystem::absolute(std::u8string(FileName.begin(), FileName.end()), Failed);
  if (Failed) return FileName;
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

// "... начало отчета (N МБ) не показано: полный отчет в файле PATH"; N at least 1.
std::string NotShownNotice(std::uint64_t HeadBytes, const std::string& FullPath) {
  const std::uint64_t Megabytes = std::max<std::uint64_t>(1, (HeadBytes + (1 << 19)) >> 20);
  return "... начало отчета (" + std::to_string(Megabytes) +
         " МБ) не показано: полный отчет в файле " + FullPath;
}

}  // namespace

TReportLines ReadReportFile(const std::string& FileName) {
  platform::OpenFailure Refused;
  auto In =
      platform::File::Open(FileName, platform::Access::Read, platform::Share::ReadWrite, Refused);
  if (!In) throw CannotRead(FileName, platform::FileError(std::move(Refused), FileName, "read"));
  const std::optional<std::uint64_t> Size = In->Size();
  if (!Size) throw CannotRead(FileName, *In);
  if (*Size <= ShownReportBytes) return TReportLines::FromFile(ReadPart(*In, FileName, 0, *Size));
  // One byte more than is shown: the byte before the shown part tells whether a line starts
  // right at it.
  const std::uint64_t From = *Size - ShownReportBytes - 1;
  std::string End = ReadPart(*In, FileName, From, ShownReportBytes + 1);
  const std::size_t Start = FirstLineStart(End);
  End.erase(0, Start);
  const std::string FullPath = AbsolutePath(FileName);
  TReportHead Head{FullPath, From + Start};
  const std::string Notice = NotShownNotice(Head.Size, FullPath);
  return TReportLines::FromFileEnd(std::move(Head), Notice, std::move(End));
}

}  // namespace fq::app
