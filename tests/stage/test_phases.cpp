// The map scene's phase pieces on map 0: terrain healing by the phase byte,
// reinforcements due this turn, a defeated unit's items and records, the
// map's support conversations and the trios.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/Sjis.h"

#include "battle/Cpu.h"
#include "rules/ClassFacts.h"
#include "rules/ShienkaiwaTable.h"

#include "StageFixture.h"
#include "Units.h"

using gametest::GameFixture;
using stagetest::StoryMembers;

namespace {

class PhaseTest : public GameFixture {};

// Map 0's forts.
constexpr int kFortX = 12, kFortY = 3;
constexpr int kFort2X = 6, kFort2Y = 7;

TEST_F(PhaseTest, TerrainHealQueuesTheWoundedOfThePhaseBytesSide)
{
    StoryMembers story(0);
    Person* a = story.Bare(101, kFortX, kFortY, 21);
    a->side = 1;
    a->HP = 10;
    Person* b = story.Bare(102, kFort2X, kFort2Y, 23);
    b->side = 1;
    b->HP = 1;
    Person* full = story.Bare(103, kFort2X, kFort2Y, 30); // at its maximum
    full->side = 1;
    Person* plain = story.Bare(104, 2, 2, 30);
    plain->side = 1;
    plain->HP = 3;
    Person* fallen = story.Bare(105, kFortX, kFortY, 30);
    fallen->side = 1;
    fallen->HP = 0;
    Person* ours = story.Bare(1, kFortX, kFortY, 20);
    ours->HP = 2;
    StageState& stage = story.MakeStage();

    // At construction the phase byte is 1: the computer's side heals.
    ASSERT_EQ(stage.Phase(), 1);
    stage.PushTerrainHeal();
    ASSERT_EQ(stage.HealQueue().size(), 2u);
    EXPECT_EQ(stage.HealQueue()[0].unit, a);
    EXPECT_EQ(stage.HealQueue()[0].amount, 4); // 4.2
    EXPECT_EQ(stage.HealQueue()[1].unit, b);
    EXPECT_EQ(stage.HealQueue()[1].amount, 5); // 4.6 rounds up
    stage.EnterHeals({});
    stage.EnterPhase(0);
    stage.PushTerrainHeal();
    ASSERT_EQ(stage.HealQueue().size(), 1u);
    EXPECT_EQ(stage.HealQueue()[0].unit, ours);
    EXPECT_EQ(stage.HealQueue()[0].amount, 4);
}

TEST_F(PhaseTest, ReinforcementsDueThisTurnAreQueuedOnce)
{
    gametest::TraceFile trace;
    StoryMembers story(0);
    story.Bare(1, 7, 2, 20); // holds the cell of the second entry
    story.engun = {
        {"盗賊 3,4 1 20"_sj, 5}, {"兵 7,2 1"_sj, 5}, {"後 1,1"_sj, 12},
        {"済 2,2"_sj, 5, 1},     {"名前"_sj, 5}, // no blank: the cell reads as 0, 0
        {"弓兵 9"_sj, 5},                        // no comma: y reads as 0
    };
    StageState& stage = story.MakeStage();
    stage.EnterPhase(stage.Phase(), 5);
    stage.QueueEngun();

    ASSERT_EQ(stage.EngunQueue().size(), 3u);
    EXPECT_EQ(stage.EngunQueue()[0].text, "盗賊 3,4 1 20"_sj);
    EXPECT_EQ(std::make_pair(stage.EngunQueue()[0].x, stage.EngunQueue()[0].y), std::make_pair(3, 4));
    EXPECT_EQ(std::make_pair(stage.EngunQueue()[1].x, stage.EngunQueue()[1].y), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(stage.EngunQueue()[2].x, stage.EngunQueue()[2].y), std::make_pair(9, 0));
    // Flags and turns in the story scene's list.
    std::vector<std::pair<int, int>> state;
    for (const Engun& e : story.engun) state.emplace_back(e.turn, e.done);
    EXPECT_EQ(state, (std::vector<std::pair<int, int>>{{5, 1}, {15, 0}, {12, 0}, {5, 1}, {5, 1}, {5, 1}}));
    EXPECT_EQ(trace.Lines("stage engun-wait"), (std::vector<std::string>{"stage engun-wait 7 2 15"}));

    // Nothing is queued twice; the delayed entry comes at turn 15.
    stage.QueueEngun();
    EXPECT_EQ(stage.EngunQueue().size(), 3u);
    stage.EnterPhase(stage.Phase(), 15);
    stage.QueueEngun();
    ASSERT_EQ(stage.EngunQueue().size(), 3u); // still occupied: put back again
    EXPECT_EQ(story.engun[1].turn, 25);
}

TEST_F(PhaseTest, DefeatedPlayerUnitsLeaveTheirItemsToTheConvoy)
{
    gametest::TraceFile trace;
    StoryMembers story(0);
    Person* fallen = story.Bare(3, 4, 5, 20);
    Person* victor = story.Bare(120, 5, 5, 20);
    victor->side = 1;
    victor->kills = 2;
    for (int kind : {0, 5, 6, 9, -1}) fallen->AddItem(new Item(1, "品"_sj, 10, kind, 1, 10));
    fallen->equipped = fallen->items[0];
    victor->AddItem(new Item(1, "剣"_sj, 10, 0, 1, 10));
    StageState& stage = story.MakeStage();

    stage.RemoveDefeatedPerson(fallen, victor);
    EXPECT_TRUE(fallen->items.empty());
    EXPECT_EQ(fallen->equipped, nullptr);
    std::vector<std::size_t> sizes;
    for (const auto& list : story.convoy) sizes.push_back(list.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 0, 0, 0, 0, 1, 3}));
    EXPECT_EQ(fallen->deathChapter, 0);
    EXPECT_EQ(victor->kills, 3);

    // A computer unit keeps its items.
    stage.RemoveDefeatedPerson(victor, nullptr);
    EXPECT_EQ(victor->items.size(), 1u);
    EXPECT_EQ(trace.Lines("stage fall"), (std::vector<std::string>{"stage fall 3 4 5", "stage fall 120 5 5"}));
}

