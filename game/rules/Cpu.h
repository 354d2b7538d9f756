// The computer player: what one computer-controlled unit does in the computer
// phase (wait, attack from a cell it can reach, heal an ally, walk toward a
// cell, leave the map, or nothing), by the unit's behaviour type.
//
// The map scene owns one for the stage. The decision itself (Thinking and the
// behaviour types) comes with the phases of the map scene; this holds the
// stage it decides on.
#pragma once

#include <vector>

#include "win32/Thread.h"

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
    int distance = 0;           // from the cell to the target
    int damageDealt = 0;
    int damageReceived = 0;
    unsigned char counter = 0;  // the target's equipped item strikes back at that distance
};

class Cpu {
public:
    // The stage: its map id, the scene's unit list, the terrain and support
    // table handed to the battles it sets up, the map cursor, a lock of the
    // scene's (kept, never taken) and the frames a unit thinks.
    Cpu(int mapId, std::vector<Person*>* units, MapState* terrain, ShienkaiwaTable* supportTable, double* cursorX,
        double* cursorY, CRITICAL_SECTION* lock, int thinkDelay);

    int mapId = 0;
    std::vector<Person*>* units = nullptr;  // the scene's; not owned
    std::vector<Person*> allies;            // living computer-side units at the phase's start
    std::vector<Person*> foes;              // living player-side units at the phase's start
    std::vector<CpuKouho> attackKouho;
    std::vector<CpuKouho> healKouho;
    MapState* terrain = nullptr;
    ShienkaiwaTable* supportTable = nullptr;
    int waitCounter = 0;
    int thinkDelay = 14;
    double* cursorX = nullptr;
    double* cursorY = nullptr;
    CRITICAL_SECTION* lock = nullptr;
};
