// The fixed indices of the program's image lists, as the rows of the core's models carry them,
// and the bottom-bar button images; Pictures.h describes the pictures, each face paints them.
#pragma once

namespace fq::app {

// Results list (and the options dialog's extension list, the quarantine page's entries).
enum TResultImage {
  imgInfo = 0,
  imgSkipped = 1,
  imgInfected = 2,
  imgExtEntry = 3,
  imgDeleted = 4,
  imgQuarantined = 5
};
// Scan-area list (and the options dialog's folder list).
enum TAreaImage {
  imgNetworkDrive = 0,
  imgCdRom = 1,
  imgRemovable = 2,
  imgFixedDrive = 3,
  imgUserFolder = 4,
  imgUserFolderMissing = 5
};
// The menu list's picture of the quarantine (its item in the results popup and the navigation).
inline constexpr int mnuQuarantine = 12;
// The three faces of the scan button, and the icons of the other bottom-bar buttons.
enum TButtonImage { btnScan, btnStop, btnBack, btnSave, btnExit };

}  // namespace fq::app
