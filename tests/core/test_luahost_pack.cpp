// The script pipeline: UTF-8 Lua sources packed into CP932 scripts, and the
// game's own scripts run in real states.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LuaPack.h"
#include "core/LuaHost.h"
#include "win32/MessageBox.h"
#include "win32/Sjis.h"

namespace fs = std::filesystem;

namespace {

// Lua sources are UTF-8 text: written as u8 literals, handed on as bytes.
std::string U8(std::u8string_view utf8) { return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size()); }

// Packs a source that must succeed. A failure is recorded with the packer's own message but does
// not stop the test, so the caller goes on with whatever out holds.
std::string Pack(const std::string& utf8)
{
    std::string out;
    std::string error;
    EXPECT_TRUE(luapack::PackLuaSource(utf8, "t.lua", out, error)) << error;
    return out;
}

// The counterpart for sources that must be refused. Only the message comes back; any output bytes
// are dropped.
std::string PackError(const std::string& utf8)
{
    std::string out;
    std::string error;
    EXPECT_FALSE(luapack::PackLuaSource(utf8, "t.lua", out, error));
    return error;
}

// Runs a packed chunk in a fresh state and returns the global "s" as bytes.
std::string RunForS(const std::string& cp932)
{
    // A new state for each chunk, so an "s" set by an earlier case cannot pass for the result of
    // this one.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    std::string result = "<error>";
    // Loading and running both leave their error message on top of the stack, so one branch can
    // report either. The run is skipped when the load fails.
    if (luaL_loadbuffer(L, cp932.data(), cp932.size(), "@t.bin") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1) << "\nchunk: " << cp932;
    } else {
        lua_getglobal(L, "s");
        size_t n = 0;
        // The length is taken along because a Lua string may hold zero bytes. The pointer belongs
        // to the state, so the bytes are copied before lua_close. A nil "s" gives a null pointer
        // and becomes "<nil>".
        const char* p = lua_tolstring(L, -1, &n);
        result = p != nullptr ? std::string(p, n) : "<nil>";
    }
    lua_close(L);
    return result;
}

