// luapack OUTPUT.bin INPUT.lua [PART.lua...]: converts UTF-8 Lua sources into
// the one CP932 script the game loads, the inputs one after the other.
// Errors name the file and line; the exit code is then 1.
#include <cstdio>
#include <string>
#include <vector>

#include "LuaPack.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: luapack OUTPUT.bin INPUT.lua [PART.lua...]\n");
        return 2;
    }
    std::vector<std::string> inputs(argv + 2, argv + argc);
    std::string error;
    if (!luapack::PackLuaFiles(inputs, argv[1], error)) {
        std::fprintf(stderr, "luapack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
