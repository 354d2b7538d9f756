// The campaign's end in the story scene, in-process on the real data
// libraries and scripts: SAV's save screen between chapters, SNR's chapter
// records, the battle record of each unit of the army, the staff roll and
// their texts in both languages; and the title's class introduction. Frames
// are captured under TAVRIN_TEST_TMP/story-ending for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

#include "app/TitleState.h"
#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "rules/Person.h"
#include "stage/StageState.h"

#include "SceneFixture.h"
#include "Units.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a scene of its own, built on the base fixture's globals plus the attack script's
// Lua state. The helpers drive it in two ways: Run steps the script interpreter directly, while
// Frames goes through the whole Move with a pad state.
class StoryEndingTest : public gametest::SceneFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the scene last, so that the scene's constructor finds
        // its data and the Lua state ready. The soft reset count is a global and would otherwise
        // carry over from an earlier test.
        SceneFixture::SetUp();
        InitLuaState(gLuaAttack, (fs::path(TAVRIN_RUN_DIR) / gAttackScriptName).string());
        gSoftResetHold = 0;
        play_ = std::make_unique<PlayState>();
    }
    void TearDown() override
    {
        // The scene is destroyed while the Lua state and the base fixture's globals still stand,
        // the reverse of the order in SetUp.
        play_.reset();
        if (gLuaAttack != nullptr) lua_close(gLuaAttack);
        gLuaAttack = nullptr;
        SceneFixture::TearDown();
    }

    // Holds the same pad for n frames. The release at the end only sets the globals: the scene
    // does not see it until its next Move, so two separate presses need a Frames(1) between them.
    void Frames(int n, int pad = 0)
    {
        for (int i = 0; i < n; ++i) {
            gPadState = gPadBits = pad;
            play_->Move(0);
        }
        gPadState = gPadBits = 0;
    }
    // Runs the fixture text's lines until the scene leaves mode 0.
    void Run(const std::string& text)
    {
        // With both fades at -1 no fade is running, so the lines run at once instead of waiting
        // for one.
        play_->SetFadeA(-1);
        play_->SetFadeB(-1);
        play_->chapterText = text;
        play_->RunText(text, "");
        play_->mode = PLAY_RUN;
        // The index check keeps the loop from stepping past the last line, and the cap of 50 ends
        // it if a script stays in PLAY_RUN.
        for (int i = 0; i < 50 && play_->mode == PLAY_RUN && play_->lineIndex < play_->lines.size(); ++i)
            play_->MoveRunAndMessageWait();
    }
    // Makes a unit from "name x,y". The side is set afterwards because MakeCharaOnMap gives one by
    // itself. An unknown name gives null, which the caller has to check.
    Person* Unit(const std::string& text, int side)
    {
        Person* unit = play_->MakeCharaOnMap(text, true);
        if (unit != nullptr) unit->side = static_cast<unsigned char>(side);
        return unit;
    }

    // The story scene drawn and captured as `name`.
    void Shot(const std::string& name)
    {
        ClearDrawScreen();
        play_->Draw();
        gametest::CaptureFrame("story-ending", name);
    }

    std::unique_ptr<PlayState> play_;
};

