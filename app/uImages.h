// The program's three image lists, 16 by 16 pixels, with their fixed indices.
#pragma once

#include <QIcon>

namespace fq::app {

// Results list (and the options dialog's extension list).
enum TResultImage { imgInfo = 0, imgSkipped = 1, imgInfected = 2, imgExtEntry = 3, imgDeleted = 4 };
// Scan-area list (and the options dialog's folder list).
enum TAreaImage {
  imgNetworkDrive = 0,
  imgCdRom = 1,
  imgRemovable = 2,
  imgFixedDrive = 3,
  imgUserFolder = 4,
  imgUserFolderMissing = 5
};

// An empty icon for an index outside the list.
QIcon ResultImage(int Index);
QIcon AreaImage(int Index);
QIcon MenuImage(int Index);  // 0..11

// The three faces of the scan button, and the icons of the other bottom-bar buttons.
enum TButtonImage { btnScan, btnStop, btnBack, btnSave, btnExit };
QIcon ButtonImage(TButtonImage Which);
// The program's logo, Size by Size pixels.
QPixmap LogoPixmap(int Size);

}  // namespace fq::app
