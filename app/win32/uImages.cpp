// The core's pictures (Pictures.h), described on a 16 by 16 grid, are drawn with GDI four
// times larger over a key colour; each group of 4 by 4 samples then gives one pixel,
// its alpha the share of samples drawn on. GDI has no anti-aliasing; this supplies it.
#include "uImages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "Pictures.h"
#include "fqWide.h"

namespace fq::app {

namespace {

// Sixteen samples stand behind each pixel, so alpha moves in steps of about 16: one drawn sample
// gives 255 / 16 = 15, eight give 127, all sixteen give 255.
constexpr int Oversample = 4;
// The colour reads the same in GDI's 0x00BBGGRR order and in the bitmap's 0x00RRGGBB order, so
// Result can compare with 0xFF00FF. Samples a picture draws in exactly this colour count as
// undrawn.
constexpr COLORREF Key = RGB(255, 0, 255);

// Straight (not premultiplied) 0xAARRGGBB pixels, rows from the top.
struct TPixels {
  int Size = 0;
  std::vector<std::uint32_t> Argb;
};

// The painter of the core's pictures: GDI on a bitmap Oversample times the size.
class TCanvas final : public TPainter {
 public:
  explicit TCanvas(int Size) : Size(Size), Big(Size * Oversample) {
    BITMAPINFO Info{};
    // The negative height makes the rows run from the top, and 32-bit rows need no padding, so
    // sample X, Y lies at Bits[Y * Big + X].
    Info.bmiHeader = {sizeof(BITMAPINFOHEADER), Big, -Big, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    Dc = CreateCompatibleDC(nullptr);
    void* Memory = nullptr;
    // The pixel memory belongs to the bitmap, so Bits is valid until the destructor deletes it.
    Bitmap = CreateDIBSection(Dc, &Info, DIB_RGB_COLORS, &Memory, nullptr, 0);
    Bits = static_cast<std::uint32_t*>(Memory);
    OldBitmap = SelectObject(Dc, Bitmap);
    OldPen = SelectObject(Dc, GetStockObject(NULL_PEN));
    OldBrush = SelectObject(Dc, GetStockObject(NULL_BRUSH));
    HBRUSH Fill = CreateSolidBrush(Key);
    RECT All{0, 0, Big, Big};
    FillRect(Dc, &All, Fill);
    DeleteObject(Fill);
    SetBkMode(Dc, TRANSPARENT);
  }
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas() override {
    // SelectObject hands back whatever pen or brush was last in use; DeleteObject is harmless when
    // that is a stock object. The bitmap must leave the device context before it is deleted.
    DeleteObject(SelectObject(Dc, OldPen));
    DeleteObject(SelectObject(Dc, OldBrush));
    SelectObject(Dc, OldBitmap);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }

  void Pen(TColour Colour, double Width, TLineEnd Ends) override {
    // Indexed by the value of Ends, so the order has to match TLineEnd.
    static constexpr DWORD Caps[] = {PS_ENDCAP_FLAT, PS_ENDCAP_SQUARE, PS_ENDCAP_ROUND};
    LOGBRUSH Stroke{BS_SOLID, ToGdi(Colour), 0};
    // A geometric pen takes both a width and end caps, which a cosmetic one does not. For a 16
    // pixel picture Big is 64, so a width of 1 unit becomes 4 samples.
    Replace(PenMade,
            ExtCreatePen(PS_GEOMETRIC | PS_SOLID | Caps[static_cast<int>(Ends)] | PS_JOIN_ROUND,
                         std::max(1, P(Width)), &Stroke, 0, nullptr));
  }
  void NoPen() override { Replace(PenMade, GetStockObject(NULL_PEN)); }
  void Brush(TColour Colour) override { Replace(BrushMade, CreateSolidBrush(ToGdi(Colour))); }
  // GDI draws no gradients: the plain colour stands in.
  void Brush(const TGradient& Shade) override { Brush(Shade.Plain); }
  void NoBrush() override { Replace(BrushMade, GetStockObject(NULL_BRUSH)); }

  void Ellipse(TRect Box) override {
    ::Ellipse(Dc, P(Box.X), P(Box.Y), P(Box.X + Box.Width), P(Box.Y + Box.Height));
  }
  void RoundedRect(TRect Box, double Radius) override {
    ::RoundRect(Dc, P(Box.X), P(Box.Y), P(Box.X + Box.Width), P(Box.Y + Box.Height), P(2 * Radius),
                P(2 * Radius));
  }
  void Polygon(const std::vector<TPoint>& Corners) override {
    const std::vector<POINT> Points = ToGdi(Corners);
    ::Polygon(Dc, Points.data(), static_cast<int>(Points.size()));
  }
  void Line(TPoint From, TPoint To) override {
    MoveToEx(Dc, P(From.X), P(From.Y), nullptr);
    LineTo(Dc, P(To.X), P(To.Y));
  }
  // Angles are in degrees, counterclockwise from three o'clock; the sine is subtracted because Y
  // grows downwards. With Start 0 and Span 90 the arc runs from the right end of the box to its
  // top. GDI uses just the direction of the rays, not their length.
  void Arc(TRect Box, double Start, double Span) override {
    const double Cx = Box.X + Box.Width / 2, Cy = Box.Y + Box.Height / 2;
    // GDI takes the ends as points on the rays from the centre.
    auto Ray = [&](double Degrees) {
      const double Radians = Degrees * std::numbers::pi / 180;
      return POINT{P(Cx + Box.Width * std::cos(Radians)), P(Cy - Box.Width * std::sin(Radians))};
    };
    const POINT From = Ray(Start), To = Ray(Start + Span);
    SetArcDirection(Dc, AD_COUNTERCLOCKWISE);
    ::Arc(Dc, P(Box.X), P(Box.Y), P(Box.X + Box.Width), P(Box.Y + Box.Height), From.x, From.y, To.x,
          To.y);
  }
  void CurvedShape(TPoint Start, const std::vector<TPoint>& Curves) override {
    const std::vector<POINT> Points = ToGdi(Curves);
    BeginPath(Dc);
    MoveToEx(Dc, P(Start.X), P(Start.Y), nullptr);
    // Each curve takes three points, two controls and an end. A leftover is cut off: 7 points
    // become 7 / 3 * 3 = 6.
    PolyBezierTo(Dc, Points.data(), static_cast<DWORD>(Points.size() / 3 * 3));
    CloseFigure(Dc);
    EndPath(Dc);
    StrokeAndFillPath(Dc);
  }
  void Text(TRect Box, std::string_view Utf8, double PixelHeight, TColour Colour) override {
    // No font smoothing: smoothed edges would mix with the key colour.
    HFONT Font =
        CreateFontW(-P(PixelHeight), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
    HGDIOBJ Old = SelectObject(Dc, Font);
    SetTextColor(Dc, ToGdi(Colour));
    RECT Area{P(Box.X), P(Box.Y), P(Box.X + Box.Width), P(Box.Y + Box.Height)};
    const std::wstring Wide = fq::platform::Wide(Utf8);
    DrawTextW(Dc, Wide.c_str(), static_cast<int>(Wide.size()), &Area,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(Dc, Old);
    DeleteObject(Font);
  }

  TPixels Result() {
    // GDI may still hold batched drawing calls; they must reach the bitmap before its memory is
    // read directly.
    GdiFlush();
    TPixels Out{Size, std::vector<std::uint32_t>(static_cast<size_t>(Size) * Size)};
    for (int Y = 0; Y < Size; ++Y)
      for (int X = 0; X < Size; ++X) {
        unsigned R = 0, G = 0, B = 0, Drawn = 0;
        for (int Sy = 0; Sy < Oversample; ++Sy)
          for (int Sx = 0; Sx < Oversample; ++Sx) {
            const std::uint32_t Sample =
                Bits[(Y * Oversample + Sy) * Big + X * Oversample + Sx] & 0xFFFFFF;
            if (Sample == 0xFF00FF) continue;  // the key, as BGRA in memory
            R += (Sample >> 16) & 0xFF, G += (Sample >> 8) & 0xFF, B += Sample & 0xFF;
            ++Drawn;
          }
        // Leaves the pixel at 0, fully transparent, and avoids dividing by zero below.
        if (!Drawn) continue;
        // With 4 of 16 samples drawn, alpha is 4 * 255 / 16 = 63. The colour is averaged over the
        // drawn samples alone, so edges take no tint from the key.
        const unsigned Alpha = Drawn * 255 / (Oversample * Oversample);
        Out.Argb[static_cast<size_t>(Y) * Size + X] =
            Alpha << 24 | (R / Drawn) << 16 | (G / Drawn) << 8 | (B / Drawn);
      }
    return Out;
  }

 private:
  static COLORREF ToGdi(TColour Colour) { return RGB(Colour.R, Colour.G, Colour.B); }
  // Turns grid units into samples: at Size 24, Big is 96 and 2.5 units become 15.
  int P(double Units) const { return static_cast<int>(std::lround(Units * Big / 16.0)); }
  std::vector<POINT> ToGdi(const std::vector<TPoint>& Points) const {
    std::vector<POINT> Out;
    for (TPoint Point : Points) Out.push_back({P(Point.X), P(Point.Y)});
    return Out;
  }
  // Made is null until the first call, when the selected object is still the stock one from the
  // constructor. The previous object is deleted after the new one is selected, because an object
  // in use cannot be freed.
  void Replace(HGDIOBJ& Made, HGDIOBJ Object) {
    HGDIOBJ Previous = SelectObject(Dc, Object);
    if (Made) DeleteObject(Previous);
    Made = Object;
  }

  int Size, Big;
  HDC Dc;
  HBITMAP Bitmap;
  std::uint32_t* Bits = nullptr;
  HGDIOBJ OldBitmap, OldPen, OldBrush;
  HGDIOBJ PenMade = nullptr, BrushMade = nullptr;
};

TPixels Render(const TPicture& Picture, int Size) {
  TCanvas Canvas(Size);
  Picture(Canvas);
  return Canvas.Result();
}

HBITMAP ToBitmap(const TPixels& Pixels, bool Premultiplied) {
  BITMAPINFO Info{};
  Info.bmiHeader = {
      sizeof(BITMAPINFOHEADER), Pixels.Size, -Pixels.Size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* Memory = nullptr;
  HBITMAP Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Memory, nullptr, 0);
  if (!Bitmap) return nullptr;
  auto* Out = static_cast<std::uint32_t*>(Memory);
  for (size_t I = 0; I < Pixels.Argb.size(); ++I) {
    std::uint32_t P = Pixels.Argb[I];
    if (Premultiplied) {
      const unsigned A = P >> 24;
      // Alpha 128 with red 200 gives 200 * 128 / 255 = 100, the premultiplied form that menu
      // bitmaps need.
      P = A << 24 | (((P >> 16) & 0xFF) * A / 255) << 16 | (((P >> 8) & 0xFF) * A / 255) << 8 |
          (P & 0xFF) * A / 255;
    }
    Out[I] = P;
  }
  return Bitmap;
}

HICON ToIcon(const TPixels& Pixels) {
  HBITMAP Color = ToBitmap(Pixels, false);
  // Mask rows are padded to 16 bits: at Size 20 a row takes (20 + 15) / 16 * 2 = 4 bytes. The bits
  // are all zero, since the alpha channel decides what shows.
  std::vector<BYTE> Zeros(static_cast<size_t>((Pixels.Size + 15) / 16 * 2) * Pixels.Size, 0);
  HBITMAP Mask = CreateBitmap(Pixels.Size, Pixels.Size, 1, 1, Zeros.data());
  ICONINFO Info{TRUE, 0, 0, Mask, Color};
  HICON Icon = CreateIconIndirect(&Info);
  // CreateIconIndirect copies both bitmaps, so the originals are freed here.
  DeleteObject(Color);
  DeleteObject(Mask);
  return Icon;
}

// Pictures are added in order, so an image's index in the list is its position in Pictures. Made
// is the caller's own cache, which keeps the lists for different picture sets at one DPI apart.
HIMAGELIST MakeList(const std::vector<TPicture>& Pictures, UINT Dpi,
                    std::map<UINT, HIMAGELIST>& Made) {
  if (auto Found = Made.find(Dpi); Found != Made.end()) return Found->second;
  const int Size = MulDiv(16, static_cast<int>(Dpi), 96);
  HIMAGELIST List = ImageList_Create(Size, Size, ILC_COLOR32, static_cast<int>(Pictures.size()), 0);
  for (const TPicture& Picture : Pictures) {
    HICON Icon = ToIcon(Render(Picture, Size));
    ImageList_AddIcon(List, Icon);
    DestroyIcon(Icon);
  }
  Made.emplace(Dpi, List);
  return List;
}

}  // namespace

HIMAGELIST ResultImages(UINT Dpi) {
  static std::map<UINT, HIMAGELIST> Made;
  return MakeList(ResultPictures(), Dpi, Made);
}

HIMAGELIST AreaImages(UINT Dpi) {
  static std::map<UINT, HIMAGELIST> Made;
  return MakeList(AreaPictures(), Dpi, Made);
}

HIMAGELIST MenuImages(UINT Dpi) {
  static std::map<UINT, HIMAGELIST> Made;
  return MakeList(MenuPictures(), Dpi, Made);
}

HBITMAP MenuBitmap(int Index, UINT Dpi) {
  static std::map<std::pair<int, UINT>, HBITMAP> Made;
  // Checked before the cache is touched, so a bad index leaves no entry behind.
  if (Index < 0 || Index >= static_cast<int>(MenuPictures().size())) return nullptr;
  auto [Found, Fresh] = Made.try_emplace({Index, Dpi}, nullptr);
  if (Fresh)
    Found->second = ToBitmap(
        Render(MenuPictures()[static_cast<size_t>(Index)], MulDiv(16, static_cast<int>(Dpi), 96)),
        true);
  return Found->second;
}

// The icon stays in the cache and is handed out again, so callers must not destroy it.
HICON ButtonIcon(TButtonImage Which, UINT Dpi) {
  static std::map<std::pair<int, UINT>, HICON> Made;
  auto [Found, Fresh] = Made.try_emplace({Which, Dpi}, nullptr);
  if (!Fresh) return Found->second;
  Found->second = ToIcon(Render(ButtonPicture(Which), MulDiv(16, static_cast<int>(Dpi), 96)));
  return Found->second;
}

HICON LogoIcon(int Size) {
  static std::map<int, HICON> Made;
  auto [Found, Fresh] = Made.try_emplace(Size, nullptr);
  if (Fresh) Found->second = ToIcon(Render(LogoPicture(), Size));
  return Found->second;
}

bool WriteLogoIconFile(const std::wstring& Path) {
  // An .ico: a directory of images, each a bottom-up 32-bit DIB (its height doubled for the
  // AND mask that follows it; the alpha channel makes the mask all zeros).
  const int Sizes[] = {16, 24, 32, 48, 256};
  std::vector<std::vector<BYTE>> Images;
  for (int Size : Sizes) {
    const TPixels Pixels = Render(LogoPicture(), Size);
    BITMAPINFOHEADER Header{sizeof(Header), Size, Size * 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> Image(reinterpret_cast<BYTE*>(&Header),
                            reinterpret_cast<BYTE*>(&Header) + sizeof(Header));
    for (int Y = Size - 1; Y >= 0; --Y)
      for (int X = 0; X < Size; ++X) {
        const std::uint32_t P = Pixels.Argb[static_cast<size_t>(Y) * Size + X];
        for (int Byte = 0; Byte < 4; ++Byte) Image.push_back(static_cast<BYTE>(P >> (8 * Byte)));
      }
    // Mask rows are padded to 32 bits here: Size 48 takes (48 + 31) / 32 * 4 = 8 bytes a row, 384
    // in all.
    Image.resize(Image.size() + static_cast<size_t>((Size + 31) / 32 * 4) * Size, 0);
    Images.push_back(std::move(Image));
  }
  std::vector<BYTE> File;
  auto Put16 = [&](unsigned V) { File.push_back(V & 0xFF), File.push_back((V >> 8) & 0xFF); };
  auto Put32 = [&](unsigned V) { Put16(V & 0xFFFF), Put16(V >> 16); };
  Put16(0), Put16(1), Put16(static_cast<unsigned>(Images.size()));
  // The image data follows the 6 byte header and five entries of 16 bytes, so the first image
  // starts at 86.
  unsigned Offset = 6 + 16 * static_cast<unsigned>(Images.size());
  for (size_t I = 0; I < Images.size(); ++I) {
    // The side has one byte, so 256 is written as 0.
    const BYTE Side = static_cast<BYTE>(Sizes[I] == 256 ? 0 : Sizes[I]);
    File.push_back(Side), File.push_back(Side), File.push_back(0), File.push_back(0);
    Put16(1), Put16(32), Put32(static_cast<unsigned>(Images[I].size())), Put32(Offset);
    Offset += static_cast<unsigned>(Images[I].size());
  }
  for (const auto& Image : Images) File.insert(File.end(), Image.begin(), Image.end());
  FILE* Out = _wfopen(Path.c_str(), L"wb");
  if (!Out) return false;
  const bool Written = std::fwrite(File.data(), 1, File.size(), Out) == File.size();
  // fclose stands first so that the file is closed after a short write as well, and its result
  // also reports data that could not be flushed.
  return std::fclose(Out) == 0 && Written;
}

}  // namespace fq::app