TEST_F(StoryEndingTest, SavOpensTheSaveScreenAndTheStoryGoesOnWhenThePlayerLeavesIt)
{
    PlayState& p = *play_;
    // Map, message and portraits are all set first, so that finding them cleared later proves that
    // SAV did it.
    p.showMap = true;
    p.messageShown = true;
    p.portraits[0].name = "ラディス"_sj;
    p.portraits[2].name = "リシェル"_sj;
    Person* lord = Unit("ラディス 3,4"_sj, 0);
    ASSERT_NE(lord, nullptr);
    // Both pictures are loaded before SAV, so that there is an old handle to find dead and a
    // manager to ask again.
    const int window = gImgManager->GetHandle(100001, 0);
    ASSERT_GT(window, 0);
    const int portrait = lord->GetTatieImg();
    ASSERT_GT(portrait, 0);

    // Run stops at SAV because the mode leaves PLAY_RUN. The MNY line is thus still waiting and
    // shows later whether the script goes on.
    Run("*SAV\r\n*MNY 5\r\n");
    EXPECT_EQ(p.mode, PLAY_SAVE);
    EXPECT_FALSE(p.showMap);
    EXPECT_FALSE(p.messageShown);
    for (const auto& portraitSlot : p.portraits) EXPECT_TRUE(portraitSlot.name.empty());
    // -1 and 0 are the values of a fade-in that has just begun.
    EXPECT_EQ(p.FadeA(), -1);
    EXPECT_EQ(p.FadeB(), 0);
    // The pictures were released, not their managers: they load again on use.
    EXPECT_EQ(GetGraphSize(window, nullptr, nullptr), -1) << "the old handle is gone";
    EXPECT_GT(gImgManager->GetHandle(100001, 0), 0);
    EXPECT_GT(lord->GetTatieImg(), 0);

    // The save scene runs with the record of the campaign; its exit row
    // ends it and the script goes on.
    Frames(60);
    ASSERT_NE(p.saveScene, nullptr);
    ASSERT_NE(p.saveRecord, nullptr);
    EXPECT_EQ(p.saveRecord->storyMode, PLAY_SAVE);
    EXPECT_EQ(p.saveScene->saveMode, 1);
    Shot("sav-ja");
    // Cancel, a frame with the pad released, then decide: the gap lets the decide arrive as a
    // fresh press.
    Frames(1, PAD_CANCEL);
    Frames(1);
    Frames(1, PAD_DECIDE);
    EXPECT_EQ(p.saveScene, nullptr);
    EXPECT_EQ(p.saveRecord, nullptr);
    EXPECT_EQ(p.mode, PLAY_RUN);
    // Read after the save scene has ended and before the next frame, so the check also fixes that
    // MNY has not run in the closing frame itself.
    const int money = p.money;
    Frames(3);
    EXPECT_EQ(p.money, money + 5) << "the line after SAV ran";
}

TEST_F(StoryEndingTest, RecordTextsOfChaptersTheTotalAndFallenUnits)
{
    PlayState& p = *play_;
    EXPECT_EQ(p.GetChapterRecord(3), "") << "no turns: no record";
    p.chapterTurns[3] = 7;
    // This is 450599 frames. Divided by 60 it gives 7509 whole seconds, or 02:05:09; the 59 spare
    // frames are dropped, not rounded up.
    p.chapterFrames[3] = (2 * 3600 + 5 * 60 + 9) * 60 + 59;
    EXPECT_EQ(p.GetChapterRecord(3), " 7ターン 02:05:09"_sj);
    // Counters of old saves that hold unset memory read from 0, and are kept so.
    p.chapterTurns[4] = static_cast<int>(3452816845u + 12u);
    // With the base taken off, 60 x 61 = 3660 frames remain, which is 61 seconds or 00:01:01. The
    // turns above lose the same base and leave 12.
    p.chapterFrames[4] = 3452816845u + 60u * 61u;
    EXPECT_EQ(p.GetChapterRecord(4), "12ターン 00:01:01"_sj);
    EXPECT_EQ(p.chapterTurns[4], 12);
    EXPECT_EQ(p.chapterFrames[4], 3660u);
    // The base alone means 0 turns, so there is no record text, and the stored counter becomes 0
    // as well.
    p.chapterTurns[5] = static_cast<int>(3452816845u);
    EXPECT_EQ(p.GetChapterRecord(5), "");
    EXPECT_EQ(p.chapterTurns[5], 0);
    EXPECT_EQ(p.GetChapterRecord(35), "") << "no such chapter";

    p.chapterTurns[29] = 2;
    // The total is 7 + 12 + 0 + 2 = 21 turns from chapters 3, 4, 5 and 29. The play time comes
    // from totalFrames, not from the chapters' frames; its hours run past 24 and its minutes and
    // seconds are padded with blanks.
    p.chapterTurns[30] = 100; // beyond the side story: not counted
    p.totalFrames = (30 * 3600 + 4 * 60 + 5) * 60;
    EXPECT_EQ(p.GetTotalRecord(), "総ターン数　21ターン 総プレイ時間　30: 4: 5"_sj);

    EXPECT_EQ(p.GetChapterRowTitle(0), "  序章　　旅立ちの朝"_sj);
    EXPECT_EQ(p.GetChapterRowTitle(3), "第 3章　　燃える村"_sj);
    EXPECT_EQ(p.GetChapterRowTitle(24), "  終章　　夜明けの大地"_sj);
    // Rows and chapters part here: row 25 is the side story, whose turns are kept under chapter
    // 29. Rows 0 to 24 match their chapter numbers.
    EXPECT_EQ(p.GetChapterRowTitle(25), "第14章外伝\t忘れられた谷"_sj);
    EXPECT_EQ(p.GetChapterRowTitle(26), "");

    Person* fallen = Unit("リシェル 5,6"_sj, 0);
    ASSERT_NE(fallen, nullptr);
    const struct {
        int chapter;
        const char* text;
    } deaths[] = {
        {0, "序章で死亡。"_sj},
        {5, "第5章で死亡。"_sj},
        {23, "第23章で死亡。"_sj},
        {24, "終章で死亡。"_sj},
        {29, "第14章外伝で死亡。"_sj},
        {30, "第14章外伝で死亡。"_sj},
        {31, ""},
        {-1, ""},
    };
    // The chapter stays set while gone is cleared, so the second check shows that gone alone
    // decides whether there is a text. Chapters 29 and 30 both read as the side story; 31 and -1
    // lie outside and give nothing.
    for (const auto& d : deaths) {
        fallen->deathChapter = d.chapter;
        fallen->gone = 1;
        EXPECT_EQ(fallen->GetDeathText(), d.text) << d.chapter;
        fallen->gone = 0;
        EXPECT_EQ(fallen->GetDeathText(), "") << "not gone";
    }
}

