/*
 * fqplugin.h - writing a FerroQuill plug-in module.
 *
 * A plug-in is a shared module (".so" on Linux, ".dll" on Windows, the extension compared
 * without ASCII case) anywhere below the folder ModulesAPI beside the program. At start-up the
 * program loads every such module, depth first in listing order (RTLD_NOW | RTLD_LOCAL on
 * Linux, LoadLibraryExW on Windows), and registers those that
 * export the required entry points below. The order of registration is the order in which
 * plug-ins are called during a scan. A registered module is never unloaded.
 *
 * This header is plain C and compiles as C and C++. It declares the type of every entry point
 * a plug-in exports and of every host function it may call; the names to export and to look up
 * are the names of the types without the "TFq" prefix.
 *
 * ENTRY POINTS (exported by the plug-in with FQ_PLUGIN_EXPORT)
 *
 *   required (a module lacking any of them is not registered and none of its code is called):
 *     ApiPluginGetName, ApiPluginGetAutor, ApiPluginGetInfo, ApiPluginGetType, InitApiPlug
 *   optional (a stage that needs a missing one passes the plug-in over, see "Stages"):
 *     APIPlugInitOnScan, ApiPlugScanFile, ApiPlugGetScanDir, ApiPlugGetScanFile,
 *     ApiPlugSendInfected
 *   ApiPlugMessage and ApiPlugScanDir are looked up but never called.
 *
 * At load the host calls, in this order: ApiPluginGetName, ApiPluginGetAutor, ApiPluginGetInfo,
 * ApiPluginGetType, then InitApiPlug with the host module: the program's own module (a
 * dlopen(NULL) handle on Linux, the executable's HMODULE on Windows). Look up the host functions
 * on that handle with FQ_HOST_FUNCTION (dlsym or GetProcAddress), e.g.
 *
 *     TFqApiOnVirFound OnVirFound = (TFqApiOnVirFound)FQ_HOST_FUNCTION(Host, "ApiOnVirFound");
 *
 * On Windows the program exports them by name and with these ordinals, so
 * GetProcAddress(Host, MAKEINTRESOURCEA(n)) finds them too:
 *   1 ApiOnVirFound        2 ApiOnAddToLogString  3 ApiAddToExtList      4 ApiScanFile
 *   5 ApiScanDir           6 ApiOnScanStart       7 ApiScanFileInPlugin  8 ExitWaitForPlugin
 *   9 ApiScanDirInThread  10 ApiScanFileInThread 11 ApiOnReadError
 *
 * CALLING CONVENTION
 *   Every entry point and host function is a plain C function with the platform's default
 *   calling convention: the System V AMD64 convention on Linux, the Microsoft x64 convention
 *   on Windows (x86-64 only; 32-bit modules cannot load into the 64-bit program).
 *
 * Host functions may be called from InitApiPlug onwards.
 *
 * STAGES (during a scan, on the thread that runs it)
 *
 *   start of a scan  - APIPlugInitOnScan of every type-1002 plug-in, for scans started by the
 *                      program's scan button, ApiScanFile or ApiScanDir, and for every PATH
 *                      fqscan scans; never for the desktop program's scan of its command-line
 *                      argument. An error raised in it ends that scan: the desktop program
 *                      stays in its scanning state until Stop, fqscan reports the scan as
 *                      failed and exits with status 2.
 *   each file        - the offer pass: ApiPlugScanFile(path) of every type 1001/1003 plug-in
 *                      in registration order; its answer:
 *                        1101 scan the folder ApiPlugGetScanDir names, then go on
 *                        1102 scan the file ApiPlugGetScanFile names, then go on
 *                        1103 wait for the plug-in (see "Waits"), then go on
 *                        1104 as 1103; and if it is the LAST answer of the pass, the file is
 *                             passed over: no verdict, no event
 *                        other: nothing
 *                      Only the last answer decides: a later plug-in's answer replaces an
 *                      earlier 1104. A type 1001/1003 plug-in without ApiPlugScanFile is passed
 *                      over, and so is the nested scan of a 1101/1102 without its Get function
 *                      (the answer still counts). An error raised in the call ends the pass for
 *                      this file; the file is then scanned as usual.
 *   each detection   - ApiPlugSendInfected(path) of every plug-in, whatever its type. A plug-in
 *                      without it is passed over; an error raised in it ends the notice.
 *
 *   After the user stops a scan the host makes no further call into plug-ins for that scan:
 *   once stopped during ApiPlugScanFile, an answer 1101/1102 is not followed by
 *   ApiPlugGetScanDir/ApiPlugGetScanFile.
 *
 * NESTING AND OTHER BOUNDS ON THE WORK A PLUG-IN CAUSES
 *   Scans asked for through 1101/1102 and through ApiScanFileInThread/ApiScanDirInThread from
 *   inside a host call nest on the scanning thread, at most FQ_MAX_NESTED_SCANS levels deep.
 *   A deeper request is ignored (the function returns at once) and the file goes on as usual,
 *   so a plug-in that names the offered file itself again cannot recurse without end.
 *   Below one outermost request - a 1101/1102 answer or an *InThread call made while no
 *   nested scan runs on that thread - once the nested scans have scanned
 *   FQ_MAX_NESTED_FILE_SCANS files, every further nested request below it is ignored the same
 *   way (a folder walk already under way finishes), and one report line says so. So a plug-in that asks for several scans
 *   per offered file causes work in proportion to the files scanned, never exponential work.
 *   ApiScanFile/ApiScanDir/ApiOnScanStart: at most FQ_MAX_QUEUED_SCANS requests are taken
 *   while scans keep following one another; further requests are ignored, with one report
 *   line, until no scan runs and none waits. A plug-in that asks for a new scan from every
 *   scan cannot keep the program scanning for ever.
 *
 * TEXTS
 *   Every text crossing the boundary is zero-terminated: UTF-8 on Linux, Windows-1251 on
 *   Windows. A path that Windows-1251 cannot hold reaches you in its short (8.3) form where
 *   the volume has one; where it has none, the host skips its calls to plug-ins for that file
 *   and writes a report line saying why. A text the host passes to you is
 *   valid for the duration of that call only; copy what you keep. A text you return (name,
 *   author, the 1101/1102 targets) is copied by the host before your next call, except the
 *   description from ApiPluginGetInfo, which the host reads whenever it shows the module list:
 *   keep it valid while the module is loaded (a static string). A null name or author makes the
 *   module not register; a null description reads as empty. Names and authors are cut to
 *   255 bytes (never inside a character). A null text passed to a host function reads as empty,
 *   except where that function says otherwise.
 *   The virus name ApiScanFileInPlugin hands out is owned by the host and stays valid until the
 *   next call of ApiScanFileInPlugin on the same thread.
 *
 * THREADS
 *   Entry points are called on the thread that runs the scan (the scanner thread, or your own
 *   thread for the *InThread functions), one plug-in at a time. Host functions may be called
 *   from any thread, also from inside the entry points (they then run on the calling thread,
 *   and the events they raise run there too). Host functions never throw.
 *   Only one scan runs at a time:
 *   - ApiScanFile, ApiScanDir and ApiOnScanStart called while a scanner thread runs (from any
 *     thread, the scanning one included), or during start-up loading (from InitApiPlug), return
 *     at once; the scan they ask for is started when the running scan has ended (completed,
 *     failed or stopped by the user) or loading has finished, in the order they were asked for.
 *   - ApiScanFileInThread, ApiScanDirInThread and ApiScanFileInPlugin run the scan at once on
 *     the calling thread. Called from inside an entry point they nest (see "Nesting"); do not
 *     call them from another thread of yours while a scan is running.
 *   - ApiAddToExtList is safe from any thread; a running folder scan sees a new entry from its
 *     next file on.
 *   A plug-in gets no notice when the program ends. Before it does, the host closes: scans
 *   still running on your threads end at their next check point, and every host function
 *   called from then on returns at once and does nothing (ApiScanFileInPlugin answers 0), so
 *   your own threads may go on calling them safely until the process is gone.
 *
 * WAITS
 *   A plug-in that never calls ExitWaitForPlugin is never waited for: its answers 1103 and
 *   1104 return at once (1104 then only passes the file over), and it never slows a scan.
 *   A plug-in that wants the scan to wait shows so by calling ExitWaitForPlugin from inside one
 *   of its own entry points at least once - from InitApiPlug is the simplest (it does nothing
 *   else there). From then on the host arms the wait flag just before each of its
 *   ApiPlugScanFile calls and, after an answer 1103/1104, waits until ExitWaitForPlugin is
 *   called, checking every 100 ms whether the user stopped the scan (a stop always ends the
 *   wait). ExitWaitForPlugin may be called from any thread at any moment after your
 *   ApiPlugScanFile was entered - from inside that very call included - and the wait that
 *   follows your answer ends at once. Such a plug-in must end every wait it asks for. A nested
 *   scan you run from inside ApiPlugScanFile offers files again and so consumes the flag: call
 *   ExitWaitForPlugin after such scans have returned, or answer 1103/1104 only for work that
 *   needs none. A wait in a scan run by the *InThread functions belongs to no scanner and ends
 *   only by ExitWaitForPlugin.
 *
 * ERRORS AND CRASHES
 *   A C++ exception escaping an entry point is caught by the host at the boundary and has the
 *   effect given under "Stages".
 *   On Windows a hardware exception (an access violation, an illegal instruction, a division
 *   by zero, ...) that your code does not handle itself ends the call the same way, unwound by
 *   the system: the stage goes on as after an error, and a module whose call at load faults
 *   is not registered (the module list gives the exception code). Your code that the fault
 *   skipped does not run, so what it held (locks, memory) stays held.
 *   On Linux a crash (a fault, abort, a C longjmp out of the call) cannot be absorbed and ends
 *   the whole program: a plug-in must not crash. Neither can abort or a stack overflow on
 *   Windows.
 */
