// What a command-line tool needs of its console: its arguments as UTF-8, output that shows
// Cyrillic, the interrupt key, whether stderr is a terminal and how wide it is, and a line of it
// that is written over.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fq::platform {

// The program's arguments (without the program name) as UTF-8, whatever the system's code page.
std::vector<std::string> CommandLineArguments(int Argc, char** Argv);
// Writes a whole message or line of UTF-8 text to Stream (stdout or stderr). On a Windows console
// the text goes out as UTF-16 in one call, so the console never sees a character cut into
// bytes; a file or a pipe receives the UTF-8 bytes as they are, on every system. Returns why
// the write failed, or an empty code when it succeeded.
std::error_code WriteText(std::FILE* Stream, std::string_view Text);
// Calls Handler (on a thread of its own: on Windows the console's) at the first Ctrl-C (on
// Windows also Ctrl-Break); a second one ends the program at once. Called first thing in main,
// before any other thread starts.
void OnInterrupt(void (*Handler)());
bool StderrIsTerminal();
// The width of the terminal behind stderr; 80 when unknown.
std::size_t TerminalColumns();
// Writes Text over the current line of the terminal behind stderr, from its first column, and
// removes what the line held beyond it; an empty Text clears the line. Text fits the line (see
// TerminalColumns). A Windows console gets the rest of the line overwritten with spaces: not
// every console takes control sequences, and some (Wine's) say they do and show them.
void RewriteTerminalLine(std::string_view Text);

}  // namespace fq::platform
