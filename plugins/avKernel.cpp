// The plug-in host's half of the kernel facade, over the default engine's host.
#include "avKernel.h"

#include "avAPI.h"

namespace fq {
namespace {

// Attached before main: the program may run a start-up scanner before CreateApiPlugins, and its
// run must count as busy like every other, so that a plug-in's scan request waits for it. Every
// program that loads plug-ins calls into this unit, so the linker always keeps it.
[[maybe_unused]] const bool DefaultHostAttached = (DefaultPluginHost(), true);

}  // namespace

void CreateApiPlugins() { DefaultPluginHost().InstallPluginStages(); }

void LoadApiModules(const std::string& Dir) { DefaultPluginHost().LoadApiModules(Dir); }

std::int32_t PluginLastIndex() { return DefaultPluginHost().PluginLastIndex(); }

std::string PluginNameAt(std::int32_t Index) { return DefaultPluginHost().PluginNameAt(Index); }

std::string PluginPathAt(std::int32_t Index) { return DefaultPluginHost().PluginPathAt(Index); }

std::string PluginAutorAt(std::int32_t Index) { return DefaultPluginHost().PluginAutorAt(Index); }

std::string PluginInfoAt(std::int32_t Index) { return DefaultPluginHost().PluginInfoAt(Index); }

std::int32_t PluginTypeAt(std::int32_t Index) { return DefaultPluginHost().PluginTypeAt(Index); }

std::vector<TModuleFailure> FailedModules() { return DefaultPluginHost().Plugins().Failures(); }

}  // namespace fq
