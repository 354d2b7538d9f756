// The scene base (switch, fades) and the title scene's menu and panels, with
// real Lua states running the built "title.bin" and a script of the test's own.
#include <sys/stat.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TitleTestSupport.h"
#include "app/TitleState.h"
#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "core/BaseState.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/SystemSettei.h"
#include "win32/Resource.h"

using namespace titletest;

namespace {

// A scene of its own number 7 whose script counts its "Move" calls and asks
// for the scene number held in the global `ask`.
const char* const kCountingScript = R"(
moves = 0
ask = 7
function Init() return 7 end
function Move() moves = moves + 1 return ask end
function Draw() end
function Close() return 7 end
)";

// Drives BaseState through a script whose numbers the test controls: Ask sets what the next script
// Move returns, and Moves tells how often that Move ran. The constructor and destructor do the
// opening and closing, so a test only needs a local variable.
class CountingScene : public BaseState {
public:
    CountingScene()
    {
        // Matches the 7 that the script returns by default, so a Move without a call to Ask keeps
        // this scene.
        ownState_ = 7;
        // Opened by relative path, so the fixture must have written counting.bin before a scene is
        // made.
        OpenScript("counting.bin");
        Init();
    }
    ~CountingScene() override
    {
        // Runs while the script is still loaded; CloseScript has to come last.
        Close();
        CloseScript();
    }
    int Moves() { return GlobalNumber("moves"); }
    void Ask(int number)
    {
        // The push is taken off again by lua_setglobal, so the Lua stack keeps its depth. The new
        // number counts from the next script Move on.
        lua_pushnumber(lua_, number);
        lua_setglobal(lua_, "ask");
    }

private:
    int GlobalNumber(const char* name)
    {
        lua_getglobal(lua_, name);
        // A global that is missing or not a number reads as 0. The pop below removes the value
        // that lua_getglobal pushed, so repeated calls do not grow the stack.
        const int v = static_cast<int>(lua_tonumber(lua_, -1));
        lua_pop(lua_, 1);
        return v;
    }
};

class TitleScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetInputState();
        // gKeyConfig is a global that outlives a test and TearDown leaves it alone, so each test
        // puts the default buttons and the first row back here.
        gKeyConfig.SetDefault();
        gKeyConfig.Apply();
        gKeyConfig.ResetScreen();
        scratch_ = std::make_unique<ScratchFolder>(std::vector<std::string>{"title.bin"});
        WriteFile("counting.bin", kCountingScript);
        gSystemSettei = new SystemSettei();
    }
    void TearDown() override
    {
        delete gSystemSettei;
        gSystemSettei = nullptr;
        scratch_.reset();
        ResetInputState();
    }

    // One main-loop pass as the loop runs it: input, then the scene's move.
    BaseState* Pass(BaseState& scene, int bits)
    {
        // Each pass is 16 ms of game time, whatever the real time. The clock runs on across the
        // scenes of one test, so key repeat can be counted in passes.
        now_ += 16;
        UpdateInput(bits, now_);
        return scene.Move(0);
    }
    // Presses and releases a button.
    BaseState* Tap(BaseState& scene, int bits)
    {
        BaseState* next = Pass(scene, bits);
        // A press that leaves the scene, null for quit included, returns at once without the
        // release pass. The button then still counts as held, and a returned new scene belongs to
        // the caller.
        if (next != &scene) return next;
        return Pass(scene, 0);
    }

    std::unique_ptr<ScratchFolder> scratch_;
    int now_ = 0;
};

} // namespace

TEST_F(TitleScene, ReturnNextStateBySceneNumber)
{
    struct Case {
        int number;
        const char* expect; // "title", "play", "saveload", "this", "null"
        const char* trail;  // a trail text written, or null
    };
    const Case cases[] = {
        {0, "title", nullptr},    {1, "play", nullptr},  // a new campaign
        {2, "saveload", nullptr},                        // continue: the slots in load mode
        {3, "null", nullptr},     {4, "title", nullptr}, // the resume with no suspend slot
        {5, "this", nullptr},     {7, "this", nullptr},  // its own number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // A new scene for each case, so no requested number carries over from the case before.
        CountingScene scene;
        const std::size_t trailBefore = ReadTrail().size();
        // Sets the number directly and never calls Move, so only the mapping from number to scene
        // is tested here.
        scene.SetNextState(c.number);
        BaseState* next = scene.ReturnNextState();
        const std::string expect = c.expect;
        if (expect == "title") {
            ASSERT_NE(next, nullptr);
            EXPECT_NE(next, &scene);
            EXPECT_NE(dynamic_cast<TitleState*>(next), nullptr);
            EXPECT_EQ(next->OwnState(), STATE_TITLE);
            delete next;
        } else if (expect == "play") {
            ASSERT_NE(next, nullptr);
            EXPECT_NE(dynamic_cast<PlayState*>(next), nullptr);
            EXPECT_EQ(next->OwnState(), STATE_PLAY);
            delete next;
        } else if (expect == "saveload") {
            auto* slots = dynamic_cast<SaveLoadGamanState*>(next);
            // The cast also gives null for a null scene, so this one check covers both a missing
            // scene and one of the wrong type.
            ASSERT_NE(slots, nullptr);
            EXPECT_EQ(slots->OwnState(), STATE_SAVELOAD);
            EXPECT_EQ(slots->saveMode, 0);
            delete next;
        } else if (expect == "null") {
            EXPECT_EQ(next, nullptr);
        } else {
            EXPECT_EQ(next, &scene);
        }
        if (c.trail != nullptr) {
            EXPECT_NE(ReadTrail().find(c.trail, trailBefore), std::string::npos);
            EXPECT_EQ(scene.NextState(), 7) << "a scene that cannot be made is not asked for again";
        }
    }

    CountingScene off;
    // With switching off, both quit (3) and a real scene (0) must give back the scene itself.
    off.SetSwitchingEnabled(false);
    off.SetNextState(3);
    EXPECT_EQ(off.ReturnNextState(), &off);
    off.SetNextState(0);
    EXPECT_EQ(off.ReturnNextState(), &off);
}

