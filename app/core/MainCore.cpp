// The main window core's construction and its small glue: the message boxes, the navigation
// items, the options dialog's opening and apply, the scan areas and help. Start-up, the scan run
// and the results live in the units named after them.
#include "MainCore.h"

#include <stdexcept>

#include "OptionsDialogModel.h"
#include "ShownPath.h"
#include "avAPI.h"
#include "fqFile.h"

namespace fq::app {

namespace {

const char* const UnstorableFolderText =
    "Эту папку нельзя добавить: её путь содержит перевод строки или символы, которые нельзя "
    "сохранить в файле настроек.";

}  // namespace

TMainCore::TMainCore(TMainView& View, std::string ProgramDir, TAvEngine& Engine)
    : View(View),
      ProgramFolder(std::move(ProgramDir)),
      Engine(Engine),
      Events(std::make_shared<TScanEventQueue>()) {
  // The host counts every scanner run of the engine, the start-up scanner's included.
  PluginHostOf(Engine);
}

TMainCore::~TMainCore() = default;

void TMainCore::ShowError(const std::string& Text) {
  View.ShowMessage({TMessage::TKind::Error, Text});
}

void TMainCore::ShowWarning(const std::string& Text) {
  View.ShowMessage({TMessage::TKind::Warning, Text});
}

bool TMainCore::Ask(const std::string& Text) {
  return View.ShowMessage({TMessage::TKind::Question, Text});
}

void TMainCore::ScanShowBTNClick() {
  if (!Run.Scanning) View.ShowPage(TPage::ScanAreas);
}

void TMainCore::ReportShowBTNClick() {
  if (!Run.Scanning) View.ShowPage(TPage::Report);
}

bool TMainCore::OptionsShowBTNClick() {
  if (Run.Scanning) return false;
  try {
    Options.LoadOptions(OptionsFileName());
  } catch (const std::exception& Error) {
    ShowError(Error.what());
    return false;
  }
  return true;
}

bool TMainCore::ApplyOptions() {
  const auto Failure = ApplyOptionValues(Options, OptionsFileName(), [this] { CreateDrivesList(); });
  if (Failure) ShowError(*Failure);
  return !Failure;
}

void TMainCore::CreateDrivesList() {
  const std::vector<platform::Drive> Found = platform::LogicalDrives();
  Drives = Found.size();
  AreaRows = ScanAreaRows(Found, Options.Paths);
  View.ScanAreasChanged();
}

std::vector<std::string> TMainCore::DriveRoots() const {
  std::vector<std::string> Roots;
  for (std::size_t Row = 0; Row < Drives && Row < AreaRows.size(); ++Row)
    Roots.push_back(AreaRows[Row].Caption);
  return Roots;
}

bool TMainCore::AddUserFolder(const std::string& Caption) {
  if (!Options.AddPathEntry(Caption)) {
    ShowError(UnstorableFolderText);
    return false;
  }
  try {
    SaveOptionsFile();
  } catch (const std::exception& Error) {
    ShowError(Error.what());
    return false;  // the entry stays in the option values; the dialog stays open
  }
  CreateDrivesList();
  return true;
}

void TMainCore::Delete1Click(int SelectedArea) {
  const auto Row = static_cast<std::size_t>(SelectedArea);
  if (SelectedArea >= 0 && Row < AreaRows.size() && AreaRows[Row].Image > imgFixedDrive) {
    // The entry at the row's place, unless the entries have changed since the list was built:
    // then the first entry with the row's caption; never another folder.
    Options.RemovePathEntry(Row >= Drives ? Row - Drives : Options.Paths.size(),
                            AreaRows[Row].Caption);
    AreaRows.erase(AreaRows.begin() + SelectedArea);
    View.ScanAreasChanged();
  }
  try {
    SaveOptionsFile();
  } catch (const std::exception&) {
    // Removing a scan area reports nothing.
  }
}

void TMainCore::SaveOptionsFile() { Options.SaveOptions(OptionsFileName()); }

void TMainCore::HelpBTNClick() {
  const std::string HelpFile = ProgramFolder + "Help.htm";
  if (!platform::FileExists(HelpFile)) {
    ShowError("Файл помощи не найден!");
    return;
  }
  if (!View.ShowDocument(HelpFile))
    ShowWarning(
        "Не удалось открыть файл помощи: в системе не найдена программа для просмотра "
        "веб-страниц.\nОткройте его вручную: " +
        ShownPath(HelpFile));
}

}  // namespace fq::app
