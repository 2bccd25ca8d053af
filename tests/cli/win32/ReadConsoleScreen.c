/* Runs a program in a console of its own, with its standard output and error on that console as
   in a user's console window, and then prints what the console shows, as UTF-8: the rows of its
   screen buffer down to the cursor, one after another without line breaks (a line longer than a
   row goes on in the next one, so a text is found whole however it wrapped).
   Usage: ReadConsoleScreen PROGRAM [ARGUMENTS...]. Exit status: the program's; otherwise 100 and
   the failing step on stderr. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

static int Fail(HANDLE Err, const char* Step) {
  char Text[128];
  const int Length = snprintf(Text, sizeof Text, "%s fails with error %lu", Step, GetLastError());
  DWORD Written = 0;
  WriteFile(Err, Text, (DWORD)Length, &Written, NULL);
  return 100;
}

/* The command line after this program's own name, as the test quoted it. */
static wchar_t* ChildCommandLine(void) {
  wchar_t* Line = GetCommandLineW();
  while (*Line == L' ' || *Line == L'\t') ++Line;
  if (*Line == L'"') {
    wchar_t* const Closing = wcschr(Line + 1, L'"');
    Line = Closing ? Closing + 1 : Line + wcslen(Line);
  } else {
    while (*Line && *Line != L' ' && *Line != L'\t') ++Line;
  }
  while (*Line == L' ' || *Line == L'\t') ++Line;
  return Line;
}

static HANDLE OpenInheritable(const wchar_t* Name) {
  SECURITY_ATTRIBUTES Inherit = {sizeof Inherit, NULL, TRUE};
  return CreateFileW(Name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &Inherit, OPEN_EXISTING, 0, NULL);
}

/* Writes the screen rows 0 to the cursor's as UTF-8 to Out. */
static int PrintScreen(HANDLE Screen, HANDLE Out, HANDLE Err) {
  CONSOLE_SCREEN_BUFFER_INFO Info;
  if (!GetConsoleScreenBufferInfo(Screen, &Info)) return Fail(Err, "GetConsoleScreenBufferInfo");
  const DWORD Cells = (DWORD)Info.dwSize.X * (DWORD)(Info.dwCursorPosition.Y + 1);
  wchar_t* Text = malloc(Cells * sizeof *Text);
  const COORD Origin = {0, 0};
  DWORD Read = 0;
  if (!Text || !ReadConsoleOutputCharacterW(Screen, Text, Cells, Origin, &Read))
    return Fail(Err, "ReadConsoleOutputCharacterW");
  const int Bytes = WideCharToMultiByte(CP_UTF8, 0, Text, (int)Read, NULL, 0, NULL, NULL);
  char* Utf8 = malloc(Bytes > 0 ? (size_t)Bytes : 1);
  if (!Utf8) return Fail(Err, "malloc");
  WideCharToMultiByte(CP_UTF8, 0, Text, (int)Read, Utf8, Bytes, NULL, NULL);
  DWORD Written = 0;
  if (Bytes > 0 && !WriteFile(Out, Utf8, (DWORD)Bytes, &Written, NULL))
    return Fail(Err, "WriteFile");
  free(Utf8);
  free(Text);
  return 0;
}

int main(void) {
  /* Taken before the console changes, which replaces the standard handles. */
  const HANDLE Out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE Err = GetStdHandle(STD_ERROR_HANDLE);
  FreeConsole();
  if (!AllocConsole()) return Fail(Err, "AllocConsole");
  const HWND Window = GetConsoleWindow();
  if (Window) ShowWindow(Window, SW_HIDE);
  const HANDLE Screen = OpenInheritable(L"CONOUT$");
  const HANDLE Keys = OpenInheritable(L"CONIN$");
  if (Screen == INVALID_HANDLE_VALUE || Keys == INVALID_HANDLE_VALUE)
    return Fail(Err, "CreateFileW(CONOUT$, CONIN$)");

  STARTUPINFOW Start;
  ZeroMemory(&Start, sizeof Start);
  Start.cb = sizeof Start;
  Start.dwFlags = STARTF_USESTDHANDLES;
  Start.hStdInput = Keys;
  Start.hStdOutput = Screen;
  Start.hStdError = Screen;
  PROCESS_INFORMATION Child;
  if (!CreateProcessW(NULL, ChildCommandLine(), NULL, NULL, TRUE, 0, NULL, NULL, &Start, &Child))
    return Fail(Err, "CreateProcessW");
  WaitForSingleObject(Child.hProcess, INFINITE);
  DWORD Exit = 0;
  GetExitCodeProcess(Child.hProcess, &Exit);
  CloseHandle(Child.hThread);
  CloseHandle(Child.hProcess);
  const int Printed = PrintScreen(Screen, Out, Err);
  return Printed != 0 ? Printed : (int)Exit;
}
