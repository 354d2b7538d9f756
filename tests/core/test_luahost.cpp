// The Lua host: states, script files, the protected call and its error boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Exlorn.h"
#include "FreshTrail.h"
#include "core/LuaHost.h"
#include "win32/MessageBox.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

namespace fs = std::filesystem;

namespace {

struct Box {
    std::string text;
    std::string caption;
    UINT type;
};

// Each test runs in a fresh working directory of its own, with every message
// box answered and recorded.
class LuaHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(TAVRIN_TEST_TMP) / "luahost" / info->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        oldDir_ = fs::current_path();
        fs::current_path(dir_);
        win32::SetMessageBoxHook([this](const std::string& text, const std::string& caption, UINT type) {
            boxes_.push_back({text, caption, type});
            return IDOK;
        });
        ForgetShownScriptFailures();
        trail_ = std::make_unique<gametest::FreshTrail>();
    }

    // The "Lua: " lines the calls have left in the trail.
    static std::vector<std::string> LuaTrail()
    {
        std::vector<std::string> lines;
        std::istringstream in(gametest::ReadTrail());
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::size_t at = line.find("Lua: ");
            if (at != std::string::npos) lines.push_back(line.substr(at));
        }
        return lines;
    }

    void TearDown() override
    {
        if (L_ != nullptr) lua_close(L_);
        win32::SetMessageBoxHook({});
        fs::current_path(oldDir_);
        trail_.reset();
    }

    static void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(win32::HostPath(name), std::ios::binary);
        out << bytes;
    }

    double Global(const char* name)
    {
        lua_getglobal(L_, name);
        double v = lua_tonumber(L_, -1);
        lua_pop(L_, 1);
        return v;
    }

    lua_State* L_ = nullptr;
    std::unique_ptr<gametest::FreshTrail> trail_;
    std::vector<Box> boxes_;
    fs::path dir_;
    fs::path oldDir_;
};

// A script that counts its own runs in the global "loads".
const char* kCountingScript = "loads = (loads or 0) + 1\n"
                              "function Fail() error('boom') end\n"
                              "function Twice(n) return n * 2 end\n";

// A function that fails on every call shows its box the first time only;
// every failure leaves a trail line and runs the script again. Another
// function, or the same name in another script, has a box of its own.
TEST_F(LuaHostTest, AFailingFunctionShowsOneBoxARunAndATrailLineEachTime)
{
    Write("s.bin", kCountingScript);
    Write("t.bin", kCountingScript);
    EXPECT_EQ(InitLuaState(L_, "s.bin", 0), 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Global("loads"), 1);

    for (int i = 0; i < 3; ++i) {
        LuaCall call(L_, "Fail", "s.bin");
        EXPECT_NE(call.Run(0), 0);
        EXPECT_EQ(call.String(0), "s.bin:2: boom") << "the caller still reads the error";
    }
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "s.bin:2: boom");
    EXPECT_EQ(boxes_[0].caption, "");
    EXPECT_EQ(boxes_[0].type, MB_OK);
    EXPECT_EQ(Global("loads"), 4);
    EXPECT_EQ(lua_gettop(L_), 0);
    EXPECT_EQ(LuaTrail(), std::vector<std::string>(3, "Lua: s.bin Fail: s.bin:2: boom"));

    // A successful call shows nothing and runs nothing again.
    LuaCall ok(L_, "Twice", "s.bin");
    EXPECT_EQ(ok.Run(1, 21), 0);
    EXPECT_EQ(ok.Int(0), 42);
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Global("loads"), 4);

    // Another function, and the same name of another script file.
    LuaCall(L_, "Missing", "s.bin").Run(0);
    LuaCall(L_, "Missing", "s.bin").Run(0);
    LuaCall(L_, "Fail", "t.bin").Run(0);
    EXPECT_EQ(boxes_.size(), 3u);

    // A script file that has gone: its box once, a trail line each re-run.
    fs::remove("t.bin");
    for (int i = 0; i < 3; ++i) LuaCall(L_, "Fail", "t.bin").Run(0);
    ASSERT_EQ(boxes_.size(), 4u);
    EXPECT_EQ(boxes_[3].text.rfind("cannot open t.bin", 0), 0u) << boxes_[3].text;
    const std::vector<std::string> trail = LuaTrail();
    EXPECT_EQ(
        std::count_if(trail.begin(), trail.end(),
                      [](const std::string& l) { return l.rfind("Lua: script file t.bin: cannot open", 0) == 0; }),
        3);
}

