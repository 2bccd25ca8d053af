/*
 * Draws and runs a pane of collapsible groups in a single window; headers and items are
 * rectangles, not child windows. Layout computes the rectangles from the groups, their open flags,
 * the client size and the DPI, and painting and hit testing read them, so a change to any of these
 * inputs has to run Layout again. Mouse and keyboard input are both reduced to a spot, and
 * Activate then toggles the group or sends the item's command to the parent.
 */
#include "NavPane.h"

#include "WinApi.h"
#include "uImages.h"

namespace fq::app {

namespace {

constexpr const wchar_t* PaneClass = L"FQNavPane";
constexpr COLORREF PaneBack = RGB(0xb9, 0xbc, 0xc2);
constexpr COLORREF TitleText = RGB(0x20, 0x24, 0x2c);
constexpr COLORREF Border = RGB(53, 53, 53);
constexpr COLORREF BodyBack = RGB(96, 96, 96);
constexpr COLORREF HotText = RGB(0xd8, 0xff, 0x60);

// GradientFill takes 16-bit colour channels, so each 8-bit value moves to the high byte: 0xd8
// becomes 0xd800. The two vertices are opposite corners of Box, and the vertical mode blends from
// the first one's colour down to the second's.
void VerticalGradient(HDC Dc, RECT Box, COLORREF Top, COLORREF Bottom) {
  TRIVERTEX Ends[2] = {
      {Box.left, Box.top, static_cast<COLOR16>(GetRValue(Top) << 8),
       static_cast<COLOR16>(GetGValue(Top) << 8), static_cast<COLOR16>(GetBValue(Top) << 8), 0},
      {Box.right, Box.bottom, static_cast<COLOR16>(GetRValue(Bottom) << 8),
       static_cast<COLOR16>(GetGValue(Bottom) << 8), static_cast<COLOR16>(GetBValue(Bottom) << 8),
       0}};
  GRADIENT_RECT Whole{0, 1};
  GradientFill(Dc, Ends, 2, &Whole, 1, GRADIENT_FILL_RECT_V);
}

void Frame(HDC Dc, RECT Box, COLORREF Color) {
  HBRUSH Brush = CreateSolidBrush(Color);
  FrameRect(Dc, &Box, Brush);
  DeleteObject(Brush);
}

void Fill(HDC Dc, RECT Box, COLORREF Color) {
  HBRUSH Brush = CreateSolidBrush(Color);
  FillRect(Dc, &Box, Brush);
  DeleteObject(Brush);
}

// A small chevron at the right of a header: pointing down when open, right when closed.
void Chevron(HDC Dc, RECT Header, bool Open, int Unit) {
  // Paint passes S(2) as Unit, so at 96 DPI the centre lies 8 pixels left of the header's right
  // edge and the open chevron reaches 4 pixels to either side of it.
  const int Cx = Header.right - 4 * Unit, Cy = (Header.top + Header.bottom) / 2;
  POINT Open3[] = {{Cx - 2 * Unit, Cy - Unit}, {Cx + 2 * Unit, Cy - Unit}, {Cx, Cy + Unit + 1}};
  POINT Closed3[] = {{Cx - Unit, Cy - 2 * Unit}, {Cx + Unit + 1, Cy}, {Cx - Unit, Cy + 2 * Unit}};
  // The null pen leaves out the outline. Stock objects need no deleting, but the old pen and brush
  // go back because Paint goes on drawing with this Dc.
  HGDIOBJ OldPen = SelectObject(Dc, GetStockObject(NULL_PEN));
  HGDIOBJ OldBrush = SelectObject(Dc, GetStockObject(WHITE_BRUSH));
  Polygon(Dc, Open ? Open3 : Closed3, 3);
  SelectObject(Dc, OldBrush);
  SelectObject(Dc, OldPen);
}

}  // namespace

// Dpi has to be set before the body scales Bounds with S. Create also sends messages while it
// runs, and these already reach HandleMessage, so the members must be ready by then.
TNavPane::TNavPane(HWND Parent, const std::string& PaneTitle, RECT Bounds, int Id)
    : Title(Wide(PaneTitle)), Dpi(WindowDpi(Parent)) {
  // No background brush is needed: WM_ERASEBKGND is answered below and Paint fills the whole
  // client area.
  RegisterClassFor(PaneClass, nullptr, 0);
  // No WS_EX_CONTROLPARENT: dialog navigation would look for tab stops among the pane's
  // children (it has none) and pass the pane itself by.
  Create(PaneClass, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, Title.c_str(),
         S(Bounds.left), S(Bounds.top), S(Bounds.right - Bounds.left),
         S(Bounds.bottom - Bounds.top), Parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)));
}

