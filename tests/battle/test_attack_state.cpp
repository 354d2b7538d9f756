// AttackState on units and the terrain model of map 1 (the runtime folder's
// "map.bin"): the set-up of a battle, what the formulas gather from units
// (the form in effect, items, support partners, the tile in effect), the
// unsigned statistics summed signed, and the experience of a strike.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/AttackField.h"
#include "battle/AttackState.h"
#include "core/GameFunctions.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"
#include "win32/Sjis.h"

namespace {

// Cells of map 1: a fort, the plain beside it, the throne.
constexpr int kFortX = 4, kFortY = 10;
constexpr int kPlainX = 5, kPlainY = 10;

struct Weapon {
    int kind = 0;
    int might = 5;
    int hit = 70;
    int critical = 0;
    int weight = 5;
    int minRange = 1;
    int maxRange = 1;
    const char* name = "てつの剣"_sj;
};

class Battle : public ::testing::Test {
protected:
    void SetUp() override
    {
        map_ = std::make_unique<MapState>(1);
        gSystemSettei = &settings_;
    }
    void TearDown() override { gSystemSettei = nullptr; }

    // A unit of no character of the support table, on a plain cell, with
    // plain statistics and no item.
    Person* Unit(int side = 0, int job = 1, double x = kPlainX, double y = kPlainY)
    {
        auto unit = std::make_unique<Person>();
        unit->side = static_cast<unsigned char>(side);
        unit->job = job;
        unit->charaId = 100 + static_cast<int>(units_.size());
        unit->level = 5;
        unit->strength = 6;
        unit->magic = 4;
        unit->skill = 8;
        unit->speed = 7;
        unit->luck = 4;
        unit->defence = 3;
        unit->resistance = 2;
        unit->mapX = x;
        unit->mapY = y;
        units_.push_back(std::move(unit));
        list_.push_back(units_.back().get());
        return units_.back().get();
    }
    static Item* Arm(Person* unit, const Weapon& w)
    {
        auto* item = new Item(1, w.name, 100, w.kind, 1, 30);
        item->might = w.might;
        item->hit = w.hit;
        item->critical = w.critical;
        item->weight = w.weight;
        item->minRange = w.minRange;
        item->maxRange = w.maxRange;
        unit->AddItem(item);
        unit->equipped = item;
        return item;
    }
    bool Set(Person* attacker, Person* defender, bool staff = false, bool trio = false)
    {
        return battle_.SetBattle(attacker, defender, list_, &table_, 1, staff, trio);
    }

