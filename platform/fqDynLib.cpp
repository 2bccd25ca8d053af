#include "fqDynLib.h"

#include <dlfcn.h>

namespace fq::platform {

ModuleHandle LoadModule(const std::string& Path) {
  return ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* ModuleSymbol(ModuleHandle Module, const char* Name) {
  return Module ? ::dlsym(Module, Name) : nullptr;
}

void FreeModule(ModuleHandle Module) {
  if (Module) ::dlclose(Module);
}

ModuleHandle ExecutableModule() {
  static ModuleHandle Self = ::dlopen(nullptr, RTLD_NOW);
  return Self;
}

}  // namespace fq::platform
