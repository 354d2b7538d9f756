// The support partners of a unit for a battle.
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"

void Person::SetSupportList(const std::vector<Person*>& units, const ShienkaiwaTable* table)
{
    supportPartners.clear();
    supportLevels.clear();
    if (table == nullptr) return;
    for (Person* q : units) {
        if (q == nullptr || q == this || q->side != side) continue;
        // The pair is ordered with the partner first, so the partner's bond toward this unit
        // counts. A partner with id 23 gives at least level 1, even without a stored level.
        const int partnerLevel = table->GetState(q->charaId, charaId);
        if (partnerLevel > 0 && GetKyoriOfPerson(this, q) <= 3) {
            supportPartners.push_back(q);
            supportLevels.push_back(partnerLevel);
        }
    }
}