TEST_F(TitleScene, MoveRunsTheScriptAndSwitches)
{
    CountingScene scene;
    EXPECT_EQ(scene.Move(0), &scene);
    EXPECT_EQ(scene.Moves(), 1);
    scene.Ask(3);
    EXPECT_EQ(scene.Move(0), nullptr) << "the script asked to quit";
    EXPECT_EQ(scene.NextState(), 3);
}

TEST_F(TitleScene, FadesRunFiftyOneMovesWithoutTheScript)
{
    for (const bool fadeA : {true, false}) {
        SCOPED_TRACE(fadeA ? "fade A" : "fade B");
        CountingScene scene;
        scene.Ask(3); // would quit as soon as the script's Move runs
        if (fadeA) scene.SetFadeA(0);
        else scene.SetFadeB(0);
        for (int i = 1; i <= 51; ++i) {
            ASSERT_EQ(scene.Move(0), &scene) << "move " << i;
            // The fade grows by 5 a move: 5 after the first, 250 after the 50th and 255 after the
            // 51st.
            EXPECT_EQ(fadeA ? scene.FadeA() : scene.FadeB(), i == 51 ? 255 : 5 * i);
        }
        // The request for 3 was in place from the start, so a single script Move during the fade
        // would have ended the scene early.
        EXPECT_EQ(scene.Moves(), 0);
        EXPECT_EQ(scene.Move(0), nullptr) << "the 52nd move runs the script";
        EXPECT_EQ(scene.Moves(), 1);
        EXPECT_EQ(fadeA ? scene.FadeA() : scene.FadeB(), 255) << "a fade stays at 255";
    }
}

