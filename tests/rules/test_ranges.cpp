// A unit's attack and staff cells from its move cells, the command lists of
// its cell, the target cursor, the weapon choice for a distance and the reach
// of its items, on plain units on a 10 x 10 map.
#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace {

// An inclusive bound, not a size: coordinates run from 0 to 9, so the map has 10 x 10 = 100 cells,
// the figure behind the counts of the whole-map staff test.
constexpr int kLast = 9; // last column and row of the test map

using Cells = std::set<std::pair<int, int>>;

// The set drops order and duplicates, so a comparison through it cannot notice a cell listed
// twice. Tests that care about either look at the vector itself, by size or by index.
Cells CellsOf(const std::vector<Zahyou>& list)
{
    Cells cells;
    for (const Zahyou& z : list) cells.insert({z.x, z.y});
    return cells;
}

// Units owned by the test, listed in the order they were made.
class Field {
public:
    // The pointers handed out by Unit stay valid only as long as the Field lives.
    ~Field()
    {
        for (Person* p : units) delete p;
    }
    // A living unit of class 1 (weapon levels at rank A) on a cell.
    Person* Unit(int x, int y, int side, int chara = 100)
    {
        auto* p = new Person();
        p->charaId = chara;
        p->job = 1;
        p->side = static_cast<unsigned char>(side);
        p->mapX = x;
        p->mapY = y;
        // All three values start equal, so a new unit is at full HP. Tests wound it by lowering HP
        // alone, which leaves maxHP to compare against.
        p->HP = p->shownHP = p->maxHP = 20;
        // The array is indexed by an item's kind: a test that zeroes entry 3 makes the bow, kind
        // 3, unusable and leaves the sword, kind 0, alone.
        for (int& level : p->weaponLevels) level = 5;
        units.push_back(p);
        return p;
    }
    // The order of the calls matters, because SetNextEquipItem is expected to step through the
    // items in the order they were given. Kind 5 marks a staff. Without equip the unit's equipped
    // pointer stays as it was.
    static Item* Give(Person* p, const char* name, int kind, int minRange, int maxRange, bool equip = false)
    {
        auto* item = new Item(1, name, 100, kind, 1, 10);
        item->minRange = minRange;
        item->maxRange = maxRange;
        p->AddItem(item);
        if (equip) p->equipped = item;
        return item;
    }
    static void Moves(Person* p, std::initializer_list<std::pair<int, int>> cells)
    {
        p->moveCells.clear();
        for (auto [x, y] : cells) p->moveCells.push_back({x, y, 0, 0});
    }
    std::vector<Person*> units;
};

TEST(AttackCells, ABowAtOneCellReachesTheRingAtTwo)
{
    Field f;
    Person* archer = f.Unit(5, 5, 0);
    Field::Give(archer, "てつの弓"_sj, 3, 2, 2);
    Field::Moves(archer, {{5, 5}});
    archer->SetMasuAttack(f.units, kLast, kLast, 0, true);
    EXPECT_EQ(CellsOf(archer->attackCells), (Cells{{7, 5}, {3, 5}, {5, 7}, {5, 3}, {6, 4}, {6, 6}, {4, 4}, {4, 6}}));
    EXPECT_EQ(archer->attackCells.size(), 8u) << "each cell once";
    // The order of the pattern: (i, j) = (0, 2), then (1, 1), then (2, 0).
    EXPECT_EQ(archer->attackCells[0].x, 5);
    // The pair (0, 2) gives y = 5 - 2 = 3 before y = 5 + 2 = 7. The last pair, (2, 0), ends on x =
    // 5 - 2 = 3, so a change in the order of the signs shows here even though the set of cells
    // stays equal.
    EXPECT_EQ(archer->attackCells[0].y, 3);
    EXPECT_EQ(archer->attackCells[7].x, 3);
    EXPECT_TRUE(archer->staffCells.empty());
    EXPECT_TRUE(archer->attackCellSet.empty()) << "the player's units keep no reach set";
}

