// The save and load scene as the player drives it, in-process on the real
// data libraries, scripts and save files: the page list and the slot grid,
// the save screen's overwrite question, the load that hands its story scene
// over, the dates of English mode, and a page of slots drawn in both
// languages (captured under TAVRIN_TEST_TMP/save-scene for a look).
#include <gtest/gtest.h>
#include <lua.hpp>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"
#include "win32/System.h"
#include "win32/Text.h"

#include "app/TitleState.h"
#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "rules/Person.h"
#include "stage/StageState.h"

#include "SceneFixture.h"
#include "Units.h"

namespace fs = std::filesystem;

namespace {

class SaveSceneTest : public gametest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        trace_ = std::make_unique<gametest::TraceFile>();
        const fs::path shm = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::path(TAVRIN_TEST_TMP);
        folder_ = shm / ("tavrin-save-scene-" + std::to_string(::getpid()) + "-" + gametest::RunningTestName());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "savedata");
        savedFolder_ = gDataFolder;
        gDataFolder = folder_.string() + "/";
        SYSTEMTIME t{};
        t.wYear = 2024;
        t.wMonth = 3;
        t.wDay = 5;
        t.wHour = 14;
        t.wMinute = 7;
        win32::SetLocalTimeForTests(&t);
    }
    void TearDown() override
    {
        win32::SetLocalTimeForTests(nullptr);
        gDataFolder = savedFolder_;
        trace_.reset();
        SceneFixture::TearDown();
        fs::remove_all(folder_);
    }

    fs::path Slot(int slot, const char* suffix) const { return folder_ / "savedata" / (std::to_string(slot) + suffix); }

    // One frame with the buttons held, then one with none (the locks go).
    BaseState* Press(SaveLoadGamanState& scene, int bits, SaveData* passed = nullptr)
    {
        gPadState = gPadBits = bits;
        BaseState* next = scene.Move(passed);
        gPadState = gPadBits = 0;
        if (next == &scene) scene.Move(passed);
        return next;
    }

    // A campaign of one unit of the player's side, between chapters.
    std::unique_ptr<PlayState> Campaign()
    {
        auto p = std::make_unique<PlayState>();
        Person* lord = p->MakeCharaOnMap("ラディス 3,4"_sj, true);
        lord->side = 0;
        p->mode = PLAY_SAVE;
        return p;
    }

    // Writes slot `slot` from a campaign through the scene's own writer.
    void WriteSlot(int slot)
    {
        auto p = Campaign();
        p->MakeSaveScene();
        p->saveScene->page = slot / 8;
        p->saveScene->cursor = slot % 8;
        ASSERT_TRUE(p->saveScene->SaveSaveData(*p->saveRecord, false));
        p->DeleteSaveScene();
    }

    // The scene drawn, and the pixels of one slot's box on its page.
    static std::vector<std::uint8_t> SlotPixels(SaveLoadGamanState& scene, int slot)
    {
        ClearDrawScreen();
        scene.Draw();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (!kit::test::ReadFrame(rgba, w, h) || w != 640) return {};
        const int b = slot % 8;
        const int left = b % 2 == 0 ? 110 : 380, top = (b / 2) * 95 + 65;
        std::vector<std::uint8_t> box;
        for (int y = top; y < top + 50; ++y) {
            const std::size_t row = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(left)) * 4;
            box.insert(box.end(), rgba.begin() + static_cast<long>(row),
                       rgba.begin() + static_cast<long>(row + 220 * 4));
        }
        return box;
    }

    // A frame of the scene: kept, as the main loop draws it on a cleared back
    // buffer (its page copied from a kept picture when it has one), or
    // straight (a pixel drawn first, which the page's background covers, so
    // that nothing is kept or copied).
    static std::vector<std::uint8_t> Frame(SaveLoadGamanState& scene, bool kept)
    {
        ClearDrawScreen();
        if (!kept) DrawPixel(0, 0, GetColor(255, 0, 255));
        scene.Draw();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (!kit::test::ReadFrame(rgba, w, h)) return {};
        return rgba;
    }

    void DrawAPage(const std::string& name, bool question);

    int Count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : trace_->Lines()) n += l == line ? 1 : 0;
        return n;
    }

    std::unique_ptr<gametest::TraceFile> trace_;
    fs::path folder_;
    std::string savedFolder_;
};

