#include "rules/Person.h"

#include <algorithm>
#include <cstring>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "frame/Globals.h"
#include "frame/ImageIds.h"
#include "frame/ImgManager.h"
#include "frame/Localization.h"
#include "frame/MainLoop.h"
#include "frame/Sound.h"
#include "rules/Item.h"
#include "script/GameFunctions.h"
#include "script/LuaHost.h"

namespace {

bool Is(const Item* item, const char* name)
{
    return item->name == name;
}

bool OneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

Person::Person()
{
    cellWidth = 54;
    cellHeight = 72;
    framesPerCell = 40;
    cellCount = 1;
    InitializeCriticalSection(&itemLock);
}

Person::~Person()
{
    for (Item* item : items) delete item;
    items.clear();
    DeleteCriticalSection(&itemLock);
}

void Person::Move()
{
    exlorn::Guard(exlorn::Form::B, "Person::Move", [&] {
        Animate();
        if (HP < shownHP && gLoopCount % 3 == 0) {
            if (gSounds != nullptr) gSounds->Play(70016, 1, DX_PLAYTYPE_BACK);
            --shownHP;
        } else if (HP > shownHP && gLoopCount % 6 == 0) {
            if (gSounds != nullptr) gSounds->Play(70016, 1, DX_PLAYTYPE_BACK);
            ++shownHP;
        }
        if (shownHP == 0 && fadeOut == 0) fadeOut = 1;
        if (gone == 0 && fadeOut >= 255) gone = 1;
        else if (fadeOut >= 1 && fadeOut <= 999) fadeOut += 4;
    });
}

void Person::AddItem(Item* item)
{
    EnterCriticalSection(&itemLock);
    items.push_back(item);
    LeaveCriticalSection(&itemLock);
}

void Person::RemoveItem(Item* item)
{
    if (equipped == item) equipped = nullptr;
    EnterCriticalSection(&itemLock);
    auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end()) items.erase(it);
    LeaveCriticalSection(&itemLock);
}

const Person* Person::FormInEffect() const
{
    const Person* form = this;
    while (form->transformLink != nullptr) form = form->transformLink;
    return form;
}

E_Job Person::GetJob() const
{
    return static_cast<E_Job>(FormInEffect()->job);
}

unsigned Person::GetMaxHP() const
{
    return FormInEffect()->maxHP;
}

unsigned Person::GetMagic() const
{
    return FormInEffect()->magic;
}

int Person::GetBukiLevel(int kind) const
{
    if (kind < 0 || kind > 5) return 0;
    return FormInEffect()->weaponLevels[kind];
}

bool Person::CanEquip(const Item* item) const
{
    if (item == nullptr) return false;
    const int cls = GetJob();
    const int level = GetBukiLevel(item->kind);
    const int required = item->requiredLevel;

    if (Is(item, "レイピア"_sj) && cls != 23 && cls != 24) return false;

    static const struct {
        const char* name;
        int chara;
    } personal[] = {
        {ITEM_TWIN_SWORD_1, 12},   {ITEM_TWIN_SWORD_2, 12},   {ITEM_PERSONAL_SPEAR, 30},
        {ITEM_PERSONAL_PILLAR, 24}, {ITEM_PERSONAL_BLADE, 55}, {ITEM_PERSONAL_BOW, 21},
        {ITEM_PERSONAL_KNIVES, 32}, {ITEM_PERSONAL_AXE, 31},
    };
    for (const auto& p : personal) {
        if (Is(item, p.name)) return charaId == p.chara;
    }
    if (Is(item, ITEM_PERSONAL_SWORD)) return (charaId == 0 || charaId == 38) && level >= required;
    if (Is(item, "サンダーボルト"_sj)) return cls == 27 || charaId == 123;
    if (Is(item, ITEM_PERSONAL_LANCE)) return charaId == 47;
    if (item->kind == 3 && required == 6) return cls == 27 || charaId == 123;
    if (item->code >= 96 && item->code <= 99)
        return IsDragonJob(static_cast<E_Job>(cls)) || OneOf(charaId, {125, 127, 128, 129, 130}) || charaId == 2;
    if (item->code == 103 || item->code == 104) return charaId == 35;
    if (Is(item, "オーム"_sj)) return OneOf(charaId, {1, 20, 26}) && level >= required;
    if (item->kind > 5) return false;
    if (level >= required) return true;
    if (Is(item, "ウイングスピア"_sj)) return OneOf(charaId, {27, 28, 29});
    if (Is(item, ITEM_LUMBRA) || Is(item, ITEM_LUMBRA_FINAL)) return charaId == 17;
    if (Is(item, "ウォーム"_sj)) return charaId == 9;
    return false;
}

