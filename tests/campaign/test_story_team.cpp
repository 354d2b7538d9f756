// The story scene around the preparation screens: HTI's glide to the leader
// (mode 14), the screens' mode 13 until their battle start, and chapter 1's
// start reaching its map battle through them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "win32/Sjis.h"

#include "campaign/PlayState.h"
#include "campaign/SaveData.h"
#include "campaign/SaveLoadGamanState.h"
#include "campaign/Team.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "rules/Person.h"
#include "stage/StageState.h"

#include "GameFixture.h"

using gametest::GameFixture;

namespace {

// Owns one PlayState per test and drives it frame by frame. Run loads a script, Frames feeds pad
// input, and FramesWhile waits for a mode to end.
class StoryTeamTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        ResetInputState();
        gSoftResetHold = 0;
        play_ = std::make_unique<PlayState>();
        play_->chapter = 1;
    }
    void TearDown() override
    {
        // The play state goes first, while what the base fixture set up still stands.
        play_.reset();
        ResetInputState();
        GameFixture::TearDown();
    }
    // Puts the script straight into PLAY_RUN with both fades at -1. No frame runs here, so
    // commands take effect from the next Frames call.
    void Run(const std::string& text)
    {
        PlayState& p = *play_;
        p.chapterText = text;
        p.RunText(text, "");
        p.mode = PLAY_RUN;
        p.SetFadeA(-1);
        p.SetFadeB(-1);
    }
    // Holds the same pad value for all n frames, then clears it without running a frame. A script
    // or menu sees the release when a later Frames call moves the play state.
    void Frames(int n, int pad = 0)
    {
        for (int i = 0; i < n; ++i) {
            gPadState = gPadBits = pad;
            play_->Move(0);
        }
        gPadState = gPadBits = 0;
    }
    // Frames until the mode leaves `mode` (at most `most`).
    int FramesWhile(int mode, int most = 2000)
    {
        // A return equal to most means the mode never ended, so callers check the mode afterwards
        // as well.
        int n = 0;
        for (; n < most && play_->mode == mode; ++n) Frames(1);
        return n;
    }

    std::unique_ptr<PlayState> play_;
};

} // namespace

TEST_F(StoryTeamTest, HtiGlidesToTheLeaderThenOpensTheScreensUntilTheBattleStarts)
{
    PlayState& p = *play_;
    Person* leader = p.MakeCharaOnMap("ラディス 6,9"_sj, true);
    ASSERT_NE(leader, nullptr);
    leader->side = 0;
    leader->HP = leader->maxHP;
    p.pendingZoom = gCameraZoom + 100; // a close-up left open before HTI
    // Read before any frame runs, so the expected target does not depend on what the glide does to
    // the camera.
    const int zoom = gCameraZoom;
    // The flag command stands after HTI, so flag 3 tells whether the script has got past the
    // screens.
    Run("*HTI\r\n;LOADSTART\r\n*FLG 3 ON\r\n*END");
    Frames(1);
    ASSERT_EQ(p.mode, PLAY_GLIDE_TO_TEAM);
    ASSERT_NE(p.team, nullptr);
    EXPECT_EQ(gDecideLock, 1);
    // The leader was made at 6,9. A target of 5,11 shows that the lineup was put on the start
    // cells before the target was read.
    EXPECT_EQ(p.glideTargetX, 5.0) << "the leader stands on chapter 1's first start cell";
    EXPECT_EQ(p.glideTargetY, 11.0);
    EXPECT_EQ(p.zoomTarget, zoom + 100) << "the pending zoom becomes the target";
    EXPECT_EQ(p.pendingZoom, 0);

    EXPECT_GT(FramesWhile(PLAY_GLIDE_TO_TEAM), 0);
    ASSERT_EQ(p.mode, PLAY_TEAM);
    EXPECT_EQ(p.glideX, 5.0);
    EXPECT_EQ(p.glideY, 11.0);
    EXPECT_EQ(p.flags[3], 0) << "the script waits for the screens";

    // Top menu entry 4 starts the battle: the screens go, the script goes on.
    Frames(1);
    // Each press is followed by a frame with an empty pad, so the next one counts as a new press.
    // Four presses take the cursor from 0 to 4.
    for (int i = 0; i < 4; ++i) {
        Frames(1, PAD_DOWN);
        Frames(1);
    }
    ASSERT_EQ(p.team->menuCursor, 4);
    Frames(1, PAD_DECIDE);
    EXPECT_EQ(p.team, nullptr);
    EXPECT_NE(p.mode, PLAY_TEAM);
    Frames(5);
    EXPECT_EQ(p.flags[3], 1);
}

