#include "ReportSaver.h"

#include <algorithm>
#include <exception>

#include "ShownPath.h"
#include "avReport.h"
#include "fqFile.h"
#include "fqMemory.h"

namespace fq::app {

namespace {

// Copies Head's bytes from their file to Writer, provided that file still begins with them:
// Kept, the bytes that followed them when the report was read, must follow them still, as
// every save leaves them. False when they do not, or the file cannot be read.
bool CopyHead(const TReportHead& Head, std::string_view Kept, platform::AtomicFileWriter& Writer) {
  auto In = platform::File::Open(Head.Source, platform::Access::Read, platform::Share::ReadWrite);
  if (!In || !In->Seek(Head.Size)) return false;
  std::string Block(Kept.size(), '\0');
  if (In->ReadUpTo(Block.data(), Block.size()) != Kept.size() || Block != Kept) return false;
  if (!In->Seek(0)) return false;
  Block.resize(std::size_t{1} << 20);
  for (std::uint64_t Left = Head.Size; Left > 0;) {
    const std::size_t Wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(Left, Block.size()));
    if (In->ReadUpTo(Block.data(), Wanted) != Wanted) return false;
    Writer.Write(std::string_view(Block.data(), Wanted));
    Left -= Wanted;
  }
  return true;
}

}  // namespace

void TReportSaver::Start(std::string FileName, TReportLines Lines, TDone Done) {
  Wait();
  Written.reset();
  Worker = std::thread([this, FileName = std::move(FileName), Lines = std::move(Lines),
                        Done = std::move(Done)]() mutable {
    std::string Error;
    try {
      const std::size_t Count = Lines.Count();
      // The bytes of the report file read at start are written back as they were: those held,
      // after the head that was left in the file.
      const std::shared_ptr<const std::string> Kept = Lines.FileBytes();
      const std::optional<TReportHead> Head = Lines.Head();
      const std::vector<std::string> Text = Lines.ToVector(Lines.FileLines());
      Lines.Clear();  // the window may drop its lines meanwhile: this share goes now
      const std::string_view KeptBytes = Kept ? std::string_view(*Kept) : std::string_view();
      platform::AtomicFileWriter Writer(FileName);
      if (Head && !CopyHead(*Head, KeptBytes, Writer)) {
        Error = "Не удалось сохранить отчет в файл \"" + ShownPath(FileName) +
                "\": начало отчета в файле \"" + ShownPath(Head->Source) +
                "\" изменено или недоступно.";
      } else {
        WriteReportText(Writer, KeptBytes, Text);
        Writer.Commit();
        Written = Describe(FileName, Count);
      }
    } catch (const std::exception& Failure) {
      Error = "Не удалось сохранить отчет в файл \"" + ShownPath(FileName) +
              "\": " + WriteFailureReason(Failure) + ".";
    }
    platform::ReturnFreedMemory();
    if (Done) Done(Error);
  });
}

void TReportSaver::Wait() {
  if (Worker.joinable()) Worker.join();
}

std::optional<TReportSaver::TWritten> TReportSaver::Describe(const std::string& FileName,
                                                             std::size_t LineCount) {
  std::error_code Failed;
  const std::uintmax_t Size = std::filesystem::file_size(FileName, Failed);
  if (Failed) return std::nullopt;
  const auto Modified = std::filesystem::last_write_time(FileName, Failed);
  if (Failed) return std::nullopt;
  return TWritten{FileName, LineCount, Size, Modified};
}

bool TReportSaver::Holds(const std::string& FileName, std::size_t LineCount) const {
  if (!Written || Written->FileName != FileName || Written->LineCount != LineCount) return false;
  const auto Now = Describe(FileName, LineCount);
  return Now && Now->Size == Written->Size && Now->Modified == Written->Modified;
}

}  // namespace fq::app