// Move cells (5, 5) (its own), (6, 5) (a foe stands there), (4, 5) (a
// friend), (5, 6) (empty); a friend also at (5, 8) beyond them.
TEST(AttackCells, OccupiedAndEmptyMoveCellsAndStaffCells)
{
    Field f;
    Person* self = f.Unit(5, 5, 0);
    f.Unit(6, 5, 1);
    f.Unit(4, 5, 0);
    f.Unit(5, 8, 0);
    Person* fallen = f.Unit(5, 4, 1);
    // The unit stays in the list passed to SetMasuAttack; only its HP tells that it no longer
    // occupies (5, 4).
    fallen->HP = 0;
    Field::Give(self, "てつの剣"_sj, 0, 1, 1);
    Field::Give(self, "ライブ"_sj, 5, 1, 2);
    Field::Moves(self, {{5, 5}, {6, 5}, {4, 5}, {5, 6}});
    self->SetMasuAttack(f.units, kLast, kLast, 0, false);

    const Cells attack = CellsOf(self->attackCells);
    EXPECT_TRUE(attack.count({6, 5})) << "a move cell a foe holds";
    // The sword does reach (5, 6) from (5, 5), at distance 1, but a free cell the unit can walk to
    // is left out of the attack cells.
    EXPECT_FALSE(attack.count({5, 6})) << "an empty move cell";
    EXPECT_FALSE(attack.count({4, 5})) << "a move cell a friend holds";
    EXPECT_FALSE(attack.count({5, 5})) << "its own cell";
    EXPECT_TRUE(attack.count({5, 4})) << "a fallen unit holds nothing";
    // Only the move cell (4, 5) is at distance 1 from here, so a cell held by a friend still
    // extends the reach. In the same way (5, 7) comes from (5, 6).
    EXPECT_TRUE(attack.count({3, 5}));
    EXPECT_TRUE(attack.count({5, 7}));

    const Cells staff = CellsOf(self->staffCells);
    EXPECT_FALSE(staff.count({6, 5})) << "a foe's cell is never a staff cell";
    EXPECT_TRUE(staff.count({4, 5})) << "a friend's cell, move cell or not";
    // Reached from the move cell (5, 6) at distance 2, the staff's maximum; from the unit's own
    // cell it would be 3.
    EXPECT_TRUE(staff.count({5, 8}));
    EXPECT_FALSE(staff.count({5, 6})) << "an empty move cell";
    EXPECT_TRUE(staff.count({3, 4}));
    for (const auto& [x, y] : staff) {
        EXPECT_TRUE(x >= 0 && y >= 0 && x <= kLast && y <= kLast);
    }

    // Computed again (as the unit menu does): nothing is added twice.
    const std::size_t before = self->attackCells.size();
    // The call has to replace the lists of the previous one, not append to them.
    self->SetMasuAttack(f.units, kLast, kLast, 0, false);
    EXPECT_EQ(self->attackCells.size(), before);
}

TEST(AttackCells, AStaffOfReachHundredCoversTheWholeMapColumnByColumn)
{
    Field f;
    Person* healer = f.Unit(0, 0, 1);
    f.Unit(3, 3, 0); // a foe of the computer's healer
    Field::Give(healer, "リザーブ"_sj, 5, 1, 100);
    Field::Moves(healer, {{0, 0}, {1, 0}});
    healer->SetMasuAttack(f.units, kLast, kLast, 0, false);
    // Every cell but the foe's and the two empty move cells.
    EXPECT_EQ(healer->staffCells.size(), 97u);
    // The list opens with (0, 1) because (0, 0), the healer's own cell, is one of the move cells
    // left out.
    EXPECT_EQ(healer->staffCells[0].x, 0);
    EXPECT_EQ(healer->staffCells[0].y, 1);
    EXPECT_EQ(healer->staffCells[1].y, 2) << "x in the outer loop";
    // The computer's unit keeps every cell asked for, in row order.
    EXPECT_EQ(healer->staffCellSet.size(), 100u);
    EXPECT_EQ(healer->staffCellSet.begin()->y, 0);
    // The second entry moves on in x, so the set orders by y before x, the opposite of the list.
    EXPECT_EQ(std::next(healer->staffCellSet.begin())->x, 1);
}

