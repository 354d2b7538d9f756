// The story scene in-process on the real data libraries and scripts: the
// scenario interpreter's lines, labels and commands, the frame step's modes,
// the hand-over with the map scene, the chapter flow, and the units and items
// the scenario commands make.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DxLib.h"
#include "Exlorn.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"

#include "battle/Cpu.h"
#include "campaign/PlayState.h"
#include "campaign/Team.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "core/SystemSettei.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/StageState.h"

#include "GameFixture.h"
#include "Units.h"

using gametest::GameFixture;
using gametest::GameOptions;
using gametest::WithSounds;

namespace {

class StorySceneTest : public WithSounds<> {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        gPadState = gPadBits = 0;
        gSoftResetHold = 0;
        gDecideLock = 0;
        play_ = std::make_unique<PlayState>();
    }
    void TearDown() override
    {
        play_.reset();
        gPadState = gPadBits = 0;
        gDecideLock = 0;
        GameFixture::TearDown();
    }

    // Starts a fixture text as the chapter text (CR LF lines) at a label.
    void Run(const std::string& text, const std::string& label = "")
    {
        play_->chapterText = text;
        play_->RunText(text, label);
        play_->mode = PLAY_RUN;
    }
    // Frames of the scene with a pad state.
    void Frames(int n, int pad = 0)
    {
        for (int i = 0; i < n; ++i) {
            gPadState = gPadBits = pad;
            play_->Move(0);
        }
        gPadState = gPadBits = 0;
    }
    // Runs script lines (no fades) until the scene leaves mode 0 or the lines end.
    void RunLines(int most = 200)
    {
        play_->SetFadeA(-1);
        play_->SetFadeB(-1);
        for (int i = 0; i < most && play_->mode == PLAY_RUN && play_->lineIndex < play_->lines.size(); ++i)
            play_->MoveRunAndMessageWait();
    }
    Person* Unit(const std::string& text, int side = 0)
    {
        Person* unit = play_->MakeCharaOnMap(text, true);
        if (unit != nullptr) unit->side = static_cast<unsigned char>(side);
        return unit;
    }

    std::unique_ptr<PlayState> play_;
};

TEST_F(StorySceneTest, ANewCampaignShowsChapterZerosTitleCardThenRunsItsStart)
{
    PlayState& p = *play_;
    EXPECT_EQ(p.OwnState(), STATE_PLAY);
    EXPECT_EQ(p.ScriptName(), "play.bin");
    EXPECT_EQ(p.money, 1000);
    EXPECT_EQ(p.chapter, 0);
    EXPECT_EQ(p.mode, PLAY_TITLE_CARD);
    EXPECT_EQ(p.convoy.size(), 7u);
    ASSERT_EQ(p.chapterTitles.size(), 35u);
    int titles = 0;
    for (const std::string& t : p.chapterTitles) titles += t.empty() ? 0 : 1;
    EXPECT_EQ(titles, 26);
    ASSERT_NE(p.Stage(), nullptr);
    ASSERT_FALSE(p.lines.empty());
    EXPECT_EQ(p.lines.front(), ";START");
    EXPECT_EQ(p.lines.back(), "*END");
    EXPECT_FALSE(p.supportText.empty());

    Frames(299);
    EXPECT_EQ(p.mode, PLAY_TITLE_CARD);
    Frames(1);
    EXPECT_EQ(p.mode, PLAY_RUN);
    EXPECT_EQ(p.counter, 0);
    EXPECT_EQ(p.FadeA(), 0); // the fade-out of the card
}

