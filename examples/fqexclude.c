// fqexclude - a plug-in that keeps chosen files out of every scan.
//
// It reads shell patterns from "exclude.txt" beside its own module file, one per line; blank
// lines and lines starting with '#' are ignored, and spaces around a pattern are dropped. A
// pattern is matched against the file's full path with fnmatch(3) and no flags, so '*' also
// matches '/': "*/node_modules/*" excludes every file below any node_modules folder, and
// "*.log" every file ending in .log. A file that matches is passed over (answer 1104); any other
// file is scanned as usual (answer 0). A missing, empty or unreadable list excludes nothing.
//
// Offered files arrive on the scanning thread; the list is read once at load and only read
// afterwards, so no lock is needed.
//
// Build: cc -shared -fPIC -fvisibility=hidden -I<sdk> fqexclude.c -o fqexclude.so
#define _GNU_SOURCE /* dladdr */
#include <dlfcn.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fqplugin.h"

static char** Patterns;
static size_t PatternCount;
static TFqExitWaitForPlugin ExitWait;

FQ_PLUGIN_EXPORT const char* ApiPluginGetName(void) { return "Исключения"; }

FQ_PLUGIN_EXPORT const char* ApiPluginGetAutor(void) { return "FerroQuill"; }

FQ_PLUGIN_EXPORT const char* ApiPluginGetInfo(void) {
  return "Пропускает файлы, полные пути которых подходят под шаблоны из файла exclude.txt "
         "рядом с модулем (по одному шаблону в строке, '#' - комментарий).";
}

FQ_PLUGIN_EXPORT int32_t ApiPluginGetType(void) { return FQ_PLUG_TYPE_FILE_SCAN; }

/* The folder of this module, with its trailing '/', as a new string; null if unknown. */
static char* OwnFolder(void) {
  Dl_info Info;
  if (dladdr((void*)&ApiPluginGetType, &Info) == 0 || Info.dli_fname == NULL) return NULL;
  const char* Slash = strrchr(Info.dli_fname, '/');
  size_t Length = Slash ? (size_t)(Slash - Info.dli_fname) + 1 : 0;
  char* Folder = malloc(Length + 1);
  if (Folder == NULL) return NULL;
  memcpy(Folder, Info.dli_fname, Length);
  Folder[Length] = '\0';
  return Folder;
}

/* Cuts blanks and the line end off both sides, in place. */
static char* Trim(char* Line) {
  while (*Line == ' ' || *Line == '\t') ++Line;
  size_t Length = strlen(Line);
  while (Length > 0 && strchr(" \t\r\n", Line[Length - 1]) != NULL) Line[--Length] = '\0';
  return Line;
}

static void AddPattern(const char* Pattern) {
  char** Grown = realloc(Patterns, (PatternCount + 1) * sizeof *Patterns);
  if (Grown == NULL) return;
  Patterns = Grown;
  Patterns[PatternCount] = strdup(Pattern);
  if (Patterns[PatternCount] != NULL) ++PatternCount;
}

/* Lines of any length are read whole (getline), so a long or odd line is just a pattern that
 * matches nothing; a NUL byte ends a line's pattern early. */
static void ReadPatterns(const char* FileName) {
  FILE* List = fopen(FileName, "r");
  if (List == NULL) return;
  char* Line = NULL;
  size_t Capacity = 0;
  while (getline(&Line, &Capacity, List) != -1) {
    const char* Pattern = Trim(Line);
    if (*Pattern != '\0' && *Pattern != '#') AddPattern(Pattern);
  }
  free(Line);
  fclose(List);
}

FQ_PLUGIN_EXPORT void InitApiPlug(void* HostModule) {
  ExitWait = (TFqExitWaitForPlugin)dlsym(HostModule, "ExitWaitForPlugin");
  char* Folder = OwnFolder();
  if (Folder == NULL) return;
  char* FileName = malloc(strlen(Folder) + sizeof "exclude.txt");
  if (FileName != NULL) {
    strcpy(FileName, Folder);
    strcat(FileName, "exclude.txt");
    ReadPatterns(FileName);
    free(FileName);
  }
  free(Folder);
}

FQ_PLUGIN_EXPORT int32_t ApiPlugScanFile(const char* Path) {
  for (size_t I = 0; I < PatternCount; ++I) {
    if (fnmatch(Patterns[I], Path, 0) != 0) continue;
    /* 1104 makes the host wait for us; we have nothing to wait for, so end the wait before
     * answering (the host armed it before this call). */
    if (ExitWait) ExitWait();
    return FQ_PLUG_RESULT_WAIT_SKIP;
  }
  return 0;
}
