// The program entry: the application object, the six windows, the engine start-up, a scan of
// the first command-line argument, then the message loop until the main window closes.
//
// FQ_QUIT_AFTER_SCAN=1 in the environment makes the program quit as soon as the scan of its
// command-line argument has ended and print, on standard output, how long the scan took and
// the longest pause of a 50 ms UI timer meanwhile (used by bench/app-bench.sh).
#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "fqProgramDir.h"
#include "uMain.h"

namespace {

// Quits once the main window's scan has ended, reporting the scan time and responsiveness.
void QuitAfterScan(fq::app::TMainForm* MainForm, const QElapsedTimer& SinceStart) {
  auto* Tick = new QTimer(MainForm);
  auto LastTick = std::make_shared<QElapsedTimer>();
  auto WorstGap = std::make_shared<qint64>(0);
  LastTick->start();
  Tick->setInterval(50);
  QObject::connect(Tick, &QTimer::timeout, MainForm, [=, &SinceStart] {
    *WorstGap = std::max(*WorstGap, LastTick->restart());
    if (MainForm->Scanning) return;
    std::printf(
        "scan: %lld ms, files checked %d, skipped %d, infected %d, worst UI timer gap %lld ms\n",
        static_cast<long long>(SinceStart.elapsed()), MainForm->FilesChecked,
        MainForm->FilesSkipped, MainForm->FilesInfected, static_cast<long long>(*WorstGap));
    std::fflush(stdout);
    Tick->stop();
    MainForm->close();
  });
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

  fq::app::TForms Forms = fq::app::CreateForms(fq::platform::ProgramDir());
  fq::app::TMainForm* MainForm = Forms.MainForm.get();
  MainForm->InitScannerKernel();

  QElapsedTimer SinceStart;
  SinceStart.start();
  if (argc > 1 && argv[1][0] != '\0') MainForm->StartScan(argv[1]);
  if (qEnvironmentVariableIntValue("FQ_QUIT_AFTER_SCAN") == 1) QuitAfterScan(MainForm, SinceStart);

  MainForm->show();
  return Application.exec();
}
