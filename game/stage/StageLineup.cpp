// The map list rebuilt from the lineup the team screens chose, and the map's
// frame under a team screen that covers it.
#include <vector>

#include "core/Actor.h"
#include "rules/Person.h"
#include "stage/StageState.h"

void StageState::SetTeamPersons(const std::vector<Person*>& lineup)
{
    WaitAllRangeThread();
    if (units == nullptr) return;
    // A copy: lineup may be the map list itself, which the loop below changes.
    const std::vector<Person*> order = lineup; // NOLINT(performance-unnecessary-copy-initialization)
    std::vector<Person*> kept;
    for (Person* unit : *units) {
        if (unit != nullptr && unit->side != 0) kept.push_back(unit);
    }
    units->clear();
    for (Person* unit : order) AddPersonUnique(*units, unit);
    for (Person* unit : kept) AddPersonUnique(*units, unit);
}

void StageState::DrawCovered()
{
    // The scene's drawing advances the cursor's bob. A battle, the ranges a
    // shown unit starts from its drawing in the player's free-cursor mode,
    // the status display that fills its window, the forecast, the unit list
    // and the modes' own pictures other than the turn banners are left to
    // the drawing itself.
    const ModeRow& row = ModeRowOf(mode);
    const bool inBattle = ModeHas(kBattleRuns) || (ModeRowOf(savedMode).traits & kBattleRuns) != 0;
    const bool banner = row.draw == &StageState::DrawPlayerTurnBanner || row.draw == &StageState::DrawEnemyTurnBanner;
    if (inBattle || (phase == 1 && ModeHas(kUnitCells)) || ModeHas(kStatusDisplay) || ModeHas(kForecast) ||
        unitList != nullptr || (row.draw != nullptr && !banner)) {
        Draw();
        return;
    }
    if (!ModeHas(kHidesMarks) && cursor != nullptr) cursor->Move();
}
