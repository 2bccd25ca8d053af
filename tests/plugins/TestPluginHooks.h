// The seam between the scriptable test plug-in (TestPlugin.cpp, built as several modules) and
// the tests: before the host loads a module, a test opens the same file itself and hands it
// these hooks through the exported FqTestSetHooks. Each entry point of the module calls its
// hook; the host functions it hands out are called from its own code, through those it found
// with dlsym in InitApiPlug.
#pragma once

#include <cstdint>

#include "fqplugin.h"

struct FqTestHooks {
  void* Context;
  const char* (*Name)(void* Context);
  const char* (*Autor)(void* Context);
  const char* (*Info)(void* Context);
  std::int32_t (*Type)(void* Context);
  void (*Init)(void* Context);
  void (*InitOnScan)(void* Context);
  std::int32_t (*ScanFile)(void* Context, const char* Path);
  const char* (*GetScanDir)(void* Context);
  const char* (*GetScanFile)(void* Context);
  void (*SendInfected)(void* Context, const char* Path);
};

struct FqTestHostApi {
  TFqApiOnVirFound OnVirFound;
  TFqApiOnAddToLogString OnAddToLogString;
  TFqApiAddToExtList AddToExtList;
  TFqApiScanFile ScanFile;
  TFqApiScanDir ScanDir;
  TFqApiOnScanStart OnScanStart;
  TFqApiScanFileInPlugin ScanFileInPlugin;
  TFqExitWaitForPlugin ExitWaitForPlugin;
  TFqApiScanDirInThread ScanDirInThread;
  TFqApiScanFileInThread ScanFileInThread;
  TFqApiOnReadError OnReadError;
};

extern "C" {
typedef void (*TFqTestSetHooks)(const FqTestHooks* Hooks);
typedef const FqTestHostApi* (*TFqTestHost)(void);
}
