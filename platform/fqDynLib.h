// Dynamic loading of plug-in modules and the executable's own exported symbols.
#pragma once

#include <string>
#include <string_view>

namespace fq::platform {

using ModuleHandle = void*;

// The extension of a plug-in module file, in lower case.
#ifdef _WIN32
inline constexpr std::string_view ModuleExtension = ".dll";
#else
inline constexpr std::string_view ModuleExtension = ".so";
#endif

// Why a module was not loaded: what the layer above words for the user, and the system's own
// message, if any, as the detail.
struct ModuleLoadError {
  enum class TKind {
    Unreachable,     // the file cannot be looked at (missing, no access, ...)
    NotRegularFile,  // a folder, a FIFO, a device, ...
    Refused,         // the system's loader refused it (no module, a missing library, ...)
  };
  TKind Kind = TKind::Refused;
  std::string Detail;  // strerror, dlerror or the Windows message; may be empty
};

// Loads a shared module (RTLD_NOW | RTLD_LOCAL, or LoadLibraryExW); null when it cannot be
// loaded, and then, when Error is given, why. Only a regular file is loaded: opening a FIFO
// would block.
ModuleHandle LoadModule(const std::string& Path, ModuleLoadError* Error = nullptr);
// Looks up an exported symbol; null when the module lacks it.
void* ModuleSymbol(ModuleHandle Module, const char* Name);
// Releases a module that was loaded but never called.
void FreeModule(ModuleHandle Module);
// The module (the executable or a loaded library) that holds the code at Address, as a value
// that is the same for every address inside one module and differs between modules; null when
// no module holds it.
const void* ModuleImage(const void* Address);
// The running executable itself, through which modules find the host's exports by name (and
// on Windows by ordinal).
ModuleHandle ExecutableModule();

}  // namespace fq::platform