TEST_F(PhaseTest, SupportConversationsOfTheMapAndTrios)
{
    ShienkaiwaTable table;
    StoryMembers story(0);
    story.supportTable = &table;
    StageState& stage = story.MakeStage();
    table.Level(0, 1) = 2;
    table.Level(1, 0) = 1;
    table.Level(2, 3) = 3;
    table.Done(2, 3, 2) = 1; // already held
    table.Level(0, 2) = 1;   // no label in the text
    auto name = [](int chara) { return std::string(GetCharaName(static_cast<E_Chara>(chara))); };
    const std::string text = ";" + name(0) + "_" + name(1) + "_2\r\nline\r\n;" + name(1) + "_" + name(0) + "_1\r\n;" +
                             name(2) + "_" + name(3) + "_3\r\n;" + name(0) + "_" + name(2) + "_2\r\n";
    stage.SetShienkaiwaList(text);
    std::vector<std::tuple<int, int, int>> talks;
    for (const TalkEntry& t : stage.TalkList(0)) talks.emplace_back(t.speaker, t.listener, t.event);
    EXPECT_EQ(talks, (std::vector<std::tuple<int, int, int>>{{0, 1, 2}, {1, 0, 1}}));

    for (int group = 1; group <= 3; ++group) {
        const int first = group == 1 ? 13 : group == 2 ? 27 : 49;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(StageState::GetTrioGroup(name(first + i)), group) << first + i;
    }
    for (const std::string& other : {name(12), name(16), std::string(), name(13) + " "})
        EXPECT_EQ(StageState::GetTrioGroup(other), 0) << other;
}

