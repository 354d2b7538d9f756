// The map scene's range workers on small maps of the tests' own: the flood
// of a unit's move cells, the reach set and grid of the enemy range overlay
// with its outline codes, the workers' claims on a unit, a worker that cannot
// be started, stale ranges, units placed off the map, and workers stressed
// while the main thread moves units and restarts the overlay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TitleTestSupport.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"
#include "win32/System.h"
#include "win32/Thread.h"

#include "rules/Item.h"
#include "rules/RangeCells.h"
#include "stage/RangeJob.h"

#include "RangeMapScript.h"
#include "StageFixture.h"

using gametest::GameFixture;
using stagetest::StoryMembers;

namespace {

// A scene on a map of the given rows, in a folder of the test's own.
class RangeScene {
public:
    explicit RangeScene(const std::vector<std::string>& rows) : folder_({"stage.bin"})
    {
        titletest::WriteFile("map.bin", stagetest::RangeMapScript(rows));
        delete story.terrain;
        story.terrain = new MapState(1);
        story.chapter = 1;
    }
    ~RangeScene()
    {
        if (story.stage) story.stage->WaitAllRangeThread();
    }

    // A walker (class 1, move `move`) on a cell, with a sword when `sword`.
    Person* Unit(int x, int y, int side, int move, bool sword = true, int chara = 100)
    {
        Person* p = story.Bare(chara, x, y, 20);
        p->job = 1;
        p->move = move;
        p->side = static_cast<unsigned char>(side);
        for (int& level : p->weaponLevels) level = 5;
        if (sword) Give(p, 0, 1, 1);
        return p;
    }
    static void Give(Person* p, int kind, int minRange, int maxRange)
    {
        auto* item = new Item(1, "てつの剣"_sj, 100, kind, 1, 10);
        item->minRange = minRange;
        item->maxRange = maxRange;
        p->AddItem(item);
        if (p->equipped == nullptr) p->equipped = item;
    }
    StageState& Stage()
    {
        if (!story.stage) story.MakeStage();
        return *story.stage;
    }

    StoryMembers story{1};

private:
    titletest::ScratchFolder folder_;
};

using Best = std::map<std::pair<int, int>, int>;

Best MoveValues(Person* p)
{
    Best out;
    for (const Zahyou& z : p->moveCells) out[{z.x, z.y}] = z.value;
    return out;
}

// The most movement that can be left on each cell (a plain shortest-path
// search over the same rules: foes block, friends are passed, a cost above
// the move closes a cell).
Best Reference(const std::vector<std::string>& rows, int sx, int sy, int move,
               const std::set<std::pair<int, int>>& foes)
{
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    auto cost = [&](int x, int y) {
        const char c = rows[y][x];
        return c == 'f' ? 2 : c == 'h' ? 3 : c == '#' ? 99 : 1;
    };
    Best best{{{sx, sy}, move}};
    std::priority_queue<std::pair<int, std::pair<int, int>>> open;
    open.push({move, {sx, sy}});
    while (!open.empty()) {
        auto [left, cell] = open.top();
        open.pop();
        if (best[cell] > left) continue;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int x = cell.first + dx, y = cell.second + dy;
            if (x < 0 || y < 0 || x >= w || y >= h || foes.count({x, y}) || cost(x, y) > move) continue;
            const int l = left - cost(x, y);
            if (l < 0) continue;
            auto it = best.find({x, y});
            if (it != best.end() && it->second >= l) continue;
            best[{x, y}] = l;
            open.push({l, {x, y}});
        }
    }
    return best;
}

class StageRangesTest : public GameFixture {};

