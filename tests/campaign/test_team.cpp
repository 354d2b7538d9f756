// The army before a chapter's battle: the lineup taken from the living player
// units, the start cells of the chapter, and the map list rebuilt from the
// lineup; on the real generic script and character table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "win32/Sjis.h"

#include "campaign/PlayState.h"
#include "campaign/Team.h"
#include "rules/Person.h"
#include "stage/StageState.h"

#include "GameFixture.h"

using gametest::GameFixture;

namespace {

class TeamTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        play_ = std::make_unique<PlayState>();
        play_->chapter = 1;
    }
    void TearDown() override
    {
        play_.reset();
        GameFixture::TearDown();
    }
    // A unit made by the story's unit text, on the map list, of a side.
    Person* Unit(const std::string& text, int side = 0, unsigned hp = 1)
    {
        Person* unit = play_->MakeCharaOnMap(text, true);
        EXPECT_NE(unit, nullptr) << text;
        unit->side = static_cast<unsigned char>(side);
        unit->HP = hp;
        return unit;
    }
    std::unique_ptr<Team> MakeTeam()
    {
        PlayState& p = *play_;
        return std::make_unique<Team>(1u, &p.money, &p.mapList, &p.army, &p.convoy, p.Stage());
    }

    std::unique_ptr<PlayState> play_;
};

TEST_F(TeamTest, ChapterOneTakesTheFirstFiveLivingPlayerUnitsOntoItsStartCells)
{
    Person* enemy = Unit("戦士 12,2"_sj, 1);
    Person* leader = Unit("ラディス 1,1"_sj);
    Person* fallen = Unit("リシェル 1,2"_sj, 0, 0);
    Person* archer = Unit("エリオット 1,3"_sj);
    Person* copy = Unit("エリオット 1,4"_sj); // counts toward five, is not added
    Person* lancer = Unit("ドランテ 1,5"_sj);
    Person* knight = Unit("ガルバス 1,6"_sj);
    Person* sixth = Unit("ミルカ 1,7"_sj);
    leader->facing = sixth->facing = 1;
    sixth->inLineup = 1;
    // A second unit of a character joins the army list by hand: the story
    // adds only one unit per character of the player's.
    play_->army = {enemy, leader, fallen, archer, copy, lancer, knight, sixth};

    std::unique_ptr<Team> team = MakeTeam();
    EXPECT_EQ(team->startCellCount, 5);
    ASSERT_EQ(team->startCells.size(), 5u);
    EXPECT_EQ(*team->army, (std::vector<Person*>{leader, archer, copy, lancer, knight, sixth}));
    EXPECT_EQ(*team->lineup, (std::vector<Person*>{leader, archer, lancer, knight}));
    for (Person* unit : {leader, archer, copy, lancer, knight}) {
        EXPECT_EQ(unit->inLineup, 1) << unit->charaId;
        EXPECT_EQ(unit->facing, 4) << unit->charaId;
    }
    EXPECT_EQ(sixth->inLineup, 0) << "cleared, not taken";
    EXPECT_EQ(sixth->facing, 1);
    EXPECT_EQ(fallen->inLineup, 1) << "the fallen are not in the army: untouched";
    EXPECT_EQ(team->windowRefresh, 1);
    EXPECT_EQ(team->screen, 0);
    EXPECT_NE(team->itemWindowA, nullptr);
    EXPECT_NE(team->itemWindowB, nullptr);

    // The lineup on the first four cells; then the map list is the lineup,
    // then the units of the other sides.
    for (std::size_t i = 0; i < team->lineup->size(); ++i) {
        EXPECT_EQ((*team->lineup)[i]->mapX, team->startCells[i].first) << i;
        EXPECT_EQ((*team->lineup)[i]->mapY, team->startCells[i].second) << i;
    }
    EXPECT_EQ(play_->mapList, (std::vector<Person*>{leader, archer, lancer, knight, enemy}));
}

TEST_F(TeamTest, AfterALoadTheLineupFollowsTheFlagsAndNobodyMoves)
{
    Person* leader = Unit("ラディス 2,2"_sj);
    Person* twin = Unit("ラディス 2,3"_sj);
    Person* archer = Unit("エリオット 2,4"_sj);
    Person* lancer = Unit("ドランテ 2,5"_sj);
    Unit("戦士 12,2"_sj, 1)->inLineup = 1;
    leader->inLineup = twin->inLineup = lancer->inLineup = 1;
    archer->inLineup = 0;

    PlayState& p = *play_;
    Team team(1u, &p.money, &p.mapList, &p.army, &p.convoy, p.Stage(), true);
    EXPECT_EQ(*team.army, (std::vector<Person*>{leader, archer, lancer})) << "one unit per character";
    EXPECT_EQ(*team.lineup, (std::vector<Person*>{leader, lancer}));
    EXPECT_EQ(team.startCells.size(), 5u);
    EXPECT_EQ(team.windowRefresh, 1);
    EXPECT_EQ(leader->mapX, 2.0);
    EXPECT_EQ(lancer->mapY, 5.0);
}

TEST_F(TeamTest, StartCellsByChapterAndOnlyAsManyAsTheScriptGives)
{
    const std::vector<std::pair<unsigned, int>> counts = {
        {0, 12},  {1, 5},   {2, 9},   {3, 11},  {4, 10},  {5, 12},  {6, 11},  {7, 13},
        {10, 10}, {12, 11}, {16, 14}, {17, 13}, {23, 14}, {24, 13}, {25, 12}, {29, 12},
    };
    for (const auto& [chapter, count] : counts) EXPECT_EQ(Team::StartCellCount(chapter), count) << chapter;

    // Chapter 2 has no cells in the script: nine asked, none added, and a
    // lineup of three stays where it stands.
    Person* leader = Unit("ラディス 2,2"_sj);
    Unit("エリオット 2,4"_sj);
    Unit("ドランテ 2,5"_sj);
    PlayState& p = *play_;
    Team team(2u, &p.money, &p.mapList, &p.army, &p.convoy, p.Stage());
    EXPECT_EQ(team.startCellCount, 9);
    EXPECT_TRUE(team.startCells.empty());
    EXPECT_EQ(team.lineup->size(), 3u);
    EXPECT_EQ(leader->mapX, 2.0);

    // Five cells, three units: the first three cells.
    team.startCells = {{3, 11}, {5, 10}, {5, 11}, {6, 10}, {7, 11}};
    team.SetStartZahyou();
    EXPECT_EQ((*team.lineup)[2]->mapX, 5.0);
    EXPECT_EQ((*team.lineup)[2]->mapY, 11.0);
}
} // namespace
