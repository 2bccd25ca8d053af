/* A test plug-in that asks for one more folder scan while the first scan runs: at the start of
 * the first scan it calls ApiScanDir with the folder named in FQ_TEST_QUEUED_DIR. The host
 * keeps the request and starts it when the running scan has completed, so fqscan's run must
 * include it. Later scans (the queued one included) ask for nothing. */
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <stdlib.h>

#include "fqplugin.h"

static TFqApiScanDir ScanDir;
static int Asked;

FQ_PLUGIN_EXPORT const char* ApiPluginGetName(void) { return "Queue"; }
FQ_PLUGIN_EXPORT const char* ApiPluginGetAutor(void) { return "FerroQuill tests"; }
FQ_PLUGIN_EXPORT const char* ApiPluginGetInfo(void) { return "Queues one folder scan"; }
FQ_PLUGIN_EXPORT int32_t ApiPluginGetType(void) { return FQ_PLUG_TYPE_SCAN_INIT; }

FQ_PLUGIN_EXPORT void InitApiPlug(void* HostModule) {
  ScanDir = (TFqApiScanDir)FQ_HOST_FUNCTION(HostModule, "ApiScanDir");
}

FQ_PLUGIN_EXPORT void APIPlugInitOnScan(void) {
  const char* Folder = getenv("FQ_TEST_QUEUED_DIR");
  if (Asked || ScanDir == NULL || Folder == NULL) return;
  Asked = 1;
  ScanDir(Folder);
}