TEST_F(StageRangesTest, FloodKeepsTheMostMovementLeftOnEveryCell)
{
    const std::vector<std::string> rows = {
        "..f.....", ".ff.h#..", "..#..f..", "f...ff.h", ".h#.....", "...f..#.",
    };
    struct Case {
        const char* what;
        int x, y, move;
        std::vector<std::pair<int, int>> foes, friends;
    };
    const Case cases[] = {
        {"move 0 keeps its own cell", 3, 3, 0, {}, {}},
        {"mixed costs, revisits with more left", 3, 3, 5, {}, {}},
        {"foes block, friends are passed", 3, 3, 4, {{4, 3}, {3, 2}}, {{2, 3}, {3, 4}}},
        {"from a corner", 0, 0, 6, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RangeScene scene(rows);
        Person* self = scene.Unit(c.x, c.y, 0, c.move);
        std::set<std::pair<int, int>> foes;
        for (auto [x, y] : c.foes) {
            scene.Unit(x, y, 1, 5);
            foes.insert({x, y});
        }
        for (auto [x, y] : c.friends) scene.Unit(x, y, 0, 5);
        StageState& stage = scene.Stage();
        stage.CalcRange(self, false);
        EXPECT_EQ(MoveValues(self), Reference(rows, c.x, c.y, c.move, foes));
        EXPECT_EQ(self->moveCells.size(), MoveValues(self).size()) << "each cell once";
        ASSERT_FALSE(self->moveCells.empty());
        EXPECT_EQ(self->moveCells[0].x, c.x) << "the start cell first";
        EXPECT_EQ(self->moveCells[0].value, c.move);
        EXPECT_NE(self->rangesValid, 0);
        for (auto [x, y] : c.friends) EXPECT_TRUE(MoveValues(self).count({x, y})) << "friends stay in the list";
    }
}

// Depth first: right, left, down, up. From (1, 1) with move 2 on open ground
// the first cells are the right run, then back left.
TEST_F(StageRangesTest, FloodVisitsRightLeftDownUpDepthFirst)
{
    RangeScene scene({".....", ".....", "....."});
    Person* self = scene.Unit(1, 1, 0, 2);
    scene.Stage().CalcRange(self, false);
    std::vector<std::pair<int, int>> order;
    for (const Zahyou& z : self->moveCells) order.push_back({z.x, z.y});
    // From (2, 1): right (3, 1); left is the start, kept; then down and up.
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {3, 1}, {2, 2}, {2, 0}, {0, 1}};
    ASSERT_GE(order.size(), expected.size());
    order.resize(expected.size());
    EXPECT_EQ(order, expected);
}

// The reach set of an L of cells: outline codes 1 left, 2 right, 4 above,
// 8 below absent; cells beyond 0..99 never reach the grid; a publish of an
// earlier round lands nowhere.
TEST_F(StageRangesTest, ReachSetOutlinesAndRounds)
{
    RangeScene scene({"....", "...."});
    StageState& stage = scene.Stage();
    const std::uint64_t round = stage.OverlayRound();
    const std::vector<Zahyou> l = {{2, 2, 0, 0}, {2, 3, 0, 0},  {2, 4, 0, 0},   {3, 4, 0, 0},
                                   {0, 0, 0, 0}, {-1, 5, 0, 0}, {100, 5, 0, 0}, {5, 100, 0, 0}};
    ASSERT_TRUE(stage.PublishReach(l, round));
    stage.SetRangeEdge(round);
    std::map<std::pair<int, int>, int> codes;
    for (const ReachCell& c : stage.ReachSet()) codes[{c.x, c.y}] = c.edge;
    const std::map<std::pair<int, int>, int> expected = {
        {{0, 0}, 1 + 2 + 4 + 8}, {{2, 2}, 1 + 2 + 4}, {{2, 3}, 1 + 2}, {{2, 4}, 1 + 8}, {{3, 4}, 2 + 4 + 8}};
    EXPECT_EQ(codes, expected);
    int marked = 0;
    for (unsigned char b : stage.ReachGrid()) marked += b;
    EXPECT_EQ(marked, 5);
    EXPECT_EQ(stage.ReachGrid()[2 * 100 + 3], 1) << "cell (x, y) at x * 100 + y";
    // Ordered by x, then y.
    EXPECT_EQ(stage.ReachSet().begin()->x, 0);
    EXPECT_EQ(std::next(stage.ReachSet().begin())->y, 2);

    stage.ResetAllRange();
    EXPECT_TRUE(stage.ReachSet().empty());
    EXPECT_FALSE(stage.PublishReach(l, round)) << "a publish of the round before";
    EXPECT_TRUE(stage.ReachSet().empty());
    marked = 0;
    for (unsigned char b : stage.ReachGrid()) marked += b;
    EXPECT_EQ(marked, 0);
}

