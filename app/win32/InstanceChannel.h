// The Win32 face's channel between starts of the program from one folder: a file mapping named
// after the folder (InstanceName, in the session's namespace) that holds the running main
// window's handle. The first start creates it; a later start finds it, sends its argument to
// that window with WM_COPYDATA (UTF-16, as Windows gives paths) and ends. The mapping goes with
// the process that made it, so a killed instance leaves nothing behind.
#pragma once

#include <optional>
#include <string>

#include "SingleInstance.h"
#include "WinApi.h"

namespace fq::app {

class TInstanceChannel {
 public:
  explicit TInstanceChannel(const std::string& ProgramDir);
  ~TInstanceChannel();
  TInstanceChannel(const TInstanceChannel&) = delete;
  TInstanceChannel& operator=(const TInstanceChannel&) = delete;

  // Hands Argument (empty for none) to the window running from the same folder, or takes the
  // channel when there is none.
  TInstanceClaim Claim(const std::string& Argument);
  bool Listening() const { return Shared != nullptr && Owner; }
  // Makes Window the one later starts send their argument to.
  void Publish(HWND Window);
  // Lets the mapping go: the window has closed, a later start is the first.
  void StopListening();

  // The argument a later start's WM_COPYDATA carries (UTF-16, tagged ArgumentTag); nothing for
  // a message of another kind or shape.
  static std::optional<std::string> Received(const COPYDATASTRUCT& Data);
  static constexpr ULONG_PTR ArgumentTag = 0x31415146;  // "FQA1"

  // How long a later start waits for the running window's handle and then for its answer: both
  // come once the first start has made its windows and runs its message loop, which a long
  // start-up (a large signature set) holds back.
  static constexpr DWORD AnswerTimeoutMs = 20000;

 private:
  bool HandOver(const std::string& Argument);

  std::wstring Name;
  HANDLE Mapping = nullptr;
  volatile LONG64* Shared = nullptr;  // the published window handle; 0 until Publish
  bool Owner = false;
};

}  // namespace fq::app