TEST_F(StorySceneTest, LinesStartAtTheirLabelAndEndAtTheFirstEnd)
{
    struct Case {
        const char* text;
        const char* label;
        std::vector<std::string> lines;
        unsigned linesRead;
    };
    const std::vector<Case> cases = {
        // A label not found: from the start, every message line counted.
        // Every text ends in "*END".
        {"a\r\n*TIM 1\r\n;X\r\nb", "NONE", {"a", "*TIM 1", ";X", "b", "*END"}, 2},
        // Message lines before the label count as read; labels, commands and
        // empty lines do not. Lines end at the first "*END".
        {"a\r\n\r\n*TIM 1\r\nb\r\n;X\r\nc\r\n*END\r\nd", "X", {";X", "c", "*END"}, 2},
        // A bare line feed after an empty line: the empty line stays empty.
        {"a\n\n;X\nb\r\n", "X", {";X", "b", "", "*END"}, 1},
        {"", "", {"", "*END"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        play_->linesRead = 0;
        play_->RunText(c.text, c.label);
        EXPECT_EQ(play_->lines, c.lines);
        EXPECT_EQ(play_->linesRead, c.linesRead);
        EXPECT_EQ(play_->lineIndex, 0u);
    }
}

TEST_F(StorySceneTest, MissingTextRunsOnlyItsEndAndNamesTheIdInTheTrail)
{
    play_->SetDataFromResource(10033, "START");
    EXPECT_EQ(play_->lines, std::vector<std::string>({"", "*END"}));
    EXPECT_NE(Trail().find("10033"), std::string::npos) << Trail();
}

TEST(ScenarioTextIds, EnglishReadsChapterAndSupportTextsAtTheirOwnIds)
{
    struct Case {
        int language, id, read;
    };
    for (const Case& c : std::vector<Case>{{1, 10005, 12005},
                                           {1, 10034, 12034},
                                           {1, 11000, 12900},
                                           {1, 10102, 12102},
                                           {1, 10103, 10103},
                                           {1, 9999, 9999},
                                           {0, 10005, 10005},
                                           {0, 11000, 11000}}) {
        gLanguage = c.language;
        EXPECT_EQ(GetScenarioTextId(c.id), c.read) << c.language << " " << c.id;
    }
    gLanguage = 0;
}

TEST(ScenarioWords, EveryBlankEndsAWordTheLastOnlyWhenNotEmpty)
{
    std::vector<std::string> words;
    SplitWords("a  b\r\nc ", words);
    EXPECT_EQ(words, std::vector<std::string>({"a", "", "b", "", "c"}));
    words.clear();
    SplitWords("", words);
    EXPECT_TRUE(words.empty());
}

TEST_F(StorySceneTest, NumbersOfCommandsReadLeadingDigitsAndSaturate)
{
    struct Case {
        const char* arg;
        int value;
    };
    for (const Case& c : std::vector<Case>{
             {" 12ab", 12}, {"-3", -3}, {"ab", 0}, {"+7", 7}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}}) {
        play_->ExeCommand(std::string("*TIM ") + c.arg);
        EXPECT_EQ(play_->waitFrames, c.value) << c.arg;
    }
    play_->money = INT_MAX - 5;
    play_->ExeCommand("*MNY 99999999999");
    EXPECT_EQ(play_->money, INT_MAX);
    play_->money = 100;
    play_->ExeCommand("*MNY -30");
    EXPECT_EQ(play_->money, 70);
}

TEST_F(StorySceneTest, FadeCodesAndFiBlocksAreToldApartByTheLine)
{
    StageState& stage = *play_->Stage();
    // "*FI2" alone fades the map in; with a name it is an FI block for that name.
    stage.SetFadeA(5);
    play_->ExeCommand("*FI2");
    EXPECT_EQ(stage.FadeA(), -1);
    EXPECT_EQ(stage.FadeB(), 0);

    Run("*FI2 ラディス\r\nskipped\r\n;ENDFI2\r\nafter"_sj);
    play_->lineIndex = 0;
    play_->ExeCommand(play_->lines[0]);
    EXPECT_EQ(play_->lines[play_->lineIndex], ";ENDFI2");

    // "*FIN x" is the scene's fade-in, never a block.
    play_->SetFadeA(7);
    play_->lineIndex = 0;
    play_->ExeCommand("*FIN x");
    EXPECT_EQ(play_->FadeA(), -1);
    EXPECT_EQ(play_->FadeB(), 0);
    EXPECT_EQ(play_->lineIndex, 0u);

    play_->ExeCommand("*FOT");
    EXPECT_EQ(play_->FadeA(), 0);
    EXPECT_EQ(play_->FadeB(), -1);
}

TEST_F(StorySceneTest, IfBlocksRunForALivingUnitFiBlocksOnlyWhenNoUnitExists)
{
    Person* unit = Unit("ラディス 4,4"_sj);
    ASSERT_NE(unit, nullptr);
    const std::string text = "*IFQ ラディス\r\ninside\r\n;ENDIFQ\r\n*FIQ ラディス\r\nfi\r\n;ENDFIQ\r\nafter"_sj;
    // The next line run after each block command, for present, fallen and absent.
    struct Case {
        const char* state;
        std::string afterIf, afterFi;
    };
    for (const Case& c : std::vector<Case>{
             {"present", "inside", "fi"}, {"fallen", ";ENDIFQ", "fi"}, {"absent", ";ENDIFQ", ";ENDFIQ"}}) {
        SCOPED_TRACE(c.state);
        const std::string state = c.state;
        unit->HP = state == "fallen" ? 0 : 18;
        if (state == "absent") play_->army.clear();
        Run(text);
        play_->ExeCommand(play_->lines[0]);
        EXPECT_EQ(play_->lines[play_->lineIndex + (play_->lineIndex == 0 ? 1 : 0)], c.afterIf);
        play_->lineIndex = 3;
        play_->ExeCommand(play_->lines[3]);
        EXPECT_EQ(play_->lines[play_->lineIndex == 3 ? 4 : play_->lineIndex], c.afterFi);
    }
    play_->army.push_back(unit); // deleted with the scene
}

TEST_F(StorySceneTest, SkipJumpsForwardOnlyAndCountsCommandsPassed)
{
    Run(";A\r\n*TIM 1\r\n*SKP B\r\n*TIM 2\r\nshown\r\n;B\r\nend"_sj);
    play_->lineIndex = 2;
    play_->linesRead = 0;
    play_->ExeCommand("*SKP B");
    EXPECT_EQ(play_->lineIndex, 5u); // the label line; the line after it runs next
    EXPECT_EQ(play_->linesRead, 2u); // the SKP line itself and the TIM line
    play_->ExeCommand("*SKP A");     // backwards: nothing
    EXPECT_EQ(play_->lineIndex, 5u);
    play_->ExeCommand("*SKP NONE");
    EXPECT_EQ(play_->lineIndex, 5u);
}

// KON plays a sound of the bank once (not again while it plays) and raises on
// an id outside it; SK2 runs the chapter text again from its label, also one
// above; CSR glides to a living unit; OV2 halts the story; HT2 makes the team
// screens' object afresh and leaves the mode.
TEST_F(StorySceneTest, SoundSkipCursorHaltAndTeamCodes)
{
    gametest::TraceFile trace;
    play_->ExeCommand("*KON 70005");
    play_->ExeCommand("*KON 70005");
    EXPECT_EQ(trace.Lines("se "), std::vector<std::string>{"se 70005"}) << "not restarted while it plays";
    for (const char* line : {"*KON 70000", "*KON 70048", "*KON -1", "*KON"}) {
        EXPECT_ANY_THROW(play_->ExeCommand(line)) << line;
    }
    EXPECT_EQ(trace.Lines("se ").size(), 1u);

    Run(";A\r\n*TIM 1\r\nshown\r\n;B\r\n*SK2 A\r\nend"_sj);
    play_->lineIndex = 4;
    play_->ExeCommand("*SK2 A");
    EXPECT_EQ(play_->lines[play_->lineIndex], ";A") << "from its label, above the line";
    play_->ExeCommand("*SK2 B");
    EXPECT_EQ(play_->lines[play_->lineIndex], ";B");

    Person* leader = Unit("ラディス 4,6"_sj);
    Person* fallen = Unit("エリオット 7,2"_sj);
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(fallen, nullptr);
    fallen->HP = 0;
    play_->mode = PLAY_RUN;
    play_->ExeCommand("*CSR エリオット"_sj);
    play_->ExeCommand("*CSR 誰でもない"_sj);
    EXPECT_EQ(play_->mode, PLAY_RUN) << "no living unit of the name: nothing";
    play_->ExeCommand("*CSR ラディス"_sj);
    EXPECT_EQ(play_->mode, PLAY_GLIDE);
    EXPECT_EQ(play_->glideTargetX, 4.0);
    EXPECT_EQ(play_->glideTargetY, 6.0);

    play_->mode = PLAY_RUN;
    play_->ExeCommand("*HT2");
    ASSERT_NE(play_->team, nullptr);
    play_->ExeCommand("*HT2"); // the old one is deleted (the sanitizer build sees a leak otherwise)
    EXPECT_NE(play_->team, nullptr);
    EXPECT_EQ(play_->mode, PLAY_RUN);

    Run("*OV2\r\nnever\r\nend"_sj);
    RunLines();
    EXPECT_EQ(play_->mode, PLAY_HALT);
    const std::size_t at = play_->lineIndex;
    Frames(30, PAD_DECIDE);
    EXPECT_EQ(play_->mode, PLAY_HALT);
    EXPECT_EQ(play_->lineIndex, at) << "the story halts";
}

TEST_F(StorySceneTest, FlagsOutsideTheirRangeWriteATrailLineAndNothingElse)
{
    play_->ExeCommand("*FLG 7 ON");
    play_->ExeCommand("*FLG 8 OFF");
    EXPECT_EQ(play_->flags[7], 1);
    EXPECT_EQ(play_->flags[8], 0);
    play_->ExeCommand("*FLG 100 ON");
    play_->ExeCommand("*FLG -1 ON");
    play_->ExeCommand("*TFG 1503 ON");
    EXPECT_EQ(play_->Stage()->GetMapStateValue(0, 3), 1);
    play_->ExeCommand("*TFG 1520 ON");
    play_->ExeCommand("*TFG 1499 ON");
    const std::string trail = Trail();
    EXPECT_NE(trail.find("FLG 100"), std::string::npos) << trail;
    EXPECT_NE(trail.find("FLG -1"), std::string::npos) << trail;
    EXPECT_NE(trail.find("1520"), std::string::npos) << trail;
    EXPECT_NE(trail.find("1499"), std::string::npos) << trail;
    for (int v = 0; v < StageState::kGridValues; ++v) EXPECT_EQ(play_->Stage()->GetMapStateValue(0, v), v == 3);
}

TEST_F(StorySceneTest, ABackgroundThatCannotBeLoadedRaisesItsError)
{
    play_->ExeCommand("*IMH 100109");
    EXPECT_NE(play_->background, nullptr);
    play_->ExeCommand("*NIG");
    EXPECT_EQ(play_->background, nullptr);
    for (const char* line : {"*IMH 5", "*IMH -1"}) {
        try {
            play_->ExeCommand(line);
            ADD_FAILURE() << line << " raised nothing";
        } catch (CExlorn* e) {
            delete e;
        }
        EXPECT_EQ(play_->background, nullptr);
    }
    EXPECT_NE(Trail().find("Loading back-ground-image was failed."), std::string::npos);
}

TEST_F(StorySceneTest, PortraitsSpeakOneAtATimeAndTheMessageCommandsKeepTheCentre)
{
    PlayState& p = *play_;
    for (const char* line : {"*LHT A", "*RHT B", "*CHT C"}) p.ExeCommand(line);
    EXPECT_EQ(p.portraits[0].name, "A");
    EXPECT_EQ(p.portraits[1].name, "B");
    EXPECT_EQ(p.portraits[2].name, "C");
    EXPECT_EQ(p.portraits[0].speaking, 0.0);
    EXPECT_EQ(p.portraits[2].speaking, 1.0);
    p.ExeCommand("*LPU D");
    EXPECT_EQ(p.portraits[0].speaking, 1.0);
    EXPECT_EQ(p.portraits[2].speaking, 0.0);
    p.messageShown = true;
    p.ExeCommand("*MAP");
    EXPECT_FALSE(p.messageShown);
    EXPECT_TRUE(p.portraits[0].name.empty());
    EXPECT_TRUE(p.portraits[1].name.empty());
    EXPECT_EQ(p.portraits[2].name, "C");
    p.ExeCommand("*NCH");
    EXPECT_TRUE(p.portraits[2].name.empty());
}

TEST_F(StorySceneTest, TheTypewriterRevealsOneTwoOrAllBytesAFrame)
{
    struct Case {
        int speed;
        double afterOne;
        int framesToEnd;
    };
    const std::string line = "abcdef";
    for (const Case& c : std::vector<Case>{{0, 1.0, 6}, {1, 2.0, 3}, {2, 6.0, 1}}) {
        SCOPED_TRACE(c.speed);
        gSystemSettei->SetValue(SystemSettei::MESSAGE_SPEED, c.speed);
        Run(line);
        play_->MoveRunAndMessageWait();
        EXPECT_EQ(play_->typed, c.afterOne);
        EXPECT_TRUE(play_->messageShown);
        int frames = 1;
        while (play_->mode == PLAY_TYPING && frames < 20) {
            play_->MoveRunAndMessageWait();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToEnd);
        EXPECT_EQ(play_->mode, PLAY_MESSAGE);
    }
    gSystemSettei->SetValue(SystemSettei::MESSAGE_SPEED, 0);
}

TEST_F(StorySceneTest, DecideGoesToTheNextLineAndXHeldRunsThroughMessagesAndWaits)
{
    Run("first\r\n*TIM 100\r\nsecond\r\nthird");
    play_->SetFadeA(-1);
    play_->SetFadeB(-1);
    Frames(1);
    EXPECT_EQ(play_->mode, PLAY_TYPING);
    Frames(1, PAD_DECIDE); // all of it at once
    EXPECT_EQ(play_->typed, 5.0);
    Frames(1, PAD_DECIDE); // the latch holds: no second step
    Frames(1);             // the message is shown whole
    EXPECT_EQ(play_->mode, PLAY_MESSAGE);
    Frames(1, PAD_DECIDE); // the next line runs at once: the wait begins
    EXPECT_EQ(play_->lineIndex, 2u);
    EXPECT_EQ(play_->linesRead, 1u);
    EXPECT_EQ(play_->waitFrames, 100);
    Frames(4, PAD_X); // X skips the wait and runs through "second"
    EXPECT_EQ(play_->waitFrames, 0);
    EXPECT_EQ(play_->currentLine, "third");
    EXPECT_EQ(play_->mode, PLAY_TYPING);
    Frames(3, PAD_X); // the end of the text: the map battle
    EXPECT_EQ(play_->mode, PLAY_MAP_BATTLE);
    EXPECT_EQ(play_->currentLine, "END");
}

TEST_F(StorySceneTest, SoftResetAfterMoreThan180FramesOfTheFourButtons)
{
    constexpr int kBits = PAD_DECIDE | PAD_CANCEL | PAD_L | PAD_R; // 0xC30
    Unit("ラディス 4,4"_sj);
    Unit("戦士 11,2"_sj, 1); // neither lost nor won while the buttons are held
    play_->Stage()->EnterMode(STAGE_NORMAL);
    for (int start : {PLAY_TITLE_CARD, PLAY_HALT, PLAY_MAP_BATTLE, PLAY_GAME_OVER}) {
        SCOPED_TRACE(start);
        play_->mode = start;
        play_->counter = 0;
        Frames(180, kBits);
        EXPECT_EQ(play_->mode, start);
        Frames(1, kBits);
        EXPECT_EQ(play_->mode, PLAY_TO_TITLE);
        gSoftResetHold = 0;
        gDecideLock = 1;
    }
    // Releasing one button restarts the count.
    play_->mode = PLAY_HALT;
    Frames(170, kBits);
    Frames(1, kBits & ~PAD_L);
    Frames(180, kBits);
    EXPECT_EQ(play_->mode, PLAY_HALT);
    Frames(1, kBits);
    EXPECT_EQ(play_->mode, PLAY_TO_TITLE);
}

TEST_F(StorySceneTest, AfterChapterFourteenTheSideStoryUnlessItWasSlowWithAFullArmy)
{
    struct Case {
        int chapter, turns, living, next;
    };
    for (const Case& c : std::vector<Case>{{14, 11, 16, 15},
                                           {14, 10, 16, 29},
                                           {14, 11, 15, 29},
                                           {14, 10, 15, 29},
                                           {29, 0, 0, 15},
                                           {5, 0, 0, 6},
                                           {0, 0, 0, 1}}) {
        SCOPED_TRACE(std::to_string(c.chapter) + " " + std::to_string(c.turns) + " " + std::to_string(c.living));
        play_->chapter = c.chapter;
        play_->chapterTurns[14] = c.turns;
        for (int i = 0; i < c.living + 2; ++i) {
            Person* unit = new Person();
            unit->HP = i < c.living ? 10 : 0; // two fallen ones do not count
            unit->side = 0;
            unit->inLineup = 1;
            play_->mapList.push_back(unit);
            play_->army.push_back(unit);
        }
        Person* enemy = new Person();
        enemy->HP = 10;
        enemy->side = 1;
        play_->army.push_back(enemy);
        play_->GoNextStage();
        EXPECT_EQ(play_->chapter, c.next);
        EXPECT_EQ(play_->mode, PLAY_TITLE_CARD);
    }
}

TEST_F(StorySceneTest, AStageLabelRunsItsSectionThenTheMapGoesOnWhereItStopped)
{
    PlayState& p = *play_;
    StageState& stage = *p.Stage();
    Person* leader = Unit("ラディス 4,4"_sj);
    Unit("戦士 11,2"_sj, 1); // an enemy left: the map is not routed
    Run(";START\r\n*END\r\n;STAGE_0\r\n*FLG 3 ON\r\n*END\r\n;STAGE_1\r\n*FLG 4 ON\r\n*END");
    p.lineIndex = static_cast<unsigned>(p.lines.size());
    p.mode = PLAY_MAP_BATTLE;
    stage.EnterMode(STAGE_NORMAL, leader);

    stage.ExeStageEvent(0);
    EXPECT_EQ(stage.Mode(), STAGE_SCENARIO_LABEL);
    EXPECT_EQ(stage.Label(), "STAGE_0");
    EXPECT_EQ(stage.GetEventDone(0, 0), 1);
    EXPECT_EQ(stage.CurrentPerson(), nullptr);
    Frames(1);
    EXPECT_EQ(p.mode, PLAY_RUN);
    EXPECT_TRUE(stage.Label().empty());
    EXPECT_EQ(p.lines.front(), ";STAGE_0");
    Frames(10);
    EXPECT_EQ(p.flags[3], 1);
    EXPECT_EQ(p.flags[4], 0);
    EXPECT_EQ(p.mode, PLAY_MAP_BATTLE);
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    EXPECT_EQ(stage.SavedMode(), STAGE_NORMAL);
    EXPECT_EQ(stage.CurrentPerson(), leader);
    EXPECT_EQ(stage.SavedPerson(), nullptr);

    // Mode 56 runs the support text.
    p.supportText = ";TALK_A\r\n*FLG 5 ON\r\n*END";
    stage.SetEventLabel("TALK_A");
    EXPECT_EQ(stage.Mode(), STAGE_EVENT_LABEL);
    Frames(10);
    EXPECT_EQ(p.flags[5], 1);
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    EXPECT_EQ(p.mode, PLAY_MAP_BATTLE);

    // STAGECLEAR lets every player unit act again.
    leader->acted = 1;
    leader->undoAllowed = 0;
    stage.SetScenarioLabel("STAGECLEAR");
    EXPECT_EQ(leader->acted, 0);
    EXPECT_EQ(leader->undoAllowed, 1);
}

TEST_F(StorySceneTest, UnitTextsGiveNameCellTypeLevelAndDisplayName)
{
    play_->chapter = 3;
    struct Case {
        const char* text;
        int x, y, type, level;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{
             {"傭兵 5,6"_sj, 5, 6, 0, 4, "傭兵"_sj},
             {"傭兵 7,2 2 10 ならず者"_sj, 7, 2, 2, 10, "ならず者"_sj},
             {"傭兵 7,3 1"_sj, 7, 3, 1, 4, "傭兵"_sj},
             {"傭兵 8,1 2 6"_sj, 8, 1, 2, 6, "傭兵"_sj},
             {"傭兵 9"_sj, 9, 9, 0, 4, "傭兵"_sj}, // no comma: both numbers from the rest
         }) {
        SCOPED_TRACE(c.text);
        Person* unit = play_->MakeCharaOnMap(c.text, true);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->mapX, c.x);
        EXPECT_EQ(unit->mapY, c.y);
        EXPECT_EQ(unit->cpuType, c.type);
        EXPECT_EQ(unit->level, c.level);
        EXPECT_EQ(unit->name, std::string(c.name));
        EXPECT_EQ(unit->side, 1);
        EXPECT_EQ(unit->inLineup, 1);
        EXPECT_EQ(play_->army.back(), unit);
        EXPECT_EQ(play_->mapList.back(), unit);
        unit->HP = 0; // its cell is free for the next case
    }
}