TEST(AttackCells, OnlyUsableItemsCountAndCellsOffTheMapAreIgnored)
{
    Field f;
    Person* self = f.Unit(0, 9, 0);
    Item* bow = Field::Give(self, "てつの弓"_sj, 3, 2, 3);
    self->weaponLevels[3] = 0; // the bow is not usable
    Field::Give(self, "てつの剣"_sj, 0, 1, 1);
    Field::Moves(self, {{0, 9}, {-3, 40}}); // a unit placed off the map
    self->SetMasuAttack(f.units, kLast, kLast, 0, false);
    // Of the four cells around (0, 9), (-1, 9) and (0, 10) lie off the map. The move cell (-3, 40)
    // adds none, and the bow would have added cells at distances 2 and 3.
    EXPECT_EQ(CellsOf(self->attackCells), (Cells{{1, 9}, {0, 8}}));
    EXPECT_EQ(self->GetMaxRange(true, false, true), 1);
    self->weaponLevels[3] = 5;
    EXPECT_EQ(self->GetMaxRange(true, false, true), 3);
    EXPECT_EQ(self->GetMinRange(true, false, false), 1);
    EXPECT_EQ(self->GetMaxRange(true, true, false), 0) << "no staff";
    // With no matching item the minimum is 99 and the maximum 0, so no distance can lie between
    // them.
    EXPECT_EQ(self->GetMinRange(true, true, false), 99);
    // With the first argument false only the equipped item counts: the minimum becomes the bow's
    // 2, although the sword in the list reaches 1.
    self->equipped = bow;
    EXPECT_EQ(self->GetMaxRange(false, false, false), 3);
    EXPECT_EQ(self->GetMinRange(false, false, false), 2);
    EXPECT_EQ(self->GetMaxRange(false, true, false), 0) << "the equipped item is no staff";
}

TEST(CommandLists, EnemiesAndStaffTargetsFromTheCurrentCell)
{
    Field f;
    Person* self = f.Unit(5, 5, 0);
    Person* near = f.Unit(6, 5, 1);
    Person* far = f.Unit(5, 8, 1);
    Person* wounded = f.Unit(4, 4, 0);
    wounded->HP = 5;
    Person* healthy = f.Unit(4, 6, 0);
    Field::Give(self, "てつの剣"_sj, 0, 1, 1);
    Field::Give(self, "ライブ"_sj, 5, 1, 2);
    // The cells are written by hand, which keeps this test independent of SetMasuAttack.
    self->attackCells = {{6, 5, 0, 0}};
    self->staffCells = {{4, 4, 0, 0}};
    // A leftover entry, planted to show that the list is rebuilt and not extended.
    self->enemies = {far};
    self->SetAttackableEnemy(f.units);
    EXPECT_EQ(self->enemies, (std::vector<Person*>{near}));
    EXPECT_EQ(self->staffTargets, (std::vector<Person*>{wounded})) << "healing only the wounded";
    (void)healthy;

    // The wounded unit and the staff are unchanged, so the staff targets depend on staffCells
    // being filled before the call.
    self->staffCells.clear();
    self->SetAttackableEnemy(f.units);
    EXPECT_TRUE(self->staffTargets.empty()) << "no staff cells, no staff targets";
}