// The overlay: every living computer unit's strikable cells, outlined once all
// of them are computed; allied units of other sides neither appear in it nor
// hold it back; the player's units never publish.
TEST_F(StageRangesTest, OverlayHoldsTheComputerUnitsStrikableCells)
{
    RangeScene scene({"..........", "..........", "..........", "..........", ".........."});
    scene.Unit(1, 1, 0, 3);
    Person* a = scene.Unit(8, 1, 1, 1);
    Person* b = scene.Unit(8, 4, 1, 0);
    Person* ally = scene.Unit(0, 4, 2, 2);
    Person* fallen = scene.Unit(5, 2, 1, 2);
    fallen->HP = 0;
    StageState& stage = scene.Stage();
    stage.ResetAllRange();
    stage.WaitAllRangeThread();
    EXPECT_NE(a->rangesValid, 0);
    EXPECT_NE(b->rangesValid, 0);
    EXPECT_NE(ally->rangesValid, 0);
    EXPECT_EQ(fallen->rangesValid, 0);

    std::set<std::pair<int, int>> expected;
    for (Person* p : {a, b}) {
        for (const Zahyou& z : p->attackCellSet) expected.insert({z.x, z.y});
    }
    EXPECT_TRUE(ally->attackCellSet.empty()) << "only the computer's units keep reach sets";
    std::set<std::pair<int, int>> shown;
    bool outlined = true;
    for (const ReachCell& c : stage.ReachSet()) {
        shown.insert({c.x, c.y});
        if (c.edge == 0 && (c.x == 0 || c.y == 0)) outlined = false;
    }
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(shown.count({9, 4})) << "b's sword from its own cell";
    EXPECT_TRUE(shown.count({6, 1})) << "a moves one and strikes one further";
    EXPECT_TRUE(outlined);
    // b alone at (8, 4) strikes a plus around it; its bottom cell has no cell below.
    for (const ReachCell& c : stage.ReachSet()) {
        if (c.x == 8 && c.y == 5) {
            EXPECT_EQ(c.edge & 8, 8);
        }
    }
}

// Two workers for one unit started while its worker lock is held: one
// computes, the other ends without touching it. A worker that cannot be
// started runs on the caller's thread.
TEST_F(StageRangesTest, OneComputationPerUnitAndTheThreadStartFallback)
{
    RangeScene scene({"......", "......", "......"});
    Person* self = scene.Unit(2, 1, 0, 3);
    StageState& stage = scene.Stage();
    const std::filesystem::path trace = std::filesystem::current_path() / "trace.txt";
    kit::test::SetTraceFile(trace.string());

    EnterCriticalSection(&self->workerLock);
    stage.StartRangeThread(self, false);
    stage.StartRangeThread(self, false);
    EXPECT_EQ(stage.RangeThreadCount(), 2u);
    LeaveCriticalSection(&self->workerLock);
    stage.WaitAllRangeThread();
    EXPECT_NE(self->rangesValid, 0);
    const std::string lines = titletest::ReadFile(trace);
    EXPECT_EQ(lines, "range 100 " + std::to_string(self->moveCells.size()) + "\n");

    self->rangesValid = 0;
    win32::FailThreadStarts(1);
    stage.StartRangeThread(self, false);
    win32::FailThreadStarts(0);
    EXPECT_EQ(stage.RangeThreadCount(), 0u) << "no handle kept for a thread that never started";
    EXPECT_NE(self->rangesValid, 0) << "computed on this thread before the call returned";
    kit::test::SetTraceFile("");
    EXPECT_EQ(titletest::ReadFile(trace), lines + lines);
}

