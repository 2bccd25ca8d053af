#include "fqWide.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace fq::platform {
namespace {

constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view LongUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view DevicePrefix = L"\\\\.\\";

wchar_t UpperAscii(wchar_t Ch) { return Ch >= L'a' && Ch <= L'z' ? Ch - L'a' + L'A' : Ch; }

bool StartsWithLetters(std::wstring_view Text, std::wstring_view Start) {
  return Text.size() >= Start.size() &&
         std::equal(Start.begin(), Start.end(), Text.begin(),
                    [](wchar_t A, wchar_t B) { return UpperAscii(A) == UpperAscii(B); });
}

bool IsDrive(std::wstring_view Path) {
  return Path.size() >= 2 && UpperAscii(Path[0]) >= L'A' && UpperAscii(Path[0]) <= L'Z' &&
         Path[1] == L':';
}

// The names Win32 takes for devices in any folder. Only a bare one names the device here: with a
// folder before it, it is a file of that folder.
bool IsDosDeviceName(std::wstring_view Name) {
  if (Name.ends_with(L':')) Name.remove_suffix(1);
  if (Name.size() == 3)
    return StartsWithLetters(Name, L"CON") || StartsWithLetters(Name, L"PRN") ||
           StartsWithLetters(Name, L"AUX") || StartsWithLetters(Name, L"NUL");
  return Name.size() == 4 && (StartsWithLetters(Name, L"COM") || StartsWithLetters(Name, L"LPT")) &&
         Name[3] >= L'1' && Name[3] <= L'9';
}

// A text that a system call writes into a buffer: the call answers the length written, or the
// size it needs when the buffer is too small, or 0 on a failure (then the text is empty).
template <typename TCall>
std::wstring SystemText(TCall Call) {
  std::wstring Text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD Length = Call(Text.data(), static_cast<DWORD>(Text.size()));
    if (Length < Text.size()) {
      Text.resize(Length);
      return Text;
    }
    Text.resize(Length);
  }
}

// An absolute path in the extended-length form: "C:\..." and "\\server\share\..." get the prefix.
std::wstring WithLongPrefix(std::wstring Path) {
  if (Path.starts_with(LongPrefix)) return Path;
  if (Path.starts_with(L"\\\\")) return std::wstring(LongUncPrefix) + Path.substr(2);
  return std::wstring(LongPrefix) + Path;
}

// Path (with '\' only) made absolute as Win32 would: "name" and "\name" against the current
// folder, "D:name" against the current folder of drive D.
std::wstring Absolute(std::wstring Path) {
  if (Path.starts_with(L"\\\\")) return WithLongPrefix(std::move(Path));
  if (IsDrive(Path)) {
    if (Path.size() > 2 && Path[2] == L'\\') return WithLongPrefix(std::move(Path));
    const wchar_t Drive[] = {Path[0], L':', L'\0'};
    const std::wstring Current = SystemText([&](wchar_t* Buffer, DWORD Size) {
      return ::GetFullPathNameW(Drive, Size, Buffer, nullptr);
    });
    return WithLongPrefix(Current + L'\\' + Path.substr(2));
  }
  const std::wstring Current = WithLongPrefix(
      SystemText([](wchar_t* Buffer, DWORD Size) { return ::GetCurrentDirectoryW(Size, Buffer); }));
  if (Path.starts_with(L'\\'))
    return Current.substr(0, LongPathRootLength(Current)) + Path.substr(1);
  return Current + L'\\' + Path;
}

// An extended-length path with "." and ".." resolved and empty names dropped; ".." never climbs
// above the root.
std::wstring Resolved(std::wstring_view Path) {
  const std::size_t RootLength = LongPathRootLength(Path);
  std::wstring Out(Path.substr(0, RootLength));
  if (!Out.ends_with(L'\\')) Out += L'\\';
  std::vector<std::size_t> NameStarts;  // where each name kept so far starts in Out
  for (std::size_t At = RootLength; At <= Path.size();) {
    const std::size_t End = std::min(Path.find(L'\\', At), Path.size());
    const std::wstring_view Name = Path.substr(At, End - At);
    if (Name == L"..") {
      if (!NameStarts.empty()) {
        Out.resize(NameStarts.back());
        NameStarts.pop_back();
      }
    } else if (!Name.empty() && Name != L".") {
      NameStarts.push_back(Out.size());
      Out.append(Name);
      Out += L'\\';
    }
    At = End + 1;
  }
  if (!NameStarts.empty()) Out.pop_back();
  return Out;
}

}  // namespace

std::wstring Wide(std::string_view Utf8) {
  if (Utf8.empty()) return {};
  const int Size = static_cast<int>(Utf8.size());
  const int Length = ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), Size, nullptr, 0);
  std::wstring Out(static_cast<std::size_t>(Length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), Size, Out.data(), Length);
  return Out;
}

std::string Utf8(std::wstring_view Utf16) {
  if (Utf16.empty()) return {};
  const int Size = static_cast<int>(Utf16.size());
  const int Length =
      ::WideCharToMultiByte(CP_UTF8, 0, Utf16.data(), Size, nullptr, 0, nullptr, nullptr);
  std::string Out(static_cast<std::size_t>(Length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, Utf16.data(), Size, Out.data(), Length, nullptr, nullptr);
  return Out;
}

std::string ErrorText(unsigned long Code) {
  wchar_t* Message = nullptr;
  const DWORD Length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Message), 0, nullptr);
  std::wstring Text =
      Length > 0 ? std::wstring(Message, Length) : L"error " + std::to_wstring(Code);
  ::LocalFree(Message);
  while (!Text.empty() && (Text.back() == L'\n' || Text.back() == L'\r' || Text.back() == L'.'))
    Text.pop_back();
  return Utf8(Text);
}

std::wstring WidePath(std::string_view Utf8Path) {
  std::wstring Path = Wide(Utf8Path);
  std::replace(Path.begin(), Path.end(), L'/', L'\\');
  if (Path.empty() || Path.starts_with(LongPrefix) || Path.starts_with(DevicePrefix)) return Path;
  if (IsDosDeviceName(Path)) return std::wstring(DevicePrefix) + Path.substr(0, Path.find(L':'));
  return Resolved(Absolute(std::move(Path)));
}

std::size_t LongPathRootLength(std::wstring_view LongPath) {
  if (!LongPath.starts_with(LongPrefix)) return 0;
  // After the prefix: "UNC", the server and the share, or one name (a drive, a volume).
  const int Names = StartsWithLetters(LongPath, LongUncPrefix) ? 3 : 1;
  std::size_t At = LongPrefix.size();
  for (int Name = 0; Name < Names; ++Name) {
    const std::size_t End = LongPath.find(L'\\', At);
    if (End == std::wstring_view::npos) return LongPath.size();
    At = End + 1;
  }
  return At;
}

std::wstring WithoutLongPrefix(std::wstring_view Path) {
  if (StartsWithLetters(Path, LongUncPrefix))
    return L"\\\\" + std::wstring(Path.substr(LongUncPrefix.size()));
  if (Path.starts_with(LongPrefix) && IsDrive(Path.substr(LongPrefix.size())))
    return std::wstring(Path.substr(LongPrefix.size()));
  return std::wstring(Path);
}

}  // namespace fq::platform
