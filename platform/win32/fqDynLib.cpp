// Plug-in DLLs through LoadLibraryExW and GetProcAddress; the host functions are exports of the
// executable itself (by name and ordinal, fqhost.def).
#include "fqDynLib.h"

#include <windows.h>

#include "fqOpenPath.h"
#include "fqWide.h"

#undef FreeModule  // <windows.h> names FreeLibrary so; ours is fq::platform::FreeModule

namespace fq::platform {

ModuleHandle LoadModule(const std::string& Path, ModuleLoadError* Error) {
  using TKind = ModuleLoadError::TKind;
  auto Fail = [Error](TKind Kind, DWORD Code) -> ModuleHandle {
    if (Error) *Error = ModuleLoadError{Kind, Code != 0 ? ErrorText(Code) : ""};
    return nullptr;
  };
  const DWORD Attributes = AttributesOf(Path);
  if (Attributes == INVALID_FILE_ATTRIBUTES) return Fail(TKind::Unreachable, ::GetLastError());
  if (Attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(TKind::NotRegularFile, 0);
  // Its own dependencies are looked for beside the module first; a module that cannot be
  // loaded fails quietly instead of showing a box.
  const UINT Old = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE Module = ::LoadLibraryExW(WidePath(Path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD Code = Module ? 0 : ::GetLastError();
  ::SetErrorMode(Old);
  return Module ? Module : Fail(TKind::Refused, Code);
}

void* ModuleSymbol(ModuleHandle Module, const char* Name) {
  return Module ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(Module), Name))
                : nullptr;
}

void FreeModule(ModuleHandle Module) {
  if (Module) ::FreeLibrary(static_cast<HMODULE>(Module));
}

const void* ModuleImage(const void* Address) {
  HMODULE Module = nullptr;
  const DWORD Flags =
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  return ::GetModuleHandleExW(Flags, static_cast<LPCWSTR>(Address), &Module) ? Module : nullptr;
}

ModuleHandle ExecutableModule() { return ::GetModuleHandleW(nullptr); }

}  // namespace fq::platform