int TNavPane::AddGroup(const std::string& GroupTitle) {
  // A new group starts open and without items; Layout fills in its empty rectangles.
  Groups.push_back({Wide(GroupTitle), {}, true, {}, {}});
  Layout();
  return static_cast<int>(Groups.size()) - 1;
}

void TNavPane::AddItem(int Group, int Image, const std::string& Text, int CommandId) {
  // at() throws for an index that is out of range; a negative one becomes a huge size_t and throws
  // too.
  Groups.at(static_cast<size_t>(Group)).Items.push_back({Image, Wide(Text), CommandId, {}});
  Layout();
}

void TNavPane::SetOpen(int Group, bool Open) {
  Groups.at(static_cast<size_t>(Group)).Open = Open;
  // The focus moves up to the header. Left on a hidden item, it would not be found in Spots, and
  // the next arrow key would jump to the first header of the pane.
  if (!Open && Focus.Group == Group) Focus.Item = -1;
  Layout();
}

void TNavPane::SetDpi(UINT NewDpi) {
  Dpi = NewDpi;
  Layout();
}

// If items share an id, the first one in an open group wins. An unknown id gives an empty
// rectangle, just as a hidden item does.
RECT TNavPane::ItemRect(int CommandId) const {
  for (const TGroup& Group : Groups)
    for (const TItem& Item : Group.Items)
      if (Item.CommandId == CommandId && Group.Open) return Item.Box;
  return {};
}

RECT TNavPane::HeaderRect(int Group) const { return Groups.at(static_cast<size_t>(Group)).Header; }

// Unlike ItemRect, this finds the items of closed groups too.
std::string TNavPane::ItemText(int CommandId) const {
  for (const TGroup& Group : Groups)
    for (const TItem& Item : Group.Items)
      if (Item.CommandId == CommandId) return Utf8(Item.Text);
  return {};
}

// Stacks the groups downwards from below the title. At 96 DPI the first header takes 28 to 51;
// with two items at 56 to 76 and 77 to 97 its body ends at 103, and after the gap of 10 the next
// header starts at 113.
void TNavPane::Layout() {
  RECT Client;
  GetClientRect(Handle(), &Client);
  int Y = S(28);
  const int Left = S(6), Right = Client.right - S(6);
  for (TGroup& Group : Groups) {
    Group.Header = {Left, Y, Right, Y + S(23)};
    Y = Group.Header.bottom;
    if (Group.Open) {
      int ItemY = Y + S(5);
      for (TItem& Item : Group.Items) {
        Item.Box = {Left + S(4), ItemY, Right - S(4), ItemY + S(20)};
        ItemY += S(21);
      }
      Group.Body = {Left, Y, Right, ItemY + S(5)};
      Y = Group.Body.bottom;
    } else {
      for (TItem& Item : Group.Items) Item.Box = {};
      Group.Body = {};
    }
    Y += S(10);
  }
  InvalidateRect(Handle(), nullptr, FALSE);
}

