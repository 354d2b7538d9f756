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

#include <memory>
#include <vector>

#include "rules/BattleRules.h"
#include "rules/Enums.h"
#include "rules/Zahyou.h"
#include "win32/Types.h"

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

    // The strikes of the battle, its music and the two units' facings; after
    // SetBattle (again rebuilds them). Traces "battle A D N".
    void MakeAttackList();
    // Once per frame until `done`: the strikes, then the defeat line, the drop,
    // the experience count-up and the level-up.
    void Move();
    // Once per drawn frame: the strike on screen, the HP windows, the message
    // window, the experience gauge and the level-up.
    void Draw();
    // The band of the screen that Draw fills opaquely with the battle's
    // picture in this frame; false where it draws none or not opaquely.
    bool OpaqueBand(RECT& band) const;
    // The battle music by the first matching row of the music table.
    int ChooseMusic();
    // The level-up of the unit, if it has one pending: true once it is applied
    // (at once without one).
    bool MoveLevelUp(Person* unit);
    // The trio's shout before the strikes.
    void MoveTrioMessage();
    // One HP window at (x, y): the unit against its foe.
    void DrawHPBar(Person* unit, Person* foe, int x, int y);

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
    std::unique_ptr<LevelUp> levelUp;
    int waitCounter = 0;
    std::unique_ptr<MessageWaku> message;
    Item* droppedItem = nullptr; // handed to the caller
    int phase = 0;
    int startDelay = 0;
    int startCounter = 0;
    Zahyou destination; // x and y -1 when none is chosen
    Item* repairTarget = nullptr;
    double* cursorX = nullptr;
    double* cursorY = nullptr;
    double battleViewX = 0.0;
    unsigned char trioAttack = 0;
    int musicId = -1;
    unsigned char secondStrikeDropped = 0;
    // Set by the owner while a message window of its own (the story's lines
    // during the battle) covers the lower screen: the HP windows stand above.
    bool messageOver = false;

private:
    AttackField* MakeStrike(Person* striker, Person* target, bool follows, bool followed);
    // The last strike whose impact frame has come, else the first; null
    // without strikes.
    AttackField* LastStartedStrike() const;
    Person* PlayerUnit() const;   // the attacker when on the player side, else the defender
    Person* DefeatedUnit() const; // the attacker at 0 HP, else the defender
    void MoveStrikes();
    void MoveDefeatLine();
    void MoveDrop();
    void MoveExperience();
};

// A value kept in the save file that reorders a player attack's opening
// strikes; 0 in every game this program writes.
extern int gSavedBattleValue;

// The critical rate of the unit's strikes on the foe.
int GetCriticalRate(const Person* unit, const Person* foe);
// +1, -1 or 0: the weapon triangle of an item against the foe's item (0 when
// either is missing).
int GetBukiTriangle(const Item* item, const Item* foeItem);
// Dragon classes (30-34), 15 and 35.
bool IsDragonTypeJob(E_Job job);
