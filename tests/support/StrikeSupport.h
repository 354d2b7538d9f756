// Strikes between plain units: units, items, the settings a strike reads, the
// battle's positions that a strike points into, and the trace file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SettingsGuard.h"
#include "Units.h"
#include "battle/AttackField.h"
#include "core/GameFunctions.h"
#include "core/SystemSettei.h"
#include "kit/TestSeams.h"
#include "rules/Item.h"
#include "rules/Person.h"

namespace striketest {

// A unit of a character and class at a cell, at full HP.
inline std::unique_ptr<Person> Unit(int chara, int job, unsigned hp, double x, double y)
{
    auto p = std::make_unique<Person>();
    p->charaId = chara;
    p->job = job;
    p->maxHP = p->HP = p->shownHP = hp;
    p->mapX = x;
    p->mapY = y;
    return p;
}

// Gives the unit an item and equips it.
inline Item* Equip(Person& unit, const std::string& name, int kind, int uses, int code = 1, int requiredLevel = 1)
{
    auto* item = new Item(code, name, 100, kind, requiredLevel, uses);
    unit.AddItem(item);
    unit.equipped = item;
    return item;
}

// The settings a strike reads (battle animation, game speed).
using Settings = testsupport::SettingsGuard;

// What a strike is made of, with the defaults of a plain blow that hits.
struct Spec {
    Person* striker = nullptr;
    Person* target = nullptr;
    int damage = 5;
    int hitRate = 100;
    int criticalRate = 0;
    int effectiveness = 1;
    int attackerTile = 3001, defenderTile = 3001;
    int mapId = 1;
    int destX = -1, destY = -1;
    bool staff = false, follows = false, followed = false, trio = false;
    int index = 0;
};

// The battle's values that a strike points into.
struct Stage {
    double leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    double cursorX = 0, cursorY = 0;
    double viewX = 400.0;

    std::unique_ptr<AttackField> Make(const Spec& s)
    {
        return std::make_unique<AttackField>(&leftX, &leftY, &rightX, &rightY, s.striker, s.target, s.damage, s.hitRate,
                                             s.criticalRate, s.effectiveness, s.attackerTile, s.defenderTile, s.mapId,
                                             s.destX, s.destY, 0, 0, &cursorX, &cursorY, &viewX, s.staff, s.follows,
                                             s.followed, s.trio, s.index);
    }
};

// Two units on one row, the striker on the left facing right (distance 1 by
// default), and the battle's values their strikes point into.
struct Duel {
    std::unique_ptr<Person> striker;
    std::unique_ptr<Person> target;
    Stage stage;

    explicit Duel(double targetX = 5, int targetChara = 104)
        : striker(Unit(3, 7, 30, 4, 5)), target(Unit(targetChara, 22, 30, targetX, 5))
    {
        striker->facing = 2;
    }
    Spec Blow() const
    {
        Spec s;
        s.striker = striker.get();
        s.target = target.get();
        return s;
    }
    std::unique_ptr<AttackField> Make(const Spec& s) { return stage.Make(s); }
    std::unique_ptr<AttackField> Make() { return stage.Make(Blow()); }
};

// Steps the strike through its end frame.
inline void RunToEnd(AttackField& f, int dropCounter = 0, int framesPerStrike = 1)
{
    for (int guard = 0; guard < 2000 && f.frameCounter <= f.endFrame; ++guard) f.Move(dropCounter, framesPerStrike);
}

using gametest::TraceFile;

} // namespace striketest
