// The game functions that reach into the runtime: the map camera through the
// generic script's "MoveCamera", item codes through "GetItemCodeFromName", the
// menu cursor, sound effects and music (the runtime folder's data libraries on
// the mixer's manual clock), and portraits by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DxLib.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/SystemSettei.h"
#include "kit/Sound.h"
#include "kit/TestSeams.h"
#include "rules/ClassFacts.h"
#include "win32/MessageBox.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"

namespace fs = std::filesystem;

namespace {

// The generic state from the runtime folder's "generic.bin"; boxes are counted.
class GenericState : public ::testing::Test {
protected:
    // The hook goes in before the script is loaded, so a box raised while "generic.bin" runs is
    // recorded too. Answering IDOK lets the caller go on without a user.
    void SetUp() override
    {
        win32::SetMessageBoxHook([this](const std::string& text, const std::string&, UINT) {
            boxes_.push_back(text);
            return IDOK;
        });
        InitLuaState(gLuaGeneric, gGenericScriptName);
        ASSERT_NE(gLuaGeneric, nullptr);
    }
    void TearDown() override
    {
        // The pointer is cleared along with the state, because NoScript asserts that it is null
        // and the next SetUp builds a new one.
        lua_close(gLuaGeneric);
        gLuaGeneric = nullptr;
        // The hook captured this fixture, so it must be gone before the fixture is destroyed.
        win32::SetMessageBoxHook({});
    }
    // A failed chunk leaves its message on top of the Lua stack, which is what gets printed. The
    // assertion ends this helper, not the test that called it.
    void Run(const char* chunk) { ASSERT_EQ(luaL_dostring(gLuaGeneric, chunk), 0) << lua_tostring(gLuaGeneric, -1); }
    // Putting "return " in front turns the expression into a chunk that leaves its value on the
    // stack. The pop keeps the stack level over many calls; a value that is not a number reads as
    // 0.
    double Number(const char* expression)
    {
        const std::string chunk = std::string("return ") + expression;
        EXPECT_EQ(luaL_dostring(gLuaGeneric, chunk.c_str()), 0);
        const double value = lua_tonumber(gLuaGeneric, -1);
        lua_pop(gLuaGeneric, 1);
        return value;
    }
    std::vector<std::string> boxes_;
};

// The camera with a "MoveCamera" that records what it is given.
class Camera : public GenericState {
protected:
    // The base runs first because the recorder replaces a global of the state it creates. The
    // camera values are copied before a test can change them.
    void SetUp() override
    {
        GenericState::SetUp();
        Run("calls = {} function MoveCamera(zoom, angle) calls[#calls + 1] = {zoom, angle} end");
        // The order zoom, angle, pad is relied on by index in TearDown and in StartsAtItsDefaults.
        saved_ = {gCameraZoom, gCameraAngle, gPadState};
        savedLift_ = gCameraLift;
    }
    void TearDown() override
    {
        gCameraZoom = saved_[0];
        gCameraAngle = saved_[1];
        gPadState = saved_[2];
        gCameraLift = savedLift_;
        GenericState::TearDown();
    }
    int Calls() { return static_cast<int>(Number("#calls")); }
    // Needs at least one recorded call: with none, calls[0] is nil, indexing it is a script error
    // and the expectation in Number fails.
    int LastZoom() { return static_cast<int>(Number("calls[#calls][1]")); }
    int LastAngle() { return static_cast<int>(Number("calls[#calls][2]")); }

