/*
 * Turns a picked path into a caption and keeps it only if that folder exists.
 */
#include "AddArea.h"

#include "fqDirWalk.h"
#include "fqFile.h"

namespace fq::app {

std::string AreaCaption(const std::string& FolderPath) {
  return FolderPath.empty() ? std::string() : platform::WithTrailingDelim(FolderPath);
}

void TAreaFolderChoice::Choose(const std::string& FolderPath) {
  Chosen = AreaCaption(FolderPath);
  // Checked only at this click; CanApply later just tests for empty text.
  if (!Chosen.empty() && !platform::DirectoryExists(Chosen)) Chosen.clear();
}

}  // namespace fq::app
