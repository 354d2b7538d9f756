// What the story scene hands the map scene, owned by the test: the terrain
// of a map, the money, the chapter, the army and map lists, the cursor, the
// convoy, the play time and the reinforcements. Units are made from the
// character table and placed on cells; the fixture deletes them after the
// scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Units.h"

#include "core/Input.h"
#include "rules/CharaData.h"
#include "rules/Engun.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/StageState.h"

namespace stagetest {

using gametest::MakeUnit;

// Frames of a scene (a shop, the arena) with the buttons pressed anew on
// each (every input lock clear).
template <class Scene>
void Press(Scene& scene, int pad, int frames = 1)
{
    for (int i = 0; i < frames; ++i) {
        ClearInputLocks();
        gPadState = pad;
        scene.Move();
        gPadState = 0;
    }
}

class StoryMembers {
public:
    explicit StoryMembers(int map) : chapter(map), convoy(7) { terrain = new MapState(map < 0 ? 0 : map); }

    ~StoryMembers()
    {
        stage.reset();
        for (Person* p : army) delete p;
        for (auto& list : convoy)
            for (Item* item : list) delete item;
        delete terrain;
    }

    StoryMembers(const StoryMembers&) = delete;
    StoryMembers& operator=(const StoryMembers&) = delete;

    StageState& MakeStage()
    {
        stage = std::make_unique<StageState>(terrain, &money, &chapter, &army, &units, &cursorX, &cursorY, &convoy,
                                             supportTable, &playTime, &engun);
        return *stage;
    }

    // A unit of the table at a level, placed on the map at (x, y).
    Person* Place(const std::string& name, int level, double x, double y, int side)
    {
        Person* p = MakeUnit(name, level, x, y).release();
        if (p == nullptr) return nullptr;
        p->side = static_cast<unsigned char>(side);
        army.push_back(p);
        units.push_back(p);
        return p;
    }

    // A bare unit (no table row): character id, position, HP.
    Person* Bare(int chara, double x, double y, unsigned hp, bool onMap = true)
    {
        Person* p = new Person();
        p->charaId = chara;
        p->mapX = x;
        p->mapY = y;
        p->HP = p->shownHP = p->maxHP = hp;
        army.push_back(p);
        if (onMap) units.push_back(p);
        return p;
    }

    MapState* terrain = nullptr;
    int money = 1000;
    int chapter = 0;
    std::vector<Person*> army;
    std::vector<Person*> units;
    double cursorX = 0.0;
    double cursorY = 0.0;
    std::vector<std::vector<Item*>> convoy;
    int playTime = 0;
    std::vector<Engun> engun;
    ShienkaiwaTable* supportTable = nullptr; // none unless a test gives one (made before the scene)
    std::unique_ptr<StageState> stage;
};

} // namespace stagetest