TEST(CommandLists, SetShuuiNeighboursDancesConvoyAndTalks)
{
    Field f;
    Person* self = f.Unit(5, 5, 0, 0); // character 0: the convoy is always in reach
    Person* acted = f.Unit(6, 5, 0, 3);
    acted->acted = 1;
    Person* fresh = f.Unit(4, 5, 0, 4);
    Person* foe = f.Unit(5, 6, 1, 120);
    const std::vector<TalkEntry> talks = {
        {0, 3, 1500}, // story, state 0: offered
        {0, 4, 1501}, // story, state 1: not
        {0, 4, 0},    // support, level 1 (no table: not held yet)
        {3, 0, 1500}, // another speaker
        {0, 120, 1502},
    };
    // The 0 keeps the first story talk on offer and the 1 withholds the second.
    int row[20] = {0, 1};
    self->job = 24; // a dancer
    self->SetShuui(f.units, 0, kLast, kLast, talks, row, nullptr, nullptr);
    EXPECT_EQ(self->convoyReachable, 1);
    EXPECT_EQ(self->neighbours, (std::vector<Person*>{acted, fresh})) << "the foe is no neighbour";
    EXPECT_EQ(self->danceTargets, (std::vector<Person*>{acted}));
    // Three of five entries remain, in table order. The entry spoken by character 3 is dropped
    // although that unit stands next to this one, because the speaker has to be the unit itself.
    ASSERT_EQ(self->talkList.size(), 3u);
    EXPECT_EQ(self->talkList[0].event, 1500);
    EXPECT_EQ(self->talkList[1].event, 0);
    EXPECT_EQ(self->talkList[2].listener, 120) << "talks need adjacency, not a side";

    self->job = 29;
    self->SetShuui(f.units, 0, kLast, kLast, {}, nullptr, nullptr, nullptr);
    // Class 29 also takes the neighbour that has not acted yet, where class 24 took only the one
    // that had.
    EXPECT_EQ(self->danceTargets.size(), 2u);
    EXPECT_TRUE(self->talkList.empty());

    // Alone: character 0 still reaches the convoy; another only beside character 0.
    Field alone;
    Person* lord = alone.Unit(1, 1, 0, 0);
    lord->SetShuui(alone.units, 0, kLast, kLast, {}, nullptr, nullptr, nullptr);
    EXPECT_EQ(lord->convoyReachable, 1);
    (void)foe;
}

TEST(TargetCursor, FirstNextAndPreviousSuitableEntries)
{
    Field f;
    Person* self = f.Unit(5, 5, 0);
    Person* full = f.Unit(6, 5, 0);
    Person* hurt = f.Unit(4, 5, 0);
    hurt->HP = 3;
    Person* far = f.Unit(9, 9, 0);
    far->HP = 1;
    Field::Give(self, "ライブ"_sj, 5, 1, 1, true);
    const std::vector<Person*> list = {full, far, hurt};

    self->SetFirstTarget(list, true);
    EXPECT_EQ(self->targetIndex, 2u) << "full HP and out of reach skipped";
    self->SetFirstTarget(list, false);
    EXPECT_EQ(self->targetIndex, 0u) << "a staff for a weapon's list: none";

    self->targetIndex = 2;
    self->SetNextTueTarget(list, true);
    // From index 2 the search wraps to 0 (full HP) and 1 (out of reach) and ends where it began.
    EXPECT_EQ(self->targetIndex, 2u) << "a full round back to the only one";
    self->SetPrevTueTarget(list, false);
    EXPECT_EQ(self->targetIndex, 1u) << "without the staff flag one step";

    // "アゲイン" stops only on a unit that has acted; with none, one round.
    Person* again = f.Unit(3, 3, 0);
    Field::Give(again, "アゲイン"_sj, 5, 1, 1, true);
    Person* a = f.Unit(3, 4, 0);
    Person* b = f.Unit(2, 3, 0);
    const std::vector<Person*> pair = {a, b};
    again->SetNextTueTarget(pair, true);
    EXPECT_EQ(again->targetIndex, 0u) << "nobody has acted: stopped after one round";
    b->acted = 1;
    again->SetNextTueTarget(pair, true);
    EXPECT_EQ(again->targetIndex, 1u);
    again->SetPrevTueTarget(pair, true);
    // Going back from 1 it passes 0, which has not acted, and wraps round to 1 again.
    EXPECT_EQ(again->targetIndex, 1u);
}