TEST_F(StoryEndingTest, SnrListsTheChaptersAndTheSideStoryOnlyWithTurns)
{
    PlayState& p = *play_;
    p.chapter = 1;
    // Puts the map at turn 6 without changing its phase. SNR has to store that count under the
    // running chapter before it builds the rows.
    p.Stage()->EnterPhase(p.Stage()->Phase(), 6);
    Run("*SNR\r\n");
    EXPECT_EQ(p.mode, PLAY_ENDING_RECORDS);
    EXPECT_EQ(p.counter, 0);
    EXPECT_EQ(p.chapterTurns[1], 6);
    ASSERT_EQ(p.recordRows.size(), 25u);
    // A chapter without turns keeps an empty row, so a row's index still tells its chapter.
    EXPECT_EQ(p.recordRows[0], "");
    EXPECT_EQ(p.recordRows[1].substr(0, 2), " 6");
    // 41 x 120 = 4920 frames; with the side story's row it becomes 42 x 120 = 5040.
    EXPECT_EQ(p.rollLimit, (25 + 16) * 120);

    p.chapterTurns[29] = 3;
    // The second SNR builds the rows afresh: 26 of them, not 26 added to the earlier 25.
    Run("*SNR\r\n");
    ASSERT_EQ(p.recordRows.size(), 26u);
    EXPECT_EQ(p.recordRows[25].substr(0, 2), " 3");
    EXPECT_EQ(p.rollLimit, (26 + 16) * 120);
}

