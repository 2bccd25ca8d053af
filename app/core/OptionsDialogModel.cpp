/*
 * Turns clicks in the options dialog into changes of the live TOptions values and into a TListStep
 * that tells the face what to show next. The tab in front selects the list, the enabled buttons
 * and the effect of add, delete and edit. Changes reach the values at once, before the apply
 * click; applying then writes the file, rebuilds the scan areas and updates the shell entries.
 * Values must point to a TOptions before the methods that read or change options are called.
 */
#include "OptionsDialogModel.h"

#include <stdexcept>

#include "ImageIndex.h"

namespace fq::app {

std::optional<std::string> ApplyOptionValues(TOptions& Values, const std::string& FileName,
                                             const std::function<void()>& RebuildScanAreas) {
  try {
    // Saving comes first because success also sets OptionsRead. ApplyShellRegistration below may
    // then remove entries even if the options were not read at start-up.
    Values.SaveOptions(FileName);
  } catch (const std::exception& Error) {
    return Error.what();
  }
  // The callback may be unset; the shell entries are still updated then.
  if (RebuildScanAreas) RebuildScanAreas();
  Values.ApplyShellRegistration();
  return std::nullopt;
}

TOptionsList TOptionsDialogModel::ShownList() const {
  switch (Shown) {
    case TOptionsTab::Filter:
      return TOptionsList::Ext;
    case TOptionsTab::Paths:
      return TOptionsList::Paths;
    case TOptionsTab::Modules:
      return TOptionsList::Modules;
    case TOptionsTab::Exclusions:
      return TOptionsList::Exclusions;
    // Tabs without a list are named instead of caught by a default, so a compiler that checks enum
    // switches can point here when a tab is added.
    case TOptionsTab::Main:
    case TOptionsTab::Signatures:
      break;
  }
  return TOptionsList::None;
}

// The extension rows are added, deleted and edited whatever is selected (a click without a
// selection does nothing); user folders are added and deleted, never edited in place;
// exclusions are added always, deleted and edited when a row is selected.
TListButtons TOptionsDialogModel::SmallButtons(bool RowSelected) const {
  switch (Shown) {
    case TOptionsTab::Filter:
      return {true, true, true};
    case TOptionsTab::Paths:
      return {true, true, false};
    case TOptionsTab::Exclusions:
      return {true, RowSelected, RowSelected};
    case TOptionsTab::Main:
    case TOptionsTab::Modules:
    case TOptionsTab::Signatures:
      break;
  }
  return {false, false, false};
}

std::vector<TOptionsRow> TOptionsDialogModel::Rows(TOptionsList List) const {
  // This local list hides the member Shown, the tab in front; the rows depend on the List argument
  // alone.
  std::vector<TOptionsRow> Shown;
  switch (List) {
    case TOptionsList::Ext:
      for (const std::string& Ext : Values->Ext) Shown.push_back({Ext, imgExtEntry});
      break;
    case TOptionsList::Paths:
      for (const TPathEntry& Entry : Values->Paths) Shown.push_back({Entry.Caption, Entry.Image});
      break;
    case TOptionsList::Modules:
      for (const TModuleInfo& Module : Values->Modules) Shown.push_back({Module.Caption(), -1});
      break;
    case TOptionsList::Exclusions:
      for (const std::string& Entry : Values->Exclusions) Shown.push_back({Entry, -1});
      break;
    case TOptionsList::None:
      break;
  }
  return Shown;
}

namespace {

// Returning a reference lets Switch and SetSwitch share one mapping. ScanArchives leaves the
// switch and reaches the final return, as its value lives in the container limits and not in a
// member of its own.
bool& SwitchValue(TOptions& Values, TOptionSwitch Which) {
  switch (Which) {
    case TOptionSwitch::DisplayScnFiles:
      return Values.DisplayScnFiles;
    case TOptionSwitch::AutoSaveReport:
      return Values.AutoSaveReport;
    case TOptionSwitch::RegisterSysMenu:
      return Values.RegisterSysMenu;
    case TOptionSwitch::ScanArchives:
      break;
  }
  return Values.Containers.Enabled;
}

}  // namespace

// The const here covers the pointer Values and not the options behind it, which is why a non-const
// reference can be taken.
bool TOptionsDialogModel::Switch(TOptionSwitch Which) const { return SwitchValue(*Values, Which); }

void TOptionsDialogModel::SetSwitch(TOptionSwitch Which, bool On) {
  SwitchValue(*Values, Which) = On;
}

TListStep TOptionsDialogModel::AddClick() {
  switch (Shown) {
    case TOptionsTab::Filter:
      // The dialog validates no extension: a row left empty is saved as it is.
      Values->Ext.emplace_back();
      // The new row is already stored, so its index is the size less one: with 3 extensions before
      // the click, the editor opens on row 3.
      return {.List = TOptionsList::Ext, .ShowRows = true, .EditRow = Values->Ext.size() - 1};
    case TOptionsTab::Paths:
      // Nothing is stored here: the face runs the add dialog first and shows the rows afterwards,
      // so a folder added meanwhile appears.
      return {.List = TOptionsList::Paths, .AddScanArea = true, .ShowRows = true};
    case TOptionsTab::Exclusions:
      // No empty exclusion is stored. With 2 exclusions the editor opens on row 2, one past the
      // stored rows, and RowEdited with that index makes SetExclusion append the text.
      return {.List = TOptionsList::Exclusions,
              .AppendRow = true,
              .EditRow = Values->Exclusions.size()};
    default:
      return {};
  }
}

TListStep TOptionsDialogModel::DelClick(int SelectedRow) {
  // A negative row means no selection and is turned away before the conversion to an unsigned
  // index. Each case below then checks the row against its own list, so an outdated selection
  // deletes nothing.
  if (SelectedRow < 0) return {};
  const auto Row = static_cast<std::size_t>(SelectedRow);
  switch (Shown) {
    case TOptionsTab::Filter:
      if (Row >= Values->Ext.size()) return {};
      Values->Ext.erase(Values->Ext.begin() + SelectedRow);
      return {.List = TOptionsList::Ext, .ShowRows = true};
    case TOptionsTab::Paths:
      if (Row >= Values->Paths.size()) return {};
      Values->Paths.erase(Values->Paths.begin() + SelectedRow);
      return {.List = TOptionsList::Paths, .ShowRows = true};
    case TOptionsTab::Exclusions:
      if (Row >= Values->Exclusions.size()) return {};
      Values->RemoveExclusion(Row);
      return {.List = TOptionsList::Exclusions, .ShowRows = true};
    default:
      return {};
  }
}

TListStep TOptionsDialogModel::EditClick(int SelectedRow) const {
  const TOptionsList List = ShownList();
  // Passing true asks whether the tab allows editing at all, as the selection is tested
  // separately. The folder and module tabs stop here.
  if (SelectedRow < 0 || !SmallButtons(true).Edit) return {};
  const auto Row = static_cast<std::size_t>(SelectedRow);
  if (Row >= Rows(List).size()) return {};
  return {.List = List, .ShowRows = true, .EditRow = Row};
}

std::optional<std::string> TOptionsDialogModel::RowEdited(TOptionsList List, std::size_t Row,
                                                          const std::string& Text) {
  // An extension row past the end is dropped, while an exclusion row past the end is appended by
  // SetExclusion. Extension text is stored as typed, even when empty.
  if (List == TOptionsList::Ext) {
    if (Row < Values->Ext.size()) Values->Ext[Row] = Text;
    return std::nullopt;
  }
  if (List == TOptionsList::Exclusions) return Values->SetExclusion(Row, Text);
  return std::nullopt;
}

std::optional<std::string> TOptionsDialogModel::FolderExcluded(const std::string& Folder) {
  if (Folder.empty()) return std::nullopt;
  // The current size is one past the last row, which makes SetExclusion append instead of
  // replacing an entry.
  return Values->SetExclusion(Values->Exclusions.size(), Folder);
}

// The pointer leads into the Modules vector, so it must not be kept across a call of
// FillModuleList, which clears and refills it.
const TModuleInfo* TOptionsDialogModel::ModuleAt(int Row) const {
  if (Row < 0 || static_cast<std::size_t>(Row) >= Values->Modules.size()) return nullptr;
  return &Values->Modules[static_cast<std::size_t>(Row)];
}

TSignatureSetView TOptionsDialogModel::SignatureSetView() const {
  // Without a callback the tab gets a default-constructed view.
  return SignatureSets ? SignatureSets() : TSignatureSetView{};
}

void TOptionsDialogModel::UpdateSignaturesClick() {
  if (UpdateSignatures) UpdateSignatures();
}

void TOptionsDialogModel::RollBackSignaturesClick() {
  if (RollBackSignatures) RollBackSignatures();
}

std::optional<std::string> TOptionsDialogModel::ApplyBTNClick() {
  return ApplyOptionValues(*Values, OptionsFileName, RebuildScanAreas);
}

}  // namespace fq::app
