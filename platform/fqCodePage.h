// Windows-1251, the code page of the stored formats (signature names, options, reports):
// conversion to and from the program's UTF-8 text, and the case mapping of its letters.
#pragma once

#include <string>
#include <string_view>

namespace fq::platform {

// Every Windows-1251 byte has a character (0x98, unassigned, becomes U+FFFD).
std::string Cp1251ToUtf8(std::string_view Text);

// Characters that Windows-1251 cannot hold, and bytes that are not valid UTF-8, become "?".
// Lossless, when given, tells whether the text came through unchanged.
std::string Utf8ToCp1251(std::string_view Text, bool* Lossless = nullptr);

bool IsValidUtf8(std::string_view Text);
// Characters of UTF-8 text, as a terminal's columns count them: every byte but the continuation
// bytes starts one.
std::size_t Utf8Characters(std::string_view Text);

// Length of the valid UTF-8 sequence that starts at Text[Pos], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view Text, std::size_t Pos);

// Whether the file name A comes before B in a folder listing sorted as NTFS sorts one: character
// by character on the upper-case forms of letters (ASCII, Latin-1 and Cyrillic ones), a name
// before the longer names it starts; names that differ only in case, byte by byte. A byte that is
// not UTF-8 counts as the character of its value.
bool NameSortsBefore(std::string_view A, std::string_view B);

// Text with every letter in the upper-case form NameSortsBefore compares by; a byte that is not
// UTF-8 stays as it is.
std::string UpperCaseName(std::string_view Text);

// Case mapping of one Windows-1251 byte (Latin and Cyrillic letters have two forms);
// bytes without case are returned unchanged.
unsigned char Cp1251Upper(unsigned char Byte);
unsigned char Cp1251Lower(unsigned char Byte);

}  // namespace fq::platform
