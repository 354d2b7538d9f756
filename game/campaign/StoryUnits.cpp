// The story's units and items: units made from the character table and put on
// the map, found by name and given items.
#include <cctype>
#include <cmath>
#include <string>

#include "ExlornGuard.h"
#include "win32/MessageBox.h"
#include "win32/Sjis.h"

#include "campaign/PlayState.h"
#include "campaign/ScenarioText.h"
#include "core/GameFunctions.h"
#include "core/Trace.h"
#include "rules/CharaData.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

// Turns unit texts and item codes from the story into units and items in play. A text goes through
// ParseUnitText, MakePersonFromName builds the unit from the character table, and MakeCharaOnMap
// then sets what the text overrides, finds a cell and adds the unit to army. PlaceEngun sends the
// stage's pending entry down the same path. FindPersonFromName searches army by the table's name,
// so a display name given in a text does not change how a unit is found. Range threads are waited
// for before units are added or placed.
constexpr unsigned kMostItems = 5;

// A unit text: "name x,y [type [level [display name]]]".
struct UnitText {
    std::string name;
    int x = 0;
    int y = 0;
    int type = 0;
    // Kept apart from level so that a written level of 0 differs from no level at all, for which
    // MakeCharaOnMap uses chapter + 1.
    bool hasLevel = false;
    int level = 0;
    bool hasDisplayName = false;
    std::string displayName;
};

// Each missing part ends the parse early and leaves the later fields at their defaults. For
// example "Lena 3,4 1 10 Old Guard" gives x 3, y 4, type 1, level 10 and the display name "Old
// Guard", while "Lena 3,4" stops after y.
UnitText ParseUnitText(const std::string& text)
{
    UnitText u;
    u.name = FirstWord(text);
    const std::string rest = AfterFirstWord(text);
    const std::size_t comma = rest.find(',');
    if (comma == std::string::npos) {
        // No comma: both numbers from the whole rest.
        u.x = u.y = ScenarioInt(rest);
        return u;
    }
    u.x = ScenarioInt(rest.substr(0, comma));
    const std::string afterComma = rest.substr(comma + 1);
    const std::size_t blank = afterComma.find(' ');
    // A blank straight after the comma, as in "3, 4", sends the whole remainder to y, and no type,
    // level or display name is read.
    if (blank == std::string::npos || blank == 0) {
        u.y = ScenarioInt(afterComma);
        return u;
    }
    u.y = ScenarioInt(afterComma.substr(0, blank));
    const std::string options = afterComma.substr(blank + 1);
    u.type = ScenarioInt(FirstWord(options));
    const std::size_t levelAt = options.find(' ');
    if (levelAt == std::string::npos) return u;
    const std::string afterType = options.substr(levelAt + 1);
    u.hasLevel = true;
    u.level = ScenarioInt(FirstWord(afterType));
    const std::size_t nameAt = afterType.find(' ');
    if (nameAt == std::string::npos) return u;
    u.hasDisplayName = true;
    // Everything after the level's blank is taken, so a display name may itself contain blanks.
    u.displayName = afterType.substr(nameAt + 1);
    return u;
}

} // namespace

Person* PlayState::MakePersonFromName(const std::string& name, int level, bool add)
{
    return exlorn::Guard(Form::E, "PlayState::MakePersonFromName", [&]() -> Person* {
        // Only a unit that joins mapList needs the wait here; without add the list is not changed.
        if (add && stage != nullptr) stage->WaitAllRangeThread();
        int charaId = 0, levelDataId = 0, imageId = 0, battleWidth = 0, battleHeight = 0, move = 0;
        int attackMotion = 0, animA = 0, animB = 0, job = 0, levelCap = 20;
        if (!GetCharaData(name, charaId, levelDataId, imageId, battleWidth, battleHeight, move, attackMotion, animA,
                          animB, job, levelCap))
            return nullptr; // the table has said so
        // The table's move value is overridden before the unit is built, because BuildTableUnit
        // takes it as an argument.
        if (name == "シューター"_sj) move = 0;
        Person* unit = BuildTableUnit(charaId, level, levelDataId, imageId, battleWidth, battleHeight, move,
                                      attackMotion, animA, animB, job);
        if (unit == nullptr) {
            MessageBoxA(nullptr, name.c_str(), "NO FOUND CHARACTOR ERROR", MB_OK);
            return nullptr;
        }
        unit->levelCap = levelCap;
        unit->job = job;
        // Units start on side 1, not as player units, which have side 0.
        unit->side = 1;
        unit->inLineup = add ? 1 : 0;
        if (add) mapList.push_back(unit);
        unit->cpuType = 0;
        return unit;
    });
}

