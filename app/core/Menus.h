// The popup menus of the scan-area list (PathMenu) and the results list (DelMenu), and the faces
// of the scan button, once for both faces: each face builds its menus from these items, asks
// the core which of them to offer, and passes the chosen command back.
#pragma once

#include <vector>

#include "ImageIndex.h"
#include "MainView.h"
#include "Navigation.h"

namespace fq::app {

struct TMenuItem {
  int Image;             // in the menu list (Pictures.h)
  const char* Text;      // UTF-8; null for a separator
  const char* Name;      // the object name tests find the item by
  TCommand Command;      // unused for a separator
  bool Default = false;  // shown bold: what a double click or Enter on the list also does
};

// "Сканировать" (the default), a separator, adding and removing an area, a separator, and
// re-listing.
const std::vector<TMenuItem>& PathMenuItems();
// "Удалить файл" and "Поместить в карантин", offered as TMainCore::DelMenuOffer says.
const std::vector<TMenuItem>& DelMenuItems();

// The scan button in each scan state: "Сканировать" with the scan picture, "Остановить" with
// the stop picture, "Назад" with the back picture.
const char* ScanButtonCaption(TScanState State);
TButtonImage ScanButtonImage(TScanState State);

}  // namespace fq::app
