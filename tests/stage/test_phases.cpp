// The map scene's phase pieces on map 0: terrain healing by the phase byte,
// reinforcements due this turn, a defeated unit's items and records, the
// map's support conversations and the trios.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/Sjis.h"

#include "campaign/ShienkaiwaTable.h"
#include "script/GameFunctions.h"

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
    ASSERT_EQ(stage.phase, 1);
    stage.PushTerrainHeal();
    ASSERT_EQ(stage.healQueue.size(), 2u);
    EXPECT_EQ(stage.healQueue[0].unit, a);
    EXPECT_EQ(stage.healQueue[0].amount, 4); // 4.2
    EXPECT_EQ(stage.healQueue[1].unit, b);
    EXPECT_EQ(stage.healQueue[1].amount, 5); // 4.6 rounds up
    stage.healQueue.clear();
    stage.phase = 0;
    stage.PushTerrainHeal();
    ASSERT_EQ(stage.healQueue.size(), 1u);
    EXPECT_EQ(stage.healQueue[0].unit, ours);
    EXPECT_EQ(stage.healQueue[0].amount, 4);
}

TEST_F(PhaseTest, ReinforcementsDueThisTurnAreQueuedOnce)
{
    gametest::TraceFile trace;
    StoryMembers story(0);
    story.Bare(1, 7, 2, 20); // holds the cell of the second entry
    story.engun = {
        {"盗賊 3,4 1 20"_sj, 5},
        {"兵 7,2 1"_sj, 5},
        {"後 1,1"_sj, 12},
        {"済 2,2"_sj, 5, 1},
        {"名前"_sj, 5},     // no blank: the cell reads as 0, 0
        {"弓兵 9"_sj, 5},   // no comma: y reads as 0
    };
    StageState& stage = story.MakeStage();
    stage.turn = 5;
    stage.QueueEngun();

    ASSERT_EQ(stage.engunQueue.size(), 3u);
    EXPECT_EQ(stage.engunQueue[0].text, "盗賊 3,4 1 20"_sj);
    EXPECT_EQ(std::make_pair(stage.engunQueue[0].x, stage.engunQueue[0].y), std::make_pair(3, 4));
    EXPECT_EQ(std::make_pair(stage.engunQueue[1].x, stage.engunQueue[1].y), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(stage.engunQueue[2].x, stage.engunQueue[2].y), std::make_pair(9, 0));
    // Flags and turns in the story scene's list.
    std::vector<std::pair<int, int>> state;
    for (const Engun& e : story.engun) state.emplace_back(e.turn, e.done);
    EXPECT_EQ(state, (std::vector<std::pair<int, int>>{{5, 1}, {15, 0}, {12, 0}, {5, 1}, {5, 1}, {5, 1}}));
    EXPECT_EQ(trace.Lines("stage engun-wait"), (std::vector<std::string>{"stage engun-wait 7 2 15"}));

    // Nothing is queued twice; the delayed entry comes at turn 15.
    stage.QueueEngun();
    EXPECT_EQ(stage.engunQueue.size(), 3u);
    stage.turn = 15;
    stage.QueueEngun();
    ASSERT_EQ(stage.engunQueue.size(), 3u); // still occupied: put back again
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
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    ShienkaiwaTable table;
    table.Level(0, 1) = 2;
    table.Level(1, 0) = 1;
    table.Level(2, 3) = 3;
    table.Done(2, 3, 2) = 1; // already held
    table.Level(0, 2) = 1;   // no label in the text
    stage.supportTable = &table;
    auto name = [](int chara) { return std::string(GetCharaName(static_cast<E_Chara>(chara))); };
    const std::string text = ";" + name(0) + "_" + name(1) + "_2\r\nline\r\n;" + name(1) + "_" + name(0) +
                             "_1\r\n;" + name(2) + "_" + name(3) + "_3\r\n;" + name(0) + "_" + name(2) + "_2\r\n";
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

} // namespace
