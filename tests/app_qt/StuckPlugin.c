/* A test plug-in that stands for a read that hangs: offered a file below a folder named
 * "stuck", it creates the file "entered" in that folder and returns only once a file "release"
 * appears there (or after a minute), whatever the scan's stop request says. Files anywhere
 * else are let through. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "fqplugin.h"

FQ_PLUGIN_EXPORT const char* ApiPluginGetName(void) { return "Stuck"; }
FQ_PLUGIN_EXPORT const char* ApiPluginGetAutor(void) { return "FerroQuill tests"; }
FQ_PLUGIN_EXPORT const char* ApiPluginGetInfo(void) { return "Hangs until released"; }
FQ_PLUGIN_EXPORT int32_t ApiPluginGetType(void) { return FQ_PLUG_TYPE_FILE_SCAN; }
FQ_PLUGIN_EXPORT void InitApiPlug(void* HostModule) { (void)HostModule; }

FQ_PLUGIN_EXPORT int32_t ApiPlugScanFile(const char* Path) {
  const char* Folder = strstr(Path, "/stuck/");
  if (Folder == NULL) return 0;
  const int Length = (int)(Folder - Path) + 7;
  char Entered[4200], Release[4200];
  snprintf(Entered, sizeof Entered, "%.*sentered", Length, Path);
  snprintf(Release, sizeof Release, "%.*srelease", Length, Path);
  FILE* Mark = fopen(Entered, "w");
  if (Mark) fclose(Mark);
  for (int Tick = 0; Tick < 6000 && access(Release, F_OK) != 0; ++Tick) usleep(10000);
  return 0;
}