TEST_F(StoryTeamTest, WithoutItsLeaderHtiKeepsTheGlideTargetAndTheScreensOpen)
{
    PlayState& p = *play_;
    Person* archer = p.MakeCharaOnMap("エリオット 4,4"_sj, true);
    ASSERT_NE(archer, nullptr);
    archer->side = 0;
    archer->HP = archer->maxHP;
    // The leader's character exists but has 0 HP, so the army leaves him out and the glide finds
    // no leader.
    Person* fallen = p.MakeCharaOnMap("ラディス 8,8"_sj, true);
    fallen->side = 0;
    fallen->HP = 0;
    // Position and target start out equal at 2,5, a point where neither unit was made, so a
    // changed target would show.
    p.glideTargetX = p.glideX = 2.0;
    p.glideTargetY = p.glideY = 5.0;
    Run("*HTI\r\n*END");
    Frames(1);
    ASSERT_EQ(p.mode, PLAY_GLIDE_TO_TEAM);
    EXPECT_EQ(p.glideTargetX, 2.0);
    EXPECT_EQ(p.glideTargetY, 5.0);
    FramesWhile(PLAY_GLIDE_TO_TEAM);
    EXPECT_EQ(p.mode, PLAY_TEAM);
    ASSERT_NE(p.team, nullptr);
    // The archer alone counts; the fallen leader is not in the army.
    EXPECT_EQ(p.team->army->size(), 1u);
}

TEST_F(StoryTeamTest, TheBattleStartFromChapterSixteenRestartsTheRangesOnce)
{
    PlayState& p = *play_;
    // The two chapters on either side of the limit: ranges must stay unstarted at 15 and start at
    // 16.
    for (const int chapter : {15, 16}) {
        SCOPED_TRACE(chapter);
        // Both rounds share one play state and the global input locks, so locks left by the first
        // round must not swallow the second round's press.
        ClearInputLocks();
        p.chapter = chapter;
        p.MakeMapScene();
        StageState& stage = *p.Stage();
        stage.EnterOverlay(false, false);
        p.team = new Team(static_cast<unsigned>(chapter), &p.money, &p.mapList, &p.army, &p.convoy, p.Stage());
        // Unlike HTI, which turns a pending zoom into the target, the battle start drops it: the
        // target ends at the current zoom, not 50 above it.
        p.pendingZoom = gCameraZoom + 50;
        p.mode = PLAY_TEAM;
        p.SetFadeA(-1);
        p.SetFadeB(-1);
        p.team->menuCursor = 4;
        Frames(1, PAD_DECIDE);
        EXPECT_EQ(p.team, nullptr);
        EXPECT_EQ(p.pendingZoom, 0);
        EXPECT_EQ(p.zoomTarget, gCameraZoom);
        EXPECT_EQ(stage.RangesStarted(), chapter >= 16);
    }
}

TEST_F(StoryTeamTest, TheSaveEntryRunsTheSaveSceneWithAScreensRecordAndComesBackToTheMenu)
{
    PlayState& p = *play_;
    p.team = new Team(1u, &p.money, &p.mapList, &p.army, &p.convoy, p.Stage());
    p.mode = PLAY_TEAM;
    p.SetFadeA(-1);
    p.SetFadeB(-1);
    p.team->menuCursor = 5;
    // Deciding on entry 5 just switches the screen to 6; the save scene is made one frame later.
    Frames(1, PAD_DECIDE);
    ASSERT_NE(p.team, nullptr);
    EXPECT_EQ(p.team->screen, 6);
    // The next frame makes the save scene in save mode with a record of the
    // screens' mode, and draws it in place of the screens.
    Frames(1);
    ASSERT_NE(p.saveScene, nullptr);
    ASSERT_NE(p.saveRecord, nullptr);
    EXPECT_EQ(p.saveScene->saveMode, 1);
    EXPECT_EQ(p.saveRecord->storyMode, PLAY_TEAM);
    EXPECT_EQ(p.saveRecord->chapter, 1);
    p.Draw();
    // Its exit row gives the frame back to the screens' top menu.
    p.saveScene->page = -1;
    p.saveScene->cursor = 10;
    Frames(1, PAD_DECIDE);
    EXPECT_EQ(p.saveScene, nullptr);
    EXPECT_EQ(p.saveRecord, nullptr);
    ASSERT_NE(p.team, nullptr);
    EXPECT_EQ(p.team->screen, 0);
    // Leaving the save scene returns to the waiting screens and does not count as a battle start.
    EXPECT_EQ(p.mode, PLAY_TEAM);
}
