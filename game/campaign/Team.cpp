// The army before a chapter's battle: construction, the lineup and the start
// cells. The preparation screens that run on it are their own files.
#include "campaign/Team.h"

#include <algorithm>
#include <memory>

#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/Globals.h"
#include "core/LuaHost.h"
#include "rules/Person.h"
#include "stage/ItemChangesList.h"
#include "stage/Shop.h"
#include "stage/StageState.h"
#include "stage/YusouChange.h"

namespace {

// Builds the army and lineup that the preparation screens work on, by one of two constructors. The
// first clears the lineup flags, takes living player units in order up to the start-cell count and
// puts them on the cells. The second rebuilds the lineup from flags already set and moves nobody.
// In the first, LoadStartZahyou has to run before the lineup is filled, since startCellCount
// limits it, and SetStartZahyou has to come last because it pairs the finished lineup with the
// cells.
bool HasChara(const std::vector<Person*>& list, int charaId)
{
    return std::any_of(list.begin(), list.end(),
                       [charaId](const Person* unit) { return unit != nullptr && unit->charaId == charaId; });
}

bool IsLivingPlayerUnit(const Person* unit) { return unit != nullptr && unit->side == 0 && unit->HP > 0; }

} // namespace

Team::Team(unsigned chapter_, int* money_, std::vector<Person*>*, std::vector<Person*>* units,
           std::vector<std::vector<Item*>>* convoy_, StageState* stage_)
    : chapter(chapter_), money(money_), army(new std::vector<Person*>()), lineup(new std::vector<Person*>()),
      convoy(convoy_), stage(stage_)
{
    windowRefresh = 1;
    LoadStartZahyou();
    MakeItemWindows();

    if (units != nullptr) {
        for (Person* unit : *units) {
            if (IsLivingPlayerUnit(unit)) army->push_back(unit);
        }
    }
    // Flags left from an earlier lineup are cleared on the whole army first; otherwise CountLineup
    // would count units beyond those chosen below.
    for (Person* unit : *army) unit->inLineup = 0;

    // A second unit of a character already taken counts toward the limit but
    // is not added.
    int taken = 0;
    for (Person* unit : *army) {
        if (taken >= startCellCount) break;
        unit->inLineup = 1;
        unit->facing = 4;
        ++taken;
        AddToLineup(*lineup, unit);
    }

    if (stage != nullptr) stage->SetTeamPersons(*lineup);
    SetStartZahyou();
}

Team::Team(unsigned chapter_, int* money_, std::vector<Person*>*, std::vector<Person*>* units,
           std::vector<std::vector<Item*>>* convoy_, StageState* stage_, bool)
    : chapter(chapter_), money(money_), army(new std::vector<Person*>()), lineup(new std::vector<Person*>()),
      convoy(convoy_), stage(stage_)
{
    // As after the first visit, the screens fill the item window once.
    windowRefresh = 1;
    if (units != nullptr) {
        for (Person* unit : *units) {
            // Here a character enters the army once: the first living unit wins and later ones
            // with the same charaId are passed over.
            if (!IsLivingPlayerUnit(unit) || HasChara(*army, unit->charaId)) continue;
            army->push_back(unit);
            if (unit->inLineup != 0) AddToLineup(*lineup, unit);
        }
    }
    // May come after the lineup here, because the flags decide who is in it and not the cell
    // count.
    LoadStartZahyou();
    MakeItemWindows();
}

Team::~Team()
{
    delete army;
    delete lineup;
    itemWindowA.reset();
    itemWindowB.reset();
    shop.reset();
    convoyWindow.reset();
    tradeWindow.reset();
}

void Team::MakeItemWindows()
{
    itemWindowA = std::make_unique<ItemCommandWaku>(IDB_KOMMAND_WAKU, 200, 100, 1, 320, 240, false);
    itemWindowB = std::make_unique<ItemCommandWaku>(IDB_KOMMAND_WAKU, 200, 100, 1, 320, 240, false);
}

int Team::StartCellCount(unsigned chapter)
{
    switch (chapter) {
    case 1: return 5;
    case 2: return 9;
    case 4:
    case 10: return 10;
    case 3:
    case 6:
    case 8:
    case 12: return 11;
    case 7:
    case 11:
    case 17:
    case 18:
    case 20:
    case 21:
    case 24: return 13;
    case 16:
    case 23: return 14;
    // Chapters without a case of their own, such as 5 or 9, get 12.
    default: return 12;
    }
}

// Cells are appended to startCells and old ones are not cleared, so this is meant to run once per
// Team.
void Team::LoadStartZahyou()
{
    // Set before the script is looked for, so the lineup limit is right even when there are no
    // cells to load.
    startCellCount = StartCellCount(chapter);
    if (gLuaGeneric == nullptr) return;
    LuaCall call(gLuaGeneric, "GetZahyouData", gGenericScriptName);
    // The script returns a flat row of x, y pairs: chapter 1 asks for 10 numbers for 5 cells, and
    // the third cell is results 4 and 5.
    call.Run(2 * startCellCount, chapter, startCellCount);
    if (call.Failed()) return; // the protected call has reported it
    // Only pairs the script gave: a chapter with fewer cells adds fewer.
    for (int i = 0; i < startCellCount && call.IsNumber(2 * i + 1); ++i)
        startCells.emplace_back(call.Int(2 * i), call.Int(2 * i + 1));
}

void Team::SetStartZahyou()
{
    // With 6 units and 5 cells the sixth unit keeps the position it had.
    const std::size_t placed = std::min(lineup->size(), startCells.size());
    for (std::size_t i = 0; i < placed; ++i) {
        Person* unit = (*lineup)[i];
        if (unit == nullptr) continue;
        unit->mapX = startCells[i].first;
        unit->mapY = startCells[i].second;
    }
}

void Team::AddToLineup(std::vector<Person*>& lineup, Person* unit)
{
    if (unit == nullptr || HasChara(lineup, unit->charaId)) return;
    lineup.push_back(unit);
}
