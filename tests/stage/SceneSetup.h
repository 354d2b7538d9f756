// Set-up shared by the tests that drive the map scene's commands, items and
// objects on maps of their own: a fixture that clears the pad, a map script
// made from rows of letters, a scene on such a script in a scratch folder,
// items given to units and the values of a menu's entries.
#pragma once

#include <string>
#include <vector>

#include "GameFixture.h"
#include "TitleTestSupport.h"

#include "core/CommandWaku.h"
#include "core/Input.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"

#include "StageFixture.h"

namespace stagetest {

// A test whose pad state starts and ends clear.
class PadTest : public gametest::GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        ResetInputState();
    }
    void TearDown() override
    {
        ResetInputState();
        GameFixture::TearDown();
    }
    // The pad of one frame, every lock clear.
    static void Press(int bits)
    {
        ClearInputLocks();
        gPadState = bits;
    }
};

// A map script from rows of cells: ground 33001; layers 2 and 3 by letter
// from the Lua tables `layer2` and `layer3` (3000 and 0 for a letter they
// do not name, and off the map); layers 4 and 5 empty. SetMasIndex writes
// over the layers listed in `written`, so a change there reads back.
inline std::string RowsMapScript(const std::vector<std::string>& rows, const std::string& layer2,
                                 const std::string& layer3, const std::string& written)
{
    std::string s = "ROWS = {\n";
    for (const std::string& r : rows) s += "  \"" + r + "\",\n";
    s += "}\nlocal L2 = " + layer2 + "\nlocal L3 = " + layer3 + "\nlocal WRITTEN = { " + written + " }\n";
    s += R"lua(local W, H = #ROWS[1], #ROWS
local over = {}
for _, n in ipairs(WRITTEN) do over[n] = {} end
function Init(id) return W, H end
local function at(y, x)
    if x < 0 or y < 0 or x >= W or y >= H then return "." end
    return ROWS[y + 1]:sub(x + 1, x + 1)
end
local function layer(n, t, y, x)
    local o = over[n] and over[n][y * 1000 + x]
    if o ~= nil then return o end
    return t[at(y, x)] or (n == 2 and 3000 or 0)
end
function GetMasIndex1(y, x) return 33001 end
function GetMasIndex2(y, x) return layer(2, L2, y, x) end
function GetMasIndex3(y, x) return layer(3, L3, y, x) end
function GetMasIndex4(y, x) return 0 end
function GetMasIndex5(y, x) return 0 end
function GetMasSeiatsu() return -1, -1 end
function SetMasIndex(n, y, x, v) if over[n] then over[n][y * 1000 + x] = v end end
function Close() return 0 end
)lua";
    return s;
}

// The story's members on a map script of the test's own (map.bin in a
// scratch folder with the game's stage.bin), as chapter `map`.
class ScriptedScene {
public:
    ScriptedScene(const std::string& script, int map) : folder({"stage.bin"}), story(Write(script, map)) {}
    ~ScriptedScene()
    {
        if (story.stage) story.stage->WaitAllRangeThread();
    }
    ScriptedScene(const ScriptedScene&) = delete;
    ScriptedScene& operator=(const ScriptedScene&) = delete;

    // A bare unit of class `job` on (x, y) with 20 HP, its move starting there.
    Person* Placed(int chara, int x, int y, int job)
    {
        Person* p = story.Bare(chara, x, y, 20);
        p->job = job;
        p->moveStartX = x;
        p->moveStartY = y;
        return p;
    }

    titletest::ScratchFolder folder;
    StoryMembers story;

private:
    static int Write(const std::string& script, int map)
    {
        titletest::WriteFile("map.bin", script);
        return map;
    }
};

// An item of its own code given to a unit (a weapon of rank E for kinds
// 0-5), its range `minRange`-`maxRange`.
inline Item* GiveItem(Person* p, int code, const std::string& name, int kind, int uses = 10, int minRange = 1,
                      int maxRange = 1)
{
    auto* item = new Item(code, name, 100, kind, 1, uses);
    item->minRange = minRange;
    item->maxRange = maxRange;
    p->AddItem(item);
    return item;
}

// The values of a menu's entries, in order.
inline std::vector<int> Values(const std::vector<CommandEntry>& entries)
{
    std::vector<int> out;
    for (const CommandEntry& e : entries) out.push_back(e.value);
    return out;
}

} // namespace stagetest