// A unit made stale after its job was made keeps its new cells but is not
// marked valid; units placed off the map or beyond cell 99 index nothing out
// of bounds.
TEST_F(StageRangesTest, StaleJobsAndUnitsOffTheMap)
{
    RangeScene scene({"....", "....", "...."});
    Person* self = scene.Unit(1, 1, 1, 2);
    Person* far = scene.Unit(150, -7, 1, 3);
    Person* huge = scene.Unit(0, 0, 1, 2);
    huge->mapX = 1e12;
    StageState& stage = scene.Stage();
    RangeJob* job = stage.MakeRangeJob(self, true);
    self->rangesValid = 0; // the unit moved after the job was made
    RangeThreadProc(job);
    EXPECT_EQ(self->rangesValid, 0);
    EXPECT_FALSE(self->moveCells.empty());

    for (Person* p : {far, huge}) {
        stage.CalcRange(p, true);
        ASSERT_EQ(p->moveCells.size(), 1u) << "only its own cell";
        EXPECT_TRUE(p->attackCells.empty());
    }
    stage.ResetAllRange();
    stage.WaitAllRangeThread();
    for (const ReachCell& c : stage.ReachSet()) {
        EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x < 4 && c.y < 3) << c.x << "," << c.y;
    }
}

// Staleness after a move and near a cell; clearing a unit's cells.
TEST_F(StageRangesTest, StalenessRules)
{
    RangeScene scene({"..........", "..........", "..........", "..........", ".........."});
    Person* mover = scene.Unit(2, 2, 0, 3);
    Person* nearFoe = scene.Unit(6, 2, 1, 3); // reach 3 + 1 = 4 from (6, 2)
    Person* farFoe = scene.Unit(9, 4, 1, 1);  // reach 2
    Person* healer = scene.Unit(3, 3, 0, 1, false);
    RangeScene::Give(healer, 5, 1, 1);
    healer->weaponLevels[5] = 3;              // a staff level: reach 1 + 1 = 2
    Person* fighter = scene.Unit(0, 0, 0, 1); // no staff level: ignored on its side
    Person* startWatcher = scene.Unit(9, 0, 1, 5);
    StageState& stage = scene.Stage();
    stage.EnterPhase(1);
    for (Person* p : *stage.Units()) p->rangesValid = 1;
    mover->moveStartX = 6;
    mover->moveStartY = 0; // 3 from startWatcher's (9, 0)
    stage.ResetRangeAround(mover);
    EXPECT_EQ(mover->rangesValid, 0);
    EXPECT_EQ(nearFoe->rangesValid, 0);
    EXPECT_NE(farFoe->rangesValid, 0);
    EXPECT_EQ(healer->rangesValid, 0);
    EXPECT_NE(fighter->rangesValid, 0);
    EXPECT_EQ(startWatcher->rangesValid, 0) << "the start cell within its move";

    for (Person* p : *stage.Units()) p->rangesValid = 1;
    stage.ResetRangeNearMasu(8, 4); // distances: mover 8, nearFoe 4, farFoe 1, healer 6
    EXPECT_NE(mover->rangesValid, 0);
    EXPECT_NE(nearFoe->rangesValid, 0);
    EXPECT_EQ(farFoe->rangesValid, 0);
    EXPECT_NE(healer->rangesValid, 0);

    stage.CalcRange(mover, false);
    mover->route.push_back({1, 1, 0, 0});
    stage.ClearPersonRange(mover);
    EXPECT_TRUE(mover->moveCells.empty());
    EXPECT_TRUE(mover->attackCells.empty());
    EXPECT_TRUE(mover->staffCells.empty());
    EXPECT_TRUE(mover->route.empty());
}