bool Person::CanUseItem(const Item* item) const
{
    if (item == nullptr) return false;
    const int cls = GetJob();
    if (Is(item, "きずぐすり"_sj)) return HP < GetMaxHP();
    if (Is(item, ITEM_PERSONAL_DRINK)) return charaId == 0 || charaId == 38;
    for (const char* always : {"聖水"_sj, "パワーリング"_sj, "スピードリング"_sj, "竜の盾"_sj, "ブーツ"_sj,
                               "魔除け"_sj, "秘伝書"_sj, ITEM_PERSONAL_ROBE, "女神像"_sj, "精霊の粉"_sj}) {
        if (Is(item, always)) return true;
    }
    if (Is(item, "マスタープルフ"_sj))
        return level >= 10 && !IsUpperClassJob(static_cast<E_Job>(cls)) &&
               !OneOf(cls, {20, 23, 24, 25, 27, 29, 35});
    return false;
}

int Person::GetTatieImg()
{
    if (charaId == 45 && side != 0 && gImgManager != nullptr) return gImgManager->GetHandle(100183, 0);
    if (charaId == 52 && gImgManager != nullptr &&
        ((weaponLevels[BUKI_MAHOU] == 5 && weaponLevels[BUKI_TUE] == 5) || level == 20))
        return gImgManager->GetHandle(100184, 0);
    if (gPersonImgManager == nullptr) return -1;

    const int id = imageId + 2;
    if (!gPersonImgManager->IsLoaded(id)) {
        std::string english = gLanguage == 1 ? GetLocPortraitName(name) : std::string();
        std::string first = english.empty() ? name : english;
        int handle = LoadGraph((first + ".png").c_str());
        if (handle <= 0 && !english.empty() && english != name) handle = LoadGraph((name + ".png").c_str());
        if (handle > 0) {
            gPersonImgManager->AddHandle(handle, id);
            return handle;
        }
    }
    return gPersonImgManager->GetHandle(id, 0);
}

void Person::DrawStatus()
{
    exlorn::Guard(exlorn::Form::B, "Person::DrawStatus", [&] {
        if (gLuaGeneric == nullptr) return;
        const Person* form = FormInEffect();
        const Item* e = equipped;
        const bool staff = e != nullptr && e->kind == BUKI_TUE;

        int attack = 0;
        if (e != nullptr && !staff) attack = static_cast<int>(e->kind == BUKI_MAHOU ? magic : strength) + e->might;
        if (e != nullptr) {
            int rank = GetBukiLevel(e->kind);
            if (e->kind == BUKI_KEN || e->kind == BUKI_TUE) attack += rank >= 3 && rank <= 5 ? rank - 2 : 0;
            else if (e->kind != BUKI_ONO) attack += (rank == 3 || rank == 4) ? 1 : rank == 5 ? 2 : 0;
        }
        int hit = e != nullptr ? e->hit + static_cast<int>(skill + luck / 2) : 0;
        int avoid = static_cast<int>(speed + luck / 2);
        int h = static_cast<int>(skill / 2);
        if (h > 20) h -= 10;
        int critical = e != nullptr ? h + e->critical : 0;
        int maxRange = e != nullptr && !staff ? e->maxRange : 0;
        int minRange = e != nullptr && !staff ? e->minRange : 0;

        LuaCall(gLuaGeneric, "DrawPersonStatusPlace", gGenericScriptName)
            .Run(2, GetTatieImg(), name, GetJobName(GetJob()), level, shownHP, GetMaxHP(), experience, attack, hit,
                 avoid, critical, maxRange, minRange, form->move);

        // The statistic limits of the classes that have them come with the
        // class-change rules; until then every limit reads 20.
        LuaCall(gLuaGeneric, "DrawBaseAbility", gGenericScriptName)
            .Run(0, gBlink, form->strength, form->magic, form->skill, form->speed, form->luck, form->defence,
                 static_cast<int>(form->resistance) + resistanceBonus, 20, 20, 20, 20, 20, 20, 20);

        LuaCall(gLuaGeneric, "DrawBukiData", gGenericScriptName)
            .Run(0, form->weaponLevels[BUKI_KEN], form->weaponLevels[BUKI_YARI], form->weaponLevels[BUKI_ONO],
                 form->weaponLevels[BUKI_YUMI], form->weaponLevels[BUKI_TUE], form->weaponLevels[BUKI_MAHOU]);
    });
}
