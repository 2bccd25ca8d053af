// fqexclude - a plug-in that keeps chosen files out of every scan.
//
// It reads shell patterns from "exclude.txt" beside its own module file, one per line; blank
// lines and lines starting with '#' are ignored, and spaces around a pattern are dropped. A
// pattern is matched against the file's full path with fnmatch(3) and no flags (on Windows
// with '*' and '?' only, without regard to ASCII case, '/' standing for '\\'), so '*' also
// matches the separator: "*/node_modules/*" excludes every file below any node_modules folder,
// and "*.log" every file ending in .log. A file that matches is passed over
// (answer 1104); any other file is scanned as usual (answer 0). A missing, empty or unreadable list
// excludes nothing.
//
// Offered files arrive on the scanning thread; the list is read once at load and only read
// afterwards, so no lock is needed.
//
// Build on Linux: cc -shared -fPIC -fvisibility=hidden -I<sdk> fqexclude.c -o fqexclude.so
// Build for Windows: x86_64-w64-mingw32-gcc -shared -I<sdk> fqexclude.c -o fqexclude.dll
#ifdef _WIN32
#include <shlwapi.h>
#include <windows.h>
#else
#define _GNU_SOURCE /* dladdr */
#include <dlfcn.h>
#include <fnmatch.h>
#endif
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

#ifdef _WIN32
#define SEPARATOR '\\'
/* Folds ASCII case and takes '/' for the separator, as Windows reads names. */
static int Fold(int Ch) { return Ch == '/' ? '\\' : Ch >= 'A' && Ch <= 'Z' ? Ch - 'A' + 'a' : Ch; }

/* '*' (any run of characters, the separator included) and '?' (one character), without regard
 * to ASCII case and with '/' standing for '\\'. Each '*' is taken back at most once per text
 * position, so a pattern of many stars stays quick. */
static int Matches(const char* Pattern, const char* Path) {
  const char *Star = NULL, *Resume = NULL;
  while (*Path) {
    if (*Pattern == '*') {
      Star = ++Pattern;
      Resume = Path;
    } else if (*Pattern == '?' || Fold((unsigned char)*Pattern) == Fold((unsigned char)*Path)) {
      ++Pattern;
      ++Path;
    } else if (Star) {
      Pattern = Star;
      Path = ++Resume;
    } else {
      return 0;
    }
  }
  while (*Pattern == '*') ++Pattern;
  return *Pattern == '\0';
}

/* The full path of this module file, in the ANSI code page; null if unknown. */
static const char* OwnPath(void) {
  static char Path[MAX_PATH];
  HMODULE Self;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          (LPCSTR)(void*)&ApiPluginGetType, &Self))
    return NULL;
  DWORD Length = GetModuleFileNameA(Self, Path, sizeof Path);
  return Length > 0 && Length < sizeof Path ? Path : NULL;
}
#else
#define SEPARATOR '/'
static int Matches(const char* Pattern, const char* Path) { return fnmatch(Pattern, Path, 0) == 0; }

static const char* OwnPath(void) {
  Dl_info Info;
  if (dladdr((void*)&ApiPluginGetType, &Info) == 0) return NULL;
  return Info.dli_fname;
}
#endif

/* The folder of this module, with its trailing separator, as a new string; null if unknown. */
static char* OwnFolder(void) {
  const char* Path = OwnPath();
  if (Path == NULL) return NULL;
  const char* Slash = strrchr(Path, SEPARATOR);
  size_t Length = Slash ? (size_t)(Slash - Path) + 1 : 0;
  char* Folder = malloc(Length + 1);
  if (Folder == NULL) return NULL;
  memcpy(Folder, Path, Length);
  Folder[Length] = '\0';
  return Folder;
}

/* One line of any length without its end, as a new string; null at the end of the file. */
static char* ReadLine(FILE* In) {
  size_t Length = 0, Capacity = 128;
  char* Line = malloc(Capacity);
  int Ch;
  while (Line != NULL && (Ch = fgetc(In)) != EOF && Ch != '\n') {
    if (Length + 1 == Capacity) {
      char* Grown = realloc(Line, Capacity *= 2);
      if (Grown == NULL) free(Line);
      Line = Grown;
      if (Line == NULL) break;
    }
    Line[Length++] = (char)Ch;
  }
  if (Line == NULL || (Ch == EOF && Length == 0)) {
    free(Line);
    return NULL;
  }
  Line[Length] = '\0';
  return Line;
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

/* Lines of any length are read whole, so a long or odd line is just a pattern that matches
 * nothing; a NUL byte ends a line's pattern early. */
static void ReadPatterns(const char* FileName) {
  FILE* List = fopen(FileName, "r");
  if (List == NULL) return;
  for (char* Line; (Line = ReadLine(List)) != NULL; free(Line)) {
    const char* Pattern = Trim(Line);
    if (*Pattern != '\0' && *Pattern != '#') AddPattern(Pattern);
  }
  fclose(List);
}

FQ_PLUGIN_EXPORT void InitApiPlug(void* HostModule) {
  ExitWait = (TFqExitWaitForPlugin)FQ_HOST_FUNCTION(HostModule, "ExitWaitForPlugin");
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
    if (!Matches(Patterns[I], Path)) continue;
    /* 1104 makes the host wait for us; we have nothing to wait for, so end the wait before
     * answering (the host armed it before this call). */
    if (ExitWait) ExitWait();
    return FQ_PLUG_RESULT_WAIT_SKIP;
  }
  return 0;
}
