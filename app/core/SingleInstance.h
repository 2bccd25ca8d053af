// One running window per program folder. FerroQuill is portable: its options file and report
// belong to the folder it runs from, so a second start from that folder must not open a second
// window that writes them too. The first start listens on a channel named after its folder; a
// later start hands its argument over that channel and ends (each face has its own channel: a
// local socket in Qt, a shared mapping and WM_COPYDATA in Win32).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace fq::app {

// The channel's name for the program folder ProgramDir: "FerroQuill-" and 32 hex digits of its
// MD5, so any folder path gives a short name of plain characters.
std::string InstanceName(const std::string& ProgramDir);

// How a start met the channel: it listens for later starts (it is the first); it handed its
// argument to the running window; the running window did not take it in time; or the channel
// could not be opened (the window runs alone).
enum class TInstanceClaim { Listening, HandedOver, Unanswered, Alone };

// The exit code of a start that ends once it has met the channel: 0 when it handed its argument
// over, 1 when the running window did not answer (after telling the user through ShowError).
// Nothing when the start goes on to open its own window.
std::optional<int> LaterStartExit(TInstanceClaim Claim,
                                  const std::function<void(const std::string&)>& ShowError);

}  // namespace fq::app
