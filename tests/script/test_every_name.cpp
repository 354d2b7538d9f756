// every_name.lua calls one registration of every one of the 315 names.
#include "BindingsFixture.h"

namespace {

TEST_F(ScriptTable, EveryNameCanBeCalled)
{
    int h = MakeScreen(16, 16, TRUE);
    ASSERT_GT(h, 0);
    lua_pushnumber(L_, h);
    lua_setglobal(L_, "h");
    const std::string script = std::string(TAVRIN_BINDINGS_TEST_DIR) + "/every_name.lua";
    ASSERT_EQ(luaL_loadfile(L_, script.c_str()), 0) << lua_tostring(L_, -1);
    ASSERT_EQ(lua_pcall(L_, 0, 2, 0), 0) << lua_tostring(L_, -1);
    EXPECT_EQ(lua_tonumber(L_, -2), 315);
    EXPECT_STREQ(lua_tostring(L_, -1), "");
    lua_pop(L_, 2);
}

// Every number argument of every registration given 2^31 - 1, -2^31, NaN and
// both infinities in turn: no binding overflows or converts a number out of
// range (the sanitizer builds end the test at the first that does).
TEST_F(ScriptTable, EveryNumberArgumentTakesExtremeValues)
{
    int h = MakeScreen(16, 16, TRUE);
    ASSERT_GT(h, 0);
    lua_pushnumber(L_, h);
    lua_setglobal(L_, "h");
    for (const char* file : {"/every_name.lua", "/every_extreme.lua"}) {
        const std::string script = std::string(TAVRIN_BINDINGS_TEST_DIR) + file;
        ASSERT_EQ(luaL_loadfile(L_, script.c_str()), 0) << lua_tostring(L_, -1);
        ASSERT_EQ(lua_pcall(L_, 0, 1, 0), 0) << lua_tostring(L_, -1);
    }
    EXPECT_GT(lua_tonumber(L_, -1), 3000) << "calls made";
    lua_pop(L_, 1);
}

} // namespace