TEST_F(LuaHostTest, ReRunDependsOnTheScriptName)
{
    Write("s.bin", kCountingScript);
    InitLuaState(L_, "s.bin", 0);

    // No name: one box, nothing run again.
    LuaCall(L_, "Fail", nullptr).Run(0);
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Global("loads"), 1);

    // An empty name is tried as a file name: a second box.
    LuaCall(L_, "Fail", "").Run(0);
    ASSERT_EQ(boxes_.size(), 3u);
    EXPECT_EQ(boxes_[2].text.rfind("cannot open ", 0), 0u) << boxes_[2].text;
    EXPECT_EQ(Global("loads"), 1);
    EXPECT_EQ(lua_gettop(L_), 0);
}

TEST_F(LuaHostTest, ResultsAfterAnErrorReadZeroOrTheErrorText)
{
    Write("s.bin",
          "function Fail() error('boom') end\n"
          "function FailWithNumber() error(5) end\n"
          "function FailWithTable() error({}) end\n"
          "return 7, 8, 9\n"); // a re-run leaves these on the stack
    InitLuaState(L_, "s.bin", 0);
    lua_settop(L_, 0);

    LuaCall one(L_, "Fail", "s.bin");
    one.Run(1);
    EXPECT_TRUE(one.Failed());
    EXPECT_EQ(one.Int(0), 0);
    EXPECT_EQ(one.Double(0), 0.0);
    EXPECT_EQ(one.String(0), "s.bin:1: boom");

    // An error value that is a number still reads 0 as a number result.
    LuaCall number(L_, "FailWithNumber", "s.bin");
    number.Run(2);
    EXPECT_EQ(number.Int(0), 0);
    EXPECT_EQ(number.Int(1), 0);

    // An error value without a text shows a text all the same.
    LuaCall table(L_, "FailWithTable", nullptr);
    table.Run(1);
    EXPECT_EQ(boxes_.back().text, "(error object is not a string)");
    EXPECT_EQ(table.String(0), "(error object is not a string)");

    // A global that does not exist is an error of the call.
    LuaCall missing(L_, "NoSuchFunction", nullptr);
    missing.Run(1);
    EXPECT_EQ(missing.Int(0), 0);
    EXPECT_NE(boxes_.back().text.find("attempt to call a nil value"), std::string::npos);
}