#ifndef FQ_PLUGIN_H
#define FQ_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
#define FQ_EXTERN_C extern "C"
#else
#define FQ_EXTERN_C
#endif

/* Marks an entry point (in a plug-in) or a host function (in the program) as exported by name
 * with C linkage. Build plug-ins with -fvisibility=hidden so only these are exported. */
#if defined(_WIN32)
#define FQ_PLUGIN_EXPORT FQ_EXTERN_C __declspec(dllexport)
#else
#define FQ_PLUGIN_EXPORT FQ_EXTERN_C __attribute__((visibility("default")))
#endif

/* Plug-in types (ApiPluginGetType). Any other value: registered and listed, told of every
 * detection, never offered files. */
#define FQ_PLUG_TYPE_FILE_SCAN 1001     /* offered every file                         */
#define FQ_PLUG_TYPE_SCAN_INIT 1002     /* APIPlugInitOnScan at the start of a scan    */
#define FQ_PLUG_TYPE_FILE_SCAN_ALT 1003 /* exactly as 1001                             */

/* Answers of ApiPlugScanFile. */
#define FQ_PLUG_RESULT_SCAN_DIR 1101  /* scan the folder of ApiPlugGetScanDir first */
#define FQ_PLUG_RESULT_SCAN_FILE 1102 /* scan the file of ApiPlugGetScanFile first  */
#define FQ_PLUG_RESULT_WAIT 1103      /* wait for ExitWaitForPlugin                 */
#define FQ_PLUG_RESULT_WAIT_SKIP 1104 /* wait; as last answer, pass the file over   */

