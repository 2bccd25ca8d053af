/*
 * Holds the popup menus as constant tables, built at the first call and then handed out by
 * reference, and maps the scan state to the scan button's caption and picture. The core filters
 * the results menu through DelMenuOffer, which takes its commands from the same table, so a new
 * item there is offered too.
 */
#include "Menus.h"

#include "MainCore.h"

namespace fq::app {

const std::vector<TMenuItem>& PathMenuItems() {
  using enum TCommand;
  // The Scan in a separator row only fills the field; null Text marks the row.
  static const std::vector<TMenuItem> Items = {
      {11, "Сканировать", "Scan1", Scan, true},
      {0, nullptr, nullptr, Scan},
      {3, "Добавить область сканирования", "Addfolder1", AddArea},
      {1, "Удалить область сканирования", "Delete1", DeleteArea},
      {0, nullptr, nullptr, Scan},
      {2, "Обновить список", "Reftesh1", RefreshAreas},
  };
  return Items;
}

const std::vector<TMenuItem>& DelMenuItems() {
  using enum TCommand;
  static const std::vector<TMenuItem> Items = {
      {0, "Удалить файл", "Del", DeleteFile},
      {mnuQuarantine, "Поместить в карантин", "Quarantine", QuarantineFile},
  };
  return Items;
}

const char* ScanButtonCaption(TScanState State) {
  switch (State) {
    case TScanState::Scanning:
      return "Остановить";
    case TScanState::Finished:
      return "Назад";
    case TScanState::Areas:
      break;
  }
  return "Сканировать";
}

TButtonImage ScanButtonImage(TScanState State) {
  switch (State) {
    case TScanState::Scanning:
      return btnStop;
    case TScanState::Finished:
      return btnBack;
    case TScanState::Areas:
      break;
  }
  return btnScan;
}

// Both items act on the infected rows of the selection, and only while no scan runs.
std::vector<TCommand> TMainCore::DelMenuOffer(const std::vector<int>& Selected) const {
  // An empty list means nothing is offered for this selection.
  if (!CanActOnRows(Selected)) return {};
  std::vector<TCommand> Offered;
  for (const TMenuItem& Item : DelMenuItems())
    if (Item.Text) Offered.push_back(Item.Command);
  return Offered;
}

void TMainCore::FormShow() {
  // A scan may already be running when the window is shown, and its page must then stay in front.
  if (!Run.Scanning) View.ShowPage(TPage::ScanAreas);
}

}  // namespace fq::app
