// A Lua state made as the game makes every state (standard libraries, then
// the binding table), with the kit running offscreen, message boxes counted,
// and helpers that run a chunk and read its results.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DxLib.h"
#include "core/LuaHost.h"
#include "kit/TestSeams.h"
#include "win32/MessageBox.h"

class ScriptTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::test::Reset();
        ForgetShownScriptFailures();
        SetGraphMode(640, 480, 32);
        SetWaitVSyncFlag(FALSE);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        ClearDrawScreen();
        win32::SetMessageBoxHook([this](const std::string& text, const std::string&, UINT) {
            boxes_.push_back(text);
            return IDOK;
        });
        InitLuaState(L_, static_cast<const char*>(nullptr));
        ASSERT_NE(L_, nullptr);
    }

    void TearDown() override
    {
        if (L_ != nullptr) lua_close(L_);
        L_ = nullptr;
        win32::SetMessageBoxHook({});
        kit::test::Reset();
    }

    // Runs chunk; "" on success, else the error text.
    std::string Error(const std::string& chunk)
    {
        int top = lua_gettop(L_);
        std::string error;
        if (luaL_dostring(L_, chunk.c_str()) != 0) error = LuaErrorText(L_, -1);
        lua_settop(L_, top);
        return error;
    }

    void Run(const std::string& chunk)
    {
        std::string error = Error(chunk);
        ASSERT_EQ(error, "") << chunk;
    }

    // The results of "return <expression>" as their Lua string forms (nil as
    // "nil", booleans as "true"/"false"); an error gives {"error: <text>"},
    // without the position of the chunk that Lua puts in front.
    std::vector<std::string> Results(const std::string& expression)
    {
        int top = lua_gettop(L_);
        std::vector<std::string> out;
        if (luaL_dostring(L_, ("return " + expression).c_str()) != 0) {
            std::string text = LuaErrorText(L_, -1);
            const std::string where = "[string \"return ";
            if (text.compare(0, where.size(), where) == 0) text = text.substr(text.find("]:1: ") + 5);
            out.push_back("error: " + text);
        } else {
            for (int i = top + 1; i <= lua_gettop(L_); ++i) {
                if (lua_isnil(L_, i)) out.push_back("nil");
                else if (lua_isboolean(L_, i)) out.push_back(lua_toboolean(L_, i) ? "true" : "false");
                else if (lua_type(L_, i) == LUA_TNUMBER) {
                    lua_pushvalue(L_, i);
                    out.push_back(lua_tostring(L_, -1));
                    lua_pop(L_, 1);
                } else if (lua_isstring(L_, i)) out.push_back(std::string(lua_tostring(L_, i), lua_objlen(L_, i)));
                else out.push_back(luaL_typename(L_, i));
            }
        }
        lua_settop(L_, top);
        return out;
    }

    double Number(const std::string& expression)
    {
        int top = lua_gettop(L_);
        EXPECT_EQ(luaL_dostring(L_, ("return " + expression).c_str()), 0) << expression;
        double value = lua_tonumber(L_, top + 1);
        lua_settop(L_, top);
        return value;
    }

    lua_State* L_ = nullptr;
    std::vector<std::string> boxes_;
};

// A script expression and the results it gives (see ScriptTable::Results).
struct Call {
    const char* expression;
    std::vector<std::string> results;
};

// One pixel of the current draw screen as 0xRRGGBB.
inline unsigned Rgb(int x, int y) { return kit::test::ReadPixel(x, y) >> 8; }
