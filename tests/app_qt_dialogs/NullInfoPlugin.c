/* A plug-in that registers with a name and an author but gives no description. */
#include <stddef.h>

#include "fqplugin.h"

FQ_PLUGIN_EXPORT const char* ApiPluginGetName(void) { return "Test"; }
FQ_PLUGIN_EXPORT const char* ApiPluginGetAutor(void) { return "Отдел проверки"; }
FQ_PLUGIN_EXPORT const char* ApiPluginGetInfo(void) { return NULL; }
FQ_PLUGIN_EXPORT int32_t ApiPluginGetType(void) { return FQ_PLUG_TYPE_SCAN_INIT; }
FQ_PLUGIN_EXPORT void InitApiPlug(void* HostModule) { (void)HostModule; }
