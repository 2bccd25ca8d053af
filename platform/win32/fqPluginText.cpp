// Plug-ins on Windows speak Windows-1251.
#include "fqPluginText.h"

#include <windows.h>

#include <vector>

#include "fqCodePage.h"
#include "fqWide.h"

namespace fq::platform {
namespace {

// The short form is asked for in extended-length form and handed out as the user writes paths.
std::optional<std::string> ShortPath(const std::string& Path) {
  const std::wstring Long = WidePath(Path);
  const DWORD Needed = ::GetShortPathNameW(Long.c_str(), nullptr, 0);
  if (Needed == 0) return std::nullopt;
  std::vector<wchar_t> Short(Needed);
  const DWORD N = ::GetShortPathNameW(Long.c_str(), Short.data(), Needed);
  if (N == 0 || N >= Needed) return std::nullopt;
  return Utf8(WithoutLongPrefix(std::wstring_view(Short.data(), N)));
}

}  // namespace

std::optional<std::string> TextForPlugin(const std::string& Text) {
  bool Lossless = false;
  std::string Converted = Utf8ToCp1251(Text, &Lossless);
  if (Lossless) return Converted;
  const std::optional<std::string> Short = ShortPath(Text);
  if (!Short) return std::nullopt;
  Converted = Utf8ToCp1251(*Short, &Lossless);
  if (Lossless) return Converted;
  return std::nullopt;
}

std::string TextFromPlugin(const char* Text) { return Text ? Cp1251ToUtf8(Text) : std::string(); }

}  // namespace fq::platform
