// The unit's side of the map commands: weapon experience after a battle, the
// key checks for doors and drawbridges, spending an item's uses and the
// weapon search for an attack distance.
#include <algorithm>
#include <string>

#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

bool Person::AddBukiEx()
{
    if (equipped == nullptr) return false;
    const int kind = equipped->kind;
    if (kind < BUKI_KEN || kind > BUKI_TUE) return false;

    bool rose = false;
    weaponExp[kind] += 2; // never capped: a unit at level 0 or 5 keeps counting
    if (IsBukiLevelUp(weaponLevels[kind], weaponExp[kind])) {
        weaponExp[kind] = 0;
        DownNum(weaponLevels[kind], 6, false, true);
        rose = true;
    }
    trace::Line("stage weapon " + std::to_string(charaId) + " " + std::to_string(kind) + " " +
                std::to_string(weaponLevels[kind]) + " " + std::to_string(weaponExp[kind]));
    return rose;
}

bool Person::CanOpenDoor() const { return GetJob() == JOB_TOUZOKU || HasItem("万能カギ"_sj) || HasItem("扉のカギ"_sj); }

bool Person::CanOpenHanebashi() const
{
    return GetJob() == JOB_TOUZOKU || HasItem("万能カギ"_sj) || HasItem("跳ね橋のカギ"_sj);
}

void Person::UseUpItem(Item* item)
{
    if (item == nullptr || item->usesLeft <= 0) return;
    if (std::find(items.begin(), items.end(), item) == items.end()) return;
    item->usesLeft -= 1;
    if (item->usesLeft == 0) {
        RemoveItem(item);
        delete item;
    }
}

void Person::FindWeaponForKyori(int d)
{
    if (equipped == nullptr) equipped = GetFirstEquipItem();
    if (equipped == nullptr || items.empty()) return;

    const int count = static_cast<int>(items.size());
    auto at = std::find(items.begin(), items.end(), equipped);
    int i = at == items.end() ? 0 : static_cast<int>(at - items.begin());
    for (int tried = 0; tried < count; ++tried) {
        const Item* item = items[i];
        if (item != nullptr && item->kind != BUKI_TUE && item->CoversRange(d) && CanEquip(item)) {
            equipped = items[i];
            return;
        }
        DownNum(i, count, true, true);
    }
}
