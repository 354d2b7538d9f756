// What the sprites and windows pass to the generic script's functions: a Lua
// state whose window functions record their arguments stands in for the
// drawing, so every argument can be read back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowsTestSupport.h"
#include "app/MainLoop.h"
#include "battle/ItemWaku.h"
#include "core/Actor.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

using namespace windowstest;

namespace {

// Each recorder keeps the arguments of its last call in calls[name] and counts
// its calls in count[name].
const char* kRecorders = R"(
calls, count = {}, {}
local function recorder(name)
    return function(...)
        calls[name] = { n = select("#", ...), ... }
        count[name] = (count[name] or 0) + 1
    end
end
DrawCursorLua = recorder("DrawCursorLua")
DrawCommandWakuLua = recorder("DrawCommandWakuLua")
DrawItemData = recorder("DrawItemData")
DrawConfirm = recorder("DrawConfirm")
DrawPersonStatusPlace = recorder("DrawPersonStatusPlace")
DrawBaseAbility = recorder("DrawBaseAbility")
DrawBukiData = recorder("DrawBukiData")
)";

// Points gLuaGeneric at a new state for each test, so call counts start at zero and no arguments
// carry over. A test drives a sprite or window, then reads the record back through Count,
// ArgCount, Num and Text. Each function keeps only its last argument list, so a test that needs an
// earlier call must read it before the next one.
class ScriptCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitLuaState(gLuaGeneric, nullptr);
        // Loaded after InitLuaState, so the recorders replace any globals of the same names set up
        // there.
        ASSERT_EQ(luaL_dostring(gLuaGeneric, kRecorders), 0);
    }
    void TearDown() override
    {
        lua_close(gLuaGeneric);
        // Cleared so that nothing run after the test finds a pointer to the closed state.
        gLuaGeneric = nullptr;
    }
    // Calls of the function so far.
    int Count(const char* name)
    {
        lua_getglobal(gLuaGeneric, "count");
        lua_getfield(gLuaGeneric, -1, name);
        // A function not yet called has a nil count, which lua_tonumber turns into 0, so callers
        // need no special case.
        int n = static_cast<int>(lua_tonumber(gLuaGeneric, -1));
        lua_pop(gLuaGeneric, 2);
        return n;
    }
    // Argument count and arguments of the last call, as numbers or texts.
    int ArgCount(const char* name) { return static_cast<int>(Arg(name, "n")); }
    double Num(const char* name, int i) { return Arg(name, nullptr, i); }
    std::string Text(const char* name, int i)
    {
        // Needs a call already recorded under this name, because the indexing below works on its
        // table; Arg checks for that itself.
        PushCall(name);
        lua_rawgeti(gLuaGeneric, -1, i);
        std::string s = lua_isstring(gLuaGeneric, -1) ? lua_tostring(gLuaGeneric, -1) : "<none>";
        lua_pop(gLuaGeneric, 3);
        return s;
    }

private:
    // Leaves two values on the stack, the calls table and the entry for the name. The caller pops
    // both, plus whatever it pushes on top.
    void PushCall(const char* name)
    {
        lua_getglobal(gLuaGeneric, "calls");
        lua_getfield(gLuaGeneric, -1, name);
    }
    double Arg(const char* name, const char* field, int i = 0)
    {
        PushCall(name);
        // With no call recorded there is no table to index, so only the two pushed values are
        // popped. The result -999 keeps "never called" apart from a real 0 or -1.
        if (lua_isnil(gLuaGeneric, -1)) {
            lua_pop(gLuaGeneric, 2);
            return -999;
        }
        if (field != nullptr) lua_getfield(gLuaGeneric, -1, field);
        else lua_rawgeti(gLuaGeneric, -1, i);
        // A missing or non-numeric argument also reads as 0, which is why the tests check ArgCount
        // as well as the values.
        double v = lua_tonumber(gLuaGeneric, -1);
        lua_pop(gLuaGeneric, 3);
        return v;
    }
};

} // namespace

