#include "ReportSaver.h"

#include <exception>

#include "avReport.h"
#include "fqMemory.h"
#include "uFileErrors.h"

namespace fq::app {

void TReportSaver::Start(std::string FileName, TReportLines Lines, TDone Done) {
  Wait();
  Written.reset();
  Worker = std::thread([this, FileName = std::move(FileName), Lines = std::move(Lines),
                        Done = std::move(Done)]() mutable {
    std::string Error;
    try {
      const std::size_t Count = Lines.Count();
      // The bytes of the report file read at start are written back as they were.
      const std::shared_ptr<const std::string> Kept = Lines.FileBytes();
      const std::vector<std::string> Text = Lines.ToVector(Lines.FileLines());
      Lines.Clear();  // the window may drop its lines meanwhile: this share goes now
      WriteReportFile(FileName, Kept ? std::string_view(*Kept) : std::string_view(), Text);
      Written = Describe(FileName, Count);
    } catch (const std::exception&) {
      Error = "Не удалось сохранить отчет в файл \"" + FileName +
              "\": " + WriteFailureReason(FileName) + ".";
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