TEST_F(TitleScene, ResumeEntryNeedsAWritableSuspendSave)
{
    struct Case {
        const char* what;
        int make; // 0 none, 1 good file, 2 read-only file, 3 a folder of that name
        bool resume;
        int cursor;
    };
    const Case cases[] = {
        {"no suspend save", 0, false, 2},
        {"good suspend save", 1, true, 0},
        {"read-only suspend save", 2, false, 2},
        {"a folder in its place", 3, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left. The save must be in place before the TitleState is
        // made, as the entry and cursor are checked right after construction.
        fs::remove_all("savedata");
        fs::create_directories("savedata");
        if (c.make == 1 || c.make == 2) WriteFile("savedata/1000ge.dat", "suspended");
        // Still readable, so this case tells a test for writing apart from a test for reading.
        if (c.make == 2) ::chmod("savedata/1000ge.dat", 0444);
        // The path exists here, so a bare existence check would wrongly light the entry.
        if (c.make == 3) fs::create_directories("savedata/1000ge.dat");
        TitleState title;
        EXPECT_EQ(title.ResumeAvailable(), c.resume);
        EXPECT_EQ(title.Cursor(), c.cursor);
        EXPECT_EQ(fs::exists("savedata/1000ge.dat"), c.make != 0) << "the title never creates the file";
        if (c.make == 1) {
            // Testing for write access must not empty or change the player's save.
            EXPECT_EQ(ReadFile("savedata/1000ge.dat"), "suspended");
        }
        // Gives the write permission back so the files can be removed again. The exists check is
        // needed because fs::permissions throws on a missing path, as in the first case.
        fs::permissions("savedata", fs::perms::owner_all, fs::perm_options::add);
        if (fs::exists("savedata/1000ge.dat")) {
            fs::permissions("savedata/1000ge.dat", fs::perms::owner_all, fs::perm_options::add);
        }
    }
}

TEST_F(TitleScene, MenuCursorWrapsAndRepeats)
{
    {
        TitleState title; // no suspend save: the cursor starts on continue
        ASSERT_EQ(title.Cursor(), 2);
        // Down from 5 goes to 1, not 0, because the resume entry is skipped while there is no
        // suspend save.
        for (int expected : {3, 4, 5, 1, 2}) {
            Tap(title, PAD_DOWN);
            EXPECT_EQ(title.Cursor(), expected);
        }
        Tap(title, PAD_UP);
        EXPECT_EQ(title.Cursor(), 1);
        Tap(title, PAD_UP);
        EXPECT_EQ(title.Cursor(), 5) << "up from the first entry wraps to the last";

        // Holding down: one move on the press, the next on the repeat tick.
        Pass(title, PAD_DOWN);
        EXPECT_EQ(title.Cursor(), 1);
        // Runs 17 passes, up to 272 ms after the press, without a repeat; the pass after them, at
        // 288 ms, brings it.
        for (int t = 16; t < 280; t += 16) Pass(title, PAD_DOWN);
        EXPECT_EQ(title.Cursor(), 1);
        Pass(title, PAD_DOWN); // 288 ms after the press
        EXPECT_EQ(title.Cursor(), 2);
        Pass(title, 0);
    }
    {
        WriteFile("savedata/1000ge.dat", "suspended");
        TitleState title;
        ASSERT_EQ(title.Cursor(), 0);
        Tap(title, PAD_UP);
        EXPECT_EQ(title.Cursor(), 5);
        Tap(title, PAD_DOWN);
        EXPECT_EQ(title.Cursor(), 0) << "with a suspend save the wrap uses the resume entry";
    }
}

TEST_F(TitleScene, DecideActsOnTheEntry)
{
    TitleState title;
    // Continue: the save and load scene in load mode.
    BaseState* slots = Pass(title, PAD_DECIDE);
    ASSERT_NE(slots, &title);
    EXPECT_NE(dynamic_cast<SaveLoadGamanState*>(slots), nullptr);
    delete slots;
    EXPECT_EQ(Pass(title, PAD_DECIDE), &title) << "decide held does not choose twice";
    Pass(title, 0);
    // Goes up by way of 1 to 5, then 4 and 3, passing over the resume entry at 0.
    Tap(title, PAD_UP);
    Tap(title, PAD_UP);
    ASSERT_EQ(title.Cursor(), 5);
    Tap(title, PAD_UP);
    Tap(title, PAD_UP);
    ASSERT_EQ(title.Cursor(), 3);
    EXPECT_EQ(Pass(title, PAD_DECIDE), nullptr) << "quit returns no scene";
}

TEST_F(TitleScene, SettingsPanelChangesAndSavesOnCancel)
{
    TitleState title;
    Tap(title, PAD_DOWN);
    Tap(title, PAD_DOWN);
    ASSERT_EQ(title.Cursor(), 4);
    // Opening a panel stays inside the title scene, so Move returns the same scene and only Panel
    // changes.
    EXPECT_EQ(Tap(title, PAD_DECIDE), &title);
    ASSERT_EQ(title.Panel(), 1);

    Tap(title, PAD_RIGHT); // battle animation on -> off
    EXPECT_EQ(gSystemSettei->Value(SystemSettei::BATTLE_ANIME), 0);
    Tap(title, PAD_DOWN);
    EXPECT_EQ(gSystemSettei->CursorRow(), 1);
    // A changed value is held in memory while the panel is open; the file appears on cancel.
    EXPECT_FALSE(fs::exists("config.txt"));

    Tap(title, PAD_CANCEL);
    EXPECT_EQ(title.Panel(), 0);
    ASSERT_TRUE(fs::exists("config.txt"));
    // The file starts with the battle animation value switched to 0 above.
    EXPECT_EQ(ReadFile("config.txt").substr(0, 2), "0\n");
    EXPECT_EQ(title.Cursor(), 4) << "cancel does not touch the menu";
}

TEST_F(TitleScene, KeyConfigPanelOpensAndCloses)
{
    TitleState title;
    for (int i = 0; i < 3; ++i) Tap(title, PAD_DOWN);
    ASSERT_EQ(title.Cursor(), 5);
    EXPECT_EQ(Tap(title, PAD_DECIDE), &title);
    ASSERT_EQ(title.Panel(), 2);
    EXPECT_EQ(gKeyConfig.Row(), 0);
}

TEST_F(TitleScene, IdleCountsPassesWithoutInput)
{
    // The class demo's units are made from the unit data library's level data.
    const HMODULE units = gData3Module;
    // The global is swapped for this test only, and loaded before the title is made and run.
    gData3Module = LoadLibraryA((std::string(TAVRIN_RUN_DIR) + "/data3.dll").c_str());
    ASSERT_NE(gData3Module, nullptr);
    TitleState title;
    for (int i = 0; i < 10; ++i) Pass(title, 0);
    // The count is in passes, not milliseconds: ten passes give 10, though 160 ms went by.
    EXPECT_EQ(title.Idle(), 10);
    Pass(title, PAD_X);
    EXPECT_EQ(title.Idle(), 0);
    // More passes than the limit, so the check shows that the count stays at 1801 instead of
    // running on to 2000.
    for (int i = 0; i < 2000; ++i) Pass(title, 0);
    EXPECT_EQ(title.Idle(), 1801) << "stops where the class demo would start";
    EXPECT_EQ(title.Panel(), 0);
    // Freed while the global still holds this test's handle; the earlier value is put back
    // afterwards.
    FreeLibrary(gData3Module);
    gData3Module = units;
}
