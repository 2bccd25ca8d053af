#include "fqWide.h"

#include <windows.h>

namespace fq::platform {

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

}  // namespace fq::platform
