// One battle between two units: an attacker and a defender on the battle map,
// or two fighters in the arena. SetBattle sets it up (support partners, the
// terrain tiles, the counter and doubling); the formulas may then be asked any
// number of times for the forecast or the computer's weighing. The course of
// the battle (its strikes, phases and drawing) runs in MakeAttackList, Move
// and Draw.
//
// The arithmetic is in rules/BattleRules.h; this class gathers its plain
// values from the units, their items and the terrain model.
#pragma once

#include <vector>

#include "rules/BattleRules.h"
#include "rules/Enums.h"
#include "rules/Zahyou.h"

class AttackField;
class Item;
class LevelUp;
class MapState;
class MessageWaku;
class Person;
class ShienkaiwaTable;

class AttackState {
public:
    // terrain: the map's terrain model (may be null: no terrain effects);
    // cursorX, cursorY: the map cursor's position, handed to the strikes.
    AttackState(MapState* terrain, double* cursorX, double* cursorY);
    virtual ~AttackState();
    AttackState(const AttackState&) = delete;
    AttackState& operator=(const AttackState&) = delete;

    // The first call of every battle; true when the defender can counter.
    bool SetBattle(Person* attacker, Person* defender, const std::vector<Person*>& units, ShienkaiwaTable* table,
                   int mapId, bool staffUse, bool trioAttack);

    int GetHit(const Person* unit, const Person* foe) const;
    // Avoid on the unit's own cell; the foe plays no part.
    int GetAvoid(const Person* unit, const Person* foe) const;
    // For a unit holding a weapon that is not a staff.
    int GetAttackPower(const Person* unit, const Person* foe) const;
    int GetDamage(const Person* unit, const Person* foe) const;
    // 3 when the unit's item is effective against the foe, else 1.
    int GetTokkouRate(const Person* unit, const Person* foe) const;
    // Hit minus the foe's avoid; not clamped.
    int GetHitRate(const Person* unit, const Person* foe) const;
    int GetAttackerHitRate() const;
    // 0 when the defender cannot counter.
    int GetDefenderHitRate() const;

    // The plain values of a unit as the formulas read them: its equipped item,
    // its form's statistics, its support list and, with a terrain model, the
    // effect of the tile in effect at its rounded position. A null unit holds
    // nothing.
    static battle::Combatant Gather(const Person* unit, MapState* terrain);

    // Screen positions of the two battle sprites; the strikes move them.
    double leftX = 0.0, leftY = 0.0, rightX = 0.0, rightY = 0.0;
    Person* attacker = nullptr;
    Person* defender = nullptr;
    MapState* terrain = nullptr;
    int attackerTile = 0;
    int defenderTile = 0;
    int frameCounter = 0;
    int doubling = 0; // 1 the attacker strikes twice, -1 the defender, 0 neither
    int distance = 0;
    int dropCounter = 0;
    int framesPerStrike = 1; // 127 with battle animation
    int mapId = 0;           // 100 in the arena
    unsigned char attackerOnLeft = 0;
    unsigned char defenderHigh = 0;
    unsigned char counter = 0;
    unsigned char staffUse = 0;
    unsigned char done = 0;
    std::vector<AttackField*> strikes; // owned
    LevelUp* levelUp = nullptr;        // owned
    int waitCounter = 0;
    MessageWaku* message = nullptr; // owned
    Item* droppedItem = nullptr;    // handed to the caller
    int phase = 0;
    int startDelay = 0;
    int startCounter = 0;
    Zahyou destination;        // x and y -1 when none is chosen
    Item* repairTarget = nullptr;
    double* cursorX = nullptr;
    double* cursorY = nullptr;
    double battleViewX = 0.0;
    unsigned char trioAttack = 0;
    int musicId = -1;
    unsigned char secondStrikeDropped = 0;
};

// The critical rate of the unit's strikes on the foe.
int GetCriticalRate(const Person* unit, const Person* foe);
// +1, -1 or 0: the weapon triangle of an item against the foe's item (0 when
// either is missing).
int GetBukiTriangle(const Item* item, const Item* foeItem);
// Dragon classes (30-34), 15 and 35.
bool IsDragonTypeJob(E_Job job);