    std::vector<int> saved_;
    double savedLift_ = 0;
};

// Looks at the copies SetUp took, so it also depends on the other camera tests putting the globals
// back.
TEST_F(Camera, StartsAtItsDefaults)
{
    EXPECT_EQ(saved_[0], 400);
    EXPECT_EQ(saved_[1], 440);
    EXPECT_EQ(savedLift_, 18.0);
}

// A direction alone, or another button, must neither move the view nor reach the script. Zoom 500
// differs from the default 400, so a reset to the default would show up as well.
TEST_F(Camera, NothingWithoutXOrY)
{
    gCameraZoom = 500;
    for (int pad : {0, PAD_DOWN, PAD_UP | PAD_LEFT, PAD_DECIDE}) {
        gPadState = pad;
        EXPECT_FALSE(CameraMoveAndSet());
    }
    EXPECT_EQ(gCameraZoom, 500);
    EXPECT_EQ(Calls(), 0);
}

// X steps by 1 and Y glides by 5, with zoom kept in 300 to 800 and angle in 400 to 600. For
// example Y and up takes 420 to 415, but 302 stops at 300 because 297 is too low. The result says
// that a direction was held with X or Y, not that a value changed: 799 stays 799 and still gives
// true.
TEST_F(Camera, ZoomAndAngleGlideAndStep)
{
    const struct {
        int pad, zoom, angle;
        int newZoom, newAngle;
        bool moved;
    } cases[] = {
        {PAD_X | PAD_DOWN, 799, 440, 799, 440, true}, // stepping never reaches 800
        {PAD_X | PAD_DOWN, 500, 440, 501, 440, true},
        {PAD_Y | PAD_DOWN, 796, 440, 800, 440, true}, // the glide does
        {PAD_X | PAD_DOWN, 800, 440, 800, 440, true},
        {PAD_X | PAD_UP, 301, 440, 300, 440, true},
        {PAD_X | PAD_UP, 300, 440, 300, 440, true},
        {PAD_X | PAD_UP, 0, 440, 300, 440, true},
        {PAD_X | PAD_UP, 200, 440, 300, 440, true}, // below 300 comes up to 300
        {PAD_Y | PAD_UP, 302, 440, 300, 440, true},
        {PAD_Y | PAD_UP, 420, 440, 415, 440, true},
        {PAD_X | PAD_LEFT, 400, 401, 400, 400, true},
        {PAD_X | PAD_LEFT, 400, 400, 400, 400, true},
        {PAD_X | PAD_LEFT, 400, 0, 400, 400, true},
        {PAD_Y | PAD_LEFT, 400, 403, 400, 400, true},
        {PAD_X | PAD_RIGHT, 400, 599, 400, 599, true}, // stepping never reaches 600
        {PAD_Y | PAD_RIGHT, 400, 597, 400, 600, true}, // the glide does
        {PAD_X | PAD_UP | PAD_RIGHT, 500, 500, 499, 501, true},
        {PAD_X, 500, 500, 500, 500, false},
        {PAD_Y, 500, 500, 500, 500, false},
    };
    // The recorder's list is not emptied between rows, so the running count demands exactly one
    // script call for each row, including the two that return false.
    int calls = 0;
    for (const auto& c : cases) {
        gCameraZoom = c.zoom;
        gCameraAngle = c.angle;
        gPadState = c.pad;
        EXPECT_EQ(CameraMoveAndSet(), c.moved) << c.pad << " " << c.zoom << " " << c.angle;
        EXPECT_EQ(gCameraZoom, c.newZoom) << c.pad << " " << c.zoom;
        EXPECT_EQ(gCameraAngle, c.newAngle) << c.pad << " " << c.angle;
        // The script is told the view every time, moved or not.
        ASSERT_EQ(Calls(), ++calls);
        EXPECT_EQ(LastZoom(), c.newZoom);
        EXPECT_EQ(LastAngle(), c.newAngle);
    }
    EXPECT_TRUE(boxes_.empty());
}

// The expected sums fit one point for every full 4 units of zoom below 350 and of angle above 550,
// added to 18. For zoom 300 and angle 560 that is 50 / 4 = 12 and 10 / 4 = 2, giving 32; zoom 349
// is 1 unit short of 350 and adds nothing.
TEST_F(Camera, LiftFollowsCloseZoomAndFlatAngle)
{
    const struct {
        int zoom, angle;
        double lift;
    } cases[] = {
        {300, 560, 18 + 12 + 2}, {400, 440, 18}, {349, 550, 18}, {346, 554, 19 + 1}, {600, 599, 18 + 12},
    };
    for (const auto& c : cases) {
        gCameraZoom = c.zoom;
        gCameraAngle = c.angle;
        // X without a direction gets past the button check but leaves zoom and angle alone, so the
        // lift is worked out from exactly the row's values.
        gPadState = PAD_X;
        EXPECT_FALSE(CameraMoveAndSet());
        EXPECT_EQ(gCameraLift, c.lift) << c.zoom << " " << c.angle;
    }
}

// No pad state is set here: the call passes on the two globals as they stand. Both differ from the
// defaults, so sending 400 and 440 would fail.
TEST_F(Camera, SetCameraReappliesTheView)
{
    gCameraZoom = 612;
    gCameraAngle = 455;
    SetCamera();
    ASSERT_EQ(Calls(), 1);
    EXPECT_EQ(LastZoom(), 612);
    EXPECT_EQ(LastAngle(), 455);
}

TEST_F(Camera, CursorSideFollowsTheCameraOffset)
{
    // The fixture does not save gCameraX, so this test puts it back itself.
    const int savedX = gCameraX;
    gCameraX = 0;
    EXPECT_FALSE(IsCursorRight(5.0)); // 320 is not right of the middle
    EXPECT_TRUE(IsCursorRight(5.02));
    // One unit is 64 pixels, and the offset is taken off before comparing with 320: 7.0 gives 448
    // - 128 = 320, which is not right of the middle, while 7.5 gives 480 - 128 = 352.
    gCameraX = 128;
    EXPECT_FALSE(IsCursorRight(7.0));
    EXPECT_TRUE(IsCursorRight(7.5));
    gCameraX = savedX;
}

// Runs on GenericState and not on Camera, whose SetUp would have put the recorder in place of the
// script's own "MoveCamera".
TEST_F(GenericState, ShippedScriptDefinesTheCameraAndTheItemLookup)
{
    for (const char* name : {"MoveCamera", "GetItemCodeFromName"}) {
        lua_getglobal(gLuaGeneric, name);
        EXPECT_TRUE(lua_isfunction(gLuaGeneric, -1)) << name;
        lua_pop(gLuaGeneric, 1);
    }
}

TEST_F(GenericState, ItemCodesByName)
{
    // Every named item of the table finds its own code (the lowest code when
    // two share a name); unknown names and the empty name give 0.
    int found = 0;
    for (int code = 0; code <= 1023; ++code) {
        LuaCall call(gLuaGeneric, "GetItem", gGenericScriptName);
        call.Run(1, code);
        const std::string name = call.String(0);
        // Unnamed codes are skipped, since the empty name looks up as 0 and not as its own code.
        if (name.empty()) continue;
        const int byName = GetItemCodeByName(name);
        // This bound alone would also accept the 0 that stands for an unknown name. Reading the
        // item back by the code found and comparing names closes that gap.
        EXPECT_LE(byName, code) << code;
        LuaCall again(gLuaGeneric, "GetItem", gGenericScriptName);
        again.Run(1, byName);
        EXPECT_EQ(again.String(0), name) << code;
        ++found;
    }
    // Without this, a table with no names at all would skip every code and still pass.
    EXPECT_GT(found, 0);
    EXPECT_EQ(GetItemCodeByName("存在しない品"_sj), 0);
    EXPECT_EQ(GetItemCodeByName(""), 0);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(GenericState, ItemCodeResultIsRoundedAndScriptErrorsGiveZero)
{
    Run("function GetItemCodeFromName(name) if name == 'a' then return 6.5 elseif name == 'b' then return -2.4 "
        "else error('broken table') end end");
    EXPECT_EQ(GetItemCodeByName("a"), 7);
    EXPECT_EQ(GetItemCodeByName("b"), -2);
    EXPECT_EQ(GetItemCodeByName("c"), 0);
    // Exactly one box: the two good lookups raised none, and the failing one reported its error
    // once.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("broken table"), std::string::npos);
    // The error ran "generic.bin" again: the shipped lookup is back.
    EXPECT_EQ(GetItemCodeByName("a"), 0);
}

// Uses no fixture, so it relies on GenericState's TearDown having set the pointer to null.
TEST(NoScript, LookupsWithoutTheGenericStateGiveZero)
{
    ASSERT_EQ(gLuaGeneric, nullptr);
    EXPECT_EQ(GetItemCodeByName("x"), 0);
    SetCamera(); // nothing to call
}

TEST(ColumnWidths, BytesInJapaneseAndTheTranslationInEnglish)
{
    // The runtime folder's table: "ゲームを終了します" is "Quit the game.".
    const std::string quit = "ゲームを終了します"_sj;
    const int savedLanguage = gLanguage;
    gLanguage = 0;
    InitLocalization(0, nullptr);
    // In Japanese a byte counts 10 pixels and the second argument is added: two characters are 4
    // Shift-JIS bytes, so 40 + 20 = 60. The nine characters of the next text are 18 bytes, so 180.
    EXPECT_EQ(GetColumnWidth("剣士"_sj, 20, ""), 60);
    EXPECT_EQ(GetColumnWidth(quit, 0, "xyz"), 180);

    // The language global and the loaded texts are set separately, so both are switched here and
    // both are put back at the end.
    gLanguage = 1;
    InitLocalization(1, nullptr);
    ASSERT_TRUE(HasTranslation(quit));
    const int english = GetLocTextWidth(quit);
    ASSERT_GT(english, 0);
    // At least the translation's width and 6 pixels, never less than the bytes give.
    EXPECT_EQ(GetColumnWidth(quit, -1000, ""), english + 6);
    EXPECT_EQ(GetColumnWidth(quit, english, ""), english + 180);

    gLanguage = savedLanguage;
    InitLocalization(savedLanguage, nullptr);
}

// ---- sounds ----

// The runtime folder's sound libraries and bank on the manual clock, with the
// settings object and a fresh error trail.
class Sounding : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the running test and emptied first, so the trail read later
        // holds only lines written during this test.
        home_ = fs::path(TAVRIN_TEST_TMP) / "gamefuncs" / info->name();
        fs::remove_all(home_);
        fs::create_directories(home_);
        if (const char* xdg = std::getenv("XDG_DATA_HOME")) savedHome_ = xdg;
        setenv("XDG_DATA_HOME", home_.c_str(), 1);

        // From here time passes only through Advance, which lets the tests compare play positions
        // for equality.
        kit::audio::test::SetManualClock(true);
        gData3Module = LoadLibraryA("data3.dll");
        gSoundModule = LoadLibraryA("data1_3.dll");
        ASSERT_NE(gData3Module, nullptr);
        ASSERT_NE(gSoundModule, nullptr);
        gSystemSettei = new SystemSettei();
        // The settings object must exist already, as its effect volume is the constructor's
        // argument.
        gSounds = new Sounds(gSystemSettei->Value(SystemSettei::SE_VOLUME));
        gBgm = new Sound();
        ASSERT_GT(gSounds->At(70002)->Handle(), 0);
    }
    void TearDown() override
    {
        // Sounds go before the libraries are freed, and the pointers become null again because
        // NoSounds asserts that.
        delete gBgm;
        delete gSounds;
        delete gSystemSettei;
        gBgm = nullptr;
        gSounds = nullptr;
        gSystemSettei = nullptr;
        FreeLibrary(gSoundModule);
        FreeLibrary(gData3Module);
        gSoundModule = gData3Module = nullptr;
        InitSoundMem();
        kit::audio::test::SetManualClock(false);
        // An empty savedHome_ means there was no value to keep, so the variable is removed and not
        // set to an empty string.
        if (savedHome_.empty()) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", savedHome_.c_str(), 1);
    }
    // The division comes first, so the rate is cut to whole samples per millisecond: a rate of
    // 44100 would give 44, and 50 ms would be 2200 samples.
    static void Advance(int ms) { kit::audio::test::Advance(kit::audio::kMixRate / 1000 * ms); }
    static std::int64_t Position(int handle) { return GetSoundCurrentPosition(handle); }
    // Reads the file anew on every call, so lines just written are seen. If there is no file yet,
    // the result is an empty string.
    std::string Trail() const
    {
        std::ifstream in(home_ / "tavrin-morvade" / "error" / "error.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool AnyEffectPlaying() const
    {
        for (int id = Sounds::kFirstId; id <= Sounds::kLastId; ++id)
            if (gSounds->At(id)->IsPlaying()) return true;
        return false;
    }

    fs::path home_;
    std::string savedHome_;
};

TEST_F(Sounding, EffectRestartsOnlyWhenAsked)
{
    const int h = gSounds->At(70002)->Handle();
    PlaySe(70002, false);
    ASSERT_TRUE(gSounds->At(70002)->IsPlaying());
    Advance(50);
    const std::int64_t at = Position(h);
    // The position has to be past 0, or a restart could not be told from an effect left alone.
    ASSERT_GT(at, 0);
    PlaySe(70002, false); // still playing: left alone
    EXPECT_EQ(Position(h), at);
    PlaySe(70002, true); // from the beginning
    EXPECT_EQ(Position(h), 0);
    EXPECT_TRUE(gSounds->At(70002)->IsPlaying());
}

TEST_F(Sounding, EffectTakesTheEffectVolumeSetting)
{
    gSystemSettei->SetValue(SystemSettei::SE_VOLUME, 40);
    // Full volume is set by hand on an effect that is not the one played. The 102 found
    // afterwards, 255 * 40 / 100, therefore shows that PlaySe applies the setting across the bank.
    ChangeVolumeSoundMem(255, gSounds->At(70005)->Handle());
    PlaySe(70001, false);
    EXPECT_EQ(GetVolumeSoundMem2(gSounds->At(70005)->Handle()), 102); // every effect of the bank
}

TEST_F(Sounding, EffectOutsideTheBankIsDroppedWithATrailLine)
{
    // The ids include 70000, one below the playable 70001, a music id, a negative number and the
    // largest int, past which any id + 1 would overflow.
    for (int id : {70048, 70000, 0, -70001, 60022, 2147483647}) {
        EXPECT_NO_THROW(PlaySe(id, true)) << id;
        EXPECT_NE(Trail().find("PlaySe: no sound effect " + std::to_string(id)), std::string::npos) << id;
    }
    EXPECT_FALSE(AnyEffectPlaying());
    EXPECT_FALSE(gBgm->IsPlaying());
}

TEST_F(Sounding, MusicOfThePlayingIdOnlyResetsTheVolume)
{
    gSystemSettei->SetValue(SystemSettei::VOLUME, 60);
    PlaySound(60003, "SND", 3, false);
    const int h = gBgm->Handle();
    ASSERT_GT(h, 0);
    EXPECT_TRUE(gBgm->IsPlaying());
    EXPECT_EQ(GetVolumeSoundMem2(h), 153);
    Advance(500);
    const std::int64_t at = Position(h);
    ASSERT_GT(at, 0);
    // Lowered by hand so that the 153 below, 255 * 60 / 100, can only come from the second
    // PlaySound. The unchanged handle and position show that the track was neither reloaded nor
    // restarted.
    ChangeVolumeSoundMem(10, h);
    PlaySound(60003, "SND", 3, false);
    EXPECT_EQ(gBgm->Handle(), h);
    EXPECT_EQ(Position(h), at);
    EXPECT_EQ(GetVolumeSoundMem2(h), 153);
}

TEST_F(Sounding, MissingMusicDoesNotRestartTheOldTrack)
{
    PlaySound(60003, "SND", 3, false);
    const int old = gBgm->Handle();
    Advance(300);
    for (const char* type : {"SND", "WAV", static_cast<const char*>(nullptr)}) {
        PlaySound(60099, type, 3, false);
        // The player takes on the requested id even though nothing was loaded, so the id alone
        // does not tell that music is playing; the handle is 0.
        EXPECT_EQ(gBgm->Id(), 60099);
        EXPECT_EQ(gBgm->Handle(), 0);
        EXPECT_FALSE(gBgm->IsPlaying());
        EXPECT_EQ(CheckSoundMem(old), -1); // gone, not replaying under 60099
        // Asking again changes nothing.
        PlaySound(60099, type, 3, false);
        EXPECT_FALSE(gBgm->IsPlaying());
    }
    // A failed request must not block the player: an existing track still starts afterwards.
    PlaySound(60024, "SND", 3, false);
    EXPECT_TRUE(gBgm->IsPlaying());
}

TEST_F(Sounding, PreviousTrackResumesWhereItWas)
{
    PlaySound(60003, "SND", 3, false);
    Advance(700);
    const std::int64_t at = Position(gBgm->Handle());
    ASSERT_GT(at, 0);
    PlaySound(60024, "SND", 3, true); // the map scene keeps its music
    EXPECT_EQ(gBgm->Id(), 60024);
    EXPECT_EQ(gBgm->PreviousId(), 60003);
    Advance(200);

    // Changed while the other track plays, so the resumed one must pick up the current setting:
    // 255 * 20 / 100 = 51.
    gSystemSettei->SetValue(SystemSettei::VOLUME, 20);
    PlayPreviousSound();
    EXPECT_EQ(gBgm->Id(), 60003);
    EXPECT_TRUE(gBgm->IsPlaying());
    EXPECT_EQ(Position(gBgm->Handle()), at);
    EXPECT_EQ(GetVolumeSoundMem2(gBgm->Handle()), 51);

    // Already playing the previous track: it continues.
    const int h = gBgm->Handle();
    Advance(100);
    const std::int64_t later = Position(h);
    PlayPreviousSound();
    EXPECT_EQ(gBgm->Handle(), h);
    EXPECT_EQ(Position(h), later);

    StopSoundForLua();
    EXPECT_FALSE(gBgm->IsPlaying());
    StopSoundForLua(); // nothing playing: nothing to do
}

TEST_F(Sounding, MissingPreviousTrackLeavesThePlayerSilent)
{
    PlaySound(60099, "SND", 3, false); // missing
    PlaySound(60024, "SND", 3, true);  // remembers 60099
    const int current = gBgm->Handle();
    ASSERT_TRUE(gBgm->IsPlaying());
    // Going back to a track that could not be loaded ends as a direct request for it does: id
    // kept, handle 0, and the track that was playing released.
    PlayPreviousSound();
    EXPECT_EQ(gBgm->Id(), 60099);
    EXPECT_FALSE(gBgm->IsPlaying());
    EXPECT_EQ(gBgm->Handle(), 0);
    EXPECT_EQ(CheckSoundMem(current), -1);
}

// Down wins when both directions are held, and a locked pad does nothing. With no rows the value
// stays 0 without a sound; with one row it wraps onto itself and still sounds.
TEST_F(Sounding, CursorRowsWrapAndPlayTheCursorSound)
{
    const struct {
        int pad, lock;
        unsigned int value;
        int count;
        unsigned int next;
        bool sound;
    } cases[] = {
        {PAD_DOWN, 0, 0, 3, 1, true},    {PAD_DOWN, 0, 2, 3, 0, true},         {PAD_UP, 0, 0, 3, 2, true},
        {PAD_UP, 0, 2, 3, 1, true},      {PAD_DOWN, 1, 0, 3, 0, false},        {PAD_UP | PAD_DOWN, 0, 1, 3, 2, true},
        {PAD_DECIDE, 0, 1, 3, 1, false}, {PAD_DOWN | PAD_X, 0, 1, 3, 2, true}, {PAD_UP, 0, 0, 0, 0, false},
        {PAD_DOWN, 0, 0, 1, 0, true},
    };
    const int savedPad = gPadState, savedLock = gCursorRepeatLock;
    for (const auto& c : cases) {
        // The clock stands still, so a cursor sound from the row before would still count as
        // playing.
        gSounds->At(70001)->Stop();
        gPadState = c.pad;
        gCursorRepeatLock = c.lock;
        unsigned int value = c.value;
        JoypadUpDownMove(value, c.count);
        EXPECT_EQ(value, c.next) << c.pad << " " << c.value << "/" << c.count;
        EXPECT_EQ(gSounds->At(70001)->IsPlaying(), c.sound) << c.pad << " " << c.value;
        // A move sets the lock, so a held direction does not move again until the lock is cleared;
        // without a move it stays as it was.
        EXPECT_EQ(gCursorRepeatLock, c.sound ? 1 : c.lock);
    }
    gPadState = savedPad;
    gCursorRepeatLock = savedLock;
}

// Passes by getting through the calls without a crash, with a valid effect id, one outside the
// bank and a music id.
TEST(NoSounds, CallsBeforeTheLoaderAreHarmless)
{
    ASSERT_EQ(gSounds, nullptr);
    ASSERT_EQ(gBgm, nullptr);
    PlaySe(70001, true);
    PlaySe(1, true);
    PlaySound(60003, "SND", 3, true);
    PlayPreviousSound();
    StopSoundForLua();
}

// ---- portraits and images ----

class Portraits : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::test::Reset();
        gData3Module = LoadLibraryA("data3.dll");
        gData1Module = LoadLibraryA("data1.dll");
        gData2Module = LoadLibraryA("data2.dll");
        ASSERT_NE(gData3Module, nullptr);
        gImgManager = new ImgManager();
        gPersonImgManager = new PersonImgManager();
        gMapImgManager = new MapImgManager();
    }
    void TearDown() override
    {
        // The managers go before the libraries are freed. Only data3 is required by SetUp, so the
        // loop below checks each module for null first.
        delete gImgManager;
        delete gPersonImgManager;
        delete gMapImgManager;
        gImgManager = nullptr;
        gPersonImgManager = nullptr;
        gMapImgManager = nullptr;
        for (HMODULE* m : {&gData3Module, &gData1Module, &gData2Module}) {
            if (*m != nullptr) FreeLibrary(*m);
            *m = nullptr;
        }
        kit::test::Reset();
    }
};

