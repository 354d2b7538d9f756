// Game bindings: the values a binding adds (white, false, black), the
// protected call offered to scripts with its count checks, nil texts, and a
// C++ exception of a called function passing through the binding.
#include <filesystem>
#include <fstream>

#include "BindingsFixture.h"
#include "Exlorn.h"
#include "core/Globals.h"

namespace {

// Pixels of colour in the rectangle.
int Count(int x0, int y0, int x1, int y1, unsigned colour)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Rgb(x, y) == colour) ++n;
    return n;
}

TEST_F(ScriptTable, DrawTextImgAddsWhiteFalseAndBlackForWhatTheScriptLeavesOut)
{
    EXPECT_EQ(Results("DrawTextImg(20, 20, 'ABC')"), (std::vector<std::string>{"ABC"}));
    EXPECT_GT(Count(15, 15, 120, 50, 0xFFFFFF), 10) << "white";
    ClearDrawScreen();
    EXPECT_EQ(Results("DrawTextImg(20, 20, 'ABC', GetColor(255, 0, 0))"), (std::vector<std::string>{"ABC"}));
    EXPECT_GT(Count(15, 15, 120, 50, 0xFF0000), 10) << "the script's colour";
    EXPECT_EQ(Count(15, 15, 120, 50, 0xFFFFFF), 0);
    ClearDrawScreen();
    EXPECT_EQ(Results("DrawCenterTextImg(100, 20, 'ABC')"), (std::vector<std::string>{"ABC"}));
    EXPECT_GT(Count(40, 15, 160, 50, 0xFFFFFF), 10);
}

TEST_F(ScriptTable, CallLuaFcuntionCallsOnTheScriptsOwnStateAndRefusesCountsBeyondItsArguments)
{
    // With 0 to 3 arguments the called value is one of the binding's own
    // arguments: the call fails and its status comes back; the box of a call
    // of no function is shown once (the second failure is in the trail only).
    EXPECT_EQ(Results("CallLuaFcuntion(0, 0, 0, nil)"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Results("CallLuaFcuntion(3, 1, 0, nil)"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(boxes_.size(), 1u);

    // A script name is run again after the failure.
    const std::filesystem::path script = std::filesystem::path(TAVRIN_TEST_TMP) / "bindings-rerun.lua";
    std::ofstream(script) << "reruns = (reruns or 0) + 1\n";
    Run("reruns = 0");
    EXPECT_EQ(Results("CallLuaFcuntion(0, 0, 0, '" + script.string() + "'), reruns"),
              (std::vector<std::string>{"2", "1"}));

    const Call refused[] = {
        {"CallLuaFcuntion(4, 0, 0, nil)",
         {"error: error in function 'CallLuaFcuntion'.\n     argument #1 is 4; 0 to 3 expected."}},
        {"CallLuaFcuntion(-1, 0, 0, nil)",
         {"error: error in function 'CallLuaFcuntion'.\n     argument #1 is -1; 0 to 3 expected."}},
        {"CallLuaFcuntion(0, -1, 0, nil)",
         {"error: error in function 'CallLuaFcuntion'.\n     argument #2 is -1; 0 to 20 expected."}},
        {"CallLuaFcuntion(0, 100000, 0, nil)",
         {"error: error in function 'CallLuaFcuntion'.\n     argument #2 is 100000; 0 to 20 expected."}},
    };
    for (const Call& call : refused) EXPECT_EQ(Results(call.expression), call.results) << call.expression;
    EXPECT_EQ(boxes_.size(), 2u) << "refused calls show no box";
}

TEST_F(ScriptTable, NilTextsReachTheGameFunctionsSafely)
{
    Run("SetBelowText(nil) SetBelowTextColor(1, 2, 3) DrawTextToHandle(0, 0, nil, false)");
    EXPECT_EQ(Results("GetZakoTatie(nil), GetTextWidth(nil)"), (std::vector<std::string>{"0", "0", ""}));
    Run("DrawString(0, 0, nil, 0) DrawNumberPlusToI(0, 0, nil, 1, 10, 0) LoadGraph(nil)");
}

// Nothing in a binding catches: the game's exception passes through the
// script call to the game code that started it. Here the generic state has no
// such global and its lookup fails outside a protected call.
TEST_F(ScriptTable, AnExceptionOfTheCalledFunctionPassesThroughTheBinding)
{
    lua_State* generic = nullptr;
    InitLuaState(generic, static_cast<const char*>(nullptr));
    ASSERT_EQ(luaL_dostring(generic, "setmetatable(_G, {__index = function() error('no such global') end})"), 0);
    lua_State* saved = gLuaGeneric;
    gLuaGeneric = generic;
    lua_getglobal(L_, "GetItemCodeByName");
    lua_pushstring(L_, "x");
    CExlorn* caught = nullptr;
    try {
        lua_pcall(L_, 1, 1, 0);
    } catch (CExlorn* e) {
        caught = e;
    }
    gLuaGeneric = saved;
    ASSERT_NE(caught, nullptr);
    delete caught;
    lua_close(generic);
    lua_close(L_); // the exception left it in the middle of a call
    L_ = nullptr;
}

} // namespace
