/* A test plug-in that keeps a scan running until it is stopped: it lets the first five files
 * below a folder named "big" through, then answers "wait" (1103) for every further one there and
 * never ends the wait. Only a stop ends such a wait, so a test can press Stop at its leisure.
 * Files anywhere else are let through. It calls ExitWaitForPlugin once at start-up, which is how
 * a plug-in says that its waits are to be kept. The desktop tests of both faces load it. */
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <string.h>

#include "fqplugin.h"

static int Offered;

FQ_PLUGIN_EXPORT const char* ApiPluginGetName(void) { return "Hold"; }
FQ_PLUGIN_EXPORT const char* ApiPluginGetAutor(void) { return "FerroQuill tests"; }
FQ_PLUGIN_EXPORT const char* ApiPluginGetInfo(void) { return "Holds a scan until it is stopped"; }
FQ_PLUGIN_EXPORT int32_t ApiPluginGetType(void) { return FQ_PLUG_TYPE_FILE_SCAN; }
FQ_PLUGIN_EXPORT void InitApiPlug(void* HostModule) {
  TFqExitWaitForPlugin ExitWait =
      (TFqExitWaitForPlugin)FQ_HOST_FUNCTION(HostModule, "ExitWaitForPlugin");
  if (ExitWait != NULL) ExitWait();
}

FQ_PLUGIN_EXPORT int32_t ApiPlugScanFile(const char* Path) {
  if (strstr(Path, "/big/") == NULL && strstr(Path, "\\big\\") == NULL) return 0;
  return ++Offered <= 5 ? 0 : FQ_PLUG_RESULT_WAIT;
}
