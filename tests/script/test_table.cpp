// The table as a script sees it: its globals, constants and type names; the
// argument tests, conversions and defaults of the binding shape; overload
// fall-back and the error of the first registration; nil for a record passed
// by value.
#include <cmath>
#include <iostream>
#include <set>
#include <sstream>

#include "BindingsFixture.h"
#include "core/TextFunctions.h"

namespace {

std::set<std::string> GlobalsOf(lua_State* L)
{
    std::set<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING) names.insert(lua_tostring(L, -1));
    }
    return names;
}

TEST_F(ScriptTable, AddsTheFunctionsTheNumbersAndTheToluaTableToTheStandardLibraries)
{
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    std::set<std::string> standard = GlobalsOf(plain);
    lua_close(plain);

    int functions = 0, numbers = 0;
    std::vector<std::string> others;
    for (const std::string& name : GlobalsOf(L_)) {
        if (standard.count(name) != 0) continue;
        lua_getglobal(L_, name.c_str());
        if (lua_iscfunction(L_, -1)) ++functions;
        else if (lua_type(L_, -1) == LUA_TNUMBER) ++numbers;
        else others.push_back(name);
        lua_pop(L_, 1);
    }
    EXPECT_EQ(functions, 315);
    EXPECT_EQ(numbers, 132);
    EXPECT_EQ(others, std::vector<std::string>{"tolua"});
}

TEST_F(ScriptTable, ConstantsHaveTheirValuesAndBelongToEachStateAlone)
{
    const std::pair<const char*, double> constants[] = {
        {"WIDTH", 640},
        {"HEIGHT", 480},
        {"MASX", 64},
        {"MASY", 64},
        {"DX_BLENDMODE_NOBLEND", 0},
        {"DX_BLENDMODE_XOR", 6},
        {"DX_BLENDMODE_DESTCOLOR", 8},
        {"DX_BLENDMODE_ADD_X4", 13},
        {"DX_INPUT_KEY_PAD1", 4097},
        {"DX_INPUT_PAD2", 2},
        {"PAD_INPUT_DOWN", 1},
        {"PAD_INPUT_X", 128},
        {"PAD_INPUT_L", 1024},
        {"PAD_INPUT_R", 2048},
        {"IDB_IMG_START", 100000},
        {"IDB_FINGER_ICON", 100010},
        {"IDB_SENTAKU_WAKU", 100014},
        {"IDB_ATTACK_HITOKAGE", 100104},
        {"IDB_IMG_END", 100156},
    };
    for (const auto& [name, value] : constants) EXPECT_EQ(Number(name), value) << name;

    // The image ids: 103 names, none for 100011 to 100013 or above 100104 but the end.
    Run("ids = {} for k, v in pairs(_G) do if type(v) == 'number' and k:match('^IDB_') then ids[#ids + 1] = v end end");
    EXPECT_EQ(Number("#ids"), 103);
    Run("holes = 0 for _, v in ipairs(ids) do if (v >= 100011 and v <= 100013) or (v > 100104 and v ~= 100156) then "
        "holes = holes + 1 end end");
    EXPECT_EQ(Number("holes"), 0);
    EXPECT_EQ(Results("PAD_INPUT_Y, PAD_INPUT_Z"), (std::vector<std::string>{"nil", "nil"}));

    Run("WIDTH = 320");
    EXPECT_EQ(Number("WIDTH"), 320);
    lua_State* other = nullptr;
    InitLuaState(other, static_cast<const char*>(nullptr));
    lua_getglobal(other, "WIDTH");
    EXPECT_EQ(lua_tonumber(other, -1), 640);
    lua_close(other);
}

TEST_F(ScriptTable, RegistersTheTypeNamesButNoGlobalsForThem)
{
    for (const char* type : {"VERTEX2D", "E_Job", "MATERIALPARAM", "VERTEX3D", "HMODULE", "LINEDATA", "VECTOR", "DWORD",
                             "D_DDPIXELFORMAT", "COLOR_F", "IMAGEFORMATDESC", "VERTEX_3D", "POINTDATA", "COLORDATA",
                             "E_Chara", "TextData", "VERTEX", "RECT", "MATRIX"}) {
        luaL_getmetatable(L_, type);
        EXPECT_TRUE(lua_istable(L_, -1)) << type;
        lua_pop(L_, 1);
        lua_getglobal(L_, type);
        EXPECT_TRUE(lua_isnil(L_, -1)) << type;
        lua_pop(L_, 1);
    }
}

