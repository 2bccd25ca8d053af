#include "fqDynLib.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace fq::platform {

ModuleHandle LoadModule(const std::string& Path, std::string* Error) {
  auto Fail = [Error](const char* Reason) -> ModuleHandle {
    if (Error) *Error = Reason ? Reason : "cannot be loaded";
    return nullptr;
  };
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0) return Fail(std::strerror(errno));
  if (!S_ISREG(St.st_mode)) return Fail("not a regular file");
  ModuleHandle Module = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return Module ? Module : Fail(::dlerror());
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