TEST_F(ScriptCallTest, MapCursorPassesPositionModelsBobAndLoopCount)
{
    ActCursor cursor;
    gLoopCount = 1234;
    // The bob value follows the 90-frame triangle: (tri / 2) / 3.0.
    struct Step {
        int draws; // draws so far (each one animation step first)
        double bob;
    };
    // The halving is in whole numbers: draws 44, 45 and 46 give 44, 45 and 44 on the triangle, all
    // halved to 22, hence 22 / 3.0 three times. Draw 89 is back at 1, which halves to 0.
    const Step steps[] = {{1, 0.0}, {2, 1 / 3.0}, {44, 22 / 3.0}, {45, 22 / 3.0}, {46, 22 / 3.0}, {89, 0.0}, {90, 0.0}};
    int drawn = 0;
    for (const Step& s : steps) {
        // The drawn count carries over between rows, so one cursor goes through 90 draws in all
        // rather than restarting for each row.
        for (; drawn < s.draws; ++drawn) cursor.Draw(64.7, 128.2);
        EXPECT_DOUBLE_EQ(Num("DrawCursorLua", 9 - 1), s.bob) << "after " << s.draws << " draws";
    }
    ASSERT_EQ(ArgCount("DrawCursorLua"), 9);
    // The fractions of 64.7 and 128.2 are cut off, not rounded, both in the arguments and in the
    // cursor's own fields.
    EXPECT_EQ(Num("DrawCursorLua", 1), 64);
    EXPECT_EQ(Num("DrawCursorLua", 2), 128);
    EXPECT_EQ(cursor.x, 64);
    EXPECT_EQ(cursor.y, 128);
    for (int i = 3; i <= 7; ++i) EXPECT_EQ(Num("DrawCursorLua", i), -1) << "no model manager: no models";
    EXPECT_EQ(Num("DrawCursorLua", 9), 1234);
    EXPECT_EQ(cursor.frameCounter, 0) << "90 steps make one turn";
    gLoopCount = 0;
}

TEST_F(ScriptCallTest, CommandWindowFramePassesItsRectangleAndRows)
{
    CommandWaku w(IDB_KOMMAND_WAKU, 60, 40, 550, 240);
    w.AddCommand("a");
    w.AddCommand("b");
    for (int i = 0; i < 3; ++i) w.Move();
    w.Draw();
    ASSERT_EQ(ArgCount("DrawCommandWakuLua"), 5);
    EXPECT_EQ(Num("DrawCommandWakuLua", 1), 520); // 550 - 60 / 2
    EXPECT_EQ(Num("DrawCommandWakuLua", 2), 200); // 240 - (40 / 2 + 20)
    // The right edge, 550 + 60 / 2.
    EXPECT_EQ(Num("DrawCommandWakuLua", 3), 580);
    EXPECT_EQ(Num("DrawCommandWakuLua", 4), 2);
    EXPECT_EQ(Num("DrawCommandWakuLua", 5), 25);
}

TEST_F(ScriptCallTest, ItemCardOnlyForAnActiveWindowOnAnItem)
{
    Person unit;
    Item* bow = new Item(11, "サンダーボルト"_sj, 2400, 3, 6, 5);
    bow->might = 12;
    bow->weight = 20;
    bow->critical = 0;
    bow->hit = 60;
    bow->maxRange = 10;
    bow->minRange = 3;
    bow->text = "card text";
    unit.AddItem(bow);
    // Gives the unit an empty second slot, so cursor 1 tests a null item and cursor 2 an index
    // past the end.
    unit.AddItem(nullptr);
    ItemCommandWaku w(IDB_KOMMAND_WAKU, 280, 50, 1, 320, 240, false);
    w.SetPersonItems(&unit);

    struct Case {
        const char* what;
        bool header, fullPrice, card;
        int cursor;
        unsigned char active;
        bool drawn;
    };
    const Case cases[] = {
        {"header", true, false, false, 0, 1, true},
        {"full price", false, true, false, 0, 1, true},
        {"card", false, false, true, 0, 1, true},
        {"none of the three", false, false, false, 0, 1, false},
        {"inactive window", true, true, true, 0, 0, false},
        {"cursor on an empty slot", true, false, false, 1, 1, false},
        {"cursor past the list", true, false, false, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts run on through the whole test, so each case compares with the count just before
        // its own draw.
        const int before = Count("DrawItemData");
        w.cursor = c.cursor;
        w.active = c.active;
        w.DrawItems(&unit, c.header, false, c.fullPrice, c.card);
        EXPECT_EQ(Count("DrawItemData"), before + (c.drawn ? 1 : 0));
    }
    // The cases after "card" draw nothing, so the record read from here on is that of the "card"
    // case. A drawing case added after it would change what is checked.
    ASSERT_EQ(ArgCount("DrawItemData"), 11);
    EXPECT_EQ(Text("DrawItemData", 1), "サンダーボルト"_sj);
    EXPECT_EQ(Text("DrawItemData", 2), "シューター"_sj);
    EXPECT_EQ(Text("DrawItemData", 3), "-");        // required level 6 has no letter
    const double values[] = {12, 20, 0, 60, 10, 3}; // might, weight, critical, hit, max, min
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Num("DrawItemData", 4 + i), values[i]) << "argument " << 4 + i;
    EXPECT_EQ(Text("DrawItemData", 10), "card text");
    EXPECT_EQ(Num("DrawItemData", 11), 2);
}

