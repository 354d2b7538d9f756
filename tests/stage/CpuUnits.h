// Units for the computer player's tests and benchmark: plain statistics on a
// cell of the story's map, and the weapons they are given.
#pragma once

#include "win32/Sjis.h"

#include "rules/Item.h"
#include "rules/Person.h"

#include "StageFixture.h"

namespace stagetest {

struct Stats {
    int level = 5;
    int strength = 8;
    int skill = 8;
    int speed = 6;
    int defence = 3;
    int move = 5;
    int weaponLevel = 3; // for every weapon kind
};

// A unit of `stats` on (x, y), its character id 100 + its place in the army.
inline Person* StatUnit(StoryMembers& story, int side, double x, double y, unsigned hp, int job,
                        const Stats& stats = {})
{
    Person* p = story.Bare(100 + static_cast<int>(story.army.size()), x, y, hp);
    p->side = static_cast<unsigned char>(side);
    p->job = job;
    p->level = stats.level;
    p->strength = stats.strength;
    p->skill = stats.skill;
    p->speed = stats.speed;
    p->defence = stats.defence;
    p->move = stats.move;
    for (int& level : p->weaponLevels) level = stats.weaponLevel;
    return p;
}

struct Arms {
    int kind = BUKI_KEN;
    int might = 5;
    int minRange = 1;
    int maxRange = 1;
    const char* name = "てつの剣"_sj;
    int hit = 80;
    int uses = 30;
    int code = 1;
};

// A weapon given to the unit (rank 1, 100 G), equipped unless `equip` is false.
inline Item* GiveArms(Person* unit, const Arms& a, bool equip = true)
{
    auto* item = new Item(a.code, a.name, 100, a.kind, 1, a.uses);
    item->might = a.might;
    item->hit = a.hit;
    item->minRange = a.minRange;
    item->maxRange = a.maxRange;
    unit->AddItem(item);
    if (equip) unit->equipped = item;
    return item;
}

} // namespace stagetest
