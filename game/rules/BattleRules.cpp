// The battle arithmetic over plain values: hit, avoid, critical, damage, doubling and strike rolls.
#include "rules/BattleRules.h"

#include <algorithm>
#include <initializer_list>

#include "core/GameFunctions.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "win32/Sjis.h"

namespace battle {

namespace {

bool IsOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool IsHorse(int job) { return IsHorseJob(static_cast<E_Job>(job)); }

bool IsFlier(int job) { return IsFlierJob(static_cast<E_Job>(job)); }

int SupportBonus(const Combatant& unit)
{
    // Levels 2, 1 and 0 give 5 * 2 + 10 * (1 + 0) = 20; Hit and Avoid both add this.
    return 5 * unit.supportLevel1 + 10 * (unit.supportLevel2 + unit.supportLevel3);
}

// The hit term of the weapon triangle, only when the foe holds an item.
int TriangleHit(const Combatant& unit, const Combatant& foe)
{
    if (!foe.hasItem) return 0;
    switch (Triangle(unit.itemKind, foe.itemKind)) {
    // The favoured side's weapon level sets the size: the unit's own when it has the advantage,
    // the foe's when it does not. Below 3 it is 5, from 3 up 10.
    case 1: return unit.LevelIn(unit.itemKind) < 3 ? 5 : 10;
    case -1: return foe.LevelIn(foe.itemKind) < 3 ? -5 : -10;
    default: return 0;
    }
}

int WeaponLevelHit(int kind, int level)
{
    switch (kind) {
    case BUKI_ONO: return level == 3 ? 5 : level == 4 ? 10 : level == 5 ? 15 : 0;
    case BUKI_YARI:
    case BUKI_YUMI:
    case BUKI_MAHOU: return level == 4 || level == 5 ? 5 : 0;
    default: return 0; // sword, staff
    }
}

int WeaponLevelMight(int kind, int level)
{
    switch (kind) {
    case BUKI_KEN:
    case BUKI_TUE: return level == 3 ? 1 : level == 4 ? 2 : level == 5 ? 3 : 0;
    case BUKI_YARI:
    case BUKI_YUMI:
    case BUKI_MAHOU: return level == 3 || level == 4 ? 1 : level == 5 ? 2 : 0;
    default: return 0; // axe
    }
}

int TriangleMight(const Combatant& unit, const Combatant& foe)
{
    if (!foe.hasItem) return 0;
    const int triangle = Triangle(unit.itemKind, foe.itemKind);
    // Only level 5 on the favoured side counts, and for a single point.
    if (triangle == 1 && unit.LevelIn(unit.itemKind) == 5) return 1;
    if (triangle == -1 && foe.LevelIn(foe.itemKind) == 5) return -1;
    return 0;
}

// One row of the effectiveness table: the item test and the foe test.
bool EffectiveRow(int row, const Combatant& unit, const Combatant& foe, bool trioAttacker)
{
    const std::string_view name = unit.itemName;
    const int job = foe.job;
    switch (row) {
    case 1: return name == "レイピア"_sj && IsOneOf(job, {3, 5, 16, 18, 21});
    // The foe's shield cancels this row and row 9; the other rows do not look at it.
    case 2: return unit.itemKind == BUKI_YUMI && unit.itemRequiredLevel < 6 && IsFlier(job) && !foe.holdsAioteShield;
    case 3: return name == "ナイトキラー"_sj && IsHorse(job);
    case 4: return name == "ソードキラー"_sj && IsOneOf(job, {1, 10, 14, 22});
    // Job 31 is exempt here even if IsDragonType accepts it; row 13 has no such exemption.
    case 5: return (name == "ドラゴンランス"_sj || name == "ドラゴンソード"_sj) && IsDragonType(job) && job != 31;
    case 6: return name == "ハンマー"_sj && IsOneOf(job, {5, 18});
    case 7: return name == "アーマーキラー"_sj && IsOneOf(job, {5, 18});
    case 8: return name == "ウイングスピア"_sj && (IsOneOf(job, {5, 18}) || IsHorse(job));
    case 9: return name == "クインクレイン"_sj && IsFlier(job) && !foe.holdsAioteShield;
    case 10: return name == "サンダーボルト"_sj && job == 27;
    case 11: return name == "ポールアクス"_sj && IsHorse(job);
    case 12: return name == ITEM_LUMBRA && (foe.chara == 199 || foe.chara == 127);
    case 13: return name == ITEM_PERSONAL_SWORD && (IsDragonType(job) || foe.chara == 2);
    // Neither item nor foe is looked at, but Effectiveness has already turned away a unit without
    // an item.
    case 14: return trioAttacker;
    default: return false;
    }
}

// Must equal the highest case in EffectiveRow, or the rows past it are not tried.
constexpr int kEffectiveRows = 14;

// A roll: a draw of the random source modulo 100.
int Roll() { return GetGameRand() % 100; }

} // namespace

// Sword beats axe, axe beats spear and spear beats sword; swapping the arguments flips the sign,
// and other kinds give 0.
int Triangle(int kind, int foeKind)
{
    if (kind == BUKI_KEN) return foeKind == BUKI_ONO ? 1 : foeKind == BUKI_YARI ? -1 : 0;
    if (kind == BUKI_YARI) return foeKind == BUKI_KEN ? 1 : foeKind == BUKI_ONO ? -1 : 0;
    if (kind == BUKI_ONO) return foeKind == BUKI_YARI ? 1 : foeKind == BUKI_KEN ? -1 : 0;
    return 0;
}

bool IsDragonType(int job)
{
    return IsDragonJob(static_cast<E_Job>(job)) || job == JOB_DRAGON_KNIGHT || job == JOB_MAMKUTE;
}

int Hit(const Combatant& unit, const Combatant& foe)
{
    // A staff still gets a value here; HitRate is what turns staves away.
    if (!unit.hasItem) return 0;
    return unit.skill + unit.luck / 2 + unit.itemHit + (unit.job == JOB_SNIPER ? 5 : 0) + SupportBonus(unit) +
           TriangleHit(unit, foe) + WeaponLevelHit(unit.itemKind, unit.LevelIn(unit.itemKind));
}

int Avoid(const Combatant& unit)
{
    // A negative speed counts as 0, so it cannot eat into the other terms.
    return std::max(0, unit.speed) + unit.luck / 2 + (unit.job == JOB_SWORD_MASTER ? 10 : 0) + unit.terrainAvoid +
           SupportBonus(unit);
}

int Critical(const Combatant& unit, const Combatant& foe)
{
    if (!unit.hasItem || unit.HoldsStaff()) return 0;
    // The two halves meet without a jump: skill 20 gives 10 and 21 gives 11. From there each point
    // counts in full, so 30 gives 20.
    const int skillTerm = unit.skill <= 20 ? unit.skill / 2 : unit.skill - 10;
    const int classTerm = unit.job == JOB_SNIPER ? 5 : unit.job == JOB_BERSERKER ? 20 : 0;
    const int rate =
        skillTerm + unit.itemCritical + 5 * unit.supportLevel3 + classTerm - foe.luck - 5 * foe.supportLevel3;
    return std::max(0, rate);
}

int Effectiveness(const Combatant& unit, const Combatant& foe, bool trioAttacker)
{
    if (!unit.hasItem) return 1;
    // Every row is tried: a row whose item matches but whose foe does not
    // leaves the later rows their chance.
    for (int row = 1; row <= kEffectiveRows; ++row) {
        if (EffectiveRow(row, unit, foe, trioAttacker)) return 3;
    }
    return 1;
}

int AttackPower(const Combatant& unit, const Combatant& foe, int effectiveness)
{
    // Effectiveness multiplies the item's might alone: might 8 at 3 gives 24, and the bonuses and
    // strength or magic are then added once.
    return unit.itemMight * effectiveness + WeaponLevelMight(unit.itemKind, unit.LevelIn(unit.itemKind)) +
           TriangleMight(unit, foe) + (unit.itemKind == BUKI_MAHOU ? unit.magic : unit.strength);
}

int Damage(const Combatant& unit, const Combatant& foe, int effectiveness)
{
    if (!unit.hasItem || unit.HoldsStaff()) return 0;
    const int guard = unit.itemKind == BUKI_MAHOU ? foe.magicDefence : foe.defence;
    // Terrain defence lowers magic damage too; the floor keeps a strong guard from giving a
    // negative amount.
    return std::max(0, AttackPower(unit, foe, effectiveness) - foe.terrainDefence - guard);
}

int HitRate(const Combatant& unit, const Combatant& foe)
{
    if (!unit.hasItem || unit.HoldsStaff()) return 0;
    return Hit(unit, foe) - Avoid(foe);
}

int Doubling(int attackerSpeed, int defenderSpeed)
{
    // Widened so that extreme speeds cannot overflow the subtraction. Speeds 12 and 8 give 1,
    // while 8 and 11 give 0.
    const long long d = static_cast<long long>(attackerSpeed) - defenderSpeed;
    return d >= 4 ? 1 : d <= -4 ? -1 : 0;
}

bool CanCounter(bool hasItem, int itemKind, int minRange, int maxRange, int distance)
{
    return hasItem && itemKind != BUKI_TUE && minRange <= distance && distance <= maxRange;
}

StrikeOutcome RollStrike(const StrikeInput& input)
{
    StrikeOutcome out;
    // Immunity only zeroes the damage; the rolls below are still drawn.
    out.damage = input.immune ? 0 : input.damage;
    // At a hit rate of 75, a roll of 74 hits and 75 misses; a rate of 100 or more cannot miss.
    out.missed = Roll() >= input.hitRate;
    // Drawn after the hit roll, even on a miss, so the order of draws must stay. Luck 10 gives a
    // limit of 16, so a roll of 15 backfires and 16 does not.
    if (input.devilAxe) out.backfire = Roll() < 21 - input.strikerLuck / 2;
    // An effective strike skips the critical roll and keeps its damage as passed in, since Damage
    // takes the effectiveness itself. A miss draws no critical roll either.
    if (input.effectiveness == 3) {
        out.multiplier = 3;
    } else if (input.effectiveness == 1 && !out.missed && Roll() < input.criticalRate) {
        out.multiplier = 3;
        // Tripled after the defence was taken off: 12 becomes 36.
        out.damage *= 3;
    } else {
        out.multiplier = input.effectiveness == 0 ? 0 : 1;
    }
    return out;
}

int StaffExperience(int formJob, int level, int tueEx, bool formUpper)
{
    // Level 3 gives 17, level 6 gives 16 and level 29 gives 9; from 30 on it is 1.
    if (formJob == JOB_ODORIKO) return level >= 30 ? 1 : 17 - (level - 3) / 3;
    if (formJob == JOB_COMMAND) return 10;
    // A tueEx of 20 at level 10 gives 13, or 6 with formUpper set.
    const int amount = tueEx + 3 - level;
    return formUpper ? amount / 2 : amount;
}

int KillExperience(int foeBoss, int foeBonus, int foePower, int unitPower, int foeJob)
{
    const int amount = foeBoss + foeBonus + foePower - unitPower + 20 - (foeJob == JOB_SOURYO ? 10 : 0);
    // Terms of 0 + 0 + 10 - 30 + 20 come to 0 and are raised to 7.
    return std::max(7, amount);
}

int HitExperience(int foeLevel, bool foeUpper, int unitLevel, bool unitUpper, bool unitDragon)
{
    const int f = foeLevel + (foeUpper ? 15 : 0);
    int u = unitLevel + (unitUpper ? 15 : 0);
    // The cap stops the reward from shrinking further for a unit far above its foe: level 20
    // against 5 counts as 7, so the amount is 29, giving 9, or 5 with unitDragon set.
    if (u > f + 2) u = f + 2;
    const int amount = f - u + 31;
    const int divisor = unitDragon ? 5 : 3;
    // Rounded down (the amount is at least 29, so truncation is the floor).
    return std::max(1, amount / divisor);
}

} // namespace battle
