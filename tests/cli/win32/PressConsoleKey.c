/* Presses Ctrl-C or Ctrl-Break in the console of another process: a process raises console
   control events only in the console it is attached to, and attaching to the child's console
   would take the test program away from its own.
   Usage: PressConsoleKey PID c|break. Exit status 0; otherwise the failing step is on stderr. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* The event reaches every process of the console, this one too. */
static BOOL WINAPI IgnoreKey(DWORD Event) {
  (void)Event;
  return TRUE;
}

static int Fail(HANDLE Err, const char* Step) {
  char Text[128];
  const int Length = snprintf(Text, sizeof Text, "%s fails with error %lu", Step, GetLastError());
  DWORD Written = 0;
  WriteFile(Err, Text, (DWORD)Length, &Written, NULL);
  return 1;
}

int main(int Argc, char** Argv) {
  /* Taken before the console changes, which may replace the standard handles. */
  const HANDLE Err = GetStdHandle(STD_ERROR_HANDLE);
  if (Argc != 3) return 2;
  const DWORD Pid = strtoul(Argv[1], NULL, 10);
  const int Break = strcmp(Argv[2], "break") == 0;
  FreeConsole();
  if (!AttachConsole(Pid)) return Fail(Err, "AttachConsole");
  SetConsoleCtrlHandler(IgnoreKey, TRUE);
  if (!GenerateConsoleCtrlEvent(Break ? CTRL_BREAK_EVENT : CTRL_C_EVENT, 0))
    return Fail(Err, Break ? "GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT)"
                           : "GenerateConsoleCtrlEvent(CTRL_C_EVENT)");
  return 0;
}
