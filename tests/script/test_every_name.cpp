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

} // namespace