TEST_F(PhaseTest, BannersLastTheirFramesAndEachPhaseStartsAsItsSideExpects)
{
    gametest::TraceFile trace;
    StoryMembers story(0);
    Person* ours = story.Bare(1, 12.4, kFortY, 20);
    ours->HP = 10;
    Person* foe = story.Bare(120, kFort2X, kFort2Y, 25);
    foe->side = 1;
    foe->HP = 5;
    foe->resistanceBonus = 2;
    Person* fallen = story.Bare(121, 3, 3, 20);
    fallen->side = 1;
    fallen->HP = 0;
    // A transformed unit whose last turn in the other form runs out.
    Person* form = story.Bare(122, 9, 9, 40, false);
    form->job = JOB_GENERAL;
    Person* shifter = story.Bare(2, 2, 2, 20);
    shifter->job = JOB_COMMAND;
    shifter->transformLink = form;
    shifter->copiedCharaId = 122;
    shifter->transformTurns = 1;
    shifter->HP = 30;
    shifter->AddItem(new Item(1, "竜石"_sj, 10, 0, 1, 10));
    shifter->equipped = shifter->items[0];
    StageState& stage = story.MakeStage();

    auto run = [&](int mode, void (StageState::*step)()) {
        stage.EnterMode(mode);
        int frames = 0;
        while (stage.Mode() == mode && frames < 1000) {
            (stage.*step)();
            ++frames;
        }
        return frames;
    };
    for (Person* p : story.units) {
        p->acted = 1;
        p->undoAllowed = 0;
    }
    EXPECT_EQ(run(STAGE_PLAYER_TURN_START, &StageState::PlayerTurnStartMove), 121);
    EXPECT_EQ(stage.Turn(), 1u);
    EXPECT_EQ(stage.Phase(), 1);
    EXPECT_EQ(stage.Mode(), STAGE_HEAL_QUEUE);
    EXPECT_EQ(stage.PhaseCounter(), 0);
    // The phase byte is still 1 from construction: the computer's wounded heal.
    ASSERT_EQ(stage.HealQueue().size(), 1u);
    EXPECT_EQ(stage.HealQueue()[0].unit, foe);
    for (Person* p : story.units) {
        EXPECT_EQ(p->acted, 0) << p->charaId;
        EXPECT_EQ(p->undoAllowed, 1) << p->charaId;
    }
    EXPECT_EQ(foe->resistanceBonus, 1);
    EXPECT_EQ(ours->mapX, 12.0);
    EXPECT_EQ(shifter->transformLink, nullptr);
    EXPECT_EQ(shifter->copiedCharaId, 201);
    EXPECT_EQ(shifter->equipped, nullptr);
    EXPECT_EQ(shifter->HP, 20u);

    // The computer's phase: its lists from the unit list; only player units
    // may act again.
    stage.EnterHeals({});
    for (Person* p : story.units) p->acted = 1;
    EXPECT_EQ(run(STAGE_ENEMY_TURN_START, &StageState::EnemyTurnStartMove), 121);
    EXPECT_EQ(stage.Turn(), 1u);
    EXPECT_EQ(stage.Phase(), 0);
    ASSERT_EQ(stage.HealQueue().size(), 1u);
    EXPECT_EQ(stage.HealQueue()[0].unit, foe);
    EXPECT_EQ(ours->acted, 0);
    EXPECT_EQ(foe->acted, 1);
    EXPECT_EQ(stage.Computer()->allies, (std::vector<Person*>{foe}));
    EXPECT_EQ(stage.Computer()->foes, (std::vector<Person*>{ours, shifter}));

    // The second player phase heals the player's side.
    stage.EnterHeals({});
    EXPECT_EQ(run(STAGE_PLAYER_TURN_START, &StageState::PlayerTurnStartMove), 121);
    ASSERT_EQ(stage.HealQueue().size(), 1u);
    EXPECT_EQ(stage.HealQueue()[0].unit, ours);
    EXPECT_EQ(trace.Lines("stage phase"),
              (std::vector<std::string>{"stage phase 1 1", "stage phase 0 1", "stage phase 1 2"}));
}

