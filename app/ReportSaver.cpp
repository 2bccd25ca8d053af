/*
 * Hands each save its own copy of the lines and joins the previous thread first, so saves never
 * overlap.
 */
#include "ReportSaver.h"

#include <exception>

#include "avReport.h"
#include "uFileErrors.h"

namespace fq::app {

void TReportSaver::Start(std::string FileName, TReportLines Lines, TDone Done) {
  // Assigning to a std::thread that is still joinable would terminate the program.
  Wait();
  Worker = std::thread(
      [FileName = std::move(FileName), Lines = std::move(Lines), Done = std::move(Done)] {
        std::string Error;
        try {
          WriteReportFile(FileName, Lines.ToVector());
        } catch (const std::exception&) {
          Error = "Не удалось сохранить отчет в файл \"" + FileName +
                  "\": " + WriteFailureReason(FileName) + ".";
        }
        if (Done) Done(Error);
      });
}

void TReportSaver::Wait() {
  if (Worker.joinable()) Worker.join();
}

}  // namespace fq::app