Person* PlayState::MakeCharaOnMap(const std::string& text, bool add)
{
    return exlorn::Guard(Form::E, "PlayState::MakeCharaOnMap", [&]() -> Person* {
        if (stage != nullptr) stage->WaitAllRangeThread();
        const UnitText u = ParseUnitText(text);
        // Without a level in the text the unit follows the chapter: chapter 4 gives level 5.
        Person* unit = MakePersonFromName(u.name, u.hasLevel ? u.level : chapter + 1, add);
        if (unit == nullptr) return nullptr;
        unit->cpuType = u.type;
        if (u.hasDisplayName) unit->name = u.displayName;

        double x = u.x, y = u.y;
        if (stage != nullptr && stage->GetPersonOnMasu(x, y) != nullptr) {
            int freeX = 0, freeY = 0;
            if (stage->GetSpaceArroundPerson(u.x, u.y, freeX, freeY, unit, false)) {
                x = freeX;
                y = freeY;
            } else {
                // No free cell was found: the unit keeps the position it was built with, as mapX
                // and mapY are not yet overwritten.
                x = unit->mapX;
                y = unit->mapY;
            }
        }
        unit->mapX = x;
        unit->mapY = y;
        AddPersonUnique(army, unit);
        return unit;
    });
}

void PlayState::PlaceEngun()
{
    if (const Engun* pending = stage->PendingEngun()) {
        // Copied, so the text and turn stay usable whatever happens to the stage's pending entry
        // while the unit is made.
        const Engun entry = *pending;
        Person* unit = MakeCharaOnMap(entry.text, true);
        if (unit != nullptr) {
            stage->ResetRangeAround(unit);
            trace::Line("stage engun " + std::to_string(unit->GetMasX()) + " " + std::to_string(unit->GetMasY()) + " " +
                        std::to_string(entry.turn));
        }
    }
    // Reported even when nothing was pending or no unit could be made, so the stage is not left
    // waiting on a bad text.
    stage->EngunPlaced();
}

Person* PlayState::FindPersonFromName(const std::string& name, bool living)
{
    // Searched from the back, so of several units of one character the one added last is found.
    for (auto it = army.rbegin(); it != army.rend(); ++it) {
        Person* unit = *it;
        if (unit == nullptr) continue;
        if (living && unit->HP == 0) continue;
        const char* charaName = GetCharaName(static_cast<E_Chara>(unit->charaId));
        if (charaName != nullptr && name == charaName) return unit;
    }
    return nullptr;
}

int PlayState::GetItemCode(const std::string& text)
{
    // A leading digit means a plain number, so "12" is code 12 and other text is looked up as a
    // name. The cast matters because isdigit is undefined for negative char values, which
    // multibyte names can hold.
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) != 0) return ScenarioInt(text);
    return GetItemCodeByName(text);
}

void PlayState::GiveItem(Person* unit, int code, bool drop)
{
    if (unit == nullptr) return;
    Item* item = new Item(code);
    unit->AddItem(item);
    // The item is added first and counted afterwards: a fifth item still fits, a sixth goes on to
    // the cases below.
    if (unit->items.size() <= kMostItems) {
        if (drop && unit->side != 0) item->dropFlag = 1;
        return;
    }
    // A unit that is not the player's gets no choice: the new item is taken off again and the five
    // it had stay.
    if (unit->side != 0) {
        unit->RemoveItem(item);
        delete item;
        return;
    }
    // A sixth item of a player unit: the map scene's discard choice, with the
    // unit as its current unit.
    savedMode = mode;
    mode = PLAY_MAP_SUB_MODE;
    if (stage != nullptr) {
        savedStageMode = stage->OpenItemOver(unit);
    }
}
