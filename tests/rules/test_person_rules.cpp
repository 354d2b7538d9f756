// A unit's rules on plain units: which item it may equip, the form in effect
// and its accessors, weapon-level thresholds, distances, the per-frame fade,
// equipment for a distance and the operations on lists of units.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "app/MainLoop.h"
#include "battle/LevelUp.h"
#include "core/Sound.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace {

// The caller owns the unit. Fields other than character and class keep the defaults of Person, so
// a test has to set HP, side or weapon levels itself where they matter.
std::unique_ptr<Person> Unit(int chara, int job)
{
    auto p = std::make_unique<Person>();
    p->charaId = chara;
    p->job = job;
    return p;
}

// An item with a range, for the equipment and distance rules.
Item* Ranged(int code, const char* name, int kind, int required, int minRange, int maxRange)
{
    // The required rank is passed through, so an item can lie beyond a unit's weapon level, as the
    // silver lance in EquipForADistance does.
    auto* item = new Item(code, name, 100, kind, required, 10);
    item->minRange = minRange;
    item->maxRange = maxRange;
    return item;
}

} // namespace

// CanEquip looks at the item before the general rank rule. Some items belong to a character or
// class and ignore rank, some need both the right user and the rank, and a few let one character
// use them below rank. What no special rule settles is decided by comparing the weapon level with
// the required rank.
TEST(PersonEquip, EveryRuleInItsOrder)
{
    struct Case {
        // Names the row in a failure message, since all rows share one expectation.
        const char* what;
        const char* name;
        // Weapon levels run up to 5, rank A, so a required rank of 6 or 7 cannot be met by rank
        // and only a special rule lets such an item through.
        int kind, required, code;
        int chara, job;
        int level; // the weapon level of the item's kind
        bool can;
    };
    // Most special items appear with a rightful user whose rank is too low or just enough, and
    // with somebody else at level 5 who is still refused. That shows which rule answered: the twin
    // sword needs 5 and its owner has 0, yet may equip it, while class 1 has 5 against the
    // rapier's 1 and may not. The royal sword needs both, so character 38 passes with 4 against 4
    // and character 0 fails with 3.
    const Case cases[] = {
        {"rapier: class 1 at rank A", "レイピア"_sj, 0, 1, 10, 5, 1, 5, false},
        {"rapier: lord at rank", "レイピア"_sj, 0, 1, 10, 5, 23, 1, true},
        {"rapier: dancer below rank falls through to the rank rule", "レイピア"_sj, 0, 2, 10, 5, 24, 1, false},
        {"twin sword 2: its owner without rank", ITEM_TWIN_SWORD_2, 0, 5, 56, 12, 1, 0, true},
        {"personal spear: owner", ITEM_PERSONAL_SPEAR, 1, 1, 57, 30, 3, 0, true},
        {"personal pillar: anyone else at rank A", ITEM_PERSONAL_PILLAR, 1, 1, 58, 31, 3, 5, false},
        {"personal blade: owner", ITEM_PERSONAL_BLADE, 0, 1, 59, 55, 1, 0, true},
        {"personal bow: owner", ITEM_PERSONAL_BOW, 3, 1, 60, 21, 0, 0, true},
        {"personal knives: owner", ITEM_PERSONAL_KNIVES, 0, 1, 61, 32, 1, 0, true},
        {"personal axe: owner", ITEM_PERSONAL_AXE, 2, 1, 62, 31, 7, 0, true},
        {"royal sword: 38 at rank", ITEM_PERSONAL_SWORD, 0, 4, 63, 38, 23, 4, true},
        {"royal sword: 0 below rank", ITEM_PERSONAL_SWORD, 0, 4, 63, 0, 23, 3, false},
        {"royal sword: anyone else at rank A", ITEM_PERSONAL_SWORD, 0, 4, 63, 5, 1, 5, false},
        {"thunderbolt: class 27", "サンダーボルト"_sj, 3, 6, 30, 5, 27, 0, true},
        {"thunderbolt: character 123 of another class", "サンダーボルト"_sj, 3, 6, 30, 123, 0, 0, true},
        {"thunderbolt: a sniper", "サンダーボルト"_sj, 3, 6, 30, 5, 13, 5, false},
        {"personal lance: 47 only", ITEM_PERSONAL_LANCE, 1, 1, 64, 47, 3, 0, true},
        {"personal lance: anyone else", ITEM_PERSONAL_LANCE, 1, 1, 64, 46, 3, 5, false},
        {"shooter's bow: class 27 without bow rank", "クインクレイン"_sj, 3, 6, 84, 5, 27, 0, true},
        {"shooter's bow: archer at rank A", "クインクレイン"_sj, 3, 6, 84, 5, 0, 5, false},
        {"breath: a dragon class", "火のブレス"_sj, 4, 7, 97, 5, 32, 0, true},
        {"breath: generic dragon 125 of another class", "闇のブレス"_sj, 4, 7, 96, 125, 1, 0, true},
        {"breath: character 2", "氷のブレス"_sj, 4, 7, 98, 2, 26, 0, true},
        {"breath: a mage at rank A", "魔のブレス"_sj, 4, 7, 99, 5, 4, 5, false},
        {"stone 103: character 35", "火竜石"_sj, 4, 7, 103, 35, 35, 0, true},
        {"stone 104: character 2", ITEM_SOLVANE_STONE, 4, 7, 104, 2, 35, 5, false},
        {"aum: character 20 at rank", "オーム"_sj, 5, 5, 52, 20, 12, 5, true},
        {"aum: character 1 below rank", "オーム"_sj, 5, 5, 52, 1, 2, 4, false},
        {"aum: anyone else at rank A", "オーム"_sj, 5, 5, 52, 5, 12, 5, false},
        {"not a weapon", "きずぐすり"_sj, 6, 0, 105, 5, 1, 5, false},
        {"rank reached", "てつの剣"_sj, 0, 1, 1, 5, 1, 1, true},
        {"rank missing", "ぎんの剣"_sj, 0, 4, 3, 5, 1, 3, false},
        {"wing spear below rank: 28", "ウイングスピア"_sj, 1, 3, 18, 28, 26, 1, true},
        {"wing spear below rank: 30", "ウイングスピア"_sj, 1, 3, 18, 30, 26, 1, false},
        {"lumbra finale below rank: 17", ITEM_LUMBRA_FINAL, 4, 5, 27, 17, 4, 0, true},
        {"worm below rank: 9", "ウォーム"_sj, 4, 3, 23, 9, 4, 1, true},
        {"worm below rank: 8", "ウォーム"_sj, 4, 3, 23, 8, 4, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto unit = Unit(c.chara, c.job);
        // Only kinds 0 to 5 have a weapon level. The row of kind 6 must not write one, as the
        // index would lie past the six kinds.
        if (c.kind >= 0 && c.kind <= 5) unit->weaponLevels[c.kind] = c.level;
        Item item(c.code, c.name, 100, c.kind, c.required, 10);
        EXPECT_EQ(unit->CanEquip(&item), c.can);
    }
}

// The same unit and the same rapier give three answers as only the linked form changes, so
// CanEquip must read the link on each call and keep no earlier result.
TEST(PersonEquip, ClassAndWeaponLevelsComeFromTheFormInEffect)
{
    auto unit = Unit(5, 1);
    unit->weaponLevels[BUKI_KEN] = 5;
    Item rapier(10, "レイピア"_sj, 100, 0, 1, 10);
    // Level 5 is more than the rapier asks for; class 1 is what refuses it.
    EXPECT_FALSE(unit->CanEquip(&rapier));
    Person lord;
    lord.job = 23;
    lord.weaponLevels[BUKI_KEN] = 1;
    unit->transformLink = &lord;
    EXPECT_TRUE(unit->CanEquip(&rapier));
    lord.weaponLevels[BUKI_KEN] = 0;
    EXPECT_FALSE(unit->CanEquip(&rapier)) << "the form's rank, not the unit's own";
}

// FormInEffect follows transformLink until it is null or leads to a unit already passed on the
// way. The stop matters because the accessors go through it: without it a loop of links would hang
// each of them.
TEST(PersonForm, ChainsAreFollowedToTheirEndAndLoopsStop)
{
    Person a, b, c;
    // Each unit gets its own maximum HP and class, so the value an accessor returns tells which
    // unit it read.
    a.maxHP = 10, b.maxHP = 20, c.maxHP = 30;
    a.job = 1, b.job = 2, c.job = 31;
    a.transformLink = &b;
    b.transformLink = &c;
    EXPECT_EQ(a.FormInEffect(), &c);
    EXPECT_EQ(a.GetMaxHP(), 30u);
    EXPECT_EQ(a.GetJob(), 31);

    // a -> b -> a: each stops at the last unit before the one it started from.
    b.transformLink = &a;
    EXPECT_EQ(a.FormInEffect(), &b);
    EXPECT_EQ(b.FormInEffect(), &a);
    EXPECT_EQ(a.GetMaxHP(), 20u);
    // a -> b -> c -> b: c leads back into the chain.
    b.transformLink = &c;
    // This loop does not contain a, so comparing with the starting unit alone would never end the
    // walk. From a it passes b and c, finds b again and stays at c.
    c.transformLink = &b;
    EXPECT_EQ(a.FormInEffect(), &c);
    // A unit linked to itself is its own form.
    c.transformLink = &c;
    EXPECT_EQ(c.FormInEffect(), &c);
}

// Each accessor reads the unit at the end of the link. The values that can go below zero come back
// signed although the resistance itself is compared as unsigned elsewhere in the rules' stats.
TEST(PersonForm, AccessorsReadTheFormAndKeepTheirOwnValuesSigned)
{
    Person unit, form;
    // The unit has 1 to 6 and the form 11 to 16 in the same fields, so an accessor that reads the
    // wrong unit or the wrong field returns a number that gives it away.
    unit.strength = 1, unit.skill = 2, unit.luck = 3, unit.defence = 4, unit.speed = 5, unit.resistance = 6;
    form.strength = 11, form.skill = 12, form.luck = 13, form.defence = 14, form.speed = 15, form.resistance = 16;
    form.resistanceBonus = 7;
    form.weaponLevels[BUKI_YARI] = 4;
    form.battleWidth = 120, form.battleHeight = 100, form.attackMotion = 3, form.battleAnimA = 4, form.battleAnimB = 6;
    unit.weaponLevels[BUKI_YARI] = 1;
    unit.transformLink = &form;
    EXPECT_EQ(unit.GetStr(), 11u);
    EXPECT_EQ(unit.GetSkill(), 12u);
    EXPECT_EQ(unit.GetLuck(), 13u);
    EXPECT_EQ(unit.GetDefence(), 14u);
    // Resistance plus its bonus, both from the form: 16 + 7 = 23.
    EXPECT_EQ(unit.GetMagicDefence(), 23);
    // The argument picks the source: false reads the form in effect, true the unit's own levels.
    EXPECT_EQ(unit.GetBukiLevels(false)[BUKI_YARI], 4);
    EXPECT_EQ(unit.GetBukiLevels(true)[BUKI_YARI], 1);
    EXPECT_EQ(unit.GetBattleImgWidth(), 120);
    EXPECT_EQ(unit.GetBattleImgHeight(), 100);
    EXPECT_EQ(unit.GetAttackMotion(), 3);
    EXPECT_EQ(unit.GetBattleAnimA(), 4);
    EXPECT_EQ(unit.GetBattleAnimB(), 6);

    // 2 - 5 = -3. The sum has to be taken as signed, since an unsigned one would turn a small
    // penalty into a huge defence.
    form.resistance = 2;
    form.resistanceBonus = -5;
    EXPECT_EQ(unit.GetMagicDefence(), -3) << "a negative bonus below the resistance";
}

// The result is speed less the part of the weapon's weight that exceeds strength, with 0 as the
// floor. For speed 10, strength 5 and weight 8 that is 10 - (8 - 5) = 7.
TEST(PersonForm, AttackSpeedLosesTheExcessWeightNeverBelowZero)
{
    struct Case {
        unsigned speed, strength;
        int weight;
        // withWeight is the argument of GetAttackSpeed; transformed puts the stats and the weapon
        // on a linked form.
        bool withWeight, transformed;
        int expected;
    };
    const Case cases[] = {
        {10, 5, 8, true, false, 7},  // 3 over
        {10, 9, 8, true, false, 10}, // light enough
        {3, 2, 20, true, false, 0},  // 18 over: 0, not a wrapped unsigned
        {3, 2, 20, false, false, 3}, // without the weight term
        {3, 2, 20, true, true, 3},   // a transformed unit never counts weight
    };
    for (const Case& c : cases) {
        Person unit, form;
        // The unit whose stats count. In the transformed case the form gets speed, strength and
        // weapon and the asking unit keeps its defaults, so the expected 3 shows that the form's
        // speed was read and its weight of 20 ignored.
        Person& reader = c.transformed ? form : unit;
        reader.speed = c.speed;
        reader.strength = c.strength;
        Item* item = new Item(1, "w", 0, 0, 1, 1);
        item->weight = c.weight;
        reader.AddItem(item);
        reader.equipped = item;
        if (c.transformed) unit.transformLink = &form;
        EXPECT_EQ(unit.GetAttackSpeed(c.withWeight), c.expected)
            << c.speed << " " << c.strength << " " << c.weight << " " << c.withWeight << " " << c.transformed;
    }
}

// The counter must be at least 30, 45, 60 and 60 to leave levels 1 to 4. Each pair of rows stands
// on both sides of a threshold, and levels 0, 5 and 6 do not rise whatever the counter says.
TEST(PersonRules, WeaponLevelThresholds)
{
    const struct {
        int level, exp;
        bool up;
    } cases[] = {{0, 500, false}, {1, 29, false}, {1, 30, true}, {2, 44, false},  {2, 45, true},
                 {3, 59, false},  {3, 60, true},  {4, 60, true}, {5, 100, false}, {6, 100, false}};
    for (const auto& c : cases) EXPECT_EQ(IsBukiLevelUp(c.level, c.exp), c.up) << c.level << " " << c.exp;
}

// The factor depends on the class and an upper class adds a fixed amount: 10 x 3 + 45 = 75 for
// class 11, and 10 x 5 + 75 = 125 for class 30.
TEST(PersonRules, ExperiencePowerFromTheUnitsOwnClass)
{
    const struct {
        int job, level, power;
    } cases[] = {
        {4, 10, 30},   // level x 3
        {11, 10, 75},  // an upper class: + 45
        {32, 10, 50},  // a dragon: level x 5
        {30, 10, 125}, // an upper dragon: + 75
    };
    for (const auto& c : cases) {
        Person unit;
        unit.job = c.job;
        unit.level = c.level;
        EXPECT_EQ(unit.GetExpPower(), c.power) << c.job;
    }
    // GetExpPower does not follow the link as GetJob does. Class 30 with the unit's level 10 would
    // give 125 and not the 30 expected here.
    Person unit, dragon;
    unit.job = 4;
    unit.level = 10;
    dragon.job = 30;
    unit.transformLink = &dragon;
    EXPECT_EQ(unit.GetExpPower(), 30) << "the form does not count";
}

// Goes through classes 0 to 35, so a class whose cap changes by accident is caught even if it is
// not one of the seven with 30.
TEST(PersonRules, LevelCapByClass)
{
    for (int job = 0; job < 36; ++job) {
        const bool thirty = job == 20 || job == 23 || job == 24 || job == 25 || job == 27 || job == 29 || job == 35;
        EXPECT_EQ(GetMaxLevel(static_cast<E_Job>(job)), thirty ? 30 : 20) << job;
    }
}

TEST(PersonRules, DistanceRoundsEachPositionHalfAwayFromZero)
{
    const struct {
        double ax, ay, bx, by;
        int d;
    } cases[] = {
        {2.5, 3.0, 4.0, 3.0, 1},  // 2.5 rounds to 3
        {-2.5, 0.0, 0.0, 0.0, 3}, // -2.5 rounds to -3
        {1.49, 1.0, 1.0, 3.5, 3}, // 1 and 4
        {0.0, 0.0, 0.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        Person a, b;
        a.mapX = c.ax, a.mapY = c.ay, b.mapX = c.bx, b.mapY = c.by;
        EXPECT_EQ(GetKyoriOfPerson(&a, &b), c.d) << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
    }
    // SetFromPosition rounds the same way, so -0.5 becomes -1 and not 0. It also sets value back
    // to 0 but leaves kind alone, which is why both start with other numbers.
    Zahyou z;
    z.kind = 7;
    z.value = 9;
    z.SetFromPosition(-0.5, 2.5);
    EXPECT_EQ(z.x, -1);
    EXPECT_EQ(z.y, 3);
    EXPECT_EQ(z.value, 0);
    EXPECT_EQ(z.kind, 7);
}

// A target needs HP above 0 for either sort of staff. A healing staff also needs HP below the
// maximum, and that maximum is taken from the form in effect.
TEST(PersonRules, StaffTargets)
{
    Person unit, form;
    unit.HP = 10;
    unit.maxHP = 10;
    form.maxHP = 20;
    EXPECT_FALSE(CanUseTueOn(&unit, "ライブ"_sj)) << "full HP";
    EXPECT_TRUE(CanUseTueOn(&unit, "ワープ"_sj)) << "not a healing staff";
    // The unit's 10 of 10 becomes 10 of 20, which makes it a target for healing without any loss
    // of HP.
    unit.transformLink = &form;
    EXPECT_TRUE(CanUseTueOn(&unit, "リカバー"_sj)) << "below the form's maximum";
    unit.HP = 0;
    EXPECT_FALSE(CanUseTueOn(&unit, "ワープ"_sj)) << "defeated";
}

// Move brings shownHP one point nearer to HP on certain values of gLoopCount: multiples of 3 when
// it falls, multiples of 6 when it rises.
TEST(PersonMove, ShownHitPointsFollowTheHitPoints)
{
    // gLoopCount is shared by the whole program, so the test puts the old value back at its end.
    const int saved = gLoopCount;
    Person unit;
    unit.shownHP = 40;
    unit.HP = 10;
    int loops = 0;
    // From 40 to 10 are 30 points at 3 loops each, so counts 1 to 90 are used. The limit of 1000
    // ends the test if shownHP never gets there.
    for (gLoopCount = 1; unit.shownHP > 10 && loops < 1000; ++gLoopCount, ++loops) unit.Move();
    EXPECT_EQ(unit.shownHP, 10u);
    EXPECT_EQ(loops, 90) << "a point every third loop";
    unit.HP = 12;
    // The count goes on from 91. The two points come at 96 and 102, the sixth and the twelfth
    // call.
    for (loops = 0; unit.shownHP < 12 && loops < 1000; ++gLoopCount, ++loops) unit.Move();
    EXPECT_EQ(loops, 12) << "a point every sixth loop";
    gLoopCount = saved;
}

// The sound belongs to the step of shownHP and not to the call of Move: count 1 moves nothing and
// stays silent, count 3 takes a point and starts it.
TEST(PersonMove, EveryShownPointPlaysTheCountSound)
{
    gametest::FreshTrail trail;
    gametest::GameOptions options;
    // Has to be set before the world is built from these options.
    options.sounds = true;
    gametest::GameWorld world(options);
    ASSERT_TRUE(world.Ready());
    Sound* count = gSounds->At(70016);
    // Both checks end the test at once, because the lines below use the pointer and mean nothing
    // without a loaded sound.
    ASSERT_NE(count, nullptr);
    ASSERT_GT(count->Handle(), 0);
    const int saved = gLoopCount;
    Person unit;
    unit.shownHP = 40;
    unit.HP = 10;
    gLoopCount = 1; // no step on this loop
    unit.Move();
    EXPECT_FALSE(count->IsPlaying());
    gLoopCount = 3;
    unit.Move();
    EXPECT_EQ(unit.shownHP, 39u);
    EXPECT_TRUE(count->IsPlaying()) << "the mixer's clock stands still: a started effect plays on";
    gLoopCount = saved;
}

// A new unit has HP and shownHP 0, so the first Move already starts the fade. The counter after n
// calls is 1 + 4n, which gives 257 after 64 calls; call 65 sets gone and adds nothing, well within
// the 70 allowed.
TEST(PersonMove, DefeatedUnitsFadeOutThenAreGone)
{
    Person unit;
    std::vector<int> counters;
    for (int i = 0; i < 70; ++i) {
        unit.Move();
        // Recorded before the check of gone, so the last entry belongs to the call that set it.
        counters.push_back(unit.fadeOut);
        if (unit.gone) break;
    }
    // Shown HP 0: 1 on the first step, then + 4 each step.
    ASSERT_GE(counters.size(), 3u);
    EXPECT_EQ(counters[0], 5) << "1, then + 4 in the same step";
    EXPECT_EQ(counters[1], 9);
    EXPECT_EQ(unit.gone, 1);
    EXPECT_EQ(counters.back(), 257) << "gone once the counter reached 257; the counter does not move then";
    EXPECT_EQ(counters[counters.size() - 2], 257);
    // From 257 it takes 186 steps of 4 to reach 1001. The calls left after that change nothing,
    // which keeps the counter from growing without end.
    for (int i = 0; i < 300; ++i) unit.Move();
    EXPECT_EQ(unit.fadeOut, 1001) << "grows by 4 until it passes 999";
}

// EquipItemForKyori leaves a fitting weapon in hand. Otherwise it takes the last item in the list
// that the unit can use and that reaches the distance, changes nothing if none does, and empties
// the hand for distance 0.
TEST(PersonItems, EquipForADistance)
{
    Person unit;
    unit.weaponLevels[BUKI_YUMI] = 1;
    unit.weaponLevels[BUKI_YARI] = 2;
    unit.weaponLevels[BUKI_KEN] = 1;
    unit.weaponLevels[BUKI_TUE] = 1;
    Item* bow = Ranged(4, "てつの弓"_sj, 3, 1, 2, 2);
    Item* javelin = Ranged(14, "手槍"_sj, 1, 2, 1, 2);
    Item* sword = Ranged(1, "てつの剣"_sj, 0, 1, 1, 1);
    Item* staff = Ranged(15, "ライブ"_sj, 5, 1, 1, 1);
    Item* silver = Ranged(9, "ぎんの槍"_sj, 1, 4, 1, 2); // not usable at rank D
    for (Item* item : {bow, javelin, sword, staff, silver}) unit.AddItem(item);

    unit.equipped = sword;
    // The sword reaches only 1. Bow, javelin and silver lance reach 2, but the lance needs rank 4
    // against the unit's 2, so the javelin is the last one left.
    unit.EquipItemForKyori(2, false);
    EXPECT_EQ(unit.equipped, javelin) << "the last usable weapon that reaches 2";
    unit.EquipItemForKyori(1, false);
    EXPECT_EQ(unit.equipped, javelin) << "it covers 1 too: it stays";
    // With true the staff is taken although the javelin in hand covers 1 too.
    unit.EquipItemForKyori(1, true);
    EXPECT_EQ(unit.equipped, staff);
    unit.EquipItemForKyori(3, false);
    EXPECT_EQ(unit.equipped, staff) << "nothing reaches 3: unchanged";
    unit.EquipItemForKyori(0, false);
    EXPECT_EQ(unit.equipped, nullptr);

    EXPECT_EQ(unit.GetItemFromName("手槍"_sj), javelin);
    EXPECT_EQ(unit.GetItemFromName("てつの斧"_sj), nullptr);
    EXPECT_TRUE(unit.HasItem("ライブ"_sj));
    // Goes by list order and the unit's ranks, and finds the bow even though nothing is equipped
    // now.
    EXPECT_EQ(unit.GetFirstEquipItem(), bow);
}

// RemoveItem takes itemLock itself. The test needs a second thread because a critical section lets
// the thread that owns it enter again, so a removal on this thread would not wait.
TEST(PersonItems, RemovingTheEquippedItemWaitsForTheItemLock)
{
    Person unit;
    Item* sword = new Item(1, "a", 0, 0, 1, 1);
    unit.AddItem(sword);
    unit.equipped = sword;

    // A range worker holds the item lock: the list and the equipped item
    // change together, after it lets go.
    EnterCriticalSection(&unit.itemLock);
    std::atomic<bool> done{false};
    std::thread remover([&] {
        unit.RemoveItem(sword);
        done = true;
    });
    // Gives the other thread time to reach the lock. If it starts late the checks below still
    // hold, so a slow machine cannot make them fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    EXPECT_EQ(unit.equipped, sword) << "cleared while a worker held the lock";
    LeaveCriticalSection(&unit.itemLock);
    // Joined before the unit is read again, because the lock is no longer held here.
    remover.join();
    EXPECT_EQ(unit.equipped, nullptr);
    EXPECT_TRUE(unit.items.empty());
    // RemoveItem only takes the item out of the list; whoever removes it has to delete it.
    delete sword;
}

// Covers three helpers that work on lists of plain pointers and own none of the units. The smart
// pointers of the test keep the units alive.
TEST(PersonLists, CollectAddAndRemove)
{
    auto player = Unit(3, 1), fallen = Unit(4, 1), enemy = Unit(105, 10), enemy2 = Unit(105, 10), boss = Unit(45, 18);
    fallen->HP = 0;
    player->HP = enemy->HP = enemy2->HP = boss->HP = 5;
    enemy->side = enemy2->side = boss->side = 1;
    std::vector<Person*> all{player.get(), enemy.get(), fallen.get(), enemy2.get(), boss.get()};

    // Starts with a unit of the other side, which must still be there afterwards: the helper
    // appends and does not clear.
    std::vector<Person*> out{boss.get()};
    CollectPersonBySide(all, 0, false, out);
    EXPECT_EQ(out, (std::vector<Person*>{boss.get(), player.get(), fallen.get()})) << "appended in list order";
    out.clear();
    // With true, units with HP 0 are left out, so the fallen one is missing.
    CollectPersonBySide(all, 0, true, out);
    EXPECT_EQ(out, std::vector<Person*>{player.get()});

    std::vector<Person*> list;
    for (Person* p : {enemy.get(), enemy2.get(), player.get(), boss.get()}) AddPersonUnique(list, p);
    AddPersonUnique(list, player.get());
    // A second object with the same character and side as the boss. It is refused, so the
    // comparison goes by character and not by address.
    auto boss2 = Unit(45, 18);
    boss2->side = 1;
    AddPersonUnique(list, boss2.get());
    EXPECT_EQ(list, (std::vector<Person*>{enemy.get(), enemy2.get(), player.get(), boss.get()}))
        << "generic enemies always, anyone else once per character";

    // The player is now in the list twice. Only the first entry goes, and the one at the end
    // stays.
    list.push_back(player.get());
    RemovePerson(list, player.get());
    EXPECT_EQ(list, (std::vector<Person*>{enemy.get(), enemy2.get(), boss.get(), player.get()}));
    // Removing a unit that is not in the list leaves it as it was.
    RemovePerson(list, fallen.get());
    EXPECT_EQ(list.size(), 4u);
}

// ResetArmy puts the player's units from the map first, then those of the army that were not on
// the map, and clears what the chapter left in them. Computer-side units are deleted.
TEST(PersonLists, ResetArmyRebuildsTheArmyForTheNextChapter)
{
    // Units the army owns; the test deletes what ResetArmy leaves.
    auto make = [](int chara, int side, unsigned hp) {
        Person* p = new Person();
        p->charaId = chara;
        p->side = static_cast<unsigned char>(side);
        p->HP = hp;
        p->maxHP = 30;
        p->shownHP = hp;
        return p;
    };
    Person* lord = make(0, 0, 12);
    Person* archer = make(5, 0, 0);   // fell in this chapter
    Person* waiting = make(7, 0, 20); // stayed in the army, not on the map
    Person* enemy = make(105, 1, 9);
    Person* twin = make(7, 0, 20); // another unit of character 7
    // Each field gets a value other than the one expected after the reset, so a field that
    // ResetArmy forgets shows up below.
    lord->acted = 1;
    lord->undoAllowed = 0;
    lord->inLineup = 1;
    lord->transformLink = waiting;
    lord->copiedCharaId = 7;
    lord->transformTurns = 2;
    lord->rangesValid = 1;
    lord->computing = 1;
    lord->warpCells.push_back(Zahyou{});
    // The enemy is deleted by the reset, so a target left in place would point to freed memory.
    lord->target = enemy;
    lord->fadeOut = 3;
    lord->deathChapter = 4;
    // The lord is marked gone but has 12 HP, while the archer has 0. HP decides who counts as
    // fallen, so the lord is restored in full and the archer keeps its marks.
    lord->gone = 1;
    archer->deathChapter = 3;
    archer->fadeOut = 300;
    archer->gone = 1;

    std::vector<Person*> map{enemy, lord, archer};
    // The enemy stands twice here and once on the map, so the reset has to notice repeats or it
    // would delete the unit again.
    std::vector<Person*> army{lord, enemy, waiting, archer, enemy, twin};
    ResetArmy(map, army);
    // The computer-side unit (listed twice) is deleted once; a second unit of
    // a character already in the army is left out.
    EXPECT_EQ(army, (std::vector<Person*>{lord, archer, waiting}));
    EXPECT_EQ(lord->acted, 0);
    EXPECT_EQ(lord->undoAllowed, 1);
    EXPECT_EQ(lord->inLineup, 0);
    EXPECT_EQ(lord->transformLink, nullptr);
    EXPECT_EQ(lord->copiedCharaId, 201);
    EXPECT_EQ(lord->transformTurns, 0);
    EXPECT_EQ(lord->rangesValid, 0);
    EXPECT_EQ(lord->computing, 0);
    EXPECT_TRUE(lord->warpCells.empty());
    EXPECT_EQ(lord->target, nullptr);
    EXPECT_EQ(lord->HP, 30u);
    EXPECT_EQ(lord->shownHP, 30u);
    EXPECT_EQ(lord->fadeOut, 0);
    EXPECT_EQ(lord->deathChapter, -1);
    EXPECT_EQ(lord->gone, 0);
    // A fallen unit stays fallen.
    EXPECT_EQ(archer->HP, 0u);
    EXPECT_EQ(archer->deathChapter, 3);
    EXPECT_EQ(archer->gone, 1);
    // The enemy must not be deleted here again. The twin was left out of the army without being
    // deleted, so it needs its own delete.
    for (Person* p : army) delete p;
    delete twin;
}
