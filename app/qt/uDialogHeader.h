// The header band that every dialog of the program carries: a stretched background picture
// with a bold white title and a white line of explanation, over a sunken separator.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace fq::app {

struct TDialogHeader {
  QWidget* TopPanel;         // 0, 0, Width, 47
  QLabel* BackImage;         // the picture, filling TopPanel
  QLabel* InformationLabel;  // the title at 16, 8
  QLabel* InfoLabel;         // the line at 16, 24
  QFrame* Bevel;             // 0, 47, Width, 2
};

// Creates the header on Dialog at its top, Width pixels wide.
TDialogHeader AddDialogHeader(QWidget* Dialog, int Width, const QString& Title,
                              const QString& Line);

// The compact font of the dialogs (their fixed layouts are drawn for it).
void UseDialogFont(QWidget* Dialog);

// The height the header and its separator take.
inline constexpr int DialogHeaderHeight = 49;

}  // namespace fq::app
