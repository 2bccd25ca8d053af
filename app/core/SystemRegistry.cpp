/*
 * Forwards the calls of the Registry interface to the platform layer, passing paths and bool
 * results through unchanged; the class adds no state of its own.
 */
#include "SystemRegistry.h"

#include "fqRegistry.h"

namespace fq::app {

bool TSystemRegistry::CreateKey(const std::string& Path) {
  return platform::ClassesRootCreateKey(Path);
}
bool TSystemRegistry::SetDefaultValue(const std::string& Path, const std::string& Value) {
  return platform::ClassesRootSetDefaultValue(Path, Value);
}
bool TSystemRegistry::HasSubKey(const std::string& Path, const std::string& Name) const {
  return platform::ClassesRootHasSubKey(Path, Name);
}
bool TSystemRegistry::DeleteKeyTree(const std::string& Path) {
  return platform::ClassesRootDeleteKeyTree(Path);
}

}  // namespace fq::app
