// CP932 (Shift-JIS) at the edges: every text of the game is a CP932 byte
// string; the host speaks UTF-8 and "/" paths.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// Whether b can start a double-byte CP932 character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Conversions. Bytes that cannot be converted become '?' (never an exception).
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
std::u32string Cp932ToUtf32(std::string_view cp932);
// UTF-16 big-endian (as font name tables hold names) to UTF-8; a last odd
// byte is dropped.
std::string Utf16BeToUtf8(std::string_view utf16be);

// A CP932 path with "\" or "/" separators as a host path: UTF-8 with "/".
// A 0x5C byte is a separator only where it is not the trail byte of a
// double-byte character.
std::string HostPath(std::string_view cp932Path);

} // namespace win32