    SystemSettei settings_;
    std::unique_ptr<MapState> map_;
    double cursorX_ = 3.0, cursorY_ = 4.0;
    AttackState battle_{nullptr, &cursorX_, &cursorY_};
    ShienkaiwaTable table_;
    std::vector<std::unique_ptr<Person>> units_;
    std::vector<Person*> list_;
};

TEST_F(Battle, ANewBattleHoldsNothingAndPointsAtItsTerrainAndCursor)
{
    AttackState battle(map_.get(), &cursorX_, &cursorY_);
    EXPECT_EQ(battle.terrain, map_.get());
    EXPECT_EQ(battle.cursorX, &cursorX_);
    EXPECT_EQ(battle.cursorY, &cursorY_);
    EXPECT_EQ(battle.attacker, nullptr);
    EXPECT_EQ(battle.defender, nullptr);
    EXPECT_EQ(battle.destination.x, -1);
    EXPECT_EQ(battle.destination.y, -1);
    EXPECT_TRUE(battle.strikes.empty());
    EXPECT_EQ(battle.levelUp, nullptr);
    EXPECT_EQ(battle.message, nullptr);
    EXPECT_EQ(battle.droppedItem, nullptr);
    EXPECT_EQ(battle.repairTarget, nullptr);
    EXPECT_EQ(battle.done, 0);
    EXPECT_EQ(battle.counter, 0);
}

TEST_F(Battle, SetBattlePacesByTheSettingsAndResetsTheBattle)
{
    AttackState battle(map_.get(), &cursorX_, &cursorY_);
    Person* a = Unit(0, 1, kFortX, kFortY);
    Person* d = Unit(1, 1, kPlainX, kPlainY);
    const struct {
        int animation, speed;
        bool staff;
        int frames, delay;
    } cases[] = {
        {1, 0, false, 127, 30}, {1, 1, false, 127, 10}, {1, 2, false, 127, 0},
        {1, 0, true, 1, 30},    {0, 1, false, 1, 10},
    };
    for (const auto& c : cases) {
        settings_.SetValue(SystemSettei::BATTLE_ANIME, c.animation);
        settings_.SetValue(SystemSettei::GAME_SPEED, c.speed);
        battle.phase = 3;
        battle.frameCounter = 50;
        battle.dropCounter = 7;
        battle.waitCounter = 9;
        battle.done = 1;
        battle.startCounter = 4;
        battle.battleViewX = 12.0;
        battle.SetBattle(a, d, list_, &table_, 7, c.staff, false);
        EXPECT_EQ(battle.framesPerStrike, c.frames);
        EXPECT_EQ(battle.startDelay, c.delay);
        EXPECT_EQ(battle.startCounter, 0);
        EXPECT_EQ(battle.battleViewX, 400.0);
        EXPECT_EQ(battle.phase, 0);
        EXPECT_EQ(battle.frameCounter, 0);
        EXPECT_EQ(battle.dropCounter, 0);
        EXPECT_EQ(battle.waitCounter, 0);
        EXPECT_EQ(battle.done, 0);
        EXPECT_EQ(battle.staffUse, c.staff ? 1 : 0);
    }
    EXPECT_EQ(battle.mapId, 7);
    EXPECT_EQ(battle.attacker, a);
    EXPECT_EQ(battle.defender, d);
    EXPECT_EQ(battle.distance, 1);
    EXPECT_EQ(battle.attackerTile, map_->GetMasChikei(kFortX, kFortY, true)); // the fort
    EXPECT_NE(battle.attackerTile, battle.defenderTile);
    EXPECT_EQ(battle.defenderTile, map_->GetMasChikei(kPlainX, kPlainY, true));
}

TEST_F(Battle, DoublingWithAndWithoutACounter)
{
    struct Case {
        const char* what;
        int attackerSpeed, defenderSpeed;
        int defenderItem; // 0 none, 1 sword, 2 staff, 3 bow (range 2 only)
        int doubling;
        bool counter;
    };
    const Case cases[] = {
        {"3 faster: no doubling", 10, 7, 1, 0, true},
        {"4 faster: the attacker doubles", 11, 7, 1, 1, true},
        {"4 slower: the defender doubles", 7, 11, 1, -1, true},
        {"4 slower, the defender holds nothing", 7, 11, 0, -1, false},
        {"4 slower, the defender holds a staff", 7, 11, 2, -1, false},
        {"4 slower, out of the defender's range", 7, 11, 3, -1, false},
    };
    for (const Case& c : cases) {
        Person* a = Unit(0, 1, kFortX, kFortY);
        Person* d = Unit(1, 1, kPlainX, kPlainY);
        a->speed = c.attackerSpeed;
        d->speed = c.defenderSpeed;
        Arm(a, {});
        if (c.defenderItem == 1) Arm(d, {});
        if (c.defenderItem == 2) Arm(d, {.kind = 5, .weight = 0, .name = "ライブ"_sj});
        if (c.defenderItem == 3) Arm(d, {.kind = 3, .minRange = 2, .maxRange = 2, .name = "てつの弓"_sj});
        EXPECT_EQ(Set(a, d), c.counter) << c.what;
        EXPECT_EQ(battle_.counter, c.counter ? 1 : 0) << c.what;
        EXPECT_EQ(battle_.doubling, c.doubling) << c.what;
        EXPECT_EQ(battle_.GetDefenderHitRate() != 0, c.counter) << c.what;
    }
}

TEST_F(Battle, AHeavyWeaponSlowsToZeroAndATransformedUnitCarriesNoWeight)
{
    // Speed 3 with a weapon 12 heavier than the strength: 0, never a wrapped
    // unsigned number that would make the slow unit double.
    Person* slow = Unit(0);
    slow->speed = 3;
    slow->strength = 3;
    Arm(slow, {.weight = 15});
    Person* foe = Unit(1, 1, kFortX, kFortY);
    foe->speed = 3;
    Arm(foe, {});
    Set(slow, foe);
    EXPECT_EQ(battle_.doubling, 0);
    EXPECT_EQ(slow->GetAttackSpeed(true), 0);
    foe->speed = 4;
    Set(slow, foe);
    EXPECT_EQ(battle_.doubling, -1);

    // The same unit transformed: the form's speed, no weight.
    Person* form = Unit(0);
    form->speed = 8;
    form->strength = 0;
    slow->transformLink = form;
    Set(slow, foe);
    EXPECT_EQ(battle_.doubling, 1);
    slow->transformLink = nullptr;
}

TEST_F(Battle, SupportPartnersAreRebuiltForBothFighters)
{
    table_.Level(1, 0) = 2; // partner 1 toward the attacker (character 0)
    table_.Level(2, 0) = 3; // partner 2: four cells away
    table_.Level(3, 0) = 1; // partner 3: the computer's
    table_.Level(0, 1) = 0;
    table_.Level(4, 5) = 1; // partner 4 toward the defender (character 5)
    Person* a = Unit(0, 1, 5, 5);
    a->charaId = 0;
    Person* near = Unit(0, 1, 6, 7);
    near->charaId = 1;
    near->HP = 0; // HP is not checked
    Person* far = Unit(0, 1, 9, 5);
    far->charaId = 2;
    Person* enemy = Unit(1, 1, 4, 5);
    enemy->charaId = 3;
    Person* d = Unit(1, 1, 5, 6);
    d->charaId = 5;
    Person* guard = Unit(1, 1, 5, 8);
    guard->charaId = 4;
    a->supportPartners.push_back(guard); // left from an earlier battle
    a->supportLevels.push_back(3);
    Arm(a, {});
    Arm(d, {});

    Set(a, d);
    EXPECT_EQ(a->supportPartners, std::vector<Person*>{near});
    EXPECT_EQ(a->supportLevels, std::vector<int>{2});
    EXPECT_EQ(d->supportPartners, std::vector<Person*>{guard});
    EXPECT_EQ(d->supportLevels, std::vector<int>{1});
    EXPECT_TRUE(near->supportPartners.empty()); // only the two fighters

    // Level 2 adds 10 hit and 10 avoid.
    const int hit = battle_.GetHit(a, d);
    const int avoid = battle_.GetAvoid(a, d);
    a->SetSupportList(list_, nullptr);
    EXPECT_TRUE(a->supportPartners.empty());
    EXPECT_EQ(battle_.GetHit(a, d), hit - 10);
    EXPECT_EQ(battle_.GetAvoid(a, d), avoid - 10);

    // Character 23 counts every unit of its side as a level-1 partner.
    a->charaId = 23;
    a->SetSupportList(list_, &table_);
    EXPECT_TRUE(a->supportPartners.empty()); // GetState(q, 23): q's bond toward 23
    near->charaId = 23;
    a->charaId = 0;
    a->SetSupportList(list_, &table_);
    EXPECT_EQ(a->supportLevels, std::vector<int>{1});
}

TEST_F(Battle, TheTerrainOfEachUnitsOwnTile)
{
    AttackState battle(map_.get(), &cursorX_, &cursorY_);
    Person* a = Unit(0, 1, kPlainX, kPlainY);
    a->strength = 6;
    Arm(a, {.might = 5, .hit = 70});
    Person* d = Unit(1, 1, kFortX, kFortY);
    d->defence = 3;
    d->speed = 7;
    d->luck = 4;
    Arm(d, {});
    battle.SetBattle(a, d, list_, &table_, 1, false, false);

    // On the fort: avoid 20 and defence 1 more.
    EXPECT_EQ(battle.GetAvoid(d, a), 7 + 2 + 20);
    EXPECT_EQ(battle.GetDamage(a, d), 5 + 6 - 3 - 1);
    EXPECT_EQ(battle.GetAvoid(a, d), 7 + 2);
    // The formulas read the tile where the unit stands now.
    d->mapX = kPlainX + 0.4; // rounds to the plain
    d->mapY = kPlainY + 1;
    EXPECT_EQ(battle.GetAvoid(d, a), 7 + 2);
    d->mapX = kFortX - 0.5; // rounds half away from zero: 4
    d->mapY = kFortY;
    EXPECT_EQ(battle.GetAvoid(d, a), 29);

    // Fliers of classes 15 and 26 take nothing from a fort; class 34 does.
    for (int job : {15, 26, 34}) {
        d->job = job;
        EXPECT_EQ(battle.GetAvoid(d, a), job == 34 ? 29 : 9) << job;
        EXPECT_EQ(battle.GetDamage(a, d), job == 34 ? 7 : 8) << job;
    }
    d->job = 1;

    // A weak attacker against the fort: 0 damage, not a wrapped number.
    a->strength = 0;
    a->equipped->might = 1;
    EXPECT_EQ(battle.GetDamage(a, d), 0);

    // Magic meets resistance plus the bonus (and the fort's defence).
    Person* mage = Unit(0, 4, kPlainX, kPlainY);
    mage->magic = 9;
    Arm(mage, {.kind = 4, .might = 6, .name = "ファイアー"_sj});
    d->resistance = 2;
    d->resistanceBonus = 3;
    EXPECT_EQ(battle.GetDamage(mage, d), 6 + 9 - 1 - 5);
    EXPECT_EQ(battle.GetAttackPower(mage, d), 15);
}

TEST_F(Battle, HitRatesAreKeptBeyond0And100)
{
    AttackState battle(map_.get(), &cursorX_, &cursorY_);
    Person* a = Unit(0, 1, kPlainX, kPlainY);
    Person* d = Unit(1, 1, kFortX, kFortY);
    a->skill = 0;
    a->luck = 0;
    Arm(a, {.hit = 24});
    d->luck = 2;
    Arm(d, {.hit = 118});
    battle.SetBattle(a, d, list_, &table_, 1, false, false);
    d->speed = 8; // avoid 8 + 1 + 20 on the fort
    EXPECT_EQ(battle.GetAttackerHitRate(), -5);
    EXPECT_EQ(battle.GetDefenderHitRate(), 8 + 1 + 118 - 7); // 120
    d->equipped = nullptr;                                   // nothing in hand: no hit rate
    EXPECT_EQ(battle.GetHitRate(d, a), 0);
}

TEST_F(Battle, EffectivenessReadsTheWholeItemListAndTheTrioAttacker)
{
    Person* archer = Unit(0, 0, kPlainX, kPlainY);
    Arm(archer, {.kind = 3, .might = 4, .minRange = 1, .maxRange = 2, .name = "てつの弓"_sj});
    Person* rider = Unit(1, 26, kFortX, kFortY);
    Arm(rider, {.kind = 1, .name = "てつの槍"_sj});
    Set(archer, rider);
    EXPECT_EQ(battle_.GetTokkouRate(archer, rider), 3);
    EXPECT_EQ(battle_.GetAttackPower(archer, rider), 12 + 6);
    // The shield works from anywhere in the item list.
    rider->AddItem(new Item(200, "アイオテの盾"_sj, 0, 6, 0, 0));
    EXPECT_EQ(battle_.GetTokkouRate(archer, rider), 1);
    // A trio attack: the attacker is effective with any item; the defender's counter is not.
    Set(archer, rider, false, true);
    EXPECT_EQ(battle_.GetTokkouRate(archer, rider), 3);
    EXPECT_EQ(battle_.GetTokkouRate(rider, archer), 1);
    Person* bare = Unit(0);
    EXPECT_EQ(battle_.GetTokkouRate(bare, rider), 1); // no item: 1

    // The free functions.
    EXPECT_EQ(GetBukiTriangle(archer->equipped, rider->equipped), 0);
    EXPECT_EQ(GetBukiTriangle(rider->equipped, archer->equipped), 0);
    Person* axe = Unit(1);
    Arm(axe, {.kind = 2, .name = "てつの斧"_sj});
    EXPECT_EQ(GetBukiTriangle(rider->equipped, axe->equipped), -1);
    EXPECT_EQ(GetBukiTriangle(axe->equipped, rider->equipped), 1);
    EXPECT_EQ(GetBukiTriangle(nullptr, axe->equipped), 0);
    EXPECT_TRUE(IsDragonTypeJob(JOB_DRAGON_KNIGHT));
    EXPECT_TRUE(IsDragonTypeJob(JOB_MAMKUTE));
    EXPECT_TRUE(IsDragonTypeJob(JOB_CHIRYU));
    EXPECT_FALSE(IsDragonTypeJob(JOB_PEGASUS_KNIGHT));
}

TEST_F(Battle, CriticalReadsTheFormInEffectAndStaysAtZeroWithAStaff)
{
    Person* a = Unit(0, 13);
    a->skill = 21;
    Arm(a, {.critical = 5});
    Person* d = Unit(1);
    d->luck = 3;
    EXPECT_EQ(GetCriticalRate(a, d), 11 + 5 + 5 - 3);
    Person* form = Unit(0, 20);
    form->skill = 20;
    a->transformLink = form; // statistics and class of the form, the item of the unit
    EXPECT_EQ(GetCriticalRate(a, d), 10 + 5 + 20 - 3);
    a->transformLink = nullptr;
    a->equipped->kind = 5;
    EXPECT_EQ(GetCriticalRate(a, d), 0);
    EXPECT_EQ(GetCriticalRate(nullptr, d), 0);
}

// The experience of a strike: units' own levels and classes, the form's class
// for the staff rule.
TEST_F(Battle, StrikeExperience)
{
    Person* dancer = Unit(0, 24);
    const std::pair<int, int> levels[] = {{1, 17}, {5, 17}, {6, 16}, {27, 9}, {30, 1}};
    for (const auto& [level, expected] : levels) {
        dancer->level = level;
        EXPECT_EQ(AttackField::GetExp(dancer, nullptr, false, true), expected) << level;
    }

    Person* priest = Unit(0, 12); // an upper class
    Arm(priest, {.kind = 5, .name = "ライブ"_sj});
    priest->level = 3;
    EXPECT_EQ(AttackField::GetExp(priest, nullptr, false, true), (17 + 3 - 3) / 2);
    priest->level = 21;
    EXPECT_EQ(AttackField::GetExp(priest, nullptr, false, true), 0); // -1 halved toward zero
    priest->job = 2;
    EXPECT_EQ(AttackField::GetExp(priest, nullptr, false, true), -1);

    Person* fighter = Unit(0, 1);
    fighter->level = 10;
    Person* foe = Unit(1, 1);
    foe->level = 1;
    EXPECT_EQ(AttackField::GetExp(fighter, foe, true, false), 7); // 3 - 30 + 20, at least 7
    foe->level = 12;
    EXPECT_EQ(AttackField::GetExp(fighter, foe, true, false), 36 - 30 + 20);
    foe->job = 2;
    EXPECT_EQ(AttackField::GetExp(fighter, foe, true, false), 36 - 30 + 20 - 10);
    foe->bossValue = 20;
    foe->bonusExp = 5;
    EXPECT_EQ(AttackField::GetExp(fighter, foe, true, false), 36 - 30 + 20 - 10 + 25);
    EXPECT_EQ(AttackField::GetExp(fighter, foe, false, false), (12 - 10 + 31) / 3);
    foe->level = 1;
    EXPECT_EQ(AttackField::GetExp(fighter, foe, false, false), (1 - 3 + 31) / 3); // U capped at F + 2

    // A dragon divides by 5; its form does not matter, its own class does.
    Person* dragon = Unit(0, 30);
    dragon->level = 5;
    Person* form = Unit(0, 1);
    dragon->transformLink = form;
    foe->level = 5;
    EXPECT_EQ(AttackField::GetExp(dragon, foe, false, false), (5 - 7 + 31) / 5); // an upper dragon: U 20 capped at 7
    dragon->transformLink = nullptr;
}

} // namespace
