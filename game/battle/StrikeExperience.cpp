// The experience a strike gives its striker.
#include "battle/AttackField.h"
#include "rules/BattleRules.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"

int AttackField::GetExp(const Person* unit, const Person* foe, bool kill, bool staffUse)
{
    if (unit == nullptr) return 0;
    if (staffUse) {
        // The form decides the kind of staff experience; the level is the unit's own.
        const E_Job formJob = unit->GetJob();
        const int tueEx = unit->equipped != nullptr ? GetTueEx(unit->equipped->name) : 0;
        return battle::StaffExperience(formJob, unit->level, tueEx, IsUpperClassJob(formJob));
    }
    if (foe == nullptr) return 0;
    const E_Job unitJob = static_cast<E_Job>(unit->job);
    const E_Job foeJob = static_cast<E_Job>(foe->job);
    if (kill) {
        return battle::KillExperience(foe->bossValue, foe->bonusExp, foe->GetExpPower(), unit->GetExpPower(), foe->job);
    }
    return battle::HitExperience(foe->level, IsUpperClassJob(foeJob), unit->level, IsUpperClassJob(unitJob),
                                 IsDragonJob(unitJob));
}
