// The map list rebuilt from the lineup the team screens chose.
#include <vector>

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
