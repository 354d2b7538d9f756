// An item: its data from the generic script's item table, its uses and its drop flag.
#include "rules/Item.h"

#include "Exlorn.h"

#include "DxLib.h"

#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/LuaHost.h"

Item::Item(int codeArg) : code(codeArg)
{
    if (gLuaGeneric != nullptr) {
        LuaCall call(gLuaGeneric, "GetItem", gGenericScriptName);
        call.Run(13, codeArg);
        // After a script error (already shown) every result reads the error
        // text or 0: the item stays empty rather than named after the error.
        if (!call.Failed()) {
            name = call.String(0);
            price = call.Int(1);
            kind = call.Int(2);
            requiredLevel = call.Int(3);
            uses = call.Int(4);
            might = call.Int(5);
            weight = call.Int(6);
            hit = call.Int(7);
            critical = call.Int(8);
            maxRange = call.Int(9);
            minRange = call.Int(10);
            icon = call.Int(11);
            text = call.String(12);
        }
    }
    if (name.empty()) {
        // Unknown code, or a failed call: an item that is no weapon, with no
        // name and no values.
        price = requiredLevel = uses = might = weight = hit = critical = maxRange = minRange = icon = 0;
        kind = kNoWeaponKind;
        text.clear();
        CExlorn log;
        log.WriteLog("Item::Item: no item data for code " + std::to_string(codeArg));
    }
    usesLeft = uses;
}

Item::Item(int codeArg, const std::string& nameArg, int priceArg, int kindArg, int requiredLevelArg, int usesArg)
    : price(priceArg), kind(kindArg), requiredLevel(requiredLevelArg), uses(usesArg), usesLeft(usesArg), code(codeArg),
      name(nameArg)
{
}

Item::~Item()
{
    // The projectiles' type is the battle floor's: freed as it said.
    for (Bullet* bullet : bullets) freeBullet(bullet);
}

Item::Item(const Item& other)
    : price(other.price), kind(other.kind), requiredLevel(other.requiredLevel), uses(other.uses),
      usesLeft(other.usesLeft), might(other.might), hit(other.hit), critical(other.critical), weight(other.weight),
      minRange(other.minRange), maxRange(other.maxRange), icon(other.icon), text(other.text), code(other.code),
      dropFlag(other.dropFlag), name(other.name)
{
}

Item& Item::operator=(const Item& other)
{
    if (this == &other) return *this;
    price = other.price;
    kind = other.kind;
    requiredLevel = other.requiredLevel;
    uses = other.uses;
    usesLeft = other.usesLeft;
    might = other.might;
    hit = other.hit;
    critical = other.critical;
    weight = other.weight;
    minRange = other.minRange;
    maxRange = other.maxRange;
    icon = other.icon;
    text = other.text;
    code = other.code;
    dropFlag = other.dropFlag;
    name = other.name;
    return *this;
}

int Item::GetSaleValue() const
{
    if (uses == 0) return 0;
    double value = static_cast<double>(usesLeft) / static_cast<double>(uses) * static_cast<double>(price) * 0.5;
    if (value > 0) value += 0.5;
    else if (value < 0) value -= 0.5;
    return static_cast<int>(value);
}

const char* GetBukiTypeName(int kind, int requiredLevel)
{
    if (requiredLevel == 6) return "シューター"_sj;
    if (requiredLevel == 7) return "竜石"_sj;
    switch (kind) {
    case 0: return "剣"_sj;
    case 1: return "槍"_sj;
    case 2: return "斧"_sj;
    case 3: return "弓"_sj;
    case 4: return "魔"_sj;
    case 5: return "杖"_sj;
    default: return "";
    }
}

void Item::DrawIcon(int x, int y) const
{
    // An item without an icon (an unknown code) draws nothing.
    if (icon == 0 || gImgManager == nullptr) return;
    const int* handle = gImgManager->Get(icon, 0);
    if (handle != nullptr && *handle > 0) DrawGraph(x, y, *handle, TRUE);
}
