/*
 * Wraps the dynamic loader: the handle LoadModule returns serves ModuleSymbol and goes back
 * through FreeModule, and both accept a null one.
 */
#include "fqDynLib.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace fq::platform {

ModuleHandle LoadModule(const std::string& Path, ModuleLoadError* Error) {
  using TKind = ModuleLoadError::TKind;
  auto Fail = [Error](TKind Kind, const char* Detail) -> ModuleHandle {
    if (Error) *Error = ModuleLoadError{Kind, Detail ? Detail : ""};
    return nullptr;
  };
  struct stat St {};
  // Looked at before dlopen, so a missing path and a folder each get their own kind.
  if (::stat(Path.c_str(), &St) != 0) return Fail(TKind::Unreachable, std::strerror(errno));
  if (!S_ISREG(St.st_mode)) return Fail(TKind::NotRegularFile, nullptr);
  // RTLD_NOW binds every function now: an unresolved one fails here, not at its first call.
  ModuleHandle Module = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return Module ? Module : Fail(TKind::Refused, ::dlerror());
}

void* ModuleSymbol(ModuleHandle Module, const char* Name) {
  return Module ? ::dlsym(Module, Name) : nullptr;
}

void FreeModule(ModuleHandle Module) {
  if (Module) ::dlclose(Module);
}

const void* ModuleImage(const void* Address) {
  Dl_info Info{};
  return ::dladdr(Address, &Info) != 0 ? Info.dli_fbase : nullptr;
}

ModuleHandle ExecutableModule() {
  // Opened at the first call and kept for the life of the process.
  static ModuleHandle Self = ::dlopen(nullptr, RTLD_NOW);
  return Self;
}

}  // namespace fq::platform