TEST_F(StorySceneTest, AUnitForAnOccupiedCellTakesTheNearestFreeOne)
{
    Unit("ラディス 4,4"_sj);
    Person* second = Unit("傭兵 4,4"_sj, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mapX, 5.0); // (x + 1, y) is tried first
    EXPECT_EQ(second->mapY, 4.0);
}

TEST_F(StorySceneTest, AnUnknownNameShowsTheTablesBoxAndMakesNoUnit)
{
    const std::size_t before = play_->army.size();
    EXPECT_EQ(play_->MakeCharaOnMap("誰でもない 3,3"_sj, true), nullptr);
    Run("*MAK 誰でもない 3,3\r\n*HAV 誰でもない 1\r\n*BOS 誰でもない\r\n*STR 誰でもない"_sj);
    RunLines();
    EXPECT_EQ(play_->army.size(), before);
    EXPECT_GE(Boxes().size(), 2u);
}

TEST_F(StorySceneTest, ReinforcementsAreListedByEngAndPlacedInMapModeFortyFour)
{
    gametest::TraceFile trace;
    PlayState& p = *play_;
    for (const char* line :
         {"*ENG 5 傭兵 3,4 1"_sj, "*ENG 12 傭兵 6,2 1 8"_sj, "*ENG 7"_sj, "*ENG 3 誰でもない 1,1"_sj})
        p.ExeCommand(line);
    ASSERT_EQ(p.reinforcements.size(), 4u);
    std::vector<std::pair<int, std::string>> listed;
    for (const Engun& e : p.reinforcements) {
        listed.emplace_back(e.turn, e.text);
        EXPECT_EQ(e.done, 0);
        EXPECT_EQ(std::make_pair(e.x, e.y), std::make_pair(-1, -1));
    }
    EXPECT_EQ(listed, (std::vector<std::pair<int, std::string>>{
                          {5, "傭兵 3,4 1"_sj}, {12, "傭兵 6,2 1 8"_sj}, {7, ""}, {3, "誰でもない 1,1"_sj}}));

    // Mode 44 places the current queue entry; an entry whose unit cannot be
    // made is passed over, and the map goes back to mode 43 both times.
    StageState& stage = *p.Stage();
    Unit("ラディス 6,2"_sj); // the second entry's cell is taken
    p.mode = PLAY_MAP_BATTLE;
    const std::size_t before = p.mapList.size();
    for (int index : {0, 1}) {
        stage.EnterEngunPlace({p.reinforcements[3], p.reinforcements[1]}, index);
        Frames(1);
        EXPECT_EQ(stage.Mode(), STAGE_ENGUN);
        EXPECT_EQ(p.mode, PLAY_MAP_BATTLE);
    }
    ASSERT_EQ(p.mapList.size(), before + 1);
    Person* placed = p.mapList.back();
    EXPECT_EQ(std::make_pair(placed->GetMasX(), placed->GetMasY()), std::make_pair(7, 2));
    EXPECT_EQ(placed->level, 8);
    EXPECT_EQ(placed->side, 1);
    EXPECT_EQ(trace.Lines("stage engun "), (std::vector<std::string>{"stage engun 7 2 12"}));
}

