// Dynamic loading of plug-in modules and the executable's own exported symbols.
#pragma once

#include <string>

namespace fq::platform {

using ModuleHandle = void*;

// Loads a shared module (RTLD_NOW | RTLD_LOCAL); null when it cannot be loaded, and then, when
// Error is given, the reason in it. Only a regular file is loaded: opening a FIFO would block.
ModuleHandle LoadModule(const std::string& Path, std::string* Error = nullptr);
// Looks up an exported symbol; null when the module lacks it.
void* ModuleSymbol(ModuleHandle Module, const char* Name);
// Releases a module that was loaded but never called.
void FreeModule(ModuleHandle Module);
// The running executable itself, through which modules find the host's exports by name.
ModuleHandle ExecutableModule();

}  // namespace fq::platform
