// The program's three image lists, 16 by 16 pixels, with their fixed indices.
#pragma once

#include <QIcon>

#include "ImageIndex.h"

namespace fq::app {

// An empty icon for an index outside the list.
QIcon ResultImage(int Index);
QIcon AreaImage(int Index);
QIcon MenuImage(int Index);  // 0..mnuQuarantine

// The three faces of the scan button, and the icons of the other bottom-bar buttons.
QIcon ButtonImage(TButtonImage Which);
// The program's logo, Size by Size pixels.
QPixmap LogoPixmap(int Size);

}  // namespace fq::app