TEST_F(StoryEndingTest, TheEndingRollsFromTheRecordsThroughEachPlayerUnitToTheStaffRoll)
{
    PlayState& p = *play_;
    // With both lists emptied the order is known: the enemy is 0, the lord 1 and the fallen unit
    // 2. The roll has to pass over 0 and still show 2, although that unit is gone.
    p.army.clear();
    p.mapList.clear();
    Person* enemy = Unit("傭兵 9,9"_sj, 1);
    Person* lord = Unit("ラディス 3,4"_sj, 0);
    Person* second = Unit("リシェル 5,6"_sj, 0);
    ASSERT_TRUE(enemy && lord && second);
    second->deathChapter = 1;
    second->gone = 1;
    lord->battles = 4;
    lord->kills = 2;
    lord->totalExp = 150;
    p.chapterTurns[0] = 5;
    p.chapterFrames[0] = 9000;
    p.totalFrames = 20000;
    Run("*SNR\r\n*MNY 1\r\n");
    ASSERT_EQ(p.mode, PLAY_ENDING_RECORDS);
    // Kept now, because rollLimit is overwritten with 360 when the battle records begin.
    const int limit = p.rollLimit;

    Frames(1000);
    Shot("records-ja");
    // Together with the 1000 frames above this makes exactly the limit, which does not yet end the
    // records; the next frame does.
    Frames(limit - 1000);
    EXPECT_EQ(p.mode, PLAY_ENDING_RECORDS);
    Frames(1);
    EXPECT_EQ(p.mode, PLAY_BATTLE_RECORDS);
    EXPECT_EQ(p.rollUnit, 1u) << "the first unit of the player's side";
    EXPECT_EQ(p.rollLimit, 360);

    // The caption, then the lord's page for 361 frames, then the fallen one's.
    Frames(360);
    EXPECT_EQ(p.rollFade, 360);
    Frames(300);
    Shot("battle-record-ja");
    // 300 + 60 = 360 frames leave the lord's page up, and the 361st turns to the next unit and
    // sets the scroll back to 0.
    Frames(60);
    EXPECT_EQ(p.rollUnit, 1u);
    Frames(1);
    EXPECT_EQ(p.rollUnit, 2u);
    EXPECT_EQ(p.rollScroll, 0);
    Frames(361);
    EXPECT_EQ(p.mode, PLAY_STAFF_ROLL) << "no unit of the player's side after the last";
    EXPECT_EQ(p.rollFade, 0);

    // The caption, then each section for its entries x 30 + 530 frames.
    int staff = 360;
    // 531 is the 530 frames plus the one that moves on. For the seven sections with 28 entries in
    // all, the sum is 360 + 28 x 30 + 7 x 531 = 4917 frames.
    for (const auto& section : p.staffSections) staff += static_cast<int>(section.size()) * 30 + 531;
    Frames(360 + 200);
    Shot("staff-roll-ja");
    // 560 frames have been spent on the capture, and one is held back so that the change of mode
    // can be pinned to the last frame.
    Frames(staff - 560 - 1);
    EXPECT_EQ(p.mode, PLAY_STAFF_ROLL);
    Frames(1);
    EXPECT_EQ(p.mode, PLAY_RUN);
    const int money = p.money;
    Frames(2);
    EXPECT_EQ(p.money, money + 1) << "the script goes on after the roll";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StoryEndingTest, WithoutAUnitOfThePlayersSideTheRecordsGoStraightToTheStaffRoll)
{
    PlayState& p = *play_;
    p.army.clear();
    p.mapList.clear();
    Unit("傭兵 9,9"_sj, 1);
    Run("*SNR\r\n");
    // One frame past the limit is enough: with only an enemy in the army, no battle record page
    // takes up any time.
    Frames(p.rollLimit + 1);
    EXPECT_EQ(p.mode, PLAY_STAFF_ROLL);
}

TEST_F(StoryEndingTest, TheStaffRollHasItsSevenSectionsAndAnEmptyOneMovesOn)
{
    PlayState& p = *play_;
    ASSERT_EQ(p.staffSections.size(), 7u);
    const std::size_t counts[] = {9, 2, 1, 2, 4, 2, 8};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(p.staffSections[i].size(), counts[i]) << i;
    // The odd entries are the addresses. Searching backwards from position 0 makes rfind a test of
    // the beginning only.
    for (std::size_t i = 1; i < 8; i += 2) EXPECT_EQ(p.staffSections[6][i].rfind("https://", 0), 0u) << i;

    // The roll's last section stands in pairs: each of its four addresses,
    // the last too, indented under its credit. The section before pairs
    // nothing (its only pair would end the section).
    p.mode = PLAY_STAFF_ROLL;
    // The roll is put in place by hand: past its caption of 360 frames and 300 frames into a
    // section, so that entries are on the screen.
    p.rollFade = 360;
    p.staffCounter = 300;
    auto indented = [&](std::size_t section) {
        p.staffSection = section;
        int count = 0;
        kit::test::WatchDraws([&](const kit::test::DrawnThing& d) {
            count += d.text && d.left == 250.0f;
            return true;
        });
        p.Draw();
        // The watcher holds a reference to the local count, so it must be taken off before the
        // lambda returns.
        kit::test::WatchDraws({});
        return count; // the text at 250, its shadow a pixel right
    };
    EXPECT_EQ(indented(6), 4);
    EXPECT_EQ(indented(5), 0);

    // An empty section has to end in its first frame; by the usual length it would still hold the
    // screen for 530.
    p.staffSections[1].clear();
    p.mode = PLAY_STAFF_ROLL;
    p.rollFade = 360;
    p.staffSection = 1;
    p.staffCounter = 0;
    Frames(1);
    EXPECT_EQ(p.staffSection, 2u);
}

