// A fixture for plug-in host tests: an engine and plug-in host of the test's own, a temporary
// program folder with ModulesAPI/ holding copies of the test plug-in modules, each scripted by a
// TPluginScript, one signature record, and a journal in which the engine's scan events and the
// plug-ins' calls land in the order they happened.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestPluginHooks.h"
#include "avAPI.h"
#include "avKernel.h"

namespace fq::test {

// Events and plug-in calls in order, from any thread. Paths are written as file names.
class TJournal {
 public:
  void Add(std::string Line);
  std::vector<std::string> Lines() const;
  // Waits (bounded, generously) until Pred holds for the lines; false when it never did.
  bool WaitUntil(const std::function<bool(const std::vector<std::string>&)>& Pred) const;
  bool WaitForLine(const std::string& Line) const;

 private:
  mutable std::mutex Lock;
  mutable std::condition_variable Changed;
  std::vector<std::string> Entries;
};

// What one test plug-in module does. Every call into the module is journalled as
// "<Tag>:<call> [name]" before its hook runs.
struct TPluginScript {
  std::string Tag;   // the module's file name without extension
  std::string Path;  // where the module was copied
  std::optional<std::string> Name = "Test plug-in";
  std::optional<std::string> Autor = "FerroQuill tests";
  std::optional<std::string> Info = "Scripted by a test";
  std::int32_t Type = PlugTypeFileScan;
  std::function<void()> Init;
  std::function<void()> InitOnScan;
  std::function<std::int32_t(const std::string& Path)> ScanFile;  // none: answers 0
  std::string ScanDirTarget;                                      // ApiPlugGetScanDir
  std::string ScanFileTarget;                                     // ApiPlugGetScanFile
  std::function<void(const std::string& Path)> SendInfected;
  // The host functions as the module calls them, from its own code, found in InitApiPlug.
  const FqTestHostApi* Host = nullptr;
  TJournal* Journal = nullptr;
  // The texts last handed to the host, by call, in the plug-ins' code page.
  std::map<std::string, std::string> Handed;
};

inline constexpr const char* TestVirusName = "Test.Marker";
// A record that finds Bytes anywhere in a file (kind 1).
TVirusRecord PatternRecord(const std::string& VirName, const std::string& Bytes);
inline constexpr std::chrono::seconds ScanTimeout{60};

// Module variants built from TestPlugin.cpp.
enum class TVariant { Full, NoInfo, NoInit, RequiredOnly };

// An engine with the marker record, ".txt" in its filters, every event journalled and its
// plug-in stages installed; its OnScanStart handler resumes its current scanner, as the
// program's does. Modules are copied to Dir's ModulesAPI/.
class TScriptedKernel {
  // First: the engine's runs and the modules' hooks may reach the scripts until it is gone.
  std::deque<TPluginScript> Scripts;

 public:
  TScriptedKernel(const TempDir& Dir, TJournal& Journal);
  ~TScriptedKernel();

  // Copies a test module to ModulesAPI/<Relative> and scripts it; load with LoadPlugins.
  TPluginScript& AddPlugin(const std::string& Relative, TVariant Variant = TVariant::Full);
  void LoadPlugins() { Host.LoadApiModules(ModulesDir()); }
  // Loads the added modules one by one in the order they were added (a folder walk lists
  // them in the file system's order).
  void LoadInOrder();
  std::string ModulesDir() const { return Dir.MakeDir("ModulesAPI"); }

  // Starts a scanner of the engine as the program's scan button does (InitPlugins on) or as
  // the command line does (off); RunScanner waits for its thread to end.
  std::shared_ptr<TAvScanner> RunScanner(std::uint8_t ScanMode, const std::string& Target,
                                         bool InitPlugins = true);
  std::shared_ptr<TAvScanner> StartScanner(std::uint8_t ScanMode, const std::string& Target,
                                           bool InitPlugins = true);

  TAvEngine Engine;
  TPluginHost& Host;

 private:
  const TempDir& Dir;
  TJournal& Journal;
};

class TPluginHostTest : public ::testing::Test {
 protected:
  TPluginHostTest();

  TPluginScript& AddPlugin(const std::string& Relative, TVariant Variant = TVariant::Full) {
    return Kernel.AddPlugin(Relative, Variant);
  }
  // Copies an example plug-in (built in examples/) to ModulesAPI/<Relative>.
  std::string AddExample(const std::string& Name, const std::string& Relative);
  void LoadPlugins() { Kernel.LoadPlugins(); }
  void LoadInOrder() { Kernel.LoadInOrder(); }
  std::string ModulesDir() const { return Kernel.ModulesDir(); }

  // Writes a file below scan/; Infected files hold the signature's byte pattern.
  std::string CleanFile(const std::string& Relative) const;
  std::string InfectedFile(const std::string& Relative) const;
  // A mail whose base64 attachment is infected: only its decoded part holds the marker.
  std::string InfectedMail(const std::string& Relative) const;
  std::string ScanDir() const { return Dir.MakeDir("scan"); }

  std::shared_ptr<TAvScanner> RunScanner(std::uint8_t ScanMode, const std::string& Target,
                                         bool InitPlugins = true) {
    return Kernel.RunScanner(ScanMode, Target, InitPlugins);
  }
  std::shared_ptr<TAvScanner> StartScanner(std::uint8_t ScanMode, const std::string& Target,
                                           bool InitPlugins = true) {
    return Kernel.StartScanner(ScanMode, Target, InitPlugins);
  }
  std::vector<std::string> Lines() const { return Journal.Lines(); }

  TempDir Dir;
  TJournal Journal;
  TScriptedKernel Kernel{Dir, Journal};
  // The test's own engine and its host.
  TAvEngine& Engine = Kernel.Engine;
  TPluginHost& Host = Kernel.Host;
};

}  // namespace fq::test
