// The map scene's side of a fight: whether the attacker's trio surrounds the
// target.
#include "stage/StageState.h"

#include "rules/Person.h"

bool StageState::IsTrioAttack()
{
    Person* unit = currentPerson;
    if (unit == nullptr || unit->target == nullptr) return false;
    const int group = GetTrioGroup(unit->name);
    if (group == 0) return false;

    // The four cells beside the target (its position truncated toward zero);
    // the attacker counts itself when it stands there.
    const int tx = static_cast<int>(unit->target->mapX);
    const int ty = static_cast<int>(unit->target->mapY);
    static const int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int count = 0;
    for (const auto& step : kSteps) {
        const Person* p = GetPersonOnMasu(tx + step[0], ty + step[1]);
        if (p != nullptr && GetTrioGroup(p->name) == group) ++count;
    }
    return count == 3;
}
