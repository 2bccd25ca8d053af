// The add-scan-area dialog's decisions, once for both faces: its texts, which folder "Принять"
// keeps and when it may. A face shows a folder tree, tells the choice of every click, enables
// "Принять" as CanApply says and hands Caption to TMainCore::AddUserFolder.
#pragma once

#include <string>

namespace fq::app {

inline constexpr const char* TxtAddAreaCaption = "Область сканирования";
inline constexpr const char* TxtAddAreaHeader = "Добавление новой области сканирования.";

// The caption a folder is kept under: its path followed by the separator; empty for an empty
// path, which would otherwise become the bare separator and name a root.
std::string AreaCaption(const std::string& FolderPath);

class TAreaFolderChoice {
 public:
  // The dialog is shown: nothing is chosen, even where the tree still selects last time's folder.
  void Shown() { Chosen.clear(); }
  // The user chose the tree item whose file-system path is FolderPath (empty: nothing selected,
  // or an item that is no file-system folder).
  void Choose(const std::string& FolderPath);
  // "Принять" is enabled: a folder exists at the chosen caption.
  bool CanApply() const { return !Chosen.empty(); }
  // The folder's path followed by the separator, as the PATH entry keeps it; empty while
  // CanApply is false.
  const std::string& Caption() const { return Chosen; }

 private:
  std::string Chosen;
};

}  // namespace fq::app
