// The kernel facade: everything the desktop program and fqscan use to set up and drive the
// default engine and its plug-in host. The engine's half (the scanner thread, the database, the
// events) is avEngine.h; the plug-in host's half is declared here, each a thin call on
// DefaultPluginHost() (avAPI.h).
//
// Start-up order: CreateExtLists, SetScanEvents, LoadDataBase, (a start-up scanner),
// CreateApiPlugins, LoadApiModules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avEngine.h"

namespace fq {

// Makes the engine call the plug-ins in every scan (the offer pass, the detection notice, the
// start-of-scan call).
void CreateApiPlugins();
// Loads the plug-in folder (ending with '/'); every error is swallowed.
void LoadApiModules(const std::string& Dir);

std::int32_t PluginLastIndex();
std::string PluginNameAt(std::int32_t Index);
std::string PluginPathAt(std::int32_t Index);
std::string PluginAutorAt(std::int32_t Index);
std::string PluginInfoAt(std::int32_t Index);
std::int32_t PluginTypeAt(std::int32_t Index);

// A module file under the plug-in folder that did not become a plug-in, and why, in Russian as
// the report says it: the system refused to load it (its own message follows in parentheses), a
// missing entry point, or a failure inside the module while it was set up.
struct TModuleFailure {
  std::string FileName;
  std::string Reason;
};
// Every such module of LoadApiModules, in walk order.
std::vector<TModuleFailure> FailedModules();

}  // namespace fq
