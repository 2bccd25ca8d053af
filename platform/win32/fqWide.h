// The program's texts are UTF-8; every Win32 call takes UTF-16. These convert at that border.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fq::platform {

// Bytes that are not valid UTF-8 become U+FFFD.
std::wstring Wide(std::string_view Utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf8(std::wstring_view Utf16);
// The system's message for a Win32 error code, in UTF-8.
std::string ErrorText(unsigned long Code);

// A path as this backend hands it to the file system: in extended-length form ("\\?\C:\...",
// "\\?\UNC\server\share\..."), which no length limit cuts short and which reaches every name a
// folder can hold, also those a Win32 path takes for something else ("con.exe" is the console,
// "aux" a device, "name." and "name " lose their last character). An extended-length path is
// taken literally, so what Win32 would do on the way is done here: a relative path is made
// absolute against the current folder (of its drive), '/' becomes '\', and "." and ".." are
// resolved. A path already in device form ("\\?\...", "\\.\...") is kept as it is, and a bare
// device name ("NUL", "CON", "COM1", with or without a colon) names the device ("\\.\NUL"). The
// result never ends with '\' unless it is a root ("\\?\C:\"); an empty path stays empty.
std::wstring WidePath(std::string_view Utf8Path);
// How many characters of an extended-length path are its root, which ".." never climbs above:
// "\\?\C:\", "\\?\UNC\server\share\", or "\\?\" and the name after it.
std::size_t LongPathRootLength(std::wstring_view LongPath);
// An extended-length path as the user writes it ("C:\...", "\\server\share\..."); any other path
// comes back unchanged.
std::wstring WithoutLongPrefix(std::wstring_view Path);

}  // namespace fq::platform
