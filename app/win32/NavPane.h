// TNavPane: the navigation pane beside the main window's pages, drawn by itself: a title over
// groups that open and close independently (several may be open at once), each a silver
// header over a dark body of items with pictures. A click on an item reaches the parent as
// WM_COMMAND with the item's command id (BN_CLICKED), as a button's click does.
//
// Keyboard: the pane is a tab stop; the arrows move between headers and items, Enter or Space
// activates the focused one.
#pragma once

#include <string>
#include <vector>

#include "WinUi.h"

namespace fq::app {

class TNavPane : public TWindow {
 public:
  // Bounds are given at 96 dots per inch in the parent's client area.
  TNavPane(HWND Parent, const std::string& Title, RECT Bounds, int Id);

  // Returns the group's index.
  int AddGroup(const std::string& Title);
  void AddItem(int Group, int Image, const std::string& Text, int CommandId);

  bool IsOpen(int Group) const { return Groups.at(static_cast<size_t>(Group)).Open; }
  void SetOpen(int Group, bool Open);
  // Where an item or a group header is, in the pane's client coordinates (empty when hidden).
  RECT ItemRect(int CommandId) const;
  RECT HeaderRect(int Group) const;
  // The pane is drawn and laid out at NewDpi from now on (its parent moved to a monitor of
  // another DPI); the parent gives it its new size.
  void SetDpi(UINT NewDpi);
  // The text of an item, for tests.
  std::string ItemText(int CommandId) const;

 protected:
  LRESULT HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;

 private:
  struct TItem {
    int Image;
    std::wstring Text;
    int CommandId;
    RECT Box{};
  };
  struct TGroup {
    std::wstring Title;
    std::vector<TItem> Items;
    bool Open = true;
    RECT Header{}, Body{};
  };
  // A place of the pane: a header (Item == -1) or an item of a group.
  struct TSpot {
    int Group = -1, Item = -1;
    bool operator==(const TSpot&) const = default;
  };

  void Layout();
  void Paint(HDC Dc);
  TSpot HitTest(POINT At) const;
  void Activate(TSpot Spot);
  void MoveFocus(int Step);
  std::vector<TSpot> Spots() const;
  void SetHot(TSpot Spot);
  int S(int Pixels) const { return Scaled(Pixels, Dpi); }

  std::wstring Title;
  std::vector<TGroup> Groups;
  TSpot Hot, Focus;
  UINT Dpi;
  bool Tracking = false;
};

}  // namespace fq::app
