// The arithmetic of a battle between two units, over plain values: hit, avoid,
// critical, effectiveness, attack, damage, hit rates, doubling, the counter,
// the rolls of a strike and the experience of a strike.
//
// Nothing here reads a unit, an item list, the terrain, a script or a lock:
// AttackState gathers a Combatant for each unit and asks these functions.
// Every sum is signed, so "not below 0" holds for values that come from the
// units' unsigned statistics.
#pragma once

#include <string_view>

#include "rules/Enums.h"

namespace battle {

// What the formulas read of one side of a battle.
struct Combatant {
    // The equipped item (always the unit's own, never its form's).
    bool hasItem = false;
    int itemKind = 0; // E_BukiType: 0 sword, 1 lance, 2 axe, 3 bow, 4 magic, 5 staff
    int itemMight = 0;
    int itemHit = 0;
    int itemCritical = 0;
    int itemRequiredLevel = 0;
    std::string_view itemName; // display name, CP932
    // The form in effect.
    int job = 0;
    int strength = 0;
    int magic = 0;
    int skill = 0;
    int speed = 0; // without the weight term, not below 0
    int luck = 0;
    int defence = 0;
    int magicDefence = 0; // resistance plus the temporary bonus
    int bukiLevels[6] = {};
    // The unit itself.
    int chara = 0;
    bool holdsAioteShield = false; // "アイオテの盾" anywhere in its items
    // Support partners nearby by level (the unit's support list).
    int supportLevel1 = 0;
    int supportLevel2 = 0;
    int supportLevel3 = 0;
    // Terrain of the unit's own tile, for the unit.
    int terrainAvoid = 0;
    int terrainDefence = 0;

    // The unit's weapon level in a kind; 0 outside the six kinds.
    int LevelIn(int kind) const { return kind >= 0 && kind < 6 ? bukiLevels[kind] : 0; }
    bool HoldsStaff() const { return hasItem && itemKind == BUKI_TUE; }
};

// +1 when a weapon of `kind` has the advantage over `foeKind` (sword over axe,
// lance over sword, axe over lance), -1 for the reverse, 0 otherwise.
int Triangle(int kind, int foeKind);

bool IsDragonType(int job); // dragon classes, 15 and 35

int Hit(const Combatant& unit, const Combatant& foe);
int Avoid(const Combatant& unit);
int Critical(const Combatant& unit, const Combatant& foe);
// 3 when the unit's item is effective against the foe, else 1. trioAttacker:
// the battle is a trio attack and the unit is its attacker.
int Effectiveness(const Combatant& unit, const Combatant& foe, bool trioAttacker);
// For a unit holding a weapon that is not a staff.
int AttackPower(const Combatant& unit, const Combatant& foe, int effectiveness);
int Damage(const Combatant& unit, const Combatant& foe, int effectiveness);
// Hit minus the foe's avoid; not clamped.
int HitRate(const Combatant& unit, const Combatant& foe);

// 1 the attacker strikes twice, -1 the defender, 0 neither.
int Doubling(int attackerSpeed, int defenderSpeed);
// The defender strikes back: it holds a weapon that is not a staff and whose
// range covers the distance.
bool CanCounter(bool hasItem, int itemKind, int minRange, int maxRange, int distance);

// The rolls of one strike, drawn from the game's random source in this order:
// immunity (no draw), the miss draw, the backfire draw (devil axe only), the
// critical draw (a hit at effectiveness 1 only).
struct StrikeInput {
    int damage = 0;
    int hitRate = 0;
    int criticalRate = 0;
    int effectiveness = 1; // 0 for a staff strike
    bool immune = false;   // the target cannot be hurt by the striker's item
    bool devilAxe = false; // the striker holds the devil axe
    int strikerLuck = 0;   // of the striker's form
};
struct StrikeOutcome {
    int damage = 0;
    bool missed = false;
    bool backfire = false;
    int multiplier = 1; // 3 critical or effective, 1 otherwise, 0 for a staff strike
};
StrikeOutcome RollStrike(const StrikeInput& input);

// Experience of a strike for the striker.
// A staff use (or dance): formJob and formUpper are the striker's form's, level
// its own; tueEx the staff's experience value. May be 0 or negative.
int StaffExperience(int formJob, int level, int tueEx, bool formUpper);
// A kill, from the two units' powers (Person::GetExpPower); at least 7.
int KillExperience(int foeBoss, int foeBonus, int foePower, int unitPower, int foeJob);
// A hit, from the units' own levels and classes; at least 1.
int HitExperience(int foeLevel, bool foeUpper, int unitLevel, bool unitUpper, bool unitDragon);

} // namespace battle
