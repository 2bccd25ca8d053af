// Plug-in DLLs through LoadLibraryExW and GetProcAddress; the host functions are exports of the
// executable itself (by name and ordinal, fqhost.def).
#include "fqDynLib.h"

#include <windows.h>

#include "fqOpenPath.h"
#include "fqWide.h"

#undef FreeModule  // <windows.h> names FreeLibrary so; ours is fq::platform::FreeModule

namespace fq::platform {

ModuleHandle LoadModule(const std::string& Path, std::string* Error) {
  const DWORD Attributes = AttributesOf(Path);
  DWORD Code = Attributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : 0;
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (Error) *Error = "not a regular file";
    return nullptr;
  }
  HMODULE Module = nullptr;
  if (Code == 0) {
    // Its own dependencies are looked for beside the module first; a module that cannot be
    // loaded fails quietly instead of showing a box.
    const UINT Old = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    Module = ::LoadLibraryExW(WidePath(Path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!Module) Code = ::GetLastError();
    ::SetErrorMode(Old);
  }
  if (!Module && Error) *Error = ErrorText(Code);
  return Module;
}

void* ModuleSymbol(ModuleHandle Module, const char* Name) {
  return Module ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(Module), Name))
                : nullptr;
}

void FreeModule(ModuleHandle Module) {
  if (Module) ::FreeLibrary(static_cast<HMODULE>(Module));
}

ModuleHandle ExecutableModule() { return ::GetModuleHandleW(nullptr); }

}  // namespace fq::platform