// An overlay restart while another computation owns a computer unit (a
// hovered unit's worker): the restart's worker for that unit waits for it,
// then publishes the unit's cells, and the outline follows.
TEST_F(StageRangesTest, OverlayRestartWaitsForTheUnitsOtherComputation)
{
    RangeScene scene({"..........", "..........", "..........", "..........", ".........."});
    Person* foe = scene.Unit(6, 2, 1, 2);
    StageState& stage = scene.Stage();
    foe->computing = 1; // owned, as by a worker that does not publish
    stage.ResetAllRange();
    Sleep(100); // the restart's worker meets the claim
    EXPECT_TRUE(stage.ReachSet().empty()) << "nothing published while the unit is owned";
    foe->computing = 0;
    stage.WaitAllRangeThread();
    EXPECT_NE(foe->rangesValid, 0);
    EXPECT_EQ(stage.ReachSet().count(ReachCell{6, 2, 0}), 1u) << "the unit's cells reach the overlay";
    int outlined = 0;
    for (const ReachCell& c : stage.ReachSet()) outlined += c.edge != 0 ? 1 : 0;
    EXPECT_GT(outlined, 0) << "the outline is set";

    // A worker of an older round stops waiting: the newer round has its own.
    foe->computing = 1;
    stage.ResetAllRange();
    Sleep(20);
    stage.ResetAllRange();
    foe->computing = 0;
    stage.WaitAllRangeThread();
    EXPECT_EQ(stage.ReachSet().count(ReachCell{6, 2, 0}), 1u);
}

// A worker for a computer unit's own ranges (a hovered unit's) that runs
// while the overlay's last worker finishes leaves the outline to be set: the
// outline waits for every unit's cells of the round, not for idle units.
TEST_F(StageRangesTest, TheOutlineIsSetBesideAnotherWorkerOnAPublishedUnit)
{
    RangeScene scene({"..........", "..........", "..........", "..........", ".........."});
    Person* first = scene.Unit(7, 3, 1, 2);
    Person* last = scene.Unit(2, 1, 1, 2);
    StageState& stage = scene.Stage();
    last->computing = 1; // its overlay worker waits
    stage.ResetAllRange();
    for (int i = 0; i < 5000 && first->publishedRound.load() != stage.OverlayRound(); ++i) Sleep(1);
    ASSERT_EQ(first->publishedRound.load(), stage.OverlayRound());
    Sleep(20);            // its worker has let the unit go
    first->computing = 1; // now computed again for its own ranges
    last->computing = 0;
    stage.WaitAllRangeThread();
    first->computing = 0;
    EXPECT_EQ(last->publishedRound.load(), stage.OverlayRound());
    int outlined = 0;
    for (const ReachCell& c : stage.ReachSet()) outlined += c.edge != 0 ? 1 : 0;
    EXPECT_GT(outlined, 0) << "the outline is set";
}

// Workers started for hovered units and the overlay while the main thread
// moves units, invalidates them and restarts the overlay: afterwards the set
// and the grid agree and every unit is computed once more.
TEST_F(StageRangesTest, WorkersUnderMovesHoverAndOverlayRestarts)
{
    std::vector<std::string> rows(16, "....f...h...#...");
    RangeScene scene(rows);
    std::vector<Person*> all;
    for (int i = 0; i < 12; ++i) all.push_back(scene.Unit(i, (i * 5) % 16, i % 3 == 0 ? 0 : 1, 4 + i % 3));
    StageState& stage = scene.Stage();
    for (int round = 0; round < 60; ++round) {
        Person* p = all[static_cast<std::size_t>(round) % all.size()];
        p->mapX = (p->mapX + 3);
        if (p->mapX > 15) p->mapX -= 15;
        stage.ResetRangeAround(p);
        if (round % 4 == 0) stage.ResetAllRange();
        if (p->rangesValid == 0 && p->computing == 0) stage.StartRangeThread(p, false);
        stage.StartRangeThread(all[static_cast<std::size_t>(round * 7) % all.size()], false);
    }
    stage.ResetAllRange();
    stage.WaitAllRangeThread();
    int inGrid = 0;
    for (unsigned char b : stage.ReachGrid()) inGrid += b;
    EXPECT_EQ(static_cast<std::size_t>(inGrid), stage.ReachSet().size());
    for (const ReachCell& c : stage.ReachSet()) EXPECT_EQ(stage.ReachGrid()[c.x * 100 + c.y], 1);
    for (Person* p : all) {
        EXPECT_EQ(p->computing, 0);
        if (p->side != 0) {
            EXPECT_NE(p->rangesValid, 0);
        }
    }
}

} // namespace