TEST_F(ScriptCallTest, ItemWindowFilledFromAUnitForItsStatus)
{
    Person unit;
    unit.name = "unit";
    unit.AddItem(new Item(1, "a", 0, 0, 1, 10));
    unit.AddItem(new Item(2, "b", 0, 0, 1, 10));
    unit.AddItem(new Item(3, "c", 0, 0, 1, 10));
    ItemCommandWaku w(IDB_KOMMAND_WAKU, 200, 100, 3, 320, 240, false);
    // Starts on the last row so that the reset to 0 by the filling draw can be seen.
    w.cursor = 2;
    w.DrawPersonItems(&unit, 100, 50);
    EXPECT_EQ(Count("DrawPersonStatusPlace"), 1);
    EXPECT_EQ(w.filled, 1);
    EXPECT_EQ(w.EntryCount(), 3);
    // The place given is the top left corner: 100 + 280 / 2 = 240 across, and 50 + 75 / 2 = 87
    // down, with the half cut to 37.
    EXPECT_EQ(w.centreX, 240);
    EXPECT_EQ(w.TargetWidth(), 280);
    EXPECT_EQ(w.TargetHeight(), 75);
    EXPECT_EQ(w.centreY, 87);
    EXPECT_EQ(w.cellCount, 1);
    EXPECT_EQ(w.cursor, 0);
    EXPECT_EQ(w.active, 0);
    // Filled once: a later draw keeps the rows and the place.
    w.centreX = 300;
    // The centre was moved to 300 by hand; a second filling would put it back to 240.
    w.DrawPersonItems(&unit, 100, 50);
    EXPECT_EQ(w.centreX, 300);
    EXPECT_EQ(Count("DrawPersonStatusPlace"), 2);
    EXPECT_EQ(Count("DrawItemData"), 0) << "no header, price or card";
}

TEST_F(ScriptCallTest, ConfirmationPassesTextsCountsCursorAndFinger)
{
    const int language = gLanguage;
    gLanguage = 0; // Japanese mode counts bytes
    ConfirmWaku w("0123456789", "yes", "cancel", 1);
    w.Draw();
    // Put back before the first ASSERT, which could leave the test early and pass the changed
    // language on to later tests.
    gLanguage = language;
    ASSERT_EQ(ArgCount("DrawConfirm"), 7);
    EXPECT_EQ(Text("DrawConfirm", 1), "0123456789");
    EXPECT_EQ(Text("DrawConfirm", 2), "yes");
    EXPECT_EQ(Text("DrawConfirm", 3), "cancel");
    EXPECT_EQ(Num("DrawConfirm", 4), 10); // bytes in Japanese mode
    EXPECT_EQ(Num("DrawConfirm", 5), 6);  // the longer choice
    EXPECT_EQ(Num("DrawConfirm", 6), 1);
    EXPECT_EQ(Num("DrawConfirm", 7), -1) << "no image manager: no finger";
}
