#include "InstanceChannel.h"

#include "WinUi.h"

namespace fq::app {

namespace {

// Far more than any path: a larger message comes from no start of ours.
constexpr DWORD LargestMessage = 64 * 1024;
constexpr DWORD PollMs = 20;

// Windows compares paths without regard to case: C:\FQ and c:\fq are one program folder.
std::wstring FolderKey(const std::string& ProgramDir) {
  std::wstring Folder = Wide(ProgramDir);
  CharLowerBuffW(Folder.data(), static_cast<DWORD>(Folder.size()));
  return Folder;
}

}  // namespace

TInstanceChannel::TInstanceChannel(const std::string& ProgramDir)
    : Name(L"Local\\" + Wide(InstanceName(Utf8(FolderKey(ProgramDir))))) {}

TInstanceChannel::~TInstanceChannel() { StopListening(); }

void TInstanceChannel::StopListening() {
  if (Shared) UnmapViewOfFile(const_cast<LONG64*>(Shared));
  if (Mapping) CloseHandle(Mapping);
  Shared = nullptr;
  Mapping = nullptr;
}

TInstanceClaim TInstanceChannel::Claim(const std::string& Argument) {
  Mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG64),
                               Name.c_str());
  if (!Mapping) return TInstanceClaim::Alone;
  Owner = GetLastError() != ERROR_ALREADY_EXISTS;
  Shared = static_cast<volatile LONG64*>(
      MapViewOfFile(Mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LONG64)));
  if (!Shared) return Owner ? TInstanceClaim::Alone : TInstanceClaim::Unanswered;
  if (Owner) return TInstanceClaim::Listening;
  return HandOver(Argument) ? TInstanceClaim::HandedOver : TInstanceClaim::Unanswered;
}

void TInstanceChannel::Publish(HWND Window) {
  if (Listening()) InterlockedExchange64(Shared, reinterpret_cast<LONG64>(Window));
}

// The first start publishes its window once it has made it: wait for the handle, then send.
bool TInstanceChannel::HandOver(const std::string& Argument) {
  HWND Window = nullptr;
  for (DWORD Waited = 0; !Window && Waited < AnswerTimeoutMs; Waited += PollMs) {
    Window = reinterpret_cast<HWND>(InterlockedCompareExchange64(Shared, 0, 0));
    if (!Window) Sleep(PollMs);
  }
  if (!Window) return false;
  // This start is the one the user just made: it lets the running window come to the front.
  DWORD Process = 0;
  GetWindowThreadProcessId(Window, &Process);
  AllowSetForegroundWindow(Process);
  std::wstring Text = Wide(Argument);
  COPYDATASTRUCT Data{ArgumentTag, static_cast<DWORD>(Text.size() * sizeof(wchar_t)), Text.data()};
  DWORD_PTR Answer = FALSE;
  return SendMessageTimeoutW(Window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Data), SMTO_NORMAL,
                             AnswerTimeoutMs, &Answer) != 0 &&
         Answer == TRUE;
}

std::optional<std::string> TInstanceChannel::Received(const COPYDATASTRUCT& Data) {
  if (Data.dwData != ArgumentTag || Data.cbData % sizeof(wchar_t) != 0 ||
      Data.cbData > LargestMessage || (Data.cbData > 0 && !Data.lpData))
    return std::nullopt;
  return Utf8(
      std::wstring_view(static_cast<const wchar_t*>(Data.lpData), Data.cbData / sizeof(wchar_t)));
}

}  // namespace fq::app
