// How a unit is shown: its sprite standing on the 3-D battle map with the
// disc under it and its small HP gauge, its HP window, the status window and
// its footstep sound. The body drawn is that of the form in
// effect; the name and the HP are always the unit's own.
#include <algorithm>
#include <string>
#include <vector>

#include "DxLib.h"
#include "ExlornGuard.h"

#include "battle/LevelUp.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/SystemSettei.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"

namespace {

// Draws units on the map and passes their figures to the generic script for the HP window and the
// status window. Map cells become scene coordinates at 64 per cell less the camera, and a sprite
// stands on the ground plane with its screen y as depth. Draw sets brightness and blending for a
// unit that has acted or fades, draws disc, body and marker under them, and restores them before
// the HP gauge. HPGaugePieces only computes the gauge's pieces, which DrawHPGauge then places.
constexpr int kDiscTile = 3298; // map tile: the disc under a unit
constexpr int kSpecialMarker = 100137;
constexpr float kSpriteSize = 54.0f;

} // namespace

// ---- on the map ----

double Person::ScreenX() const { return mapX * 64.0 - gCameraX; }

// Only y has the camera lift: cell 5 with a camera of 100 and a lift of 20 gives 320 - 120 = 200.
double Person::ScreenY() const { return mapY * 64.0 - gCameraY - gCameraLift; }

int Person::GetMapCellImg(int row)
{
    if (gPersonImgManager == nullptr) return -1;
    // The picture comes from the form in effect, the animation cell from the object the method is
    // called on; when Draw calls it on the linked form, that form's own cell counts.
    return gPersonImgManager->GetCellHandle(FormInEffect()->imageId, row, cell);
}

void Person::Draw(int sceneMode)
{
    exlorn::Guard(exlorn::Form::B, "Person::Draw", [&] {
        const float px = static_cast<float>(ScreenX());
        const float py = static_cast<float>(ScreenY());
        // Facing 4 falls back to row 0 unless frontRow is set; every other facing is its own row.
        const int row = facing == 4 && frontRow == 0 ? 0 : facing;

        const bool dimmed = acted != 0;
        const bool fading = fadeOut != 0 && gone == 0;
        if (dimmed) SetDrawBright(128, 128, 128);
        // The opacity falls as fadeOut grows: 200 leaves 55, and the max holds it at 0 from 255
        // upwards.
        if (fading) SetDrawBlendMode(DX_BLENDMODE_ALPHA, std::max(0, 255 - fadeOut));

        const int disc = gMapImgManager != nullptr ? gMapImgManager->GetHandle(kDiscTile, 0) : -1;
        // Drawn before the body so that it lies beneath, and 18 further along the depth axis.
        DrawBillboard3D(VGet(px, 0.0f, py + 18.0f), 0.5f, 0.5f, kSpriteSize, 0.0f, disc, TRUE, FALSE, FALSE);

        int body = -1;
        if (transformLink != nullptr) body = transformLink->GetMapCellImg(row);
        else if (gPersonImgManager != nullptr) body = gPersonImgManager->GetCellHandle(imageId, row, cell);
        DrawBillboard3D(VGet(px, 0.0f, py), 0.5f, 0.5f, kSpriteSize, 0.0f, body, TRUE, FALSE, FALSE);

        // Drawn while dimming and fading still apply, so the marker changes with its unit. Its
        // size follows gBlink.
        if (charaId == CHARA_SPECIAL && sceneMode != 4 && sceneMode != 17) {
            DrawBillboard3D(VGet(px, 0.0f, py), 0.5f, 0.5f, static_cast<float>(gBlink / 2 + 40), 0.0f,
                            GeneralImage(kSpecialMarker), TRUE, TRUE, FALSE);
        }

        // Brightness and blending are global to DxLib and would carry over to whatever is drawn
        // next. The gauge comes after this, so it stays bright and opaque.
        if (fading) SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        if (dimmed) SetDrawBright(255, 255, 255);

        if (Setting(SystemSettei::HP_GAUGE) != 0) DrawHPGauge(px, py);
    });
}

// Pieces are listed in drawing order, the backing first and the edges last, with x running from
// -15 to 15 around the gauge's centre.
std::vector<HPGaugePiece> HPGaugePieces(unsigned shown, unsigned maximum)
{
    std::vector<HPGaugePiece> pieces{{100151, -15.0, 15.0}};
    // Bad level data can leave a unit without maximum HP: its gauge stays empty.
    if (maximum == 0) return pieces;
    // l is the width lost and m the right end of the filled part. With 10 of 40 HP, l is 22.5 and
    // m is -7.5: the fill runs from -15 to -7.5, one edge piece from -7.5 to -5.5 and the other
    // from -9.5 to -7.5. At full HP l is 0 and neither edge is added.
    const double l = 30.0 * (1.0 - static_cast<double>(shown) / maximum);
    const double m = 15.0 - l;
    pieces.push_back({100148, -15.0, m});
    if (l > 10) pieces.push_back({100150, m, m + 2});
    if (l > 5 && shown > 2) pieces.push_back({100149, m - 2, m});
    return pieces;
}