TEST(LuaPack, TextsKeepTheirCp932BytesAndNoRawBackslashInQuotes)
{
    struct Case {
        std::string source;   // UTF-8
        std::string expected; // the value of s in CP932
    };
    const Case cases[] = {
        // ソ and 表 end in 0x5C, a backslash to Lua's lexer.
        {U8(u8"s = \"ソ表\""), "ソ表"_sj},
        {U8(u8"s = 'ソ' .. \"能\""), "ソ能"_sj},
        // ¥ becomes 0x5C itself; an escape digit after it stays a digit.
        {U8(u8"s = \"¥1\""), "\x5c"
                             "1"},
        // Other characters stay as they are, escapes of the source keep working.
        {U8(u8"s = \"あ\\\"\\n\\65\""), "あ\"\nA"_sj},
        {U8(u8"s = '\\ソ'"), "ソ"_sj},
        // A second byte 0x5D or 0x5B inside long brackets: ゾ is 83 5D, ー is 81 5B.
        {U8(u8"s = [[ゾ]]"), "ゾ"_sj},
        {U8(u8"s = [[ー[x]]"), "ー[x"_sj},
        {U8(u8"s = [==[ゾ]=]]==]"), "ゾ]=]"_sj},
        {U8(u8"--[[ ゾ]] s = 'after comment'"), "after comment"},
        {U8(u8"-- ソ in a line comment\ns = 'x'"), "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The value Lua reads back is compared, not the packed text, so these cases hold for
        // whatever escaped form the packer chooses.
        std::string packed = Pack(c.source);
        EXPECT_EQ(RunForS(packed), c.expected);
    }

    // Only the troublesome characters are escaped; the others stay readable.
    std::string packed = Pack(U8(u8"s = \"アソ\""));
    // ソ is 83 5C, written as decimal 131 and 092, while ア (83 41) stays raw. Three digits matter:
    // Lua reads at most three after a backslash, so a digit that follows in the text is not drawn
    // into the escape.
    EXPECT_EQ(packed, "s = \""_sj + std::string("ア"_sj) + "\\131\\092\"");
}

TEST(LuaPack, LineNumbersSurviveThePacking)
{
    std::string packed = Pack(U8(u8"\xEF\xBB\xBF-- header\ns = \"表\\\n\"\n--[[\nソ\n]]\nerror('here')\n"));
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    ASSERT_EQ(luaL_loadbuffer(L, packed.data(), packed.size(), "@t.bin"), 0);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    // error() puts the chunk name and current line before its message, so this one string shows
    // that no line was added or lost in the string or the comment.
    EXPECT_STREQ(lua_tostring(L, -1), "t.bin:7: here");
    lua_close(L);
}

TEST(LuaPack, SourcesThatCannotBecomeCp932AreErrors)
{
    struct Case {
        std::string source;
        const char* error;
    };
    // Lines count from 1, blank ones included, and a character in a comment is refused like one in
    // a string. E3 81 is a three-byte sequence cut short; C0 AF is an overlong form of "/", which
    // UTF-8 forbids.
    const Case cases[] = {
        {U8(u8"x = 1\n\ns = '한'\n"), "t.lua:3: character U+D55C"},
        {"x = 1\n-- \xF0\x9F\x98\x80\n", "t.lua:2: character U+1F600"},
        {"x = 1\ns = '\xE3\x81'\n", "t.lua:2: invalid UTF-8"},
        {"s = '\xC0\xAF'\n", "t.lua:1: invalid UTF-8"},
    };
    for (const Case& c : cases) {
        std::string error = PackError(c.source);
        // rfind with position 0 tests the start only, so the message may go on after the expected
        // part.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(LuaPack, FilesAreWrittenOnlyWhenPackingSucceeds)
{
    fs::path dir = fs::path(TAVRIN_TEST_TMP) / "luapack";
    // Leftovers of an earlier run would spoil the checks below that bad.bin does not exist.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // packer opens it. Binary mode keeps "\n" as one byte.
    auto write = [](const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; };
    write(dir / "good.lua", U8(u8"s = \"ソ\"\n"));
    write(dir / "bad.lua", U8(u8"s = \"한\"\n"));

    std::string error;
    // Joined without a line end between the parts, the first line of part2.lua would become part
    // of this comment, and s would stay "ソ".
    write(dir / "part.lua", "-- a part ends without a line end");
    write(dir / "part2.lua", U8(u8"s = s .. 'ゾ'\n"));
    EXPECT_TRUE(
        luapack::PackLuaFiles({(dir / "good.lua").string(), (dir / "part.lua").string(), (dir / "part2.lua").string()},
                              (dir / "good.bin").string(), error))
        << error;
    std::ifstream in(dir / "good.bin", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(RunForS(bytes.str()), "ソゾ"_sj); // the parts ran one after the other

    // The good part comes first, so the failure is met with one part already acceptable. Even then
    // neither the target nor its temporary file may remain.
    EXPECT_FALSE(luapack::PackLuaFiles({(dir / "good.lua").string(), (dir / "bad.lua").string()},
                                       (dir / "bad.bin").string(), error));
    // The line is counted within bad.lua. Counted over the joined text it would be 2, since
    // good.lua takes up one line.
    EXPECT_NE(error.find("bad.lua:1:"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "bad.bin"));
    EXPECT_FALSE(fs::exists(dir / "bad.bin.tmp"));
    EXPECT_FALSE(luapack::PackLuaFiles({(dir / "none.lua").string()}, (dir / "none.bin").string(), error));
    EXPECT_NE(error.find("none.lua: cannot read"), std::string::npos) << error;
}

// The game's scripts as the build put them into the runtime folder, run by
// the host. Kit drawing functions are recorded by small Lua stand-ins
// defined after the load.
class GameScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(TAVRIN_RUN_DIR);
        // Message boxes are answered with IDOK and their texts kept, so a script error cannot halt
        // the run waiting for a click. The hook captures this fixture, which is why TearDown must
        // remove it before the object goes away.
        win32::SetMessageBoxHook([this](const std::string& text, const std::string&, UINT) {
            boxes_.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        if (L_ != nullptr) lua_close(L_);
        win32::SetMessageBoxHook({});
    }

    // Loads one built script into L_, which must be null or already closed, as the old pointer is
    // not closed here. A failed assertion leaves only this method, not the test that called it.
    void Load(const std::string& name)
    {
        fs::path script = dir_ / (name + ".bin");
        ASSERT_TRUE(fs::exists(script)) << script << " is made by the build";
        InitLuaState(L_, script.string(), 0);
        // Any box shown during the load counts as a failed load, and its text becomes the failure
        // message.
        ASSERT_TRUE(boxes_.empty()) << boxes_[0];
        // Drops whatever the load left behind, so the tests start with an empty stack.
        lua_settop(L_, 0);
    }

    // Owned by the fixture: null until Load, closed in TearDown.
    lua_State* L_ = nullptr;
    fs::path dir_;
    std::vector<std::string> boxes_;
};

// Every script file and every global that the game calls in it is there,
// as a function, in the scripts the build made.
TEST_F(GameScriptTest, EveryScriptFileDefinesTheFunctionsTheGameCalls)
{
    const std::vector<std::string> scene = {"Init", "Close", "Move", "Draw"};
    // Adds the four scene functions to a script's own list. "attack" and "generic" are listed
    // without it because they are not checked for those four.
    auto with = [&](std::vector<std::string> own) {
        own.insert(own.end(), scene.begin(), scene.end());
        return own;
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> files = {
        {"title", with({"DrawTitle"})},
        {"play", with({"DrawNameTag"})},
        {"shop", with({"DrawShopBack", "GetShopItemList", "SetShopMessage"})},
        {"map", with({"GetMasIndex1", "GetMasIndex2", "GetMasIndex3", "GetMasIndex4", "GetMasIndex5", "GetMasSeiatsu",
                      "SetMasIndex"})},
        {"stage", with({"DrawShouriJouken", "DrawTurnTag", "DrawTurnNum", "DrawTime"})},
        {"attack", {"MoveAttackXY"}},
        {"generic",
         {"GetItem",
          "GetItemCodeFromName",
          "GetZahyouData",
          "MoveBelowMessage",
          "DrawBelowMessage",
          "SetBelowMessage",
          "SetBelowMessageColor",
          "MoveCamera",
          "DrawCursorLua",
          "DrawCommandWakuLua",
          "DrawItemData",
          "DrawConfirm",
          "DrawType2",
          "DrawSaveLoad",
          "DrawSaveLoadConfirm",
          "DrawPersonStatusPlace",
          "DrawBaseAbility",
          "DrawBukiData",
          "DrawHPBar",
          "HPBarRect",
          "DrawEx",
          "ExGaugeRect",
          "LevelUpCovers",
          "DrawMiss",
          "DrawAttack",
          "MoveAttack",
          "MoveXYType0FromGeneral",
          "MoveBullet",
          "DrawLevelUp",
          "DrawLevelUpGround",
          "LevelUpGround",
          "DrawChikeiWakuLua",
          "DrawChikeiWaku2Lua",
          "DrawOverYusou",
          "DrawYusouItemTypeLua",
          "DrawTougijou",
          "GetUnitListPlace",
          "GetUnitList0Page",
          "GetUnitList1Page",
          "GetUnitList2Page",
          "GetUnitList3Page",
          "DrawDefaultTeam",
          "DrawTeamItemCommand",
          "GetDrawTeamItemItemXY",
          "DrawTeamItemItem",
          "DrawTeamUnionHeader",
          "DrawTeamUnionWaku",
          "DrawTeamUnionItem",
          "DrawUnitAntGetXY",
          "DrawUnitWaku",
          "DrawUnitStatus",
          "GetUnitStatusXY",
          "DrawCharaIntro",
          "DrawPersonSenseki",
          "DrawTatieLua"}},
    };
    for (const auto& [name, globals] : files) {
        SCOPED_TRACE(name);
        // Each script gets its own state, so a function defined by one file cannot hide its
        // absence from the next. The pointer is cleared because TearDown would otherwise close the
        // same state again if Load stopped early.
        if (L_ != nullptr) lua_close(L_);
        L_ = nullptr;
        Load(name);
        for (const std::string& global : globals) {
            lua_getglobal(L_, global.c_str());
            // A missing global reads as nil and fails here without ending the loop, so one run
            // lists all the missing names.
            EXPECT_EQ(lua_type(L_, -1), LUA_TFUNCTION) << name << ".bin: " << global;
            lua_pop(L_, 1);
        }
    }
}

TEST_F(GameScriptTest, BottomLineSlidesInFadesAndDraws)
{
    Load("generic");
    ASSERT_EQ(
        luaL_dostring(
            L_,
            "WIDTH, HEIGHT = 640, 480\n"
            "DX_BLENDMODE_NOBLEND, DX_BLENDMODE_ALPHA = 0, 1\n"
            "calls = {}\n"
            "function GetColor(r, g, b) return r * 65536 + g * 256 + b end\n"
            "function SetDrawBlendMode(m, p) calls[#calls + 1] = 'blend ' .. m .. ' ' .. p end\n"
            "function DrawBox(x1, y1, x2, y2, c, f) calls[#calls + 1] = 'box ' .. y1 .. ' ' .. y2 end\n"
            "function DrawLine() end\n"
            "function DrawTextImg(x, y, w, h, base, list, t, c) calls[#calls + 1] = 'text ' .. x .. ' ' .. t .. ' ' .. c; "
            "return t end\n"),
        0);
    const std::string generic = (dir_ / "generic.bin").string();
    // Runs one draw and returns its recorded calls in order. The table is replaced first, so the
    // result holds this frame alone.
    auto draw = [&] {
        lua_newtable(L_);
        lua_setglobal(L_, "calls");
        LuaCall(L_, "DrawBelowMessage", generic).Run(0);
        lua_getglobal(L_, "calls");
        std::vector<std::string> calls;
        for (int i = 1; i <= static_cast<int>(lua_objlen(L_, -1)); ++i) {
            lua_rawgeti(L_, -1, i);
            // Copied into a std::string before the pop, after which Lua may free its own text.
            calls.push_back(lua_tostring(L_, -1));
            lua_pop(L_, 1);
        }
        lua_pop(L_, 1);
        return calls;
    };
    // Advances the message by whole frames without drawing, so motion and drawing can be checked
    // apart.
    auto move = [&](int frames) {
        for (int i = 0; i < frames; ++i) LuaCall(L_, "MoveBelowMessage", generic).Run(0);
    };

    EXPECT_TRUE(draw().empty()); // nothing set: nothing drawn

    LuaCall(L_, "SetBelowMessage", generic).Run(0, "Help");
    LuaCall(L_, "SetBelowMessageColor", generic).Run(0, 255, 0, 0);
    move(1);
    std::vector<std::string> first = draw();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0], "blend 1 19");
    EXPECT_EQ(first[1], "box 454 480");
    EXPECT_EQ(first[2], "blend 1 32");
    EXPECT_EQ(first[3], "text 44 Help 16711680"); // 12 + the slide left after one frame
    move(30);
    std::vector<std::string> rest = draw();
    ASSERT_EQ(rest.size(), 5u);
    EXPECT_EQ(rest[2], "blend 1 255");
    EXPECT_EQ(rest[3], "text 12 Help 16711680");
    // The last call puts blending back to none, so what is drawn afterwards is not affected by the
    // message's fade.
    EXPECT_EQ(rest[4], "blend 0 0");

    // Setting the same text again every frame does not restart the slide.
    LuaCall(L_, "SetBelowMessage", generic).Run(0, "Help");
    move(1);
    // A restarted slide would show 44 here again, as after the first frame.
    EXPECT_EQ(draw()[3], "text 12 Help 16711680");

    // Cleared: fades out, then draws nothing.
    LuaCall(L_, "SetBelowMessage", generic).Run(0, "");
    move(1);
    // One frame after clearing, the old text is still drawn: the script has to remember it for the
    // fade instead of drawing the empty one.
    EXPECT_EQ(draw()[3], "text 12 Help 16711680");
    move(10);
    EXPECT_TRUE(draw().empty());
    EXPECT_TRUE(boxes_.empty()) << boxes_[0];
}

TEST_F(GameScriptTest, AttackSpritePlaysTheAttackRowThenIdles)
{
    Load("attack");
    const std::string attack = (dir_ / "attack.bin").string();
    // Returns the third and fourth of four results as the cell's corner in the sheet. The call is
    // a named object because its results are read after Run.
    auto cell = [&](int frame) {
        LuaCall call(L_, "MoveAttackXY", attack);
        call.Run(4, 0, 0, 0, 0, 96, 64, true, frame, 50, 10, 100, 1, "name", 1, 0, false, false, "");
        EXPECT_EQ(call.Int(0), 0);
        return std::make_pair(call.Int(2), call.Int(3));
    };
    EXPECT_EQ(cell(0), std::make_pair(0, 64));
    // The corners are multiples of the 96 and 64 passed in: frame 13 is column 1 of row 1, frame
    // 49 column 3 of the same row.
    EXPECT_EQ(cell(13), std::make_pair(96, 64));
    EXPECT_EQ(cell(49), std::make_pair(288, 64));
    // Frame 60 still shows the last attack cell; the row changes to 0 only in the idle case below.
    EXPECT_EQ(cell(60), std::make_pair(288, 64));
    EXPECT_EQ(cell(72), std::make_pair(96 * 2, 0)); // idle: (72 / 4) mod 4 = 2
    EXPECT_TRUE(boxes_.empty()) << boxes_[0];
}

} // namespace
