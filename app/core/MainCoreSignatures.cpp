// The main window core's part in changing the signature set: the options dialog's tab
// "Базы сигнатур" and its two buttons. The change itself is the bundle library's.
#include <functional>
#include <optional>
#include <stdexcept>

#include "MainCore.h"
#include "ShownPath.h"
#include "avDataBase.h"
#include "avKernel.h"
#include "fqBundle.h"

namespace fq::app {
namespace {

// "версия 2027.1 от 2027-01-04 10:55 UTC"
std::string VersionText(const bundle::TManifest& Manifest) {
  return "версия " + Manifest.Version + " от " + Manifest.Date;
}

// One line of the tab: Title, then the version of the set that Read gives.
std::string SetLine(const std::string& Title, bool Exists,
                    const std::function<std::optional<bundle::TManifest>()>& Read) {
  // Read is not called when the set does not exist, so a missing previous set gives "Прежние базы:
  // нет" without touching its manifest.
  if (!Exists) return Title + "нет";
  try {
    // An empty result means the folder has no manifest, which is not an error: the set did not
    // come from a bundle.
    const std::optional<bundle::TManifest> Manifest = Read();
    return Title + (Manifest ? VersionText(*Manifest) : "без версии (не из пакета)");
  } catch (const bundle::EBundleError&) {
    // Only bundle errors become text here; any other exception from Read leaves SignatureSetView.
    return Title + "версия неизвестна (манифест поврежден)";
  }
}

}  // namespace

TSignatureSetView TMainCore::SignatureSetView() const {
  const bundle::TSignatureFolder Folder(DataBaseFolder());
  const bool HasPrevious = Folder.HasPrevious();
  return {.Text = SetLine("Установленные базы: ", true, [&] { return Folder.Installed(); }) + "\n" +
                  SetLine("Прежние базы: ", HasPrevious, [&] { return Folder.Previous(); }),
          .CanUpdate = !Run.Scanning,
          .CanRollBack = !Run.Scanning && HasPrevious};
}

// DataBaseLoaded drops to false before loading, so if LoadSignatures throws, DoScanStart refuses
// scans instead of running on a partial set. The load error is reported here and not passed on, so
// both callers go on to write their own report line with the record count.
void TMainCore::ReloadSignatures() {
  ClearDataBase(Engine);
  DataBaseLoaded = false;
  try {
    LoadSignatures();
  } catch (const std::exception& Error) {
    AddStampedReportLine(std::string(" При загрузке базы данных произошла ошибка: ") +
                         Error.what());
  }
}

void TMainCore::UpdateSignaturesClick() {
  if (!SignatureSetView().CanUpdate) return;
  const std::string Bundle = View.AskBundleFileName();
  // Run.Scanning is read again because the earlier check was made before the file box opened, and
  // the state may have changed while it was up.
  if (Bundle.empty() || Run.Scanning) return;
  bundle::TSignatureFolder Folder(DataBaseFolder());
  try {
    const bundle::TManifest Installed = Folder.Install(Bundle);
    ReloadSignatures();
    AddStampedReportLine(" Базы сигнатур обновлены из файла \"" + ShownPath(Bundle) +
                         "\": " + VersionText(Installed) + ", записей загружено: " +
                         std::to_string(DataBaseRecordCount(Engine)) + ".");
  } catch (const std::exception& Error) {
    // When Install throws, ReloadSignatures has not run yet, so the records already in memory stay
    // in use.
    const std::string Text = std::string("Базы сигнатур не обновлены: ") + Error.what() + ".";
    AddStampedReportLine(" " + Text);
    ShowError(Text);
  }
}

void TMainCore::RollBackSignaturesClick() {
  if (!SignatureSetView().CanRollBack) return;
  bundle::TSignatureFolder Folder(DataBaseFolder());
  try {
    Folder.RollBack();
    ReloadSignatures();
    std::string Version;
    // The roll-back is done by now. Without this inner try, a damaged manifest would reach the
    // outer handler and be reported as a roll-back that failed. A set without a manifest leaves
    // Version empty.
    try {
      if (const auto Back = Folder.Installed()) Version = " (" + VersionText(*Back) + ")";
    } catch (const bundle::EBundleError&) {
      Version = " (версия неизвестна: манифест поврежден)";
    }
    AddStampedReportLine(" Возвращены прежние базы сигнатур" + Version + ", записей загружено: " +
                         std::to_string(DataBaseRecordCount(Engine)) + ".");
  } catch (const std::exception& Error) {
    const std::string Text = std::string("Прежние базы не возвращены: ") + Error.what() + ".";
    AddStampedReportLine(" " + Text);
    ShowError(Text);
  }
}

}  // namespace fq::app