// The argument tests of the binding shape.
TEST_F(ScriptTable, ArgumentTestsAcceptAndRefuseAsTheKindsSay)
{
    const std::string missing3 =
        "error: error in function 'GetColor'.\n     argument #3 is '[no object]'; 'number' expected.\n";
    const Call calls[] = {
        {"GetColor(255, 0, 0)", {"16711680"}},
        {"GetColor('255', 0, 0)", {"16711680"}}, // a text that holds a number is a number
        {"GetColor(255, 0)", {missing3}},
        {"GetColor(1, 2, 3, nil)", // a trailing nil is an extra argument
         {"error: error in function 'GetColor'.\n     argument #4 is 'nil'; '[no object]' expected.\n"}},
        {"GetColor(1, 'x', 3)",
         {"error: error in function 'GetColor'.\n     argument #2 is 'string'; 'number' expected.\n"}},
        {"DrawGraph(0, 0, -1)",
         {"error: error in function 'DrawGraph'.\n     argument #4 is '[no object]'; 'number' expected.\n"}},
        // An optional number must be absent to take its default; nil fails.
        {"FillGraph(-1, 1, 2, 3, nil)",
         {"error: error in function 'FillGraph'.\n     argument #5 is 'nil'; 'number' expected.\n"}},
        // Integers truncate toward zero: |-1 - 2| + 0.
        {"GetKyori(-1.7, 0, 2.9, 0)", {"3"}},
        // A number passes a text test as its text.
        {"GetTextWidth(12)", {std::to_string(GetTextWidth("12")), "12"}},
        {"GetTextDrawWidth(nil, 10)", {"0"}}, // a copied text: nil is empty
        // Reference parameters must be numbers and come back after the result.
        {"GetDrawBlendMode('x', 0)",
         {"error: error in function 'GetDrawBlendMode'.\n     argument #1 is 'string'; 'number' expected.\n"}},
        // Optional booleans: nil reads false even where the default is true.
        {"UpNum(0, 5)", {"4"}},
        {"UpNum(0, 5, nil, nil)", {"0"}},
        {"DownNum(4, 5)", {"0"}},
        {"DownNum(4, 5, false)", {"4"}},
        {"JoypadUpDownMove(0, 5, nil)", {"0"}},
        // Overlap tests give numbers, not booleans.
        {"IsShoutotsuWithInBox2(0, 0, 10, 10, 5, 5, 20, 20)", {"1"}},
        {"IsShoutotsuWithInBox2(0, 0, 10, 10, 50, 50, 60, 60)", {"0"}},
        {"band(12, 10), bor(12, 10), GetRGB(1, 2, 3)", {"8", "14", "197121"}},
        {"ConvertForBukiLevel('C')", {std::to_string(ConvertForBukiLevel("C")), "C"}},
        {"ConvertForBukiLevelToString(3)", {ConvertForBukiLevelToString(3, false)}},
        {"GetItemCodeByName(nil)", {"0", ""}},
    };
    for (const Call& call : calls) EXPECT_EQ(Results(call.expression), call.results) << call.expression;
}

// NaN, infinities and values beyond 32 bits convert to defined values. The
// map data of DrawChipMap (an int&) and the value of UpNum (a uint&) come back
// as converted; band shows the uint conversion of its arguments.
TEST_F(ScriptTable, NumberConversionsAreDefinedBeyondTheirRange)
{
    const Call calls[] = {
        {"(select(2, DrawChipMap(0, 0, 0, 0, 0/0, 1, 0, 0, 1)))", {"0"}},
        {"(select(2, DrawChipMap(0, 0, 0, 0, 1/0, 1, 0, 0, 1)))", {"2147483647"}},
        {"(select(2, DrawChipMap(0, 0, 0, 0, -1/0, 1, 0, 0, 1)))", {"-2147483648"}},
        {"(select(2, DrawChipMap(0, 0, 0, 0, 2^40, 1, 0, 0, 1)))", {"2147483647"}},
        {"(select(2, DrawChipMap(0, 0, 0, 0, -2.9, 1, 0, 0, 1)))", {"-2"}},
        {"band(-1, 4294967295)", {"4294967295"}},
        {"band(0/0, 4294967295)", {"0"}},
        {"band(2^40, 4294967295)", {"4294967295"}},
        {"band(-2^40, 4294967295)", {"0"}},
        {"band(1/0, 4294967295), band(-1/0, 4294967295)", {"4294967295", "0"}},
        {"UpNum(0/0, 5, false)", {"0"}},
        {"DrawGraphF(1e300, -1e300, -1, 1)", {"-1"}},
    };
    for (const Call& call : calls) EXPECT_EQ(Results(call.expression), call.results) << call.expression;
}

