// The window frame and the bottom message line: calls into the generic
// script's functions through a real Lua state.
#include "TextTestSupport.h"

#include <lua.hpp>

#include "core/LuaHost.h"
#include "core/TextFunctions.h"

namespace {

using texttest::TextTest;
using texttest::WriteBytes;

// Gives each test its own Lua state running a small script whose functions store their arguments
// in globals, so a test calls a C++ function and reads the effect back through Number or Text.
class TextScript : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // The loads counter survives a rerun in the same state. SetBelowMessage stores "<nil>"
        // because a global set to nil would look like one never set.
        WriteBytes("generic.bin", R"(
loads = (loads or 0) + 1
function DrawCommandWakuLua(left, top, right, rows, height) waku = {left, top, right, rows, height} end
function SetBelowMessage(text) below = text == nil and "<nil>" or text end
function SetBelowMessageColor(r, g, b) colour = {r, g, b} end
function DrawBelowMessage() drawn = (drawn or 0) + 1 end
function MoveBelowMessage() error("broken move") end
)");
        gGenericScriptName = "generic.bin";
        ASSERT_EQ(InitLuaState(gLuaGeneric, gGenericScriptName), 0);
    }

    void TearDown() override
    {
        if (gLuaGeneric != nullptr) lua_close(gLuaGeneric);
        gLuaGeneric = nullptr;
        TextTest::TearDown();
    }

    double Number(const char* global, int index = 0)
    {
        lua_getglobal(gLuaGeneric, global);
        if (index > 0) {
            lua_rawgeti(gLuaGeneric, -1, index);
            // lua_rawgeti pushes the element above its table; taking the table out leaves one
            // value in either case, so the single pop below balances the stack.
            lua_remove(gLuaGeneric, -2);
        }
        // A missing global also reads as 0, since lua_tonumber gives 0 for nil.
        double value = lua_tonumber(gLuaGeneric, -1);
        lua_pop(gLuaGeneric, 1);
        return value;
    }

    std::string Text(const char* global)
    {
        lua_getglobal(gLuaGeneric, global);
        size_t length = 0;
        const char* text = lua_tolstring(gLuaGeneric, -1, &length);
        // Copied before the pop, because Lua may free the string once it leaves the stack.
        std::string value = text != nullptr ? std::string(text, length) : std::string();
        lua_pop(gLuaGeneric, 1);
        return value;
    }
};

TEST_F(TextScript, FrameAndBottomLineCallTheGenericScript)
{
    DrawWaku(80, 20, 660, 11, 30);
    const double expected[5] = {80, 20, 660, 11, 30};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(Number("waku", i), expected[i - 1]);

    SetBelowText("ゲームを終了します"_sj); // handed over untranslated
    EXPECT_EQ(Text("below"), "ゲームを終了します"_sj);
    SetBelowText(nullptr);
    EXPECT_EQ(Text("below"), "<nil>");
    SetBelowTextColor(255, 128, 0);
    EXPECT_EQ(Number("colour", 2), 128);
    DrawBelowText();
    DrawBelowText();
    EXPECT_EQ(Number("drawn"), 2);
    EXPECT_EQ(lua_gettop(gLuaGeneric), 0);

    // A script error is reported and the script file runs again.
    EXPECT_EQ(Number("loads"), 1);
    MoveBelowText();
    // The count goes from 1 to 2 only if the file reruns in the same state; a fresh state would
    // start again at 1.
    EXPECT_EQ(Number("loads"), 2);
    EXPECT_EQ(lua_gettop(gLuaGeneric), 0);
}

TEST_F(TextTest, FrameAndBottomLineWithoutAScriptDoNothing)
{
    gLuaGeneric = nullptr;
    DrawWaku(0, 0, 10, 1, 25);
    SetBelowText("x");
    SetBelowTextColor(1, 2, 3);
    DrawBelowText();
    MoveBelowText();
    SUCCEED();
}

} // namespace