TEST_F(PhaseTest, HealQueueHealsOneUnitAtATimeAndDwellsAfterTheCountUp)
{
    gametest::TraceFile trace;
    StoryMembers story(0);
    Person* whole = story.Bare(101, kFort2X, kFort2Y, 20); // queued, whole by now
    whole->side = 1;
    Person* wounded = story.Bare(102, kFortX, kFortY, 21);
    wounded->side = 1;
    wounded->HP = wounded->shownHP = 10;
    StageState& stage = story.MakeStage();
    stage.EnterPhase(0);
    stage.EnterMode(STAGE_HEAL_QUEUE);
    stage.EnterHeals({{whole, 4}, {wounded, 4}});

    int frame = 0, healedAt = -1, caughtUpAt = -1;
    while (stage.Mode() == STAGE_HEAL_QUEUE && frame < 3000) {
        stage.KaihukuMove();
        ++frame;
        if (healedAt < 0 && wounded->HP == 14) healedAt = frame;
        for (Person* p : story.units) p->Move();
        if (caughtUpAt < 0 && wounded->shownHP == 14) caughtUpAt = frame;
    }
    // The whole unit costs no frame; the heal lands on the entry's 31st call.
    EXPECT_EQ(healedAt, 31);
    ASSERT_GT(caughtUpAt, healedAt);
    // 30 frames of dwell after the shown HP has caught up, then the queue ends.
    EXPECT_EQ(frame - caughtUpAt, 32);
    EXPECT_EQ(trace.Lines("stage heal"), (std::vector<std::string>{"stage heal 12 3 1 4 14 21"}));
    EXPECT_TRUE(stage.HealQueue().empty());
    // The computer's phase with an enemy alive goes on to the reinforcements.
    EXPECT_EQ(stage.Mode(), STAGE_ENGUN);

    // After a mass heal the staff's user runs a battle on itself.
    stage.EnterMode(STAGE_HEAL_QUEUE, wounded, STAGE_MASS_HEAL);
    stage.KaihukuMove();
    EXPECT_EQ(stage.Mode(), STAGE_BATTLE);
    EXPECT_EQ(stage.SavedMode(), STAGE_NORMAL);
    EXPECT_EQ(wounded->target, wounded);
    EXPECT_EQ(std::make_pair(story.cursorX, story.cursorY), std::make_pair(double(kFortX), double(kFortY)));
}

TEST_F(PhaseTest, ReinforcementDisplayHandsEachEntryToTheStoryScene)
{
    StoryMembers story(0);
    story.engun = {{"盗賊 3,4"_sj, 1}, {"傭兵 6,2"_sj, 1}};
    StageState& stage = story.MakeStage();
    stage.EnterPhase(stage.Phase(), 1);
    stage.QueueEngun();
    stage.EnterMode(STAGE_ENGUN);
    stage.EnterOverlay(false, true);
    std::vector<std::pair<int, int>> placed;
    int frames = 0;
    while (stage.Mode() != STAGE_NORMAL && frames < 500) {
        if (stage.Mode() == STAGE_ENGUN_PLACE) {
            // What the story scene does: place the unit, back to mode 43.
            placed.emplace_back(static_cast<int>(story.cursorX), static_cast<int>(story.cursorY));
            stage.EnterMode(STAGE_ENGUN);
        }
        stage.EngunMove();
        ++frames;
    }
    EXPECT_EQ(placed, (std::vector<std::pair<int, int>>{{3, 4}, {6, 2}}));
    EXPECT_EQ(frames, 121);
    EXPECT_FALSE(stage.RangesStarted());
    EXPECT_TRUE(stage.EngunQueue().empty());
}

} // namespace
