/*
 * fqexample_extlog - a plug-in that widens the scan filter and writes to the report.
 *
 * At load it adds the script extensions below to the scan filter, so folder scans check such
 * files too. At the start of every scan (type 1002) and for every detection it writes a report
 * line. It shows the two things every plug-in does: export the five required entry points, and
 * look up the host functions it needs on the module handle InitApiPlug receives.
 *
 * Build on Linux:
 *   cc -shared -fPIC -fvisibility=hidden -I<sdk> fqexample_extlog.c -o fqexample_extlog.so
 * Build for Windows (texts in this source are then Windows-1251 at run time, see below):
 *   x86_64-w64-mingw32-gcc -shared -I<sdk> fqexample_extlog.c -o fqexample_extlog.dll
 */
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <stdio.h>

#include "fqplugin.h"

/* Entries are compared with a file's extension, lower-cased, dot included. */
static const char* const ScriptExtensions[] = {".js", ".vbs", ".ps1"};

/* Host functions, found in InitApiPlug; null if the host lacks one. */
static TFqApiOnAddToLogString AddToLogString;

FQ_PLUGIN_EXPORT const char* ApiPluginGetName(void) { return "Пример: расширения и отчёт"; }

FQ_PLUGIN_EXPORT const char* ApiPluginGetAutor(void) { return "FerroQuill"; }

/* The host reads this text whenever it lists the modules: it must stay valid, so static. */
FQ_PLUGIN_EXPORT const char* ApiPluginGetInfo(void) {
  return "Добавляет в фильтр сканирования расширения сценариев (.js, .vbs, .ps1) и пишет "
         "строки отчёта в начале сканирования и при каждом заражении.";
}

FQ_PLUGIN_EXPORT int32_t ApiPluginGetType(void) { return FQ_PLUG_TYPE_SCAN_INIT; }

FQ_PLUGIN_EXPORT void InitApiPlug(void* HostModule) {
  TFqApiAddToExtList AddToExtList =
      (TFqApiAddToExtList)FQ_HOST_FUNCTION(HostModule, "ApiAddToExtList");
  AddToLogString = (TFqApiOnAddToLogString)FQ_HOST_FUNCTION(HostModule, "ApiOnAddToLogString");
  if (AddToExtList == NULL) return;
  for (size_t I = 0; I < sizeof ScriptExtensions / sizeof ScriptExtensions[0]; ++I)
    AddToExtList(ScriptExtensions[I]);
}

/* Called on the scanner thread before the first file of a scan the user or a plug-in started. */
FQ_PLUGIN_EXPORT void APIPlugInitOnScan(void) {
  if (AddToLogString) AddToLogString("Пример: проверяются также файлы .js, .vbs, .ps1");
}

/* Called on the scanning thread after each detection. Path is valid during this call only;
 * the host copies the line we pass, so a local buffer is enough. */
FQ_PLUGIN_EXPORT void ApiPlugSendInfected(const char* Path) {
  char Line[4200];
  if (AddToLogString == NULL) return;
  snprintf(Line, sizeof Line, "Пример: модулю сообщено о заражении %s", Path);
  AddToLogString(Line);
}
