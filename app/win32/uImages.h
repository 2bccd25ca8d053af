// The program's pictures, drawn at run time with GDI so that the repository holds no image
// files: the three image lists of 16 by 16 images with their fixed indices (ImageIndex.h), the
// bottom-bar icons and the logo.
#pragma once

#include <string>

#include "ImageIndex.h"
#include "WinApi.h"

namespace fq::app {

// The image lists at a DPI (16 pixels at 96 dots per inch); made once per DPI, never freed:
// list views may share them (give list views LVS_SHAREIMAGELISTS).
HIMAGELIST ResultImages(UINT Dpi);
HIMAGELIST AreaImages(UINT Dpi);
HIMAGELIST MenuImages(UINT Dpi);  // 0..12

// Menu item pictures (MIIM_BITMAP): 32-bit with premultiplied alpha; made once per DPI.
HBITMAP MenuBitmap(int Index, UINT Dpi);

// The three faces of the scan button, and the icons of the other bottom-bar buttons.
HICON ButtonIcon(TButtonImage Which, UINT Dpi);

// The program's logo as an icon of Size by Size pixels; made once per size.
HICON LogoIcon(int Size);
// Writes the logo as an .ico file with the sizes Windows shows (16 to 256); false on failure.
bool WriteLogoIconFile(const std::wstring& Path);

}  // namespace fq::app