class StoryEndingEnglishTest : public StoryEndingTest {
protected:
    // Language 1 is English. The override makes the inherited set-up run in that language.
    int Language() const override { return 1; }
};

TEST_F(StoryEndingEnglishTest, RecordTextsAndTheRollInEnglish)
{
    PlayState& p = *play_;
    p.chapterTurns[3] = 7;
    p.chapterFrames[3] = 125 * 60;
    EXPECT_EQ(p.GetChapterRecord(3), "Turns  7  00:02:05");
    // The chapter names are compared through Translate, so only the frame around them is fixed
    // here and a reworded name does not break the test.
    EXPECT_EQ(p.GetChapterRowTitle(0), "  Prologue  " + Translate("旅立ちの朝"_sj));
    EXPECT_EQ(p.GetChapterRowTitle(3), "Chapter  3  " + Translate("燃える村"_sj));
    EXPECT_EQ(p.GetChapterRowTitle(25), "Chapter 14 Side Story\t" + Translate("忘れられた谷"_sj));
    // 3661 seconds are 1:01:01. Unlike the Japanese text, the English one pads minutes and seconds
    // with zeros.
    p.totalFrames = 3661 * 60;
    EXPECT_EQ(p.GetTotalRecord(), "Total turns: 7  Total play time: 1:01:01");
    Person* fallen = Unit("リシェル 5,6"_sj, 0);
    fallen->gone = 1;
    fallen->deathChapter = 12;
    EXPECT_EQ(fallen->GetDeathText(), "Fell in chapter 12.");
    for (const char* text :
         {"個人戦績"_sj, "ドット"_sj, "サウンド"_sj, "シナリオ"_sj, "テスター"_sj, "イラスト"_sj, "エフェクト"_sj,
          "素材"_sj, "外伝"_sj, "戦闘回数"_sj, "撃破数"_sj, "総経験値"_sj, "上書きしますか？"_sj, "戻る"_sj,
          "序章で死亡。"_sj, "終章で死亡。"_sj, "第14章外伝で死亡。"_sj})
        EXPECT_TRUE(HasTranslation(text)) << win32::Cp932ToUtf8(text);
    // The staff roll's entries: English ones (names, addresses) read the same,
    // every other has its English.
    for (const std::vector<std::string>& section : p.staffSections)
        for (const std::string& entry : section) {
            // A double-byte character in code page 932 starts with a byte whose high bit is set,
            // so an entry without such a byte holds no Japanese.
            const bool ascii = std::all_of(entry.begin(), entry.end(), [](char c) { return (c & 0x80) == 0; });
            EXPECT_TRUE(ascii || HasTranslation(entry)) << win32::Cp932ToUtf8(entry);
        }

    // The three screens of the ending, captured.
    p.army.clear();
    // The fallen unit made above leaves the lists too, so the lord's page is the first one.
    p.mapList.clear();
    Person* lord = Unit("ラディス 3,4"_sj, 0);
    lord->battles = 4;
    Run("*SNR\r\n");
    Frames(1000);
    Shot("records-en");
    // The rest of the records and the frame that ends them, then 360 for the caption and 260 into
    // the lord's page.
    Frames(p.rollLimit - 1000 + 1 + 360 + 260);
    Shot("battle-record-en");
    p.mode = PLAY_STAFF_ROLL;
    p.rollFade = 360;
    p.staffSection = 6;
    p.staffCounter = 300;
    Shot("staff-roll-en");
    EXPECT_TRUE(Boxes().empty());
}

// ---- the class introduction ----

class ClassDemoTest : public StoryEndingTest {};