TEST_F(ScriptTable, OverloadsFallBackFromTheLastRegistrationAndOnlyTheFirstReports)
{
    const Call calls[] = {
        // The real forms of MoveToTarget are registered after the integer forms: they run.
        {"MoveToTarget(10, 0.5, 1)", {"false", "1.5"}},
        {"MoveToTarget(10, 20, 0.5, 0.5, 1)", {"false", "1.5", "1.5"}},
        {"MoveToTarget(1, 0.5, 1)", {"true", "1"}},
        // No list matches: the first registration's first mismatch is reported.
        {"MoveToTarget(1, 'x', 1)",
         {"error: error in function 'MoveToTarget'.\n     argument #2 is 'string'; 'number' expected.\n"}},
        {"DrawTextImg(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13)",
         {"error: error in function 'DrawTextImg'.\n     argument #4 is 'number'; '[no object]' expected.\n"}},
        // Two numbers and a text reach the first registration of DrawTextImg,
        // which returns the text.
        {"DrawTextImg(10, 20, 'abc')", {"abc"}},
        {"DrawTextImg(10, 20, 'abc', 0, nil)", {"abc"}},
        {"DrawTextImgEx(10, 20, 10, 20, 'abc', 0, true, 0)", {"abc"}},
        {"DrawIntData(1, 2, 3)",
         {"error: error in function 'DrawIntData'.\n     argument #4 is '[no object]'; 'number' expected.\n"}},
        {"SetDrawBlendMode(DX_BLENDMODE_ADD, 100), GetDrawBlendMode(0, 0)", {"0", "0", "2", "100"}},
        {"SetDrawBlendMode(1)",
         {"error: error in function 'SetDrawBlendMode'.\n     argument #2 is '[no object]'; 'number' expected.\n"}},
    };
    for (const Call& call : calls) EXPECT_EQ(Results(call.expression), call.results) << call.expression;
}

// nil where a record is passed by value is a mismatch naming the type; a
// record passed by address takes nil as a null address.
TEST_F(ScriptTable, NilForARecordPassedByValueIsAMismatch)
{
    const Call calls[] = {
        {"GetJobName(nil)", {"error: error in function 'GetJobName'.\n     argument #1 is 'nil'; 'E_Job' expected.\n"}},
        {"IsUpperClassJob(nil)",
         {"error: error in function 'IsUpperClassJob'.\n     argument #1 is 'nil'; 'E_Job' expected.\n"}},
        {"GetDefaultMove(nil)",
         {"error: error in function 'GetDefaultMove'.\n     argument #1 is 'nil'; 'E_Job' expected.\n"}},
        {"GetCharaName(nil)",
         {"error: error in function 'GetCharaName'.\n     argument #1 is 'nil'; 'E_Chara' expected.\n"}},
        {"GetCharaNameImg(nil)",
         {"error: error in function 'GetCharaNameImg'.\n     argument #1 is 'nil'; 'E_Chara' expected.\n"}},
        {"GetTextDataFromResource(nil, 1)",
         {"error: error in function 'GetTextDataFromResource'.\n     argument #1 is 'nil'; 'HMODULE' expected.\n"}},
        {"GetJobName(io.stdout)",
         {"error: error in function 'GetJobName'.\n     argument #1 is '[undefined]'; 'E_Job' expected.\n"}},
        // By address: nil is a null text list, and the text is drawn and returned.
        {"DrawTextImg(10, 20, 0, nil, 'abc')", {"abc"}},
        {"GetTexFormatIndex(nil) ~= nil", {"true"}},
        {"MV1SetPosition(-1, nil)",
         {"error: error in function 'MV1SetPosition'.\n     argument #2 is 'nil'; 'VECTOR' expected.\n"}},
        {"SetMaterialParam(nil)",
         {"error: error in function 'SetMaterialParam'.\n     argument #1 is 'nil'; 'MATERIALPARAM' expected.\n"}},
        {"SetLightDifColor(nil)",
         {"error: error in function 'SetLightDifColor'.\n     argument #1 is 'nil'; 'COLOR_F' expected.\n"}},
        {"MV1SetMatrix(-1, nil)",
         {"error: error in function 'MV1SetMatrix'.\n     argument #2 is 'nil'; 'MATRIX' expected.\n"}},
        // Both DrawPolygon3D lists fail on a VECTOR; the first reports.
        {"DrawPolygon3D(GetLightDirection(), 0, -1, 1)",
         {"error: error in function 'DrawPolygon3D'.\n     argument #1 is 'VECTOR'; 'VERTEX3D' expected.\n"}},
        // A VECTOR relabelled as a larger record is refused: the kit would reach past it.
        {"GetDrawArea(tolua.cast(GetLightDirection(), 'RECT'))",
         {"error: error in function 'GetDrawArea'.\n     argument #1 is 'RECT'; 'RECT' expected.\n"}},
        {"SetMaterialParam(tolua.cast(GetLightDifColor(), 'MATERIALPARAM'))",
         {"error: error in function 'SetMaterialParam'.\n     argument #1 is 'MATERIALPARAM'; 'MATERIALPARAM' expected.\n"}},
        // Relabelled as a record no larger than itself it passes.
        {"SetLightDirection(tolua.cast(GetLightDifColor(), 'VECTOR'))", {"0"}},
    };
    for (const Call& call : calls) EXPECT_EQ(Results(call.expression), call.results) << call.expression;
}

} // namespace