TEST_F(StorySceneTest, TheFinderTakesTheLastUnitOfTheNameAndCanPassOverFallenOnes)
{
    Person* first = Unit("傭兵 1,1"_sj, 1);
    Person* second = Unit("傭兵 2,2"_sj, 1);
    EXPECT_EQ(play_->FindPersonFromName("傭兵"_sj, true), second);
    second->HP = 0;
    EXPECT_EQ(play_->FindPersonFromName("傭兵"_sj, false), second);
    EXPECT_EQ(play_->FindPersonFromName("傭兵"_sj, true), first);
    EXPECT_EQ(play_->FindPersonFromName("ラディス"_sj, false), nullptr);
    EXPECT_EQ(play_->GetItemCode("7x"), 7);
    EXPECT_EQ(play_->GetItemCode("てつの剣"_sj), 1);
}

TEST_F(StorySceneTest, ASixthItemOpensTheDiscardChoiceForAPlayerUnitOnly)
{
    PlayState& p = *play_;
    Person* player = Unit("ラディス 4,4"_sj, 0);
    Person* enemy = Unit("オルグレン 6,6"_sj, 1);
    for (int i = 0; i < 5; ++i) {
        p.GiveItem(player, 1, true);
        p.GiveItem(enemy, 1, i == 4);
    }
    EXPECT_EQ(enemy->items.back()->dropFlag, 1);
    EXPECT_EQ(player->items.back()->dropFlag, 0); // no drop flag on the player's side
    p.GiveItem(enemy, 7, false);
    EXPECT_EQ(enemy->items.size(), 5u);

    p.mode = PLAY_RUN;
    p.Stage()->EnterMode(STAGE_NORMAL);
    p.GiveItem(player, 7, false);
    EXPECT_EQ(player->items.size(), 6u);
    EXPECT_EQ(p.mode, PLAY_MAP_SUB_MODE);
    EXPECT_EQ(p.savedMode, PLAY_RUN);
    EXPECT_EQ(p.savedStageMode, STAGE_NORMAL);
    EXPECT_EQ(p.Stage()->Mode(), STAGE_ITEM_OVER);
    EXPECT_EQ(p.Stage()->CurrentPerson(), player);
    // When the map leaves its discard choice both modes come back.
    p.Stage()->EnterMode(STAGE_NORMAL);
    Frames(1);
    EXPECT_EQ(p.mode, PLAY_RUN);
    EXPECT_EQ(p.Stage()->Mode(), STAGE_NORMAL);
}

