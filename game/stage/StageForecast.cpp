// The battle forecast beside the target while a target and a weapon (or
// staff) are chosen: both units' items, hit points, might, hit and critical
// rates as the scene's battle has set them up, the doubling sign and the
// weapon-advantage arrows. Nothing here computes a battle value.
#include <algorithm>
#include <string>

#include "DxLib.h"
#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/TextData.h"
#include "core/TextFunctions.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/StageState.h"

namespace {

void DrawImage(int x, int y, int id)
{
    const int handle = GeneralImage(id);
    if (handle > 0) DrawGraph(x, y, handle, TRUE);
}

// A row's label centred at x, narrowed to the room between the two values'
// fields (a longer English word would run into the attacker's value).
void DrawRowLabel(int x, int y, const std::string& text, int colour, int edge)
{
    constexpr int kRoom = 44;
    const int w = GetLocTextWidth(text);
    const int shown = std::min(w, kRoom);
    DrawTextImg(x - shown / 2, y, shown, 20, w, 20, gTextImgBase, gTextData, text, colour, false, edge);
}

} // namespace

void DrawForecastItemName(int x, int y, const std::string& text)
{
    const int length = static_cast<int>(text.size());
    const int scale = length > 10 ? 100 / length : 10;
    DrawCenterTextImgSquash(x + 85, y, scale, 20, 100, text, static_cast<int>(GetColor(255, 255, 255)));
}

void StageState::DrawAttackForecast()
{
    if (!ModeHas(kForecast)) return;
    Person* a = currentPerson;
    if (a == nullptr || battle == nullptr || battle->attacker == nullptr || battle->defender == nullptr) return;
    if (cursorX == nullptr || cursorY == nullptr) return;
    Person* d = GetPersonOnMasu(*cursorX, *cursorY);
    if (d == nullptr) return;

    const int white = static_cast<int>(GetColor(255, 255, 255));
    const int black = static_cast<int>(GetColor(0, 0, 0));
    const int uses = static_cast<int>(GetColor(192, 192, 255));
    const int labels = static_cast<int>(GetColor(255, 192, 192));

    // 1-2. The panel, on the side away from the cursor.
    const int dist = GetKyoriOfPerson(a, d);
    const int x = IsCursorRight(*cursorX) ? 5 : 425;
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 192);
    DrawImage(x, 100, IDB_BATTLE_STATUS);
    SetFadeBlendMode();
    DrawImage(x, 100, IDB_BATTLE_STATUS_WAKU);

    // 3. Arrows when another item of the kind would reach as well.
    if (a->IsPluralItemInRange(dist, battle->staffUse != 0)) {
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, 192);
        DrawImage(x - 20 + gBlink / 8, 110, 100116);
        DrawImage(x + 172 - gBlink / 8, 110, 100117);
        SetFadeBlendMode();
    }

    // 4-5. The attacker's item (equipping one when it holds none) and name.
    if (a->equipped == nullptr) {
        Item* first = a->GetFirstEquipItem();
        if (first != nullptr && a->CanEquip(first)) a->equipped = first;
    }
    if (a->equipped != nullptr) {
        a->equipped->DrawIcon(x + 10, 110);
        DrawForecastItemName(x, 110, a->equipped->name);
        DrawIntData(x + 152, 110, a->equipped->usesLeft, 2, false, uses);
    }
    DrawCenterTextImg(x + 85, 145, GetCharaName(static_cast<E_Chara>(a->charaId)), white, false, black);

    // 6. The rows: the attacker's values left, the defender's right (0 when
    // it cannot strike back).
    const Person* att = battle->attacker;
    const Person* def = battle->defender;
    const bool back = battle->counter != 0;
    DrawRowLabel(x + 85, 170, "ＨＰ"_sj, labels, black);
    DrawIntData(x + 35, 170, SignedStat(a->shownHP), 2, false, white);
    DrawIntData(x + 130, 170, SignedStat(d->shownHP), 2, false, white);
    const bool staff = battle->staffUse != 0;
    // A staff neither strikes nor is struck: without the battle's rows, the
    // healed ally's weapon and the advantage arrows, which would forecast a
    // counter against its healer.
    if (!staff) {
        DrawRowLabel(x + 85, 195, "威力"_sj, labels, black);
        DrawIntData(x + 35, 195, battle->GetDamage(att, def), 2, false, white);
        DrawIntData(x + 130, 195, back ? battle->GetDamage(def, att) : 0, 2, false, white);
        DrawRowLabel(x + 85, 220, "命中"_sj, labels, black);
        DrawIntData(x + 25, 220, battle->GetHitRate(att, def), 3, false, white);
        DrawIntData(x + 120, 220, back ? battle->GetHitRate(def, att) : 0, 3, false, white);
        DrawRowLabel(x + 85, 245, "必殺"_sj, labels, black);
        DrawIntData(x + 35, 245, GetCriticalRate(att, def), 2, false, white);
        DrawIntData(x + 130, 245, back ? GetCriticalRate(def, att) : 0, 2, false, white);
    }

    // 7. Who strikes twice.
    if (battle->staffUse == 0 && battle->doubling != 0) {
        const int sign = static_cast<int>(GetColor(255, 255, 128));
        // Narrowed, outside the values' fields in both languages: beside the
        // labels it would cover "威力" and touch the hit points.
        const int y = 185 + gBlink / 4;
        const int left = battle->doubling > 0 ? x + 7 : x + 152;
        DrawTextImgEx(left, y, 7, 20, "x2", sign, false, black);
    }

    // 8. The defender's item when it reaches the attacker and is no staff.
    const Item* counterItem = d->equipped;
    const bool reaches = counterItem != nullptr && counterItem->CoversRange(dist) && counterItem->kind != BUKI_TUE;
    DrawCenterTextImg(x + 85, 270, GetCharaName(static_cast<E_Chara>(d->charaId)), white, false, black);
    if (!staff) {
        if (reaches) counterItem->DrawIcon(x + 10, 305);
        DrawForecastItemName(x, 305, reaches ? counterItem->name : std::string("無し"_sj));
        DrawIntData(x + 152, 305, reaches ? counterItem->usesLeft : 0, 2, false, uses);
    }

    // 9. The advantage arrows: effectiveness first, then the weapon triangle.
    if (!staff && att->equipped != nullptr && def->equipped != nullptr) {
        int favoured = 0;
        if (battle->GetTokkouRate(att, def) == 3) favoured = 1;
        else if (battle->GetTokkouRate(def, att) == 3) favoured = -1;
        else favoured = GetBukiTriangle(att->equipped, def->equipped);
        if (favoured > 0) {
            DrawImage(x + 20, 120 + gBlink / 6, 100114);
            DrawImage(x + 20, 295 - gBlink / 6, 100115);
        } else if (favoured < 0) {
            DrawImage(x + 20, 295 + gBlink / 6, 100114);
            DrawImage(x + 20, 120 - gBlink / 6, 100115);
        }
    }
}
