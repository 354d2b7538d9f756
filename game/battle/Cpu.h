// The computer player: what one computer-controlled unit does in the computer
// phase (wait, attack from a cell it can reach, heal an ally, walk toward a
// cell, leave the map, or nothing), by the unit's behaviour type.
//
// The map scene owns one for the stage, refills its lists of allies and foes
// at the start of each computer phase and asks Thinking for the unit whose
// turn it is on every frame until the answer is no longer "still waiting".
// The candidates are weighed on battles set up on a temporary AttackState that
// is never shown; the decision runs on the main thread while range workers
// may still fill movable cells, so the candidate builders hold the unit's
// movable-cell lock for their whole scan.
#pragma once

#include <vector>

#include "rules/Zahyou.h"
#include "win32/Thread.h"

class AttackState;
class Board;
class MapState;
class Person;
class ShienkaiwaTable;

// Behaviour types kept in a unit (Person::cpuType); any other value does nothing.
enum E_CpuType : int {
    CPU_TYPE_A = 0, // attack what it reaches, else heal
    CPU_TYPE_B = 1, // as A, else walk toward the nearest foe
    CPU_TYPE_C = 2, // attack only from where it stands
    CPU_TYPE_F = 5, // map-specific preferences, else as A
    CPU_TYPE_G = 6, // heal only
    CPU_TYPE_Z = 7, // the thief
};

// What a decision asks the map scene to do.
enum E_CpuResult : int {
    CPU_WALK = 0,   // walk toward the given cell
    CPU_ATTACK = 1, // attack the given target from the given cell
    CPU_HEAL = 4,   // use a staff on the given target from the given cell
    CPU_WAIT = 5,   // still waiting
    CPU_LEAVE = 6,  // leave the map
    CPU_NONE = 7,   // no action
};

// One candidate of a decision.
struct CpuKouho {
    Person* target = nullptr;
    int x = 0;
    int y = 0;
    int distance = 0; // from the cell to the target
    int damageDealt = 0;
    int damageReceived = 0;
    unsigned char counter = 0; // the target's equipped item strikes back at that distance
};

class Cpu {
public:
    // The stage: its map id, the scene's unit list, the terrain and support
    // table handed to the battles it sets up, the map cursor, a lock of the
    // scene's (kept, never taken) and the frames a unit thinks.
    Cpu(int mapId, std::vector<Person*>* units, MapState* terrain, ShienkaiwaTable* supportTable, double* cursorX,
        double* cursorY, CRITICAL_SECTION* lock, int thinkDelay);

    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    // The decision for `unit`: CPU_WAIT while the unit still thinks ((2 - game
    // speed) x think delay frames), then its behaviour type's result. The
    // outputs are written only where the result says so: the cell to walk to
    // or act from, and the target. The turn number is not used; the board
    // answers the thief's questions about units and routes.
    E_CpuResult Thinking(Person* unit, int& x, int& y, Person*& target, int turn, Board* board);

    // The behaviour types (E_CpuType).
    E_CpuResult ATypeThink(Person* unit, int& x, int& y, Person*& target);
    E_CpuResult BTypeThink(Person* unit, int& x, int& y, Person*& target);
    E_CpuResult CTypeThink(Person* unit, int& x, int& y, Person*& target);
    E_CpuResult FTypeThink(Person* unit, int& x, int& y, Person*& target);
    E_CpuResult GTypeThink(Person* unit, int& x, int& y, Person*& target);
    E_CpuResult ZTypeThink(Person* unit, int& x, int& y, Person*& target, Board* board);

    // Attack candidates against every foe with HP from each movable cell and
    // the unit's own cell; heal candidates for every wounded ally.
    void MakeAttackKouho(Person* unit);
    void MakeHealKouho(Person* unit);
    // One candidate from `cell` (at most one per target and cell).
    void SimulateAttack(Person* unit, Person* foe, int x, int y);
    void SimulateHeal(Person* unit, Person* ally, int x, int y);
    // Another living unit stands exactly on the cell.
    bool IsOccupied(const Person* unit, int x, int y) const;
    // The chosen attack candidate: the first one of the full list whose
    // target is the target the filters settle on. Null without candidates.
    const CpuKouho* ChooseAttackKouho() const;
    // Outputs from the candidate and the unit's best weapon for it equipped.
    void SetAttackResult(const CpuKouho& kouho, Person* unit, int& x, int& y, Person*& target);
    // Where a thief heads: a village, else a chest, by the shortest route; the
    // cell of that route within the unit's move. (-1, -1) without a route.
    Zahyou FindLootTarget(Person* unit, Board* board);

    int mapId = 0;
    std::vector<Person*>* units = nullptr; // the scene's; not owned
    std::vector<Person*> allies;           // living computer-side units at the phase's start
    std::vector<Person*> foes;             // living player-side units at the phase's start
    std::vector<CpuKouho> attackKouho;
    std::vector<CpuKouho> healKouho;
    MapState* terrain = nullptr;
    ShienkaiwaTable* supportTable = nullptr;
    int waitCounter = 0;
    int thinkDelay = 14;
    double* cursorX = nullptr;
    double* cursorY = nullptr;
    CRITICAL_SECTION* lock = nullptr;

private:
    // The battle every candidate is weighed on (made on first use).
    AttackState& Battle();
    AttackState* battle_ = nullptr;
};