TEST_F(StorySceneTest, AClearedChapterLeadsIntoTheNextWhoseEndReturnsToTheTitle)
{
    PlayState& p = *play_;
    p.Stage()->EnterPhase(p.Stage()->Phase(), 7);
    Run(";START\r\n*END\r\n;STAGECLEAR\r\n*CL2\r\n*CLR\r\n*END", "STAGECLEAR");
    RunLines();
    EXPECT_EQ(p.mode, PLAY_STAGE_CLEAR);
    EXPECT_EQ(p.chapterTurns[0], 7);
    // The banner's counter advances while it is drawn: 62 frames.
    int drawn = 0;
    for (; drawn < 100 && p.mode == PLAY_STAGE_CLEAR; ++drawn) p.Draw();
    EXPECT_EQ(drawn, 62);
    Frames(1);
    EXPECT_EQ(p.chapter, 1);
    EXPECT_EQ(p.mode, PLAY_TITLE_CARD);
    EXPECT_EQ(p.lines.front(), ";START");
    Frames(300);
    EXPECT_EQ(p.mode, PLAY_RUN);
    // Chapter 1's start runs on to its map battle (its preparation screens
    // left with their battle start); its stage clear shows the records and
    // chooses an ending, whose text ends in RST.
    bool screens = false;
    for (int i = 0; i < 3000 && p.mode != PLAY_MAP_BATTLE; ++i) {
        if (p.mode == PLAY_TEAM && p.team != nullptr && p.team->screen == 0) {
            screens = true;
            p.team->menuCursor = 4;
            Frames(1);
            Frames(1, PAD_DECIDE);
            continue;
        }
        Frames(1, PAD_X);
    }
    EXPECT_TRUE(screens);
    ASSERT_EQ(p.mode, PLAY_MAP_BATTLE);
    p.Stage()->SetScenarioLabel("STAGECLEAR");
    for (int i = 0; i < 3000 && p.mode != PLAY_ENDING_RECORDS; ++i) {
        Frames(1, PAD_X);
        p.Draw();
    }
    // The records and the staff roll (their own tests) are passed over.
    ASSERT_EQ(p.mode, PLAY_ENDING_RECORDS);
    p.mode = PLAY_RUN;
    for (int i = 0; i < 3000 && p.mode != PLAY_TO_TITLE; ++i) {
        Frames(1, PAD_X);
        p.Draw();
    }
    ASSERT_EQ(p.mode, PLAY_TO_TITLE);
    // While the decide is awaited the message window stays as the last line
    // left it.
    auto frame = [&] {
        ClearDrawScreen();
        p.Draw();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::test::ReadFrame(rgba, w, h));
        return rgba;
    };
    ASSERT_TRUE(p.messageShown);
    const std::vector<std::uint8_t> waiting = frame();
    p.messageShown = false;
    EXPECT_FALSE(waiting == frame()) << "the message window waits with the decide";
    p.messageShown = true;
    Frames(1);
    gPadState = gPadBits = PAD_DECIDE;
    BaseState* next = p.Move(0);
    gPadState = gPadBits = 0;
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, &p);
    EXPECT_EQ(next->OwnState(), STATE_TITLE);
    delete next;
}

