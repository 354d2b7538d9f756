// Recording what the game passes to a generic-script function: Record
// replaces the function in the generic state by one that keeps its arguments
// (as texts: numbers in Lua's form, booleans as true and false) and returns
// fixed results; Recorded gives the arguments of its calls, oldest first.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/LuaHost.h"

namespace gametest {

// results: the Lua expressions the recorder returns, e.g. "1" or "300, 200".
inline void Record(const std::string& function, const std::string& results = "")
{
    const std::string chunk =
        "recorded = recorded or {} recorded['" + function + "'] = {}\n" + "function " + function +
        "(...) local call = {} for i = 1, select('#', ...) do call[i] = tostring((select(i, ...))) end "
        "table.insert(recorded['" +
        function + "'], call) return " + results + " end";
    ASSERT_EQ(luaL_dostring(gLuaGeneric, chunk.c_str()), 0) << lua_tostring(gLuaGeneric, -1);
}

inline std::vector<std::vector<std::string>> Recorded(const std::string& function)
{
    std::vector<std::vector<std::string>> calls;
    lua_State* L = gLuaGeneric;
    const int top = lua_gettop(L);
    lua_getglobal(L, "recorded");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, function.c_str());
        if (lua_istable(L, -1)) {
            for (int c = 1;; ++c) {
                lua_rawgeti(L, -1, c);
                if (!lua_istable(L, -1)) break;
                std::vector<std::string> args;
                for (int i = 1;; ++i) {
                    lua_rawgeti(L, -1, i);
                    if (lua_isnil(L, -1)) {
                        lua_pop(L, 1);
                        break;
                    }
                    args.emplace_back(lua_tostring(L, -1));
                    lua_pop(L, 1);
                }
                calls.push_back(args);
                lua_pop(L, 1);
            }
        }
    }
    lua_settop(L, top);
    return calls;
}

// The arguments of the last call, or none.
inline std::vector<std::string> LastCall(const std::string& function)
{
    auto calls = Recorded(function);
    return calls.empty() ? std::vector<std::string>() : calls.back();
}

} // namespace gametest