TEST_F(Portraits, FiguresComeFromTheirManagers)
{
    const int king = GetIppanTatieImg("国王"_sj);
    EXPECT_GT(king, 0);
    // Equal handles show that the lookup by name, the manager and GetImageNum share one loaded
    // image and make no copies.
    EXPECT_EQ(king, gImgManager->GetHandle(100080, 0));
    EXPECT_EQ(king, GetImageNum(100080));
    EXPECT_EQ(GetIppanTatieImg("黒衣の騎士"_sj), gImgManager->GetHandle(100183, 0));
    // The three soldiers' portraits are unit images.
    EXPECT_EQ(GetIppanTatieImg("衛兵"_sj), gPersonImgManager->GetHandle(10224, 0));
    EXPECT_EQ(GetZakoTatie("兵士"_sj), gPersonImgManager->GetHandle(10224, 0));
    EXPECT_EQ(GetIppanTatieImg("名もなき者"_sj), 0);
    EXPECT_EQ(GetIppanTatieImg(""), 0);
    // The two functions know different names: the one found above through GetIppanTatieImg is
    // unknown here and gives 0, as a null name does.
    EXPECT_EQ(GetZakoTatie("衛兵"_sj), 0);
    EXPECT_EQ(GetZakoTatie(nullptr), 0);
}