TEST(WeaponChoice, NextEquipItemForADistance)
{
    Field f;
    Person* self = f.Unit(5, 5, 0);
    Item* sword = Field::Give(self, "てつの剣"_sj, 0, 1, 1, true);
    Item* bow = Field::Give(self, "てつの弓"_sj, 3, 2, 2);
    Item* javelin = Field::Give(self, "てやり"_sj, 1, 1, 2);
    Item* heal = Field::Give(self, "ライブ"_sj, 5, 1, 1);
    Item* again = Field::Give(self, "アゲイン"_sj, 5, 1, 1);
    Item* locked = Field::Give(self, "ぎんの剣"_sj, 0, 1, 1);
    locked->requiredLevel = 6; // beyond rank A

    EXPECT_TRUE(self->SetNextEquipItem(1, nullptr, true, false));
    // The items are tried in list order after the equipped one: the bow covers only distance 2, so
    // the javelin, covering 1 to 2, is next.
    EXPECT_EQ(self->equipped, javelin) << "the bow does not cover 1";
    EXPECT_TRUE(self->SetNextEquipItem(1, nullptr, true, false));
    EXPECT_EQ(self->equipped, sword) << "staves and the unusable sword skipped, wrapping";
    EXPECT_TRUE(self->SetNextEquipItem(1, nullptr, false, false));
    EXPECT_EQ(self->equipped, javelin) << "backward";
    EXPECT_TRUE(self->SetNextEquipItem(2, nullptr, false, false));
    EXPECT_EQ(self->equipped, bow);

    Person* target = f.Unit(6, 5, 0);
    self->equipped = again;
    // The last argument asks for staves, so the weapons are passed over. A search that comes back
    // to its start without a match returns false and leaves the equipped item alone.
    EXPECT_FALSE(self->SetNextEquipItem(1, target, true, true))
        << "full HP skips the healing staff, not acted the other: one round, then it stops";
    EXPECT_EQ(self->equipped, again);
    target->HP = 4;
    EXPECT_TRUE(self->SetNextEquipItem(1, target, true, true));
    EXPECT_EQ(self->equipped, heal);

    // The equipped item no longer in the list: nothing changes.
    self->RemoveItem(heal);
    // Assigned after the removal, so that equipped is sure to point at an item outside the list,
    // where the search has no starting place.
    self->equipped = heal;
    EXPECT_FALSE(self->SetNextEquipItem(1, nullptr, true, true));
    EXPECT_EQ(self->equipped, heal);
    // Once removed from the unit the item is the test's to free, and only after the last
    // comparison that uses it.
    delete heal;
}

TEST(WeaponChoice, PluralItemsCountUnusableOnes)
{
    Field f;
    Person* self = f.Unit(5, 5, 0);
    Field::Give(self, "てつの剣"_sj, 0, 1, 1);
    Item* locked = Field::Give(self, "ぎんの剣"_sj, 0, 1, 1);
    locked->requiredLevel = 6;
    Field::Give(self, "ライブ"_sj, 5, 1, 1);
    // The locked sword makes up the second of the two weapons needed; a single match, like the one
    // staff below, is not plural.
    EXPECT_TRUE(self->IsPluralItemInRange(1, false));
    EXPECT_FALSE(self->IsPluralItemInRange(2, false));
    EXPECT_FALSE(self->IsPluralItemInRange(1, true));
}

TEST(RangeValidity, InvalidationOutrunsAStaleMark)
{
    Person p;
    EXPECT_EQ(p.rangesValid, 0);
    // Stands for a caller that notes the generation before it starts computing the ranges.
    const std::uint32_t seen = p.rangesValid.Generation();
    p.rangesValid = 1;
    EXPECT_EQ(p.rangesValid, 1);
    EXPECT_EQ(p.rangesValid.Generation(), seen) << "marking valid keeps the generation";
    p.rangesValid = 0;
    // Assigning 0 moved the generation on, so the number noted earlier no longer matches and the
    // mark is refused. Results computed from the older state therefore cannot pass as valid; only
    // a generation read after the invalidation is accepted.
    EXPECT_FALSE(p.rangesValid.MarkValid(seen)) << "read before the invalidation";
    EXPECT_EQ(p.rangesValid, 0);
    EXPECT_TRUE(p.rangesValid.MarkValid(p.rangesValid.Generation()));
    EXPECT_EQ(p.rangesValid, 1);
}

} // namespace
