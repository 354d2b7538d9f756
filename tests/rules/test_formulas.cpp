// The battle arithmetic over plain values: one table per formula, term by
// term, with the edges that matter (signed sums, the weapon-level steps, the
// effectiveness rows that do not stop the search).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameFunctions.h"
#include "rules/BattleRules.h"
#include "rules/Item.h"
#include "win32/Sjis.h"

using battle::Combatant;

namespace {

// A swordsman with a plain sword, nothing else.
Combatant Sword()
{
    // Everything not set here keeps Combatant's defaults, so a test sees only the terms it sets
    // itself. The first case of the hit table shows it: this unit's hit is 0.
    Combatant c;
    c.hasItem = true;
    c.itemKind = 0;
    c.itemName = "てつの剣"_sj;
    c.job = 1;
    return c;
}

// The kinds used throughout: 0 sword, 1 lance, 2 axe, 3 bow, 4 magic, 5 staff. The unit stays
// class 1 with an item in hand. Without a name argument the name is empty, which clears the
// sword's name.
Combatant WithItem(int kind, std::string_view name = {}, int requiredLevel = 0)
{
    Combatant c = Sword();
    c.itemKind = kind;
    c.itemName = name;
    c.itemRequiredLevel = requiredLevel;
    return c;
}

Combatant Unarmed()
{
    // The item flag is left at its default, and the formulas treat this unit as holding nothing.
    Combatant c;
    c.job = 1;
    return c;
}

TEST(BattleFormulas, TheTriangleAndTheClassSets)
{
    // The triangle runs in a circle: 0 beats 2, 2 beats 1, 1 beats 0. Equal kinds, and pairs with
    // any of the other kinds listed, give 0.
    const struct {
        int kind, foe, expected;
    } pairs[] = {{0, 2, 1}, {0, 1, -1}, {1, 0, 1}, {1, 2, -1}, {2, 1, 1}, {2, 0, -1},
                 {0, 0, 0}, {3, 0, 0},  {0, 3, 0}, {4, 2, 0},  {5, 1, 0}, {2, 6, 0}};
    for (const auto& p : pairs) EXPECT_EQ(battle::Triangle(p.kind, p.foe), p.expected) << p.kind << " " << p.foe;

    // The loop starts below the first class and ends above 35, so both ends of the set are checked
    // as well as the gap between 15 and 30.
    for (int job = -1; job <= 36; ++job) {
        const bool dragonType = job == 15 || job == 35 || (job >= 30 && job <= 34);
        EXPECT_EQ(battle::IsDragonType(job), dragonType) << job;
    }
}

TEST(BattleFormulas, DoublingAndTheCounter)
{
    // A lead of 4 speed points is needed: 14 against 10 doubles, 13 against 10 does not. The
    // result is -1 when the defender is the one who strikes twice.
    const struct {
        int attacker, defender, expected;
    } speeds[] = {{13, 10, 0}, {14, 10, 1}, {10, 13, 0}, {10, 14, -1}, {0, 30, -1}, {30, 0, 1}, {5, 5, 0}};
    for (const auto& s : speeds) {
        EXPECT_EQ(battle::Doubling(s.attacker, s.defender), s.expected) << s.attacker << " vs " << s.defender;
    }

    // Both ends of the range count, so a 1 to 2 weapon answers at 2 but not at 3. In the last row
    // distance 0 lies within the range 0 to 0, so only the missing item refuses the counter.
    const struct {
        bool hasItem;
        int kind, minRange, maxRange, distance;
        bool expected;
    } counters[] = {
        {true, 0, 1, 1, 1, true},   {true, 3, 2, 2, 1, false}, {true, 3, 2, 2, 2, true},
        {true, 4, 1, 2, 2, true},   {true, 4, 1, 2, 3, false}, {true, 5, 1, 1, 1, false}, // a staff never
        {false, 0, 0, 0, 0, false},                                                       // nothing held
    };
    for (const auto& c : counters) {
        EXPECT_EQ(battle::CanCounter(c.hasItem, c.kind, c.minRange, c.maxRange, c.distance), c.expected)
            << c.kind << " at " << c.distance;
    }
}

TEST(BattleFormulas, HitTermByTerm)
{
    const Combatant foeLance = WithItem(1);
    const Combatant foeNothing = Unarmed();
    struct Case {
        const char* what;
        Combatant unit;
        Combatant foe;
        int expected;
    };
    std::vector<Case> cases;
    // Starts each case from a new plain sword unit and applies the change to it at once, so no
    // case sees the settings of another. The finished units are stored as copies.
    auto add = [&](const char* what, auto change, Combatant foe, int expected) {
        Combatant unit = Sword();
        change(unit);
        cases.push_back({what, unit, foe, expected});
    };
    const Combatant foeAxe = WithItem(2);
    add(
        "nothing but the item", [](Combatant&) {}, foeNothing, 0);
    // 7 + 9 / 2 = 7 + 4 = 11 in whole numbers.
    add(
        "skill and half the luck, rounded down", [](Combatant& u) { u.skill = 7, u.luck = 9; }, foeNothing, 11);
    add(
        "the item's hit", [](Combatant& u) { u.itemHit = 80; }, foeNothing, 80);
    add(
        "class 13", [](Combatant& u) { u.job = 13; }, foeNothing, 5);
    add(
        "class 14 is no sniper", [](Combatant& u) { u.job = 14; }, foeNothing, 0);
    // Only the sum of the three supports is checked here: one of each level adds 25 together.
    add(
        "supports 1, 2, 3", [](Combatant& u) { u.supportLevel1 = 1, u.supportLevel2 = 1, u.supportLevel3 = 1; },
        foeNothing, 25);
    add(
        "advantage below level 3", [](Combatant& u) { u.bukiLevels[0] = 2; }, foeAxe, 5);
    add(
        "advantage at level 3", [](Combatant& u) { u.bukiLevels[0] = 3; }, foeAxe, 10);
    // The unit has level 3 and would get 10 against an axe. With nothing in the foe's hand there
    // is neither a triangle nor a bonus for the sword level itself.
    add(
        "no triangle against an empty hand", [](Combatant& u) { u.bukiLevels[0] = 3; }, foeNothing, 0);
    Combatant foeLanceC = foeLance;
    // Ranks are indexed by weapon kind, so this is the foe's rank with the lance it holds.
    foeLanceC.bukiLevels[1] = 3;
    add(
        "disadvantage, the foe below level 3", [](Combatant&) {}, foeLance, -5);
    // The size of the penalty follows the foe's rank and not the unit's: the same sword unit loses
    // 5 to a low lance and 10 to one at level 3.
    add(
        "disadvantage, the foe at level 3", [](Combatant&) {}, foeLanceC, -10);
    // Against an empty hand the sword's rank gives no hit at any level tried here. Its use shows
    // in the attack table further down, where level 5 adds 3 damage.
    add(
        "sword at level 5 adds nothing", [](Combatant& u) { u.bukiLevels[0] = 5; }, foeNothing, 0);
    // Weapon ranks without a triangle. The axe gains 5 points of hit per level from 3 on, which
    // makes 5, 10 and 15. Lance and magic gain a flat 5 from level 4.
    for (int level : {2, 3, 4, 5}) {
        add(
            "axe levels", [level](Combatant& u) { u.itemKind = 2, u.bukiLevels[2] = level; }, foeNothing,
            level == 3   ? 5
            : level == 4 ? 10
            : level == 5 ? 15
                         : 0);
        add(
            "lance levels", [level](Combatant& u) { u.itemKind = 1, u.bukiLevels[1] = level; }, foeNothing,
            level >= 4 ? 5 : 0);
        add(
            "magic levels", [level](Combatant& u) { u.itemKind = 4, u.bukiLevels[4] = level; }, foeNothing,
            level >= 4 ? 5 : 0);
    }
    for (const Case& c : cases) EXPECT_EQ(battle::Hit(c.unit, c.foe), c.expected) << c.what;
    // An empty hand has no hit at all, and no triangle penalty pushes it below 0.
    EXPECT_EQ(battle::Hit(Unarmed(), foeLance), 0);
}

TEST(BattleFormulas, AvoidAndHitRateAreNotClamped)
{
    Combatant unit = Unarmed();
    unit.speed = 9;
    unit.luck = 5;
    unit.terrainAvoid = 20;
    // Speed, half the luck rounded down and the terrain: 9 + 5 / 2 + 20 = 31.
    EXPECT_EQ(battle::Avoid(unit), 9 + 2 + 20);
    unit.job = 14;
    unit.supportLevel1 = 2;
    unit.supportLevel3 = 1;
    // Three more terms of 10 each: class 14, two supports of level 1 and one of level 3.
    EXPECT_EQ(battle::Avoid(unit), 9 + 2 + 20 + 10 + 10 + 10);

    Combatant striker = Sword();
    striker.itemHit = 40;
    Combatant target = Unarmed();
    target.speed = 45;
    // The hit of 40 minus the avoid of 45. The rate is handed on as -5, and the strike roll copes
    // with it: RollStrike below misses at -5 and hits at 120 whatever is drawn.
    EXPECT_EQ(battle::HitRate(striker, target), -5);
    target.speed = 0;
    striker.itemHit = 120;
    EXPECT_EQ(battle::HitRate(striker, target), 120);
    // A staff and an empty hand give 0 before any avoid is taken off, so they don't follow the
    // subtraction above.
    EXPECT_EQ(battle::HitRate(WithItem(5), target), 0); // a staff
    EXPECT_EQ(battle::HitRate(Unarmed(), target), 0);
}

TEST(BattleFormulas, CriticalTermByTerm)
{
    // Half the skill is rounded down, as 7 gives 3, yet 21 gives 11: one extra point appears above
    // 20. Each level-3 support counts 5, for the unit or against it. In the luck case 10 / 2 + 5 -
    // 3 = 7. In the last case 1 - 30 - 5 is below 0 and ends at 0.
    const struct {
        const char* what;
        int skill, itemCritical, job, support3, foeLuck, foeSupport3, expected;
    } cases[] = {
        {"skill 20 gives 10", 20, 0, 1, 0, 0, 0, 10},
        {"skill 21 gives 11", 21, 0, 1, 0, 0, 0, 11},
        {"skill 7 gives 3", 7, 0, 1, 0, 0, 0, 3},
        {"item critical", 0, 30, 1, 0, 0, 0, 30},
        {"class 13", 0, 0, 13, 0, 0, 0, 5},
        {"class 20", 0, 0, 20, 0, 0, 0, 20},
        {"level-3 supports on both sides", 10, 0, 1, 2, 0, 1, 5 + 10 - 5},
        {"the foe's luck", 10, 5, 1, 0, 3, 0, 7},
        {"never below 0", 2, 0, 1, 0, 30, 1, 0},
    };
    for (const auto& c : cases) {
        Combatant unit = Sword();
        unit.skill = c.skill;
        unit.itemCritical = c.itemCritical;
        unit.job = c.job;
        unit.supportLevel3 = c.support3;
        // Set in every case, together with the foe's level-2 supports below. If the formula
        // counted either of them, nearly every row would fail.
        unit.supportLevel1 = 3; // only level 3 counts
        Combatant foe = Unarmed();
        foe.luck = c.foeLuck;
        foe.supportLevel3 = c.foeSupport3;
        foe.supportLevel2 = 4;
        EXPECT_EQ(battle::Critical(unit, foe), c.expected) << c.what;
    }
    Combatant staff = WithItem(5);
    // Half of this skill would give at least 15, so the 0 shows that the staff is ruled out before
    // the sum.
    staff.skill = 30;
    EXPECT_EQ(battle::Critical(staff, Unarmed()), 0);
    Combatant empty = Unarmed();
    empty.skill = 30;
    EXPECT_EQ(battle::Critical(empty, Unarmed()), 0);
}

// The default character 100 is none of the numbers the effectiveness rows look for (2, 127 and
// 199), so a plain foe is judged by its class alone.
Combatant Foe(int job, int chara = 100, bool shield = false)
{
    Combatant c = Unarmed();
    c.job = job;
    c.chara = chara;
    c.holdsAioteShield = shield;
    return c;
}

TEST(BattleFormulas, EveryEffectivenessRow)
{
    const std::string bowName = "てつの弓"_sj;
    // The number in front of each text is the row of the rule being tried, with cases that match
    // and neighbours that don't. The shield cancels rows 2 and 9 but not row 13. A bow with
    // required level 6 does not count for row 2. Row 14 depends on the trio flag passed by the
    // caller and still needs an item.
    const struct {
        const char* what;
        Combatant unit;
        Combatant foe;
        bool trio;
        int expected;
    } cases[] = {
        {"1 rapier, knight", WithItem(0, "レイピア"_sj), Foe(16), false, 3},
        {"1 rapier, swordsman", WithItem(0, "レイピア"_sj), Foe(1), false, 1},
        {"2 bow, flier", WithItem(3, bowName), Foe(26), false, 3},
        {"2 bow, class 15", WithItem(3, bowName), Foe(15), false, 3},
        {"2 bow, class 34", WithItem(3, bowName), Foe(34), false, 3},
        {"2 bow, flier with the shield", WithItem(3, bowName), Foe(26, 100, true), false, 1},
        {"2 shooter's bow", WithItem(3, bowName, 6), Foe(26), false, 1},
        {"2 bow, walker", WithItem(3, bowName), Foe(0), false, 1},
        {"3 knight killer, horse", WithItem(1, "ナイトキラー"_sj), Foe(21), false, 3},
        {"3 knight killer, armour", WithItem(1, "ナイトキラー"_sj), Foe(5), false, 1},
        {"4 sword killer", WithItem(2, "ソードキラー"_sj), Foe(22), false, 3},
        {"5 dragon lance, class 30", WithItem(1, "ドラゴンランス"_sj), Foe(30), false, 3},
        {"5 dragon sword, class 35", WithItem(0, "ドラゴンソード"_sj), Foe(35), false, 3},
        {"5 dragon lance, class 31", WithItem(1, "ドラゴンランス"_sj), Foe(31), false, 1},
        {"6 hammer", WithItem(2, "ハンマー"_sj), Foe(18), false, 3},
        {"7 armour killer", WithItem(1, "アーマーキラー"_sj), Foe(5), false, 3},
        {"8 wing spear, armour", WithItem(1, "ウイングスピア"_sj), Foe(5), false, 3},
        {"8 wing spear, horse", WithItem(1, "ウイングスピア"_sj), Foe(3), false, 3},
        {"8 wing spear, flier", WithItem(1, "ウイングスピア"_sj), Foe(26), false, 1},
        {"9 quin crane, flier", WithItem(4, "クインクレイン"_sj), Foe(34), false, 3},
        {"9 quin crane, shield", WithItem(4, "クインクレイン"_sj), Foe(34, 100, true), false, 1},
        {"10 thunderbolt", WithItem(4, "サンダーボルト"_sj), Foe(27), false, 3},
        {"11 pole axe", WithItem(2, "ポールアクス"_sj), Foe(16), false, 3},
        {"12 lumbra, 199", WithItem(4, ITEM_LUMBRA), Foe(1, 199), false, 3},
        {"12 lumbra, 127", WithItem(4, ITEM_LUMBRA), Foe(30, 127), false, 3},
        {"12 lumbra, others", WithItem(4, ITEM_LUMBRA), Foe(30, 126), false, 1},
        {"13 personal sword, chara 2", WithItem(0, ITEM_PERSONAL_SWORD), Foe(2, 2), false, 3},
        {"13 personal sword, class 31", WithItem(0, ITEM_PERSONAL_SWORD), Foe(31), false, 3},
        {"13 personal sword, the shield does not help", WithItem(0, ITEM_PERSONAL_SWORD), Foe(15, 100, true), false, 3},
        {"14 trio attacker, any item", WithItem(5, "ライブ"_sj), Foe(0), true, 3},
        {"14 goes on after a bow refused by the shield", WithItem(3, bowName), Foe(26, 100, true), true, 3},
        {"14 not without an item", Unarmed(), Foe(0), true, 1},
        {"a name is compared whole", WithItem(0, "レイピアX"_sj), Foe(16), false, 1},
    };
    // The result is the factor for the weapon's might, 3 or 1. It does not add up: a unit that
    // meets two rows still gets 3.
    for (const auto& c : cases) EXPECT_EQ(battle::Effectiveness(c.unit, c.foe, c.trio), c.expected) << c.what;
}

TEST(BattleFormulas, AttackAndDamage)
{
    // Base values: 5 + 7 = 12 with strength, 5 + 11 = 16 with magic. Effectiveness triples the
    // might alone, so 15 + 7 = 22 and not 36. The triangle counts only when the side that has the
    // advantage is at level 5: 12 + 3 + 1 = 16 for the unit, 12 - 1 = 11 when it is the foe.
    const struct {
        const char* what;
        int kind, level, foeKind, foeLevel, effectiveness, expected;
    } attacks[] = {
        // might 5, strength 7, magic 11
        {"sword level 2", 0, 2, -1, 0, 1, 12},
        {"sword level 3", 0, 3, -1, 0, 1, 13},
        {"sword level 5", 0, 5, -1, 0, 1, 15},
        {"axe level 5", 2, 5, -1, 0, 1, 12},
        {"lance level 4", 1, 4, -1, 0, 1, 13},
        {"bow level 5", 3, 5, -1, 0, 1, 14},
        {"magic level 3 reads magic", 4, 3, -1, 0, 1, 17},
        {"effective triples the might", 0, 0, -1, 0, 3, 22},
        {"advantage at level 5", 0, 5, 2, 0, 1, 16},
        {"advantage at level 4", 0, 4, 2, 0, 1, 14},
        {"disadvantage, foe at 5", 0, 0, 1, 5, 1, 11},
        {"disadvantage, foe at 4", 0, 0, 1, 4, 1, 12},
    };
    for (const auto& a : attacks) {
        Combatant unit = WithItem(a.kind);
        unit.itemMight = 5;
        unit.strength = 7;
        unit.magic = 11;
        unit.bukiLevels[a.kind] = a.level;
        Combatant foe = a.foeKind < 0 ? Unarmed() : WithItem(a.foeKind);
        // A foe kind of -1 means an empty hand and must not be used as an index.
        if (a.foeKind >= 0) foe.bukiLevels[a.foeKind] = a.foeLevel;
        EXPECT_EQ(battle::AttackPower(unit, foe, a.effectiveness), a.expected) << a.what;
    }

    Combatant mage = WithItem(4);
    mage.itemMight = 5;
    mage.magic = 10;
    Combatant foe = Unarmed();
    foe.defence = 30;
    foe.magicDefence = 6; // resistance plus the bonus
    foe.terrainDefence = 2;
    // Magic goes against magicDefence, so the defence of 30 plays no part: 5 + 10 - 2 - 6 = 7. The
    // terrain's defence is taken off for both kinds of attack.
    EXPECT_EQ(battle::Damage(mage, foe, 1), 15 - 2 - 6);
    Combatant fighter = WithItem(2);
    fighter.itemMight = 8;
    fighter.strength = 10;
    EXPECT_EQ(battle::Damage(fighter, foe, 1), 0); // 18 against 32: never below 0
    foe.defence = 3;
    // Only the might of 8 is tripled: 24 + 10 - 2 - 3 = 29.
    EXPECT_EQ(battle::Damage(fighter, foe, 3), 24 + 10 - 2 - 3);
    EXPECT_EQ(battle::Damage(WithItem(5), foe, 1), 0);
    EXPECT_EQ(battle::Damage(Unarmed(), foe, 1), 0);
}

TEST(BattleFormulas, Experience)
{
    // A class-24 dancer: 17 - (level - 3) / 3 toward zero, 1 from level 30.
    const std::pair<int, int> dancer[] = {{1, 17}, {2, 17}, {5, 17}, {6, 16}, {8, 16},
                                          {9, 15}, {27, 9}, {29, 9}, {30, 1}, {35, 1}};
    // At level 1, (1 - 3) / 3 is 0 because C++ cuts toward zero, so the result is 17 where
    // rounding down would give 18. At 29 it is 17 - 26 / 3 = 17 - 8 = 9, and from 30 on a flat 1.
    for (const auto& [level, expected] : dancer) {
        EXPECT_EQ(battle::StaffExperience(24, level, 50, true), expected) << level;
    }
    EXPECT_EQ(battle::StaffExperience(29, 12, 50, false), 10);
    // These rows fit the third number minus the second plus 3: 17 - 5 + 3 = 15 and 17 - 25 + 3 =
    // -5. The result is not held at 0, so a caller may have to deal with a loss. The rows with
    // class 12 are halved after that.
    EXPECT_EQ(battle::StaffExperience(2, 5, 17, false), 15);
    EXPECT_EQ(battle::StaffExperience(12, 5, 17, true), 7);   // 15 halved
    EXPECT_EQ(battle::StaffExperience(2, 25, 17, false), -5); // may be negative
    EXPECT_EQ(battle::StaffExperience(12, 21, 17, true), 0);  // -1 halved toward zero
    EXPECT_EQ(battle::StaffExperience(12, 23, 17, true), -1); // -3 halved toward zero

    // 30 - 15 + 20 = 35. The first two numbers are added on top, so 20 and 5 make it 60 in the
    // next line. Against class 2 it is 10 less.
    EXPECT_EQ(battle::KillExperience(0, 0, 30, 15, 1), 35);
    EXPECT_EQ(battle::KillExperience(20, 5, 30, 15, 1), 60);
    EXPECT_EQ(battle::KillExperience(0, 0, 30, 15, 2), 25); // against class 2
    EXPECT_EQ(battle::KillExperience(0, 0, 3, 90, 1), 7);   // at least 7
    // 3 - 13 + 20 - 10 = 0, which is then raised to 7. The lower limit comes after the deduction
    // for class 2.
    EXPECT_EQ(battle::KillExperience(0, 0, 3, 13, 2), 7);

    // (F - U + 31) / 3, U at most F + 2; dragons divide by 5.
    EXPECT_EQ(battle::HitExperience(5, false, 5, false, false), 10);
    // The order of the arguments is F and its flag, U and its flag, then the dragon flag. Here (10
    // - 1 + 31) / 3 = 40 / 3 = 13.
    EXPECT_EQ(battle::HitExperience(10, false, 1, false, false), 13);
    EXPECT_EQ(battle::HitExperience(1, false, 20, false, false), 9); // U capped at 3
    EXPECT_EQ(battle::HitExperience(1, false, 5, true, false), 9);   // 20 capped at 3
    // The flag adds 15 to the level before it: 5 becomes 20, and 20 - 5 + 31 = 46. For U the same
    // is added before the cap at F + 2.
    EXPECT_EQ(battle::HitExperience(5, true, 5, false, false), 15);  // F 20, U 5: 46 / 3
    EXPECT_EQ(battle::HitExperience(5, false, 5, false, true), 6);   // 31 / 5
    EXPECT_EQ(battle::HitExperience(1, false, 30, true, true), 5);   // 29 / 5
}

} // namespace

