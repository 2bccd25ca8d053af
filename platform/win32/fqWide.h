// The program's texts are UTF-8; every Win32 call takes UTF-16. These convert at that border.
#pragma once

#include <string>
#include <string_view>

namespace fq::platform {

// Bytes that are not valid UTF-8 become U+FFFD.
std::wstring Wide(std::string_view Utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf8(std::wstring_view Utf16);
// The system's message for a Win32 error code, in UTF-8.
std::string ErrorText(unsigned long Code);

}  // namespace fq::platform
