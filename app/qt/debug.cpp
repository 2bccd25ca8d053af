// The program entry: the application object, the six windows, the engine start-up, a scan of
// the first command-line argument, then the message loop until the main window closes. A start
// from a folder whose program already runs hands its argument to that window and ends.
//
// FQ_QUIT_AFTER_SCAN=1 in the environment makes the program quit a second after the scan of
// its command-line argument has ended and print, on standard output, how long start-up, the
// scan and closing took, the longest pause of a 50 ms UI timer from the scan's start until a
// second after its end (the automatic save included), and the peak resident memory (used by
// bench/app-bench.sh).
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "InstanceChannel.h"
#include "SingleInstance.h"
#include "avKernel.h"
#include "fqProcessEnd.h"
#include "fqProgramDir.h"
#include "uDialogs.h"
#include "uMain.h"

namespace {

// Quits a second after the main window's scan has ended, reporting times and responsiveness.
void QuitAfterScan(fq::app::TMainForm* MainForm, const QElapsedTimer& SinceStart) {
  auto* Tick = new QTimer(MainForm);
  auto LastTick = std::make_shared<QElapsedTimer>();
  auto ScanEnd = std::make_shared<QElapsedTimer>();
  auto WorstGap = std::make_shared<qint64>(0);
  Tick->setInterval(50);
  auto FirstTick = std::make_shared<bool>(true);
  QObject::connect(Tick, &QTimer::timeout, MainForm, [=, &SinceStart] {
    // The first pause holds the window's first showing, not the scan.
    const qint64 Gap = LastTick->restart();
    if (!*FirstTick) *WorstGap = std::max(*WorstGap, Gap);
    *FirstTick = false;
    if (MainForm->Core.Scanning()) return;
    if (!ScanEnd->isValid()) {
      ScanEnd->start();
      std::printf("scan: %lld ms, files checked %d, skipped %d, infected %d\n",
                  static_cast<long long>(SinceStart.elapsed()), MainForm->Core.FilesChecked(),
                  MainForm->Core.FilesSkipped(), MainForm->Core.FilesInfected());
    }
    if (ScanEnd->elapsed() < 1000) return;
    Tick->stop();
    rusage Usage{};
    ::getrusage(RUSAGE_SELF, &Usage);
    long Pages = 0, Resident = 0;
    if (FILE* Statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(Statm, "%ld %ld", &Pages, &Resident) != 2) Resident = 0;
      std::fclose(Statm);
    }
    std::printf("worst UI timer gap %lld ms, resident memory %ld MB (peak %ld MB)\n",
                static_cast<long long>(*WorstGap), Resident * ::sysconf(_SC_PAGESIZE) >> 20,
                Usage.ru_maxrss / 1024);
    QElapsedTimer Closing;
    Closing.start();
    MainForm->close();
    std::printf("close: %lld ms\n", static_cast<long long>(Closing.elapsed()));
    if (FILE* Statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(Statm, "%ld %ld", &Pages, &Resident) == 2)
        std::printf("resident memory after the last save: %ld MB\n",
                    Resident * ::sysconf(_SC_PAGESIZE) >> 20);
      std::fclose(Statm);
    }
    std::fflush(stdout);
  });
  LastTick->start();
  Tick->start();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  Application.setApplicationName("FerroQuill AV");

  // Qt's own buttons and headers in Russian.
  QTranslator QtTexts;
  if (QtTexts.load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    Application.installTranslator(&QtTexts);

  const QByteArray Argument = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  fq::app::TInstanceChannel Channel(fq::platform::ProgramDir());
  const auto ShowError = [](const std::string& Text) {
    fq::app::Dialogs::ShowError(nullptr, QString::fromStdString(Text));
  };
  if (const auto Exit = fq::app::LaterStartExit(Channel.Claim(Argument), ShowError)) return *Exit;

  QElapsedTimer SinceStart;
  SinceStart.start();
  fq::app::TForms Forms = fq::app::CreateForms(fq::platform::ProgramDir());
  fq::app::TMainForm* MainForm = Forms.MainForm.get();
  MainForm->InitScannerKernel();
  MainForm->TakeSecondStarts(Channel);
  const bool Bench = qEnvironmentVariableIntValue("FQ_QUIT_AFTER_SCAN") == 1;
  if (Bench) std::printf("start-up: %lld ms\n", static_cast<long long>(SinceStart.restart()));

  MainForm->Core.FirstStart(Argument.toStdString());
  if (Bench) QuitAfterScan(MainForm, SinceStart);

  MainForm->show();
  const int Result = Application.exec();
  Channel.StopListening();
  // From here on the host refuses plug-in calls. The process ends without static destructors,
  // the thread library's exit clean-up or the modules' detach code: a plug-in call still running
  // after the grace, a plug-in's own thread, or a scanner thread not yet gone (a read that hangs,
  // or a run still unwinding after it reported its end), would meet engine state freed under it
  // or hold the clean-up up.
  fq::ShutDownKernel(std::chrono::seconds(2));
  fq::platform::EndProcess(Result);
}