TEST_F(SaveSceneTest, TheCursorMovesBetweenThePageListTheGridAndTheExitRow)
{
    struct Case {
        const char* what;
        int page, cursor, lastPage; // before
        int bits;
        int wantPage, wantCursor, wantLastPage;
    };
    const Case cases[] = {
        {"right on page 7 enters row 2", -1, 7, 0, PAD_RIGHT, 7, 4, 0},
        {"right on page 9 enters row 3", -1, 9, 0, PAD_RIGHT, 9, 6, 0},
        {"right on page 0", -1, 0, 0, PAD_RIGHT, 0, 0, 0},
        {"right on the exit row does nothing", -1, 10, 3, PAD_RIGHT, -1, 10, 3},
        {"down on the list", -1, 4, 0, PAD_DOWN, -1, 5, 0},
        {"down stops at the exit row", -1, 10, 0, PAD_DOWN, -1, 10, 0},
        {"up on the list", -1, 4, 0, PAD_UP, -1, 3, 0},
        {"up stops at page 0", -1, 0, 0, PAD_UP, -1, 0, 0},
        {"up from the exit row into the page left", -1, 10, 4, PAD_UP, 4, 7, 4},
        {"left on the exit row to page 9", -1, 10, 0, PAD_LEFT, -1, 9, 0},
        {"down from slot 6 to the exit row", 5, 6, 0, PAD_DOWN, -1, 10, 5},
        {"down from slot 7 to the exit row", 2, 7, 0, PAD_DOWN, -1, 10, 2},
        {"down in the grid", 5, 1, 0, PAD_DOWN, 5, 3, 0},
        {"up in the grid", 5, 3, 0, PAD_UP, 5, 1, 0},
        {"up stops at the top row", 5, 1, 0, PAD_UP, 5, 1, 0},
        {"left from a right slot", 5, 3, 0, PAD_LEFT, 5, 2, 0},
        {"left from a left slot back to the list", 5, 2, 0, PAD_LEFT, -1, 5, 0},
        {"right from a left slot", 5, 2, 0, PAD_RIGHT, 5, 3, 0},
        {"right from a right slot", 5, 3, 0, PAD_RIGHT, 5, 3, 0},
        {"cancel in the grid", 6, 5, 0, PAD_CANCEL, -1, 6, 0},
        {"cancel on the list to the exit row", -1, 3, 0, PAD_CANCEL, -1, 10, 0},
        {"decide on a page opens it", -1, 8, 0, PAD_DECIDE, 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveLoadGamanState scene;
        scene.page = c.page;
        scene.cursor = c.cursor;
        scene.lastPage = c.lastPage;
        EXPECT_EQ(Press(scene, c.bits), &scene);
        EXPECT_EQ(scene.page, c.wantPage);
        EXPECT_EQ(scene.cursor, c.wantCursor);
        EXPECT_EQ(scene.lastPage, c.wantLastPage);
        EXPECT_EQ(scene.finished, 0);
    }

    // A held direction moves once until it is let go.
    SaveLoadGamanState scene;
    gPadState = gPadBits = PAD_DOWN;
    scene.Move(nullptr);
    scene.Move(nullptr);
    EXPECT_EQ(scene.cursor, 1);
    gPadState = gPadBits = 0;
}

TEST_F(SaveSceneTest, TheExitRowLeavesToANewTitleInLoadModeAndOnlyFinishesInSaveMode)
{
    SaveLoadGamanState load;
    load.cursor = 10;
    BaseState* next = Press(load, PAD_DECIDE);
    ASSERT_NE(next, &load);
    EXPECT_NE(dynamic_cast<TitleState*>(next), nullptr);
    delete next;

    gDecideLock = 0; // the press that left is still held for the scene that left
    SaveLoadGamanState save;
    save.SetSaveMode(true);
    save.cursor = 10;
    EXPECT_EQ(Press(save, PAD_DECIDE), &save) << "the story scene closes its save screen";
    EXPECT_EQ(save.finished, 1);
}

TEST_F(SaveSceneTest, SaveModeWritesAFreeSlotAndAsksBeforeOverwriting)
{
    auto p = Campaign();
    p->MakeSaveScene();
    SaveLoadGamanState& scene = *p->saveScene;
    scene.page = 0;
    scene.cursor = 3;

    // A free slot is written at once, and the page shows it at once.
    const std::vector<std::uint8_t> before = SlotPixels(scene, 3);
    Press(scene, PAD_DECIDE, p->saveRecord);
    EXPECT_EQ(Count("save 3 ok"), 1);
    EXPECT_NE(SlotPixels(scene, 3), before) << "the slot's header is read again after the save";
    EXPECT_TRUE(fs::exists(Slot(3, "ge.dat")));
    EXPECT_EQ(scene.confirmShown, 0);

    // A used slot asks; no plays the cancel sound and writes nothing.
    fs::last_write_time(Slot(3, "ge.dat"), fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto written = fs::last_write_time(Slot(3, "ge.dat"));
    Press(scene, PAD_DECIDE, p->saveRecord);
    EXPECT_EQ(scene.confirmShown, 1);
    EXPECT_EQ(Count("save 3 ok"), 1);
    Press(scene, PAD_LEFT, p->saveRecord);
    Press(scene, PAD_RIGHT, p->saveRecord);
    EXPECT_EQ(scene.cursor, 3) << "the question holds the cursor";
    Press(scene, PAD_DOWN, p->saveRecord);
    EXPECT_EQ(scene.confirmChoice, 1);
    EXPECT_EQ(scene.page, 0) << "down answers the question, it does not leave the grid";
    Press(scene, PAD_DECIDE, p->saveRecord);
    EXPECT_EQ(scene.confirmShown, 0);
    EXPECT_EQ(scene.confirmChoice, 0);
    EXPECT_EQ(Count("save 3 ok"), 1);
    EXPECT_EQ(fs::last_write_time(Slot(3, "ge.dat")), written);

    // Yes writes.
    Press(scene, PAD_DECIDE, p->saveRecord);
    ASSERT_EQ(scene.confirmShown, 1);
    Press(scene, PAD_UP, p->saveRecord);
    EXPECT_EQ(scene.confirmChoice, 0);
    Press(scene, PAD_DECIDE, p->saveRecord);
    EXPECT_EQ(Count("save 3 ok"), 2);
    EXPECT_EQ(scene.confirmShown, 0);

    // Cancel closes the question and leaves the grid.
    Press(scene, PAD_DECIDE, p->saveRecord);
    Press(scene, PAD_DOWN, p->saveRecord);
    Press(scene, PAD_CANCEL, p->saveRecord);
    EXPECT_EQ(scene.confirmShown, 0);
    EXPECT_EQ(scene.confirmChoice, 0);
    EXPECT_EQ(scene.page, -1);
    EXPECT_EQ(scene.cursor, 0);
    EXPECT_TRUE(Boxes().empty());
}

// The page's picture is kept while nothing it shows changes: a kept frame is
// the frame drawn straight, byte for byte, and another cursor, another page,
// a slot saved or a page script that failed draws the page afresh.
TEST_F(SaveSceneTest, AKeptPageIsThePageDrawnAndAnyChangeDrawsItAfresh)
{
    WriteSlot(0);
    auto p = Campaign();
    p->MakeSaveScene();
    SaveLoadGamanState& scene = *p->saveScene;
    scene.page = 0;
    scene.cursor = 3;
    std::vector<std::uint8_t> previous;
    const auto same = [&](const char* what) {
        SCOPED_TRACE(what);
        const std::vector<std::uint8_t> straight = Frame(scene, false);
        ASSERT_FALSE(straight.empty());
        EXPECT_TRUE(straight != previous) << "the change shows";
        const int hits = kit::test::CachedDrawHits();
        EXPECT_TRUE(Frame(scene, true) == straight) << "the frame that keeps the page";
        EXPECT_EQ(kit::test::CachedDrawHits(), hits);
        EXPECT_TRUE(Frame(scene, true) == straight) << "the frame copied from the kept page";
        EXPECT_EQ(kit::test::CachedDrawHits(), hits + 1);
        previous = straight;
    };
    same("a page");
    scene.cursor = 4;
    same("the cursor on another slot");
    scene.page = 1;
    same("another page");
    scene.page = 0;
    Press(scene, PAD_DECIDE, p->saveRecord);
    ASSERT_EQ(Count("save 4 ok"), 1);
    same("a slot saved");
    SYSTEMTIME later{};
    later.wYear = 2024;
    later.wMonth = 3;
    later.wDay = 5;
    later.wHour = 15;
    later.wMinute = 30;
    win32::SetLocalTimeForTests(&later);
    Press(scene, PAD_DECIDE, p->saveRecord); // asks
    Press(scene, PAD_DECIDE, p->saveRecord); // yes
    ASSERT_EQ(Count("save 4 ok"), 2);
    same("the slot saved again later: only its date changes");
    scene.page = -1;
    scene.cursor = 2;
    same("the page list");

    // A script that fails leaves its part out of that frame only.
    const std::vector<std::uint8_t> whole = previous;
    ASSERT_EQ(luaL_dostring(gLuaGeneric, "function DrawSaveLoad() error('broken') end"), 0);
    scene.cursor = 1;
    const std::vector<std::uint8_t> broken = Frame(scene, true);
    EXPECT_NE(Trail().find("DrawSaveLoad"), std::string::npos) << Trail();
    scene.cursor = 2;
    EXPECT_TRUE(Frame(scene, true) == whole) << "the script, run again after its error, draws the page list";
    ASSERT_EQ(luaL_dostring(gLuaGeneric, "function DrawSaveLoad() error('broken') end"), 0);
    scene.cursor = 1;
    EXPECT_TRUE(Frame(scene, true) == broken);
    EXPECT_TRUE(Frame(scene, true) != broken) << "a page drawn without its script is not kept";
}

TEST_F(SaveSceneTest, AnUnreadableSlotAsksAndAFailedWriteKeepsTheQuestion)
{
    auto p = Campaign();
    p->MakeSaveScene();
    SaveLoadGamanState& scene = *p->saveScene;
    // "5ge.dat" is a folder: the slot exists but cannot be read.
    fs::create_directories(Slot(5, "ge.dat"));
    SaveData header;
    ASSERT_EQ(ReadSlotHeader(header, 5), SLOT_UNREADABLE);
    scene.page = 0;
    scene.cursor = 5;
    Press(scene, PAD_DECIDE, p->saveRecord);
    EXPECT_EQ(scene.confirmShown, 1) << "an unreadable slot is not free";

    // Yes: the write fails (the folder stands where ge.dat belongs), the
    // player is told, and the question stays as it was.
    Press(scene, PAD_DECIDE, p->saveRecord);
    EXPECT_EQ(Count("save 5 fail"), 1);
    EXPECT_EQ(scene.confirmShown, 1);
    EXPECT_EQ(scene.page, 0);
    EXPECT_EQ(Boxes().size(), 1u);

    // No keeps the unreadable slot.
    Press(scene, PAD_DOWN, p->saveRecord);
    Press(scene, PAD_DECIDE, p->saveRecord);
    EXPECT_EQ(scene.confirmShown, 0);
    EXPECT_TRUE(fs::is_directory(Slot(5, "ge.dat")));
}

TEST_F(SaveSceneTest, LoadModeTakesAUsedSlotToItsStorySceneAndIgnoresAnEmptyOne)
{
    WriteSlot(9);
    SaveLoadGamanState scene;
    scene.page = 1;
    scene.cursor = 0; // slot 8: no data
    EXPECT_EQ(Press(scene, PAD_DECIDE), &scene);
    EXPECT_EQ(scene.finished, 0);
    EXPECT_EQ(Count("load 8 ok"), 0) << "an empty slot is not loaded";
    EXPECT_EQ(scene.page, 1);

    Press(scene, PAD_RIGHT);
    gPadState = gPadBits = PAD_DECIDE;
    BaseState* next = scene.Move(nullptr);
    gPadState = gPadBits = 0;
    EXPECT_EQ(Count("load 9 ok"), 1);
    auto* play = dynamic_cast<PlayState*>(next);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->chapter, 1) << "a save between chapters goes on with the next chapter";
    EXPECT_EQ(play->mode, PLAY_TITLE_CARD);
    ASSERT_EQ(play->army.size(), 1u);
    EXPECT_EQ(play->army[0]->charaId, 0);
    EXPECT_EQ(scene.record.play, nullptr) << "the story scene was handed over";
    delete next;
}

TEST_F(SaveSceneTest, ARefusedLoadKeepsTheGridAndHoldsNothing)
{
    WriteSlot(2);
    // The map scene's file cut short: the slot's header reads, the load is refused.
    {
        std::ifstream in(Slot(2, "eng.dat"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(Slot(2, "eng.dat"), std::ios::binary | std::ios::trunc);
        out << bytes.substr(0, bytes.size() * 2 / 3);
    }
    SaveLoadGamanState scene;
    scene.page = 0;
    scene.cursor = 2;
    EXPECT_EQ(Press(scene, PAD_DECIDE), &scene);
    EXPECT_EQ(Count("load 2 refused"), 1);
    EXPECT_EQ(scene.finished, 0);
    EXPECT_EQ(scene.page, 0);
    EXPECT_EQ(scene.record.play, nullptr);
    EXPECT_TRUE(scene.record.date.empty());
    EXPECT_TRUE(scene.record.units.empty());
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST(ConvertDateText, JapaneseDatesInTheEnglishFormAndAnythingElseUnchanged)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"2024年3月5日　14時7分"_sj, "2024/03/05 14:07"},
        {"2024年12月31日　23時59分"_sj, "2024/12/31 23:59"},
        {"2024年2月29日　0時0分"_sj, "2024/02/29 00:00"},
        {"2000年2月29日　1時2分"_sj, "2000/02/29 01:02"},
        {"2023年2月29日　1時2分"_sj, "2023年2月29日　1時2分"_sj},
        {"1900年2月29日　1時2分"_sj, "1900年2月29日　1時2分"_sj},
        {"2024年4月31日　1時2分"_sj, "2024年4月31日　1時2分"_sj},
        {"2024年13月1日　1時2分"_sj, "2024年13月1日　1時2分"_sj},
        {"2024年1月1日　24時0分"_sj, "2024年1月1日　24時0分"_sj},
        {"2024年1月1日　1時60分"_sj, "2024年1月1日　1時60分"_sj},
        {"0000年1月1日　1時1分"_sj, "0000年1月1日　1時1分"_sj},
        {"24年1月1日　1時1分"_sj, "24年1月1日　1時1分"_sj},
        {"2024年1月1日　1時1分 "_sj, "2024年1月1日　1時1分 "_sj},
        {"2024年001月1日　1時1分"_sj, "2024年001月1日　1時1分"_sj},
        {"2024/03/05 14:07", "2024/03/05 14:07"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertDateText(c.in), c.out) << win32::Cp932ToUtf8(c.in);
}

class SaveSceneEnglishTest : public SaveSceneTest {
protected:
    int Language() const override { return 1; }
};

// A page of used, unreadable and empty slots (slot 4 with the overwrite
// question when asked), drawn and captured as `name`.
void SaveSceneTest::DrawAPage(const std::string& name, bool question)
{
    WriteSlot(0);
    WriteSlot(3);
    fs::create_directories(Slot(5, "ge.dat"));
    SaveLoadGamanState scene;
    scene.page = 0;
    scene.cursor = 3;
    if (question) scene.confirmShown = 1;
    ClearDrawScreen();
    scene.Draw();
    gametest::CaptureFrame("save-scene", name);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Trail().find("DrawSaveLoad"), std::string::npos) << Trail();
}

TEST_F(SaveSceneTest, APageOfSlotsIsDrawn) { DrawAPage("save-scene-ja", true); }

TEST_F(SaveSceneEnglishTest, APageOfSlotsIsDrawnInEnglish) { DrawAPage("save-scene-en", false); }

} // namespace