namespace {

// The rolls with a fixed sequence: which draws each case takes (the next
// number after them is still there) and what it makes of them.
TEST(StrikeRolls, DrawsInTheirOrderAndOnlyWhenTheRuleAsks)
{
    using battle::StrikeInput;
    // The input holds damage, hit rate, critical rate, effectiveness factor, immunity, the devil
    // axe flag and luck. The hit is drawn first, then the devil axe, then the critical. A draw
    // must be below its rate: with 80, a 79 hits and an 80 misses. For luck 9 the axe's bound is
    // 21 - 4 = 17. A miss leaves the damage as it was, so the caller has to look at the missed
    // flag.
    const struct {
        const char* what;
        StrikeInput input;
        std::vector<int> draws;
        int damage;
        bool missed, backfire;
        int multiplier;
    } cases[] = {
        {"plain hit, no critical", {10, 80, 5, 1, false, false, 0}, {79, 5}, 10, false, false, 1},
        {"plain miss: no critical draw", {10, 80, 5, 1, false, false, 0}, {80}, 10, true, false, 1},
        {"critical triples", {10, 80, 5, 1, false, false, 0}, {0, 104}, 30, false, false, 3},
        {"draws are taken modulo 100", {10, 80, 5, 1, false, false, 0}, {179, 204}, 30, false, false, 3},
        {"hit rate 0 always misses", {10, 0, 100, 1, false, false, 0}, {0}, 10, true, false, 1},
        {"hit rate -5 always misses", {10, -5, 100, 1, false, false, 0}, {0}, 10, true, false, 1},
        {"hit rate 100 never misses", {10, 100, 0, 1, false, false, 0}, {99, 0}, 10, false, false, 1},
        {"hit rate 120 never misses", {10, 120, 0, 1, false, false, 0}, {99, 0}, 10, false, false, 1},
        {"effective: no critical draw", {24, 90, 100, 3, false, false, 0}, {10}, 24, false, false, 3},
        {"effective miss keeps 3", {24, 90, 100, 3, false, false, 0}, {95}, 24, true, false, 3},
        {"immune: damage 0, the rolls go on", {10, 90, 50, 1, true, false, 0}, {10, 20}, 0, false, false, 3},
        {"devil axe backfires below 21 - luck / 2", {10, 90, 0, 1, false, true, 9}, {10, 16, 99}, 10, false, true, 1},
        {"devil axe at the bound", {10, 90, 0, 1, false, true, 9}, {10, 17, 99}, 10, false, false, 1},
        {"devil axe draws on a miss too", {10, 50, 0, 1, false, true, 0}, {60, 0}, 10, true, true, 1},
        {"luck 42 never backfires", {10, 90, 0, 1, false, true, 42}, {10, 0, 99}, 10, false, false, 1},
        {"luck 41 backfires on a 0", {10, 90, 0, 1, false, true, 41}, {10, 0, 99}, 10, false, true, 1},
        {"a staff strike: one draw, a miss", {0, 0, 0, 0, false, false, 0}, {0}, 0, true, false, 0},
    };
    for (const auto& c : cases) {
        std::vector<int> draws = c.draws;
        // A marker behind the listed draws. If the strike takes too few, the next read finds one
        // of them instead; if it takes too many, the marker is already gone.
        draws.push_back(-777);
        FeedGameRand(draws);
        const battle::StrikeOutcome out = battle::RollStrike(c.input);
        EXPECT_EQ(GetGameRand(), -777) << c.what; // exactly the draws listed were taken
        // An effective hit keeps its 24, since that damage already includes the factor. Only a
        // critical multiplies here, and on an immune target it reports 3 while the damage stays 0.
        EXPECT_EQ(out.damage, c.damage) << c.what;
        EXPECT_EQ(out.missed, c.missed) << c.what;
        EXPECT_EQ(out.backfire, c.backfire) << c.what;
        EXPECT_EQ(out.multiplier, c.multiplier) << c.what;
    }
}

} // namespace
