// The navigation pane beside the main window's pages: its groups and items, in their order, once
// for both faces. A face draws each item with its menu picture and text and maps its command to
// its own handler; the popup menus (Menus.h) carry the same commands.
#pragma once

#include <vector>

namespace fq::app {

// What a navigation item, a popup menu item or the scan button asks the window to do.
enum class TCommand {
  Scan,
  AddArea,
  DeleteArea,
  RefreshAreas,
  ShowScanAreas,
  ShowReport,
  ShowQuarantine,
  ShowOptions,
  Help,
  About,
  DeleteFile,
  QuarantineFile,
};

// The pane's title.
inline constexpr const char* NavigationTitle = "Операции";

struct TNavItem {
  int Image;         // in the menu list (Pictures.h)
  const char* Text;  // UTF-8
  const char* Name;  // the object name tests and style sheets find the item by
  TCommand Command;
};

struct TNavSection {
  const char* Title;
  const char* Name;
  std::vector<TNavItem> Items;
};

const std::vector<TNavSection>& NavigationSections();

}  // namespace fq::app
