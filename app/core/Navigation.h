// The navigation pane beside the main window's pages: its groups and items, in their order, once
// for both faces. A face draws each item with its menu picture and text and maps its command to
// its own handler.
#pragma once

#include <vector>

namespace fq::app {

enum class TNavCommand {
  AddArea,
  DeleteArea,
  RefreshAreas,
  ShowScanAreas,
  ShowReport,
  ShowQuarantine,
  ShowOptions,
  Help,
  About,
};

struct TNavItem {
  int Image;         // in the menu list (Pictures.h)
  const char* Text;  // UTF-8
  const char* Name;  // the object name tests and style sheets find the item by
  TNavCommand Command;
};

struct TNavSection {
  const char* Title;
  const char* Name;
  std::vector<TNavItem> Items;
};

const std::vector<TNavSection>& NavigationSections();

}  // namespace fq::app
