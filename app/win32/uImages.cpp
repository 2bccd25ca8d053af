// The pictures are described on a 16 by 16 grid, as the Qt face draws them, and drawn with
// GDI four times larger over a key colour; each group of 4 by 4 samples then gives one pixel,
// its alpha the share of samples drawn on. GDI has no anti-aliasing; this supplies it.
#include "uImages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace fq::app {

namespace {

constexpr int Oversample = 4;
constexpr COLORREF Key = RGB(255, 0, 255);

// Straight (not premultiplied) 0xAARRGGBB pixels, rows from the top.
struct TPixels {
  int Size = 0;
  std::vector<std::uint32_t> Argb;
};

class TCanvas {
 public:
  explicit TCanvas(int Size) : Size(Size), Big(Size * Oversample) {
    BITMAPINFO Info{};
    Info.bmiHeader = {sizeof(BITMAPINFOHEADER), Big, -Big, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    Dc = CreateCompatibleDC(nullptr);
    void* Memory = nullptr;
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
  ~TCanvas() {
    DeleteObject(SelectObject(Dc, OldPen));
    DeleteObject(SelectObject(Dc, OldBrush));
    SelectObject(Dc, OldBitmap);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }

  int P(double Units) const { return static_cast<int>(std::lround(Units * Big / 16.0)); }

  void Pen(COLORREF Color, double Width) {
    LOGBRUSH Brush{BS_SOLID, Color, 0};
    Replace(PenMade, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                  std::max(1, P(Width)), &Brush, 0, nullptr));
  }
  void NoPen() { Replace(PenMade, GetStockObject(NULL_PEN)); }
  void Brush(COLORREF Color) { Replace(BrushMade, CreateSolidBrush(Color)); }
  void NoBrush() { Replace(BrushMade, GetStockObject(NULL_BRUSH)); }

  void Ellipse(double X, double Y, double W, double H) {
    ::Ellipse(Dc, P(X), P(Y), P(X + W), P(Y + H));
  }
  void RoundRect(double X, double Y, double W, double H, double R) {
    ::RoundRect(Dc, P(X), P(Y), P(X + W), P(Y + H), P(2 * R), P(2 * R));
  }
  void Polygon(std::initializer_list<std::pair<double, double>> Points, bool Mirror = false) {
    std::vector<POINT> Corners;
    for (auto [X, Y] : Points) Corners.push_back({P(Mirror ? 16 - X : X), P(Y)});
    ::Polygon(Dc, Corners.data(), static_cast<int>(Corners.size()));
  }
  void Line(double X1, double Y1, double X2, double Y2) {
    MoveToEx(Dc, P(X1), P(Y1), nullptr);
    LineTo(Dc, P(X2), P(Y2));
  }
  // An arc of the ellipse in the box, from Start degrees counter-clockwise over Span degrees
  // (0 at three o'clock), as QPainter::drawArc.
  void Arc(double X, double Y, double W, double H, double Start, double Span) {
    const double Cx = X + W / 2, Cy = Y + H / 2, Pi = 3.14159265358979;
    auto At = [&](double Degrees, double Scale) {
      return std::pair{P(Cx + Scale * std::cos(Degrees * Pi / 180)),
                       P(Cy - Scale * std::sin(Degrees * Pi / 180))};
    };
    auto [Sx, Sy] = At(Start, W);
    auto [Ex, Ey] = At(Start + Span, W);
    SetArcDirection(Dc, AD_COUNTERCLOCKWISE);
    ::Arc(Dc, P(X), P(Y), P(X + W), P(Y + H), Sx, Sy, Ex, Ey);
  }
  // The shield outline of the logo, with Bézier curves.
  void Shield() {
    const POINT Points[] = {
        {P(8), P(0.8)},   {P(11), P(2.3)}, {P(13.5), P(2.5)}, {P(14.6), P(2.5)}, {P(14.6), P(9.5)},
        {P(12), P(13)},   {P(8), P(15.3)}, {P(4), P(13)},     {P(1.4), P(9.5)},  {P(1.4), P(2.5)},
        {P(2.5), P(2.5)}, {P(5), P(2.3)},  {P(8), P(0.8)}};
    BeginPath(Dc);
    MoveToEx(Dc, Points[0].x, Points[0].y, nullptr);
    PolyBezierTo(Dc, Points + 1, 12);
    CloseFigure(Dc);
    EndPath(Dc);
    StrokeAndFillPath(Dc);
  }
  void Text(double X, double Y, double W, double H, const wchar_t* Glyph, double Height,
            COLORREF Color) {
    // No font smoothing: smoothed edges would mix with the key colour.
    HFONT Font =
        CreateFontW(-P(Height), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
    HGDIOBJ Old = SelectObject(Dc, Font);
    SetTextColor(Dc, Color);
    RECT Box{P(X), P(Y), P(X + W), P(Y + H)};
    DrawTextW(Dc, Glyph, -1, &Box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(Dc, Old);
    DeleteObject(Font);
  }

  TPixels Result() {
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
        if (!Drawn) continue;
        const unsigned Alpha = Drawn * 255 / (Oversample * Oversample);
        Out.Argb[static_cast<size_t>(Y) * Size + X] =
            Alpha << 24 | (R / Drawn) << 16 | (G / Drawn) << 8 | (B / Drawn);
      }
    return Out;
  }

 private:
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

using TDraw = std::function<void(TCanvas&)>;

COLORREF Darker(COLORREF C, int Percent) {
  return RGB(GetRValue(C) * 100 / Percent, GetGValue(C) * 100 / Percent,
             GetBValue(C) * 100 / Percent);
}

TDraw Badge(COLORREF Fill, const wchar_t* Glyph) {
  return [=](TCanvas& C) {
    C.Pen(Darker(Fill, 160), 1);
    C.Brush(Fill);
    C.Ellipse(1.5, 1.5, 13, 13);
    C.Text(1.5, 1.5, 13, 13, Glyph, 10, RGB(255, 255, 255));
  };
}

TDraw Cross(COLORREF Color, double X, double Y, double W, double H, double Width = 2.2) {
  return [=](TCanvas& C) {
    C.Pen(Color, Width);
    C.Line(X, Y, X + W, Y + H);
    C.Line(X + W, Y, X, Y + H);
  };
}

TDraw Document(COLORREF Paper = RGB(250, 250, 250), bool Lines = true) {
  return [=](TCanvas& C) {
    C.Pen(RGB(110, 115, 125), 1);
    C.Brush(Paper);
    C.Polygon({{3.5, 1.5}, {10, 1.5}, {13.5, 5}, {13.5, 14.5}, {3.5, 14.5}});
    if (!Lines) return;
    C.Pen(RGB(120, 150, 200), 1);
    for (double Y : {6.0, 8.5, 11.0}) C.Line(5.5, Y, 11.5, Y);
  };
}

TDraw Folder(COLORREF Color = RGB(240, 196, 70)) {
  return [=](TCanvas& C) {
    C.Pen(Darker(Color, 170), 1);
    C.Brush(Darker(Color, 115));
    C.RoundRect(1.5, 3, 6, 3, 1);
    C.Brush(Color);
    C.RoundRect(1.5, 4.5, 13, 9.5, 1);
  };
}

TDraw Drive(COLORREF Body, COLORREF Light) {
  return [=](TCanvas& C) {
    C.Pen(Darker(Body, 180), 1);
    C.Brush(Body);
    C.RoundRect(1.5, 5.5, 13, 6.5, 1.5);
    C.NoPen();
    C.Brush(Light);
    C.Ellipse(11, 8, 2, 2);
  };
}

TDraw Disc() {
  return [](TCanvas& C) {
    C.Pen(RGB(120, 120, 130), 1);
    C.Brush(RGB(200, 215, 240));
    C.Ellipse(1.5, 1.5, 13, 13);
    C.Brush(RGB(255, 255, 255));
    C.Ellipse(6, 6, 4, 4);
  };
}

TDraw Network() {
  return [](TCanvas& C) {
    Drive(RGB(120, 130, 145), RGB(90, 230, 90))(C);
    C.Pen(RGB(60, 90, 160), 1.4);
    C.Line(8, 12, 8, 15);
    C.Line(3, 15, 13, 15);
  };
}

TDraw Stick() {
  return [](TCanvas& C) {
    C.Pen(RGB(40, 70, 120), 1);
    C.Brush(RGB(70, 120, 200));
    C.RoundRect(2.5, 5.5, 9, 6, 1.5);
    C.Brush(RGB(200, 200, 205));
    C.Polygon({{11.5, 6.5}, {14.5, 6.5}, {14.5, 10.5}, {11.5, 10.5}});
  };
}

TDraw Magnifier(COLORREF Glass = RGB(170, 215, 250)) {
  return [=](TCanvas& C) {
    C.Pen(RGB(60, 60, 70), 2.4);
    C.Line(10, 10, 14.5, 14.5);
    C.Pen(RGB(50, 70, 110), 1.5);
    C.Brush(Glass);
    C.Ellipse(1.5, 1.5, 9.5, 9.5);
  };
}

TDraw Plus(COLORREF Color, double X, double Y, double Half = 3.5) {
  return [=](TCanvas& C) {
    C.Pen(Color, 2.2);
    C.Line(X - Half, Y, X + Half, Y);
    C.Line(X, Y - Half, X, Y + Half);
  };
}

TDraw Minus(COLORREF Color, double X, double Y, double Half = 3.5) {
  return [=](TCanvas& C) {
    C.Pen(Color, 2.2);
    C.Line(X - Half, Y, X + Half, Y);
  };
}

TDraw Refresh() {
  return [](TCanvas& C) {
    C.Pen(RGB(40, 140, 60), 2);
    C.NoBrush();
    C.Arc(2.5, 2.5, 11, 11, 60, 270);
    C.NoPen();
    C.Brush(RGB(40, 140, 60));
    C.Polygon({{9, 0.5}, {14, 3.5}, {9, 6.5}});
  };
}

TDraw Gear() {
  return [](TCanvas& C) {
    C.Pen(RGB(80, 85, 95), 2.4);
    for (int I = 0; I < 4; ++I) {
      const double A = I * 3.14159265358979 / 4, Dx = 7 * std::cos(A), Dy = 7 * std::sin(A);
      C.Line(8 - Dx, 8 - Dy, 8 + Dx, 8 + Dy);
    }
    C.Pen(RGB(80, 85, 95), 1);
    C.Brush(RGB(170, 175, 185));
    C.Ellipse(3, 3, 10, 10);
    C.Brush(RGB(245, 245, 245));
    C.Ellipse(6, 6, 4, 4);
  };
}

TDraw Arrow(COLORREF Color, bool Left) {
  return [=](TCanvas& C) {
    C.Pen(Darker(Color, 150), 1);
    C.Brush(Color);
    C.Polygon({{1.5, 8}, {8, 2}, {8, 5.5}, {14.5, 5.5}, {14.5, 10.5}, {8, 10.5}, {8, 14}}, !Left);
  };
}

TDraw StopSign() {
  return [](TCanvas& C) {
    C.Pen(RGB(120, 20, 20), 1);
    C.Brush(RGB(215, 45, 45));
    C.RoundRect(2.5, 2.5, 11, 11, 2);
  };
}

TDraw Both(TDraw First, TDraw Second) {
  return [=](TCanvas& C) {
    First(C);
    Second(C);
  };
}

TDraw Logo() {
  return [](TCanvas& C) {
    C.Pen(RGB(20, 70, 30), 0.9);
    C.Brush(RGB(80, 170, 50));
    C.Shield();
    C.Text(1.4, 2, 13.2, 10, L"FQ", 7, RGB(255, 255, 255));
  };
}

TPixels Render(const TDraw& Draw, int Size) {
  TCanvas Canvas(Size);
  Draw(Canvas);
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
      P = A << 24 | (((P >> 16) & 0xFF) * A / 255) << 16 | (((P >> 8) & 0xFF) * A / 255) << 8 |
          (P & 0xFF) * A / 255;
    }
    Out[I] = P;
  }
  return Bitmap;
}

HICON ToIcon(const TPixels& Pixels) {
  HBITMAP Color = ToBitmap(Pixels, false);
  std::vector<BYTE> Zeros(static_cast<size_t>((Pixels.Size + 15) / 16 * 2) * Pixels.Size, 0);
  HBITMAP Mask = CreateBitmap(Pixels.Size, Pixels.Size, 1, 1, Zeros.data());
  ICONINFO Info{TRUE, 0, 0, Mask, Color};
  HICON Icon = CreateIconIndirect(&Info);
  DeleteObject(Color);
  DeleteObject(Mask);
  return Icon;
}

const std::vector<TDraw>& ResultDrawings() {
  static const std::vector<TDraw> List = {
      Badge(RGB(40, 110, 210), L"i"),  // information
      Badge(RGB(230, 160, 20), L"!"),  // skipped file
      Badge(RGB(205, 30, 30), L"x"),   // infected
      Document(RGB(255, 250, 225)),    // extension
      Both(Document(RGB(225, 225, 225), false),
           Cross(RGB(120, 120, 120), 5, 5, 6.5, 7)),  // deleted
  };
  return List;
}

const std::vector<TDraw>& AreaDrawings() {
  static const std::vector<TDraw> List = {
      Network(), Disc(),
      Stick(),   Drive(RGB(150, 155, 165), RGB(90, 230, 90)),
      Folder(),  Both(Folder(RGB(200, 200, 200)), Cross(RGB(200, 30, 30), 7, 7, 6, 6)),
  };
  return List;
}

const std::vector<TDraw>& MenuDrawings() {
  static const std::vector<TDraw> List = {
      Both(Document(), Cross(RGB(205, 30, 30), 6, 7, 7, 7)),  // delete file
      Both(Folder(), Minus(RGB(205, 30, 30), 10.5, 10)),      // remove area
      Refresh(),                                              // refresh
      Both(Folder(), Plus(RGB(30, 150, 50), 10.5, 10)),       // add area
      Document(RGB(235, 245, 255)),                           // save
      Document(),                                             // report
      Both(Folder(), Magnifier()),                            // scan areas
      Arrow(RGB(210, 70, 60), false),                         // exit
      Badge(RGB(40, 110, 210), L"?"),                         // help
      Badge(RGB(60, 150, 80), L"i"),                          // about
      Gear(),                                                 // options
      Magnifier(),                                            // scan
  };
  return List;
}

HIMAGELIST MakeList(const std::vector<TDraw>& Drawings, UINT Dpi,
                    std::map<UINT, HIMAGELIST>& Made) {
  if (auto Found = Made.find(Dpi); Found != Made.end()) return Found->second;
  const int Size = MulDiv(16, static_cast<int>(Dpi), 96);
  HIMAGELIST List = ImageList_Create(Size, Size, ILC_COLOR32, static_cast<int>(Drawings.size()), 0);
  for (const TDraw& Draw : Drawings) {
    HICON Icon = ToIcon(Render(Draw, Size));
    ImageList_AddIcon(List, Icon);
    DestroyIcon(Icon);
  }
  Made.emplace(Dpi, List);
  return List;
}

}  // namespace

HIMAGELIST ResultImages(UINT Dpi) {
  static std::map<UINT, HIMAGELIST> Made;
  return MakeList(ResultDrawings(), Dpi, Made);
}

HIMAGELIST AreaImages(UINT Dpi) {
  static std::map<UINT, HIMAGELIST> Made;
  return MakeList(AreaDrawings(), Dpi, Made);
}

HIMAGELIST MenuImages(UINT Dpi) {
  static std::map<UINT, HIMAGELIST> Made;
  return MakeList(MenuDrawings(), Dpi, Made);
}

HBITMAP MenuBitmap(int Index, UINT Dpi) {
  static std::map<std::pair<int, UINT>, HBITMAP> Made;
  if (Index < 0 || Index >= static_cast<int>(MenuDrawings().size())) return nullptr;
  auto [Found, Fresh] = Made.try_emplace({Index, Dpi}, nullptr);
  if (Fresh)
    Found->second = ToBitmap(
        Render(MenuDrawings()[static_cast<size_t>(Index)], MulDiv(16, static_cast<int>(Dpi), 96)),
        true);
  return Found->second;
}

HICON ButtonIcon(TButtonImage Which, UINT Dpi) {
  static std::map<std::pair<int, UINT>, HICON> Made;
  auto [Found, Fresh] = Made.try_emplace({Which, Dpi}, nullptr);
  if (!Fresh) return Found->second;
  const TDraw Drawings[] = {MenuDrawings()[11], StopSign(), Arrow(RGB(60, 140, 220), true),
                            MenuDrawings()[4], MenuDrawings()[7]};
  Found->second = ToIcon(Render(Drawings[Which], MulDiv(16, static_cast<int>(Dpi), 96)));
  return Found->second;
}

HICON LogoIcon(int Size) {
  static std::map<int, HICON> Made;
  auto [Found, Fresh] = Made.try_emplace(Size, nullptr);
  if (Fresh) Found->second = ToIcon(Render(Logo(), Size));
  return Found->second;
}

bool WriteLogoIconFile(const std::wstring& Path) {
  // An .ico: a directory of images, each a bottom-up 32-bit DIB (its height doubled for the
  // AND mask that follows it; the alpha channel makes the mask all zeros).
  const int Sizes[] = {16, 24, 32, 48, 256};
  std::vector<std::vector<BYTE>> Images;
  for (int Size : Sizes) {
    const TPixels Pixels = Render(Logo(), Size);
    BITMAPINFOHEADER Header{sizeof(Header), Size, Size * 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> Image(reinterpret_cast<BYTE*>(&Header),
                            reinterpret_cast<BYTE*>(&Header) + sizeof(Header));
    for (int Y = Size - 1; Y >= 0; --Y)
      for (int X = 0; X < Size; ++X) {
        const std::uint32_t P = Pixels.Argb[static_cast<size_t>(Y) * Size + X];
        for (int Byte = 0; Byte < 4; ++Byte) Image.push_back(static_cast<BYTE>(P >> (8 * Byte)));
      }
    Image.resize(Image.size() + static_cast<size_t>((Size + 31) / 32 * 4) * Size, 0);
    Images.push_back(std::move(Image));
  }
  std::vector<BYTE> File;
  auto Put16 = [&](unsigned V) { File.push_back(V & 0xFF), File.push_back((V >> 8) & 0xFF); };
  auto Put32 = [&](unsigned V) { Put16(V & 0xFFFF), Put16(V >> 16); };
  Put16(0), Put16(1), Put16(static_cast<unsigned>(Images.size()));
  unsigned Offset = 6 + 16 * static_cast<unsigned>(Images.size());
  for (size_t I = 0; I < Images.size(); ++I) {
    const BYTE Side = static_cast<BYTE>(Sizes[I] == 256 ? 0 : Sizes[I]);
    File.push_back(Side), File.push_back(Side), File.push_back(0), File.push_back(0);
    Put16(1), Put16(32), Put32(static_cast<unsigned>(Images[I].size())), Put32(Offset);
    Offset += static_cast<unsigned>(Images[I].size());
  }
  for (const auto& Image : Images) File.insert(File.end(), Image.begin(), Image.end());
  FILE* Out = _wfopen(Path.c_str(), L"wb");
  if (!Out) return false;
  const bool Written = std::fwrite(File.data(), 1, File.size(), Out) == File.size();
  return std::fclose(Out) == 0 && Written;
}

}  // namespace fq::app