// Chapter 0's start in both languages, run with X held up to the map battle:
// the units that later map runs rely on.
class ChapterZeroTest : public StorySceneTest, public ::testing::WithParamInterface<int> {
protected:
    GameOptions Options() const override
    {
        GameOptions o = StorySceneTest::Options();
        o.language = GetParam();
        return o;
    }
};

TEST_P(ChapterZeroTest, StartPlacesTheLeaderTheBossAndBothArmiesThenStartsThePlayerPhase)
{
    PlayState& p = *play_;
    EXPECT_EQ(p.lines.front(), ";START");
    Frames(300); // the title card
    bool mapShownBeforeStart = false;
    for (int i = 0; i < 3000 && p.mode != PLAY_MAP_BATTLE; ++i) {
        // No wait of the start is longer than 120 frames.
        ASSERT_LE(p.waitFrames, 120) << p.currentLine;
        if (p.currentLine.rfind("*STR", 0) == 0) mapShownBeforeStart = p.showMap;
        Frames(1, PAD_X);
    }
    ASSERT_EQ(p.mode, PLAY_MAP_BATTLE);
    EXPECT_TRUE(mapShownBeforeStart);
    EXPECT_EQ(p.Stage()->Mode(), STAGE_PLAYER_TURN_START);

    Person* leader = p.FindPersonFromName("ラディス"_sj, true);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->charaId, 0);
    EXPECT_EQ(leader->side, 0);
    EXPECT_EQ(leader->mapX, 4.0);
    EXPECT_EQ(leader->mapY, 4.0);
    // The rapier equipped (first), the iron sword beside it.
    ASSERT_EQ(leader->items.size(), 2u);
    for (const Item* item : leader->items) {
        EXPECT_EQ(item->kind, 0);
        EXPECT_LE(item->requiredLevel, 1);
    }
    EXPECT_EQ(p.glideTargetX, 4.0); // STR names the leader
    EXPECT_EQ(p.glideTargetY, 4.0);

    Person* boss = nullptr;
    int players = 0, staves = 0, bows = 0;
    std::vector<int> types;
    for (Person* unit : p.mapList) {
        ASSERT_EQ(unit->inLineup, 1);
        if (unit->bossValue >= 20) {
            EXPECT_EQ(boss, nullptr) << "one boss";
            boss = unit;
            continue;
        }
        if (unit->side == 0) {
            if (unit == leader) continue;
            ++players;
            for (const Item* item : unit->items) {
                staves += item->kind == 5 ? 1 : 0;
                bows += item->kind == 3 ? 1 : 0;
            }
            continue;
        }
        types.push_back(unit->cpuType);
        EXPECT_GT(std::abs(unit->mapX - 5.0) + std::abs(unit->mapY - 4.0), 2.0);
    }
    ASSERT_NE(boss, nullptr);
    EXPECT_LT(boss->charaId, 100); // a story character
    EXPECT_EQ(boss->side, 1);
    EXPECT_EQ(boss->mapX, 6.0);
    EXPECT_EQ(boss->mapY, 4.0);
    EXPECT_EQ(boss->cpuType, 2); // C: strikes only from where it stands
    ASSERT_EQ(boss->items.size(), 1u);
    EXPECT_EQ(boss->items[0]->minRange, 1);
    EXPECT_EQ(boss->items[0]->maxRange, 1);
    EXPECT_GE(players, 3);
    EXPECT_GE(staves, 1);
    EXPECT_GE(bows, 1);
    std::sort(types.begin(), types.end());
    EXPECT_GE(types.size(), 4u);
    for (int type : {0, 1, 7}) EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;

    // The phase rules on this map: a thief who makes for the lake village but
    // cannot reach it in its first phase, while the leader, who alone may
    // visit, reaches it in two turns when he hurries; a reinforcement of
    // turn 1.
    StageState& stage = *p.Stage();
    MapState& terrain = *p.Terrain();
    Person* thief = nullptr;
    stage.Computer()->allies.clear();
    stage.Computer()->foes.clear();
    for (Person* unit : p.mapList) {
        (unit->side == 0 ? stage.Computer()->foes : stage.Computer()->allies).push_back(unit);
        if (unit->side != 0 && unit->cpuType == 7 && unit->GetJob() == 25) thief = unit;
    }
    ASSERT_NE(thief, nullptr);
    EXPECT_EQ(GetCharaName(static_cast<E_Chara>(thief->charaId)), std::string("盗賊"_sj));
    stage.CalcRange(thief, false);
    int x = -1, y = -1;
    Person* target = nullptr;
    E_CpuResult result = CPU_WAIT;
    for (int i = 0; i < 100 && result == CPU_WAIT; ++i)
        result = stage.Computer()->Thinking(thief, x, y, target, 1, &stage);
    EXPECT_EQ(result, CPU_WALK);
    EXPECT_NE(terrain.GetMasChikei(x, y, true), 3291) << "the thief is on its way, not there yet";
    const int lakeX = 14, lakeY = 7;
    EXPECT_EQ(terrain.GetMasChikei(lakeX, lakeY, true), 3291);
    EXPECT_EQ(terrain.GetMasIndex3(lakeX, lakeY), 700);
    EXPECT_LT(std::abs(x - lakeX) + std::abs(y - lakeY),
              std::abs(static_cast<int>(thief->mapX) - lakeX) + std::abs(static_cast<int>(thief->mapY) - lakeY))
        << "it makes for the lake village";
    stage.CalcRange(leader, false);
    bool secondTurn = false;
    for (const Zahyou& cell : leader->moveCells)
        secondTurn = secondTurn || std::abs(cell.x - lakeX) + std::abs(cell.y - lakeY) <= leader->GetMove();
    EXPECT_TRUE(secondTurn) << "the leader can stand at the village on his second turn";
    ASSERT_EQ(p.reinforcements.size(), 1u);
    EXPECT_EQ(p.reinforcements[0].turn, 1);
    std::string name;
    int ex = 0, ey = 0;
    ReadEngunText(p.reinforcements[0].text, name, ex, ey);
    EXPECT_GT(std::abs(ex - 5) + std::abs(ey - 4), 2);
    EXPECT_EQ(stage.GetPersonOnMasu(ex, ey), nullptr);

    // The boss's two events each run their own section back to the map; the
    // defeat section ends in the game over.
    stage.EnterMode(STAGE_NORMAL);
    for (int event : {0, 1}) {
        SCOPED_TRACE(event);
        stage.ExeStageEvent(event);
        for (int i = 0; i < 600 && (i == 0 || p.mode != PLAY_MAP_BATTLE); ++i) Frames(1, PAD_X);
        EXPECT_EQ(p.mode, PLAY_MAP_BATTLE);
        EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    }
    stage.SetScenarioLabel("GAMEOVER");
    for (int i = 0; i < 600 && p.mode != PLAY_GAME_OVER; ++i) Frames(1, PAD_X);
    EXPECT_EQ(p.mode, PLAY_GAME_OVER);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ChapterZeroTest, ::testing::Values(0, 1));