TEST_F(Portraits, MapTilesOnlyInTheirRange)
{
    gMapImgManager->Load(); // map tiles are preloaded at start-up
    EXPECT_GT(GetMapDataHandle(3000), 0);
    // 2999 is just below the first tile tested, and 100080 is a real image of another manager.
    // Both give -1, unlike the 0 for an unknown portrait name.
    EXPECT_EQ(GetMapDataHandle(2999), -1);
    EXPECT_EQ(GetMapDataHandle(100080), -1);
}

TEST_F(Portraits, ShortVideoMemoryReleasesTheGeneralImages)
{
    const int king = GetImageNum(100080);
    ASSERT_GT(king, 0);
    const unsigned char saved = gLowVram;
    gLowVram = 0;
    ReleaseImagesIfLowVram(0); // plenty left
    EXPECT_TRUE(gImgManager->IsLoaded(100080));
    ReleaseImagesIfLowVram(2147483647); // more than any card has
    EXPECT_FALSE(gImgManager->IsLoaded(100080));
    // Loading it again is also needed for the next step, which could not show a release if the
    // image were already gone.
    EXPECT_GT(GetImageNum(100080), 0); // loaded again on demand
    gLowVram = 1;
    ReleaseImagesIfLowVram(0); // a small card always releases
    EXPECT_FALSE(gImgManager->IsLoaded(100080));
    gLowVram = saved;
}

TEST(ProgramResources, TheProgramHoldsNoImages)
{
    // Loaded from the program's own resources, whatever library is selected.
    HMODULE data3 = LoadLibraryA("data3.dll");
    ASSERT_NE(data3, nullptr);
    SetResourceModule(data3);
    EXPECT_EQ(Lua_LoadGraphToResource(100080, "PNG"), -1);
    EXPECT_EQ(GetResourceModule(), data3); // the selection is kept
    // The selection is cleared before the library is freed, so that it does not keep a handle to
    // an unloaded module.
    SetResourceModule(nullptr);
    FreeLibrary(data3);
}

} // namespace