#define FQ_MAX_NESTED_SCANS 32
#define FQ_MAX_NESTED_FILE_SCANS 4096 /* files below one outermost nested request */
#define FQ_MAX_QUEUED_SCANS 64        /* ApiScanFile/ApiScanDir requests in one busy spell */

/* FQ_HOST_FUNCTION(Host, Name): the host function Name, looked up in the module InitApiPlug
 * received; null when the host lacks it. GetProcAddress on Windows (include <windows.h>), dlsym
 * elsewhere (include <dlfcn.h>). Cast the result to the function's type below. */
#if defined(_WIN32)
#define FQ_HOST_FUNCTION(Host, Name) ((void*)GetProcAddress((HMODULE)(Host), (Name)))
#else
#define FQ_HOST_FUNCTION(Host, Name) dlsym((Host), (Name))
#endif

/* ---- entry points a plug-in exports ---- */
typedef const char* (*TFqApiPluginGetName)(void);
typedef const char* (*TFqApiPluginGetAutor)(void);
typedef const char* (*TFqApiPluginGetInfo)(void);
typedef int32_t (*TFqApiPluginGetType)(void);
/* HostModule: the program itself, for FQ_HOST_FUNCTION of the host functions. */
typedef void (*TFqInitApiPlug)(void* HostModule);
typedef void (*TFqAPIPlugInitOnScan)(void);
/* Path: the file about to be scanned. Returns one of the answers above, or 0. */
typedef int32_t (*TFqApiPlugScanFile)(const char* Path);
/* The folder (1101) or file (1102) to scan; a folder path without a trailing '/' gets one. */
typedef const char* (*TFqApiPlugGetScanDir)(void);
typedef const char* (*TFqApiPlugGetScanFile)(void);
/* Path: a file found infected (the virus name is not passed). */
typedef void (*TFqApiPlugSendInfected)(const char* Path);

/* ---- host functions, looked up with FQ_HOST_FUNCTION on the module given to InitApiPlug ---- */
/* Reports Path as infected with VirName (the report counts it; no plug-in is told). */
typedef void (*TFqApiOnVirFound)(const char* Path, const char* VirName);
/* Writes Text as a report line of kind 1 (skipped). */
typedef void (*TFqApiOnAddToLogString)(const char* Text);
/* Adds an extension to the scan filter, unchanged: write it as a dot and lower-case letters
 * (".js"); "*.js" or "JS" never match. Entries stay until the program ends. */
typedef void (*TFqApiAddToExtList)(const char* Ext);
/* Starts a scan of one file / one folder tree on a new scanner thread (see "Threads");
 * a null path does nothing, and so does an empty folder path (here, for ApiScanDirInThread
 * and for an answer 1101): it never means the root of the disk. */
typedef void (*TFqApiScanFile)(const char* Path);
typedef void (*TFqApiScanDir)(const char* Path);
/* Asks the program to start its current scanner. */
typedef void (*TFqApiOnScanStart)(void);
/* The verdict on one file, without events except a read error: 1 and *VirName set to the
 * virus name when infected, 0 (and *VirName untouched) otherwise. VirName may be null. */
typedef int32_t (*TFqApiScanFileInPlugin)(const char* Path, const char** VirName);
/* Ends the wait after an answer 1103/1104. */
typedef void (*TFqExitWaitForPlugin)(void);
/* Scans a folder tree / one file on the calling thread, with every event and plug-in stage,
 * and returns when done. */
typedef void (*TFqApiScanDirInThread)(const char* Path);
typedef void (*TFqApiScanFileInThread)(const char* Path);
/* Reports Path as a file that could not be read (the report counts it as skipped). */
typedef void (*TFqApiOnReadError)(const char* Path);

#endif /* FQ_PLUGIN_H */