TEST(StoryWalk, AWalkStepsFacesItsWayAndArrivesOnTheRoundedTarget)
{
    Person unit;
    unit.mapX = 1.0;
    unit.mapY = 1.0;
    unit.walkTargetX = 2.0;
    unit.walkTargetY = 0.0;
    unit.walkSpeed = 0.4;
    unit.walking = 1;
    MovePersonStep(&unit);
    EXPECT_DOUBLE_EQ(unit.mapX, 1.4);
    EXPECT_DOUBLE_EQ(unit.mapY, 0.6);
    EXPECT_EQ(unit.facing, 3); // up: the vertical step faces last
    MovePersonStep(&unit);
    MovePersonStep(&unit);
    EXPECT_EQ(unit.mapX, 2.0);
    EXPECT_EQ(unit.mapY, 0.0);
    EXPECT_EQ(unit.walking, 0);
    // A target reached exactly in one step ends the walk in that frame.
    unit.walkTargetX = 1.0;
    unit.walkTargetY = 0.0;
    unit.walkSpeed = 1.0;
    unit.walking = 1;
    MovePersonStep(&unit);
    EXPECT_EQ(unit.facing, 1);
    EXPECT_EQ(unit.walking, 0);
    // Not walking: nothing moves.
    unit.walkTargetX = 5.0;
    MovePersonStep(&unit);
    EXPECT_EQ(unit.mapX, 1.0);
}

} // namespace
