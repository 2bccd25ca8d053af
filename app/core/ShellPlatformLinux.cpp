/*
 * Does the registration through file-manager entries: there is no registry, so callers get a null
 * pointer, and an empty DataHome becomes XdgDataHome().
 */
#include "FileManagerMenu.h"
#include "ShellPlatform.h"

namespace fq::app {

Registry* SystemShellRegistry() { return nullptr; }

void ApplyFileManagerEntries(bool On, const std::string& DataHome, const std::string& ExePath) {
  const std::string Home = DataHome.empty() ? XdgDataHome() : DataHome;
  if (On)
    InstallFileManagerMenu(Home, ExePath);
  else
    RemoveFileManagerMenu(Home);
}

}  // namespace fq::app