TEST_F(LuaHostTest, LoadFailuresLeaveAUsableState)
{
    struct Case {
        const char* name;
        const char* script; // null: no such file
        const char* boxStart;
    };
    const Case cases[] = {
        {"syntax.bin", "x = 1\nfunction (\n", "syntax.bin:2:"},
        {"runtime.bin", "defined = 1\nerror('at load')\nlater = 1\n", "runtime.bin:2: at load"},
        {"missing.bin", nullptr, "cannot open missing.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        if (c.script != nullptr) Write(c.name, c.script);
        lua_State* L = nullptr;
        EXPECT_EQ(InitLuaState(L, c.name, 0), IDOK);
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text.rfind(c.boxStart, 0), 0u) << boxes_[0].text;
        // The error text stays on the stack; the libraries are there.
        EXPECT_EQ(lua_gettop(L), 1);
        EXPECT_EQ(luaL_dostring(L, "return string.format('%d', 42)"), 0);
        EXPECT_STREQ(lua_tostring(L, -1), "42");
        // What ran before the error stays defined; nothing after it.
        lua_getglobal(L, "later");
        EXPECT_TRUE(lua_isnil(L, -1));
        lua_close(L);
    }

    // A null name makes a state that runs nothing.
    boxes_.clear();
    EXPECT_EQ(InitLuaState(L_, nullptr, 0), 0);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LuaHostTest, DoLuaFileOverwritesGlobalsAndKeepsTheRest)
{
    Write("a.bin", "shared = 'a'\nonlyA = 1\n");
    InitLuaState(L_, "a.bin", 0);
    Write("a.bin", "shared = 'b'\n");
    EXPECT_EQ(DoLuaFile(L_, "a.bin"), 0);
    lua_getglobal(L_, "shared");
    EXPECT_STREQ(lua_tostring(L_, -1), "b");
    EXPECT_EQ(Global("onlyA"), 1);

    Write("a.bin", "error('again')\n");
    EXPECT_EQ(DoLuaFile(L_, "a.bin"), IDOK);
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(LuaHostTest, ScriptFilesLoadLikeLuaFiles)
{
    // A CP932 file name, a first line starting with '#', and the chunk name
    // in error texts.
    const std::string name = "テスト.bin"_sj;
    Write(name, "#first line is skipped\nerror('line two')\n");
    InitLuaState(L_, name, 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, name + ":2: line two");

    // A precompiled chunk.
    lua_State* source = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(source, "compiled = 99"), 0);
    std::string bytes;
    lua_dump(
        source,
        [](lua_State*, const void* p, size_t n, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &bytes);
    lua_close(source);
    Write("compiled.bin", bytes);
    boxes_.clear();
    EXPECT_EQ(DoLuaFile(L_, "compiled.bin"), 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Global("compiled"), 99);
}

int ThrowFromC(lua_State*) { throw new CExlorn("thrown by a C function"); }

TEST_F(LuaHostTest, ExceptionFromACFunctionReachesTheCaller)
{
    Write("s.bin", "function CallsC() Thrower() end\n");
    InitLuaState(L_, "s.bin", 0);
    lua_register(L_, "Thrower", ThrowFromC);
    CExlorn* caught = nullptr;
    try {
        LuaCall(L_, "CallsC", "s.bin").Run(0);
    } catch (CExlorn* e) {
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    delete caught;
    EXPECT_TRUE(boxes_.empty());
    // The state it passed through can still be closed (TearDown).
}

int PanicOnIndex(lua_State* L) { return luaL_error(L, "no such global"); }

TEST_F(LuaHostTest, ErrorOutsideAProtectedCallBecomesAnException)
{
    InitLuaState(L_, nullptr, 0);
    // A globals table that raises on unknown names: the lookup of the
    // function happens before the protected call.
    lua_newtable(L_);
    lua_pushcfunction(L_, PanicOnIndex);
    lua_setfield(L_, -2, "__index");
    lua_setmetatable(L_, LUA_GLOBALSINDEX);
    CExlorn* caught = nullptr;
    try {
        LuaCall call(L_, "Undefined", nullptr);
    } catch (CExlorn* e) {
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    delete caught;
}

// Calls "Many" with 50 results from inside a script call, where only Lua's
// minimum of free stack slots is guaranteed.
int NestedMany(lua_State* L)
{
    int last;
    {
        LuaCall call(L, "Many", nullptr);
        call.Run(50);
        last = call.Int(49);
    }
    lua_pushnumber(L, last);
    return 1;
}

TEST_F(LuaHostTest, StackIsMendedForManyOrMissingResults)
{
    Write("s.bin", "function Sum(...) local s = 0 for i = 1, select('#', ...) do s = s + select(i, ...) end "
                   "return s, select('#', ...) end\n"
                   "function Many() local t = {} for i = 1, 100 do t[i] = i end return unpack(t) end\n"
                   "function One() return 5 end\n"
                   "function Mixed(s, b, x, e) return s, b, x, e end\n"
                   "function CallNested() return NestedMany() end\n");
    InitLuaState(L_, "s.bin", 0);
    lua_register(L_, "NestedMany", NestedMany);
    const int height = lua_gettop(L_);

    {
        LuaCall call(L_, "Sum", "s.bin");
        for (int i = 1; i <= 200; ++i) call.Push(i);
        EXPECT_EQ(call.Run(2), 0);
        EXPECT_EQ(call.Int(0), 20100);
        EXPECT_EQ(call.Int(1), 200);
    }
    EXPECT_EQ(lua_gettop(L_), height);
    {
        LuaCall call(L_, "Many", "s.bin");
        EXPECT_EQ(call.Run(100), 0);
        EXPECT_EQ(call.Int(0), 1);
        EXPECT_EQ(call.Int(99), 100);
        EXPECT_EQ(call.Int(100), 0); // beyond the requested count
    }
    {
        LuaCall call(L_, "One", "s.bin");
        EXPECT_EQ(call.Run(3), 0);
        EXPECT_EQ(call.Int(0), 5);
        EXPECT_EQ(call.Int(1), 0);
        EXPECT_EQ(call.String(2), "");
    }
    {
        LuaCall call(L_, "Mixed", "s.bin");
        std::string withZero("a\0b", 3);
        enum class Kind { Three = 3 };
        EXPECT_EQ(call.Run(4, withZero, true, 2.5, Kind::Three), 0);
        EXPECT_EQ(call.String(0), withZero);
        EXPECT_EQ(call.Int(1), 0); // a boolean is not a number
        EXPECT_EQ(call.Double(2), 2.5);
        EXPECT_EQ(call.String(2), "2.5");
        EXPECT_EQ(call.Int(3), 3);
    }
    {
        LuaCall call(L_, "CallNested", "s.bin");
        EXPECT_EQ(call.Run(1), 0);
        EXPECT_EQ(call.Int(0), 50);
    }
    EXPECT_EQ(lua_gettop(L_), height);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LuaHostTest, CountsThatDoNotFitTheStackAreReportedNotObeyed)
{
    Write("s.bin", "function One() return 1 end\n");
    InitLuaState(L_, "s.bin", 0);
    lua_settop(L_, 0);

    // More arguments than there are values on the stack.
    lua_getglobal(L_, "One");
    EXPECT_NE(CallLuaFcuntion(L_, 5, 1, 0, nullptr), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("arguments"), std::string::npos);
    lua_settop(L_, 0);

    // More results than a stack may hold.
    lua_getglobal(L_, "One");
    EXPECT_NE(CallLuaFcuntion(L_, 0, 100000, 0, nullptr), 0);
    EXPECT_EQ(boxes_.size(), 2u);
    ASSERT_EQ(LuaTrail().size(), 2u);
    EXPECT_NE(LuaTrail()[1].find("no stack space for 100000 results"), std::string::npos) << LuaTrail()[1];
    lua_settop(L_, 0);

    // Too many arguments for the helper: reported, nothing called.
    LuaCall call(L_, "One", nullptr);
    for (int i = 0; i < 10000; ++i) call.Push(i);
    EXPECT_NE(call.Run(1), 0);
    EXPECT_EQ(call.Int(0), 0);
    EXPECT_EQ(boxes_.size(), 3u);
}

TEST(LuaNumberToInt, TruncatesTowardZeroWithinTheIntRange)
{
    struct Case {
        double in;
        int out;
    };
    const Case cases[] = {
        {2.9, 2},        {-2.9, -2},       {0.0, 0},          {-0.5, 0},           {2147483647.0, INT_MAX},
        {1e20, INT_MAX}, {-1e20, INT_MIN}, {std::nan(""), 0}, {INFINITY, INT_MAX}, {-INFINITY, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(LuaNumberToInt(c.in), c.out) << c.in;
}

} // namespace
