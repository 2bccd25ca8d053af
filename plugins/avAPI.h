// The plug-in host: the registry of loaded plug-in modules and their loader, the three plug-in
// stages of a scan, and the wait for a plug-in. The eleven host functions that plug-ins call
// are exported by name (avAPIExports.cpp); the rules plug-in authors rely on are in fqplugin.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "fqDynLib.h"
#include "fqPluginText.h"
#include "fqplugin.h"

namespace fq {

inline constexpr std::int32_t PlugTypeFileScan = FQ_PLUG_TYPE_FILE_SCAN;
inline constexpr std::int32_t PlugTypeScanInit = FQ_PLUG_TYPE_SCAN_INIT;
inline constexpr std::int32_t PlugTypeFileScanAlt = FQ_PLUG_TYPE_FILE_SCAN_ALT;

inline constexpr std::int32_t PlugResultScanDir = FQ_PLUG_RESULT_SCAN_DIR;
inline constexpr std::int32_t PlugResultScanFile = FQ_PLUG_RESULT_SCAN_FILE;
inline constexpr std::int32_t PlugResultWait = FQ_PLUG_RESULT_WAIT;
inline constexpr std::int32_t PlugResultWaitSkip = FQ_PLUG_RESULT_WAIT_SKIP;

// Longest text kept of a plug-in's name and author, in bytes.
inline constexpr std::size_t PluginTextCapacity = 255;

// One registered module; immutable once it has joined the list.
struct TApiPlugin {
  std::string FileName;        // full path of the module, as the walk found it
  std::string Name;            // at most 255 bytes
  std::string Autor;           // at most 255 bytes
  const char* Info = nullptr;  // the module's own text, read at every use; null reads as ""
  std::int32_t PlugType = 0;
  platform::ModuleHandle Handle = nullptr;
  TFqAPIPlugInitOnScan PlugInitOnScan = nullptr;
  void* PlugMessage = nullptr;  // looked up, never called
  void* PlugScanDir = nullptr;  // looked up, never called
  TFqApiPlugScanFile PlugScanFile = nullptr;
  TFqApiPlugGetScanFile PlugGetScanFile = nullptr;
  TFqApiPlugGetScanDir PlugGetScanDir = nullptr;
  TFqApiPlugSendInfected PlugSendInfected = nullptr;
};

// The plug-ins in load order. Records are appended during start-up and never removed or
// changed, so a reference handed out stays valid for the whole run. A plug-in may start threads
// from InitApiPlug that scan while later modules still load, hence the lock.
class TApiPlugins {
 public:
  void Add(TApiPlugin Plugin);
  std::size_t Count() const;
  // Index from 0 to Count() - 1.
  const TApiPlugin& At(std::size_t Index) const;
  // Forgets every record (the modules stay loaded); for tests only.
  void Clear();

 private:
  mutable std::mutex Lock;
  std::deque<TApiPlugin> Records;  // appending keeps references to earlier records valid
};
extern TApiPlugins ApiPlugins;

// Walks Dir (ending with the separator) at any depth in listing order and loads every file
// whose extension, ASCII-lower-cased, is the module extension (".so", ".dll"). Raises nothing for a
// module; the walk's own errors reach the caller.
void FindApiModules(const std::string& Dir);
// Loads one module and registers it when it is a plug-in; absorbs every failure of the module.
void LoadApiModule(const std::string& FileName);

// A text from a plug-in copied into a host string (UTF-8); null reads as empty.
inline std::string PluginText(const char* Text) { return platform::TextFromPlugin(Text); }

// The name or author text as kept: at most 255 bytes, never cut inside a UTF-8 character.
std::string CutPluginText(const char* Text);

// Makes the engine call the plug-ins: the offer pass, the detection notice, the start-of-scan
// call (avScanner.h, SetPluginStages).
void InstallPluginStages();

// True while the host waits for a plug-in's ExitWaitForPlugin (armed before each file offer).
extern std::atomic<bool> WaitingForPlugin;
// Returns once WaitingForPlugin is false or the calling thread's scanner is asked to stop,
// testing at least every 100 ms.
void WaitForPlugin();
// Clears WaitingForPlugin and wakes a wait in progress.
void EndPluginWait();

// Runs Scan as a scan nested on the calling thread, unless FQ_MAX_NESTED_SCANS nested scans
// already run there; then it does nothing.
void RunNestedScan(const std::function<void()>& Scan);

// The verdict on one file for a plug-in: the UTF-8 name of the first matching record, or
// "NONE". No offer pass, no detection notice, no event except OnReadError.
std::string ScanFileForPlugin(const std::string& Path);

}  // namespace fq
