// What a command-line tool needs of its console: its arguments as UTF-8, UTF-8 output that shows
// Cyrillic, the interrupt key, and whether stderr is a terminal and how wide it is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fq::platform {

// Sets the console up for UTF-8 output and the progress line's control sequences (Windows);
// nothing to do on Linux, where the terminal takes UTF-8 as it is.
void PrepareConsole();
// The program's arguments (without the program name) as UTF-8, whatever the system's code page.
std::vector<std::string> CommandLineArguments(int Argc, char** Argv);
// Writes a whole message or line of UTF-8 text to Stream (stdout or stderr). On a Windows console
// the text goes out as UTF-16 in one call, so the console never sees a character cut into
// bytes; a file or a pipe receives the UTF-8 bytes as they are, on every system. False when the
// write failed (errno says why).
bool WriteText(std::FILE* Stream, std::string_view Text);
// Calls Handler (from a signal handler or a console thread: it may only set an atomic flag) at
// the first Ctrl-C (on Windows also Ctrl-Break); a second one ends the program at once.
void OnInterrupt(void (*Handler)());
bool StderrIsTerminal();
// The width of the terminal behind stderr; 80 when unknown.
std::size_t TerminalColumns();

}  // namespace fq::platform
