// The real Windows registry below HKEY_CLASSES_ROOT behind the Registry interface.
#pragma once

#include "Registry.h"

namespace fq::app {

class TSystemRegistry : public Registry {
 public:
  bool CreateKey(const std::string& Path) override;
  bool SetDefaultValue(const std::string& Path, const std::string& Value) override;
  bool HasSubKey(const std::string& Path, const std::string& Name) const override;
  bool DeleteKeyTree(const std::string& Path) override;
};

}  // namespace fq::app
