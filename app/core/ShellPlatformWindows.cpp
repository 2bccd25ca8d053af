/*
 * Hands out one registry object, built on the first call, and leaves the file-manager step empty.
 */
#include "ShellPlatform.h"
#include "SystemRegistry.h"

namespace fq::app {

Registry* SystemShellRegistry() {
  static TSystemRegistry ClassesRoot;
  return &ClassesRoot;
}

void ApplyFileManagerEntries(bool, const std::string&, const std::string&) {}

}  // namespace fq::app