void TNavPane::Paint(HDC Dc) {
  RECT Client;
  GetClientRect(Handle(), &Client);
  Fill(Dc, Client, PaneBack);
  SetBkMode(Dc, TRANSPARENT);
  // Only this first previous font is kept, and it goes back at the end; the title and header fonts
  // replace one another in between. NamedFont's handles are cached and shared, so they must not be
  // deleted here.
  HGDIOBJ OldFont = SelectObject(Dc, NamedFont(L"Trebuchet MS", 13, true, Dpi));
  SetTextColor(Dc, TitleText);
  RECT TitleBox{S(8), S(6), Client.right - S(8), S(26)};
  DrawTextW(Dc, Title.c_str(), -1, &TitleBox, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);

  const bool Focused = GetFocus() == Handle();
  for (size_t G = 0; G < Groups.size(); ++G) {
    const TGroup& Group = Groups[G];
    const bool HeaderHot = Hot == TSpot{static_cast<int>(G), -1};
    VerticalGradient(Dc, Group.Header, HeaderHot ? RGB(0xe6, 0xe8, 0xec) : RGB(0xd8, 0xda, 0xdf),
                     HeaderHot ? RGB(0x8c, 0x90, 0x9a) : RGB(0x7c, 0x80, 0x89));
    Frame(Dc, Group.Header, Border);
    SelectObject(Dc, NamedFont(L"Trebuchet MS", 11, true, Dpi));
    SetTextColor(Dc, RGB(255, 255, 255));
    RECT Text = Group.Header;
    Text.left += S(6);
    // Keeps a long title clear of the chevron, which begins 12 pixels from the right edge at 96
    // DPI.
    Text.right -= S(18);
    DrawTextW(Dc, Group.Title.c_str(), -1, &Text,
              DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
    Chevron(Dc, Group.Header, Group.Open, S(2));
    if (Focused && Focus == TSpot{static_cast<int>(G), -1}) {
      RECT Ring = Group.Header;
      InflateRect(&Ring, -S(2), -S(2));
      DrawFocusRect(Dc, &Ring);
    }
    if (!Group.Open) continue;
    Fill(Dc, Group.Body, BodyBack);
    RECT BodyFrame = Group.Body;
    // One pixel up, the body's top border falls on the header's bottom border, so the two do not
    // make a double line.
    BodyFrame.top -= 1;
    Frame(Dc, BodyFrame, Border);
    for (size_t I = 0; I < Group.Items.size(); ++I) {
      const TItem& Item = Group.Items[I];
      const bool ItemHot = Hot == TSpot{static_cast<int>(G), static_cast<int>(I)};
      const int Icon = S(16);
      ImageList_Draw(MenuImages(Dpi), Item.Image, Dc, Item.Box.left + S(2),
                     (Item.Box.top + Item.Box.bottom - Icon) / 2, ILD_TRANSPARENT);
      // The hover look: a light green, underlined text.
      HFONT Font = ItemHot ? nullptr : NamedFont(L"Trebuchet MS", 11, false, Dpi);
      if (ItemHot) {
        // The underlined font copies the cached font's description and belongs to this one item,
        // unlike the cached font itself.
        LOGFONTW Under{};
        GetObjectW(NamedFont(L"Trebuchet MS", 11, false, Dpi), sizeof(Under), &Under);
        Under.lfUnderline = TRUE;
        Font = CreateFontIndirectW(&Under);
      }
      HGDIOBJ Previous = SelectObject(Dc, Font);
      SetTextColor(Dc, ItemHot ? HotText : RGB(255, 255, 255));
      RECT Label = Item.Box;
      Label.left += S(24);
      DrawTextW(Dc, Item.Text.c_str(), -1, &Label,
                DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
      // The previous font goes back first, because a GDI object must not be deleted while it is
      // selected.
      SelectObject(Dc, Previous);
      if (ItemHot) DeleteObject(Font);
      if (Focused && Focus == TSpot{static_cast<int>(G), static_cast<int>(I)}) {
        RECT Ring = Item.Box;
        SetTextColor(Dc, RGB(255, 255, 255));
        DrawFocusRect(Dc, &Ring);
      }
    }
  }
  SelectObject(Dc, OldFont);
}

// A point in the title, the gaps or the padding of a body gives the default spot, whose Group is
// -1.
TNavPane::TSpot TNavPane::HitTest(POINT At) const {
  for (size_t G = 0; G < Groups.size(); ++G) {
    const TGroup& Group = Groups[G];
    if (PtInRect(&Group.Header, At)) return {static_cast<int>(G), -1};
    if (!Group.Open) continue;
    for (size_t I = 0; I < Group.Items.size(); ++I)
      if (PtInRect(&Group.Items[I].Box, At)) return {static_cast<int>(G), static_cast<int>(I)};
  }
  return {};
}

void TNavPane::Activate(TSpot Spot) {
  if (Spot.Group < 0) return;
  if (Spot.Item < 0) {
    SetOpen(Spot.Group, !IsOpen(Spot.Group));
    return;
  }
  const TItem& Item = Groups[static_cast<size_t>(Spot.Group)].Items[static_cast<size_t>(Spot.Item)];
  // SendMessageW returns only after the parent has handled the command, so a dialog opened there
  // runs inside this call.
  SendMessageW(GetParent(Handle()), WM_COMMAND, MAKEWPARAM(Item.CommandId, BN_CLICKED),
               reinterpret_cast<LPARAM>(Handle()));
}

// Lists the visible spots from top to bottom, which is the order the arrow keys follow.
std::vector<TNavPane::TSpot> TNavPane::Spots() const {
  std::vector<TSpot> List;
  for (size_t G = 0; G < Groups.size(); ++G) {
    List.push_back({static_cast<int>(G), -1});
    if (!Groups[G].Open) continue;
    for (size_t I = 0; I < Groups[G].Items.size(); ++I)
      List.push_back({static_cast<int>(G), static_cast<int>(I)});
  }
  return List;
}

void TNavPane::MoveFocus(int Step) {
  const std::vector<TSpot> List = Spots();
  if (List.empty()) return;
  // Stays 0, the first header, when the focused spot is not in the list.
  int At = 0;
  for (size_t I = 0; I < List.size(); ++I)
    if (List[I] == Focus) At = static_cast<int>(I) + Step;
  const int Count = static_cast<int>(List.size());
  // Wraps at both ends. With 5 spots, a step back from the first gives -1, and (-1 + 5) % 5 is 4,
  // the last; a step on from the last gives 5, which becomes 0.
  Focus = List[static_cast<size_t>((At % Count + Count) % Count)];
  InvalidateRect(Handle(), nullptr, FALSE);
}

void TNavPane::SetHot(TSpot Spot) {
  // Mouse moves within one spot arrive often and need no repaint.
  if (Spot == Hot) return;
  Hot = Spot;
  InvalidateRect(Handle(), nullptr, FALSE);
}

LRESULT TNavPane::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      // Drawn off screen first, so hovering does not flicker.
      PAINTSTRUCT Info;
      HDC Screen = BeginPaint(Handle(), &Info);
      RECT Client;
      GetClientRect(Handle(), &Client);
      HDC Dc = CreateCompatibleDC(Screen);
      HBITMAP Buffer = CreateCompatibleBitmap(Screen, Client.right, Client.bottom);
      HGDIOBJ Old = SelectObject(Dc, Buffer);
      Paint(Dc);
      BitBlt(Screen, 0, 0, Client.right, Client.bottom, Dc, 0, 0, SRCCOPY);
      SelectObject(Dc, Old);
      DeleteObject(Buffer);
      DeleteDC(Dc);
      EndPaint(Handle(), &Info);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Windows sends WM_MOUSELEAVE once per request. Tracking marks a pending request and is
      // cleared on leaving, so the next move asks again.
      if (!Tracking) {
        TRACKMOUSEEVENT Track{sizeof(Track), TME_LEAVE, Handle(), 0};
        Tracking = TrackMouseEvent(&Track);
      }
      SetHot(HitTest({GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)}));
      return 0;
    case WM_MOUSELEAVE:
      Tracking = false;
      SetHot({});
      return 0;
    case WM_SETCURSOR:
      if (Hot.Group >= 0) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // TRUE ends the processing; the default handling would set the class's arrow again.
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      SetFocus(Handle());
      return 0;
    case WM_LBUTTONUP: {
      const TSpot Spot = HitTest({GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)});
      // A click beside all spots leaves the focus where it was.
      if (Spot.Group >= 0) Focus = Spot;
      Activate(Spot);
      return 0;
    }
    case WM_GETDLGCODE:
      // Without these answers a loop that uses IsDialogMessage would take the arrows for moving
      // between controls and Enter for the default button. Tab is not claimed, so it still leaves
      // the pane.
      return DLGC_WANTARROWS | (WParam == VK_RETURN || WParam == VK_SPACE ? DLGC_WANTMESSAGE : 0);
    case WM_KEYDOWN:
      if (WParam == VK_DOWN || WParam == VK_RIGHT) MoveFocus(1);
      if (WParam == VK_UP || WParam == VK_LEFT) MoveFocus(-1);
      if (WParam == VK_RETURN || WParam == VK_SPACE)
        Activate(Focus.Group < 0 ? TSpot{0, -1} : Focus);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Gives the focus ring a place when nothing was chosen yet. Both messages repaint, since the
      // ring is drawn only while the pane has the focus.
      if (Focus.Group < 0 && !Groups.empty()) Focus = {0, -1};
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
  }
  return TWindow::HandleMessage(Message, WParam, LParam);
}

}  // namespace fq::app