void Person::DrawHPGauge(double px, double py)
{
    // Comes to 1 left of the unit's point and 34 further in depth.
    const VECTOR centre = VGet(static_cast<float>(px - 18 + 17), 0.0f, static_cast<float>(py + 64 - 5 - 25));
    for (const HPGaugePiece& piece : HPGaugePieces(shownHP, GetMaxHP())) {
        const auto l = static_cast<float>(piece.left), r = static_cast<float>(piece.right);
        // The corners are offsets from the centre, going round from upper left to lower left,
        // which makes each piece 4 high.
        DrawModiBillboard3D(centre, l, 2.0f, r, 2.0f, r, -2.0f, l, -2.0f, GeneralImage(piece.image), TRUE);
    }
}

void Person::DrawHPBar()
{
    if (gLuaGeneric == nullptr) return;
    // Passes both shownHP and HP, so the script has the displayed amount and the real one.
    LuaCall(gLuaGeneric, "DrawHPBar", gGenericScriptName)
        .Run(0, mapX * 64.0 - gCameraX - 50, mapY * 64.0 - gCameraY - 60, shownHP, GetMaxHP(), HP,
             GetCharaName(static_cast<E_Chara>(charaId)), GeneralImage(IDB_HPBAR), GeneralImage(IDB_HPBAR2),
             GeneralImage(IDB_HPBAR3), false);
}

void Person::PlayStepSound()
{
    // Goes by the unit's own job, not that of a form in effect; classes not named here use the
    // plain step.
    int id = kSeStep;
    if (job == JOB_ARMOR_KNIGHT) id = kSeStepArmour;
    else if (job == JOB_DRAGON_KNIGHT || job == JOB_PEGASUS_KNIGHT) id = kSeStepWings;
    PlayEffect(id);
}

// A strict less-than, as the standard sorts require: units on the same row count as equal. Neither
// pointer may be null.
bool ComparePersonY(const Person* a, const Person* b) { return a->mapY < b->mapY; }

// ---- the status window ----

void Person::DrawStatus()
{
    exlorn::Guard(exlorn::Form::B, "Person::DrawStatus", [&] {
        // Leaves only the lambda, not DrawStatus itself.
        if (gLuaGeneric == nullptr) return;
        const Person* form = FormInEffect();
        const Item* e = equipped;
        const bool staff = e != nullptr && e->kind == BUKI_TUE;
        // The unit's own values, as signed numbers.
        const int str = SignedStat(strength), mag = SignedStat(magic), skl = SignedStat(skill), spd = SignedStat(speed),
                  lck = SignedStat(luck);

        int attack = 0;
        if (e != nullptr && !staff) attack = (e->kind == BUKI_MAHOU ? mag : str) + e->might;
        if (e != nullptr) {
            // For swords and staffs, ranks 3, 4 and 5 add 1, 2 and 3; axes add nothing; the other
            // kinds add 1, 1 and 2.
            int rank = GetBukiLevel(e->kind);
            if (e->kind == BUKI_KEN || e->kind == BUKI_TUE) attack += rank >= 3 && rank <= 5 ? rank - 2 : 0;
            else if (e->kind != BUKI_ONO) attack += (rank == 3 || rank == 4) ? 1 : rank == 5 ? 2 : 0;
        }
        // Integer division drops the half: a weapon hit of 80 with skill 12 and luck 7 gives 80 +
        // 12 + 3 = 95. With nothing equipped it is 0.
        int hit = e != nullptr ? e->hit + skl + lck / 2 : 0;
        int avoid = spd + lck / 2;
        int h = skl / 2;
        if (h > 20) h -= 10;
        int critical = e != nullptr ? h + e->critical : 0;
        int maxRange = e != nullptr && !staff ? e->maxRange : 0;
        int minRange = e != nullptr && !staff ? e->minRange : 0;

        LuaCall(gLuaGeneric, "DrawPersonStatusPlace", gGenericScriptName)
            .Run(2, GetTatieImg(), name, GetJobName(GetJob()), level, shownHP, GetMaxHP(), experience, attack, hit,
                 avoid, critical, maxRange, minRange, form->move);

        int limits[7];
        GetStatLimits(name, GetJob(), limits);
        // The seven limits follow the statistics in the same order, strength to resistance, so the
        // script can pair each value with its limit. These values come from the form in effect,
        // unlike the battle figures above.
        LuaCall(gLuaGeneric, "DrawBaseAbility", gGenericScriptName)
            .Run(0, gBlink, form->strength, form->magic, form->skill, GetAttackSpeed(false), form->luck, form->defence,
                 GetMagicDefence(), limits[0], limits[1], limits[2], limits[3], limits[4], limits[5], limits[6]);

        // Staff is passed before magic here, while the weapon arrays hold magic before staff, so a
        // loop over the array would swap the two.
        LuaCall(gLuaGeneric, "DrawBukiData", gGenericScriptName)
            .Run(0, form->weaponLevels[BUKI_KEN], form->weaponLevels[BUKI_YARI], form->weaponLevels[BUKI_ONO],
                 form->weaponLevels[BUKI_YUMI], form->weaponLevels[BUKI_TUE], form->weaponLevels[BUKI_MAHOU]);
    });
}
