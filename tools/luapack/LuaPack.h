// luapack: turns a Lua source written in UTF-8 into the CP932 source the game
// loads. Inside quoted strings a character whose CP932 bytes hold 0x5C (a
// backslash to Lua's lexer, such as the second byte of "ソ" or "表") is
// written as decimal escapes. A long bracket whose CP932 text would close or
// nest early (a second byte 0x5D or 0x5B) gets a higher level. Comments and
// everything else are converted as they stand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace luapack {

// Converts utf8 (a leading byte order mark is dropped). On failure returns
// false and sets error to "<fileName>:<line>: <what>".
bool PackLuaSource(std::string_view utf8, const std::string& fileName, std::string& cp932, std::string& error);

// Reads the inputs, converts each and writes them one after the other into
// output (through a temporary file, so a failed run leaves no output). Each
// input starts on a new line. On failure returns false with error set.
bool PackLuaFiles(const std::vector<std::string>& inputs, const std::string& output, std::string& error);

} // namespace luapack
