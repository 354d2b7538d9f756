// The unit operations that strikes use: experience, HP, equipping, and the
// shape of the battle sheet.
#include <algorithm>

#include "DxLib.h"
#include "rules/Item.h"
#include "rules/Person.h"

void Person::AddExp(int amount)
{
    if (totalExp < 0) totalExp = 0;
    totalExp += amount;
    // A unit at its level cap keeps its pending experience.
    if (level >= levelCap) return;
    const long long shown = experience;
    long long pending = static_cast<long long>(pendingExp) + amount;
    // Kept within the shown experience and 100 above it: anything outside
    // (a negative amount too) becomes a full level.
    if (pending < shown || pending > shown + 100) pending = shown + 100;
    pendingExp = static_cast<unsigned>(pending);
}

void Person::SetHP(long long hp, bool alsoShown)
{
    const long long fullHP = GetMaxHP();
    const long long value = std::clamp(hp, 0LL, fullHP);
    HP = static_cast<unsigned>(value);
    if (alsoShown) shownHP = HP;
    if (value == fullHP) {
        fadeOut = 0;
        gone = 0;
    }
}

void Person::SetEquipItem(Item* item, bool check)
{
    if (item == nullptr || !check || CanEquip(item)) equipped = item;
}

bool Person::IsEquipItemName(const std::string& itemName) const
{
    return equipped != nullptr && equipped->name == itemName;
}

bool Person::HasBattleImgRows()
{
    const int sheet = GetBattleImg();
    int width = 0, height = 0;
    if (sheet <= 0 || GetGraphSize(sheet, &width, &height) != 0) return false;
    return height >= 3 * GetBattleImgHeight();
}