TEST_F(ClassDemoTest, OneUnitOfEachClassInTurnEachWithItsCaptionAndItsStrike)
{
    PlayState& p = *play_;
    p.MakeJobIntroList();
    // Classes 0-29 in order; the four whose names the character table leaves
    // without a row quietly (6, 8, 9 and 19) make no unit.
    std::vector<int> jobs;
    for (int job = 0; job < 30; ++job) {
        // 26 classes remain, so from the first gap on a unit's index is no longer its class: index
        // 6 holds class 7.
        if (job != 6 && job != 8 && job != 9 && job != 19) jobs.push_back(job);
    }
    ASSERT_EQ(p.introUnits.size(), jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(p.introUnits[i]->GetJob(), jobs[i]);
        EXPECT_GT(p.introUnits[i]->GetBattleImg(), 0) << jobs[i];
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(p.IsJobIntroEnd());

    // The caption for 360 frames, then the unit for 360 more.
    for (int i = 0; i < 360; ++i) p.MoveJobIntro();
    EXPECT_EQ(p.introCounter, 360);
    EXPECT_EQ(p.introFrame, 0);
    // The unit's 360 frames are split as 259 + 50 + 51: one capture while it stands, one during
    // the strike at frame 309, and then the end.
    for (int i = 0; i < 259; ++i) p.MoveJobIntro();
    EXPECT_EQ(p.introFrame, 259);
    // Kept as a copy, since the strike changes introPos and is measured against it.
    const double idleX = p.introPos[0];
    EXPECT_GT(idleX, 0.0) << "the sprite stands where the strike drawing puts it";
    ClearDrawScreen();
    p.DrawJobIntro();
    gametest::CaptureFrame("story-ending", "class-demo-idle");
    for (int i = 0; i < 50; ++i) p.MoveJobIntro();
    EXPECT_GT(p.introPos[0], idleX) << "the sample strike lunges";
    ClearDrawScreen();
    p.DrawJobIntro();
    gametest::CaptureFrame("story-ending", "class-demo-strike");
    for (int i = 0; i < 51; ++i) p.MoveJobIntro();
    EXPECT_EQ(p.introIndex, 0u);
    // The 361st frame moves on to the next unit and starts both counters again.
    p.MoveJobIntro();
    EXPECT_EQ(p.introIndex, 1u);
    EXPECT_EQ(p.introCounter, 0);
    EXPECT_EQ(p.introFrame, 0);

    int frames = 0;
    // The cap of 24000 frames only ends a demo that hangs; the 25 units left need 25 x 721 =
    // 18025, each 360 + 360 and one to move on.
    while (!p.IsJobIntroEnd() && frames < 30 * 800) {
        p.MoveJobIntro();
        ++frames;
    }
    EXPECT_TRUE(p.IsJobIntroEnd());
    EXPECT_EQ(frames, static_cast<int>(jobs.size() - 1) * 721);
    ClearDrawScreen();
    p.DrawJobIntro(); // nothing past the end
}

TEST_F(ClassDemoTest, TheTitleStartsItAfterItsIdleAndAnyInputEndsIt)
{
    gametest::TraceFile trace;
    TitleState title;
    for (int i = 0; i < 1800; ++i) title.Move(0);
    EXPECT_EQ(title.Demo(), nullptr);
    title.Move(0);
    ASSERT_NE(title.Demo(), nullptr);
    EXPECT_EQ(title.Demo()->introUnits.size(), 26u);
    EXPECT_EQ(trace.Lines("title demo"), std::vector<std::string>{"title demo start"});
    // 400 frames go past the caption's 360, so the capture shows the unit itself.
    for (int i = 0; i < 400; ++i) title.Move(0);
    ClearDrawScreen();
    title.Draw();
    gametest::CaptureFrame("story-ending", "title-demo");

    // A decide ends it and chooses no entry.
    const int cursor = title.Cursor();
    // The pad stays held over two moves: the first ends the demo and sets the decide lock, the
    // second meets that lock and chooses nothing.
    gPadState = gPadBits = PAD_DECIDE;
    EXPECT_EQ(title.Move(0), &title);
    EXPECT_EQ(title.Demo(), nullptr);
    EXPECT_EQ(gDecideLock, 1);
    EXPECT_EQ(title.Move(0), &title) << "the same press does not choose";
    gPadState = gPadBits = 0;
    title.Move(0);
    EXPECT_EQ(title.Cursor(), cursor);
    EXPECT_EQ(title.NextState(), STATE_TITLE);
    // The idle count has started over, and only the move with the released pad has counted. That
    // is why 1800 more moves are enough below to bring the demo back.
    EXPECT_EQ(title.Idle(), 1);
    EXPECT_EQ(trace.Lines("title demo"), (std::vector<std::string>{"title demo start", "title demo end"}));

    // Started again and left held by the title when it goes.
    for (int i = 0; i < 1800; ++i) title.Move(0);
    EXPECT_NE(title.Demo(), nullptr);
}

} // namespace
