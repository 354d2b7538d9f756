// The map scene's panels over the terrain: the grid lines, the terrain window
// of the cursor cell and the unit status panel.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/AttackField.h"
#include "battle/ItemWaku.h"
#include "battle/PersonPicture.h"
#include "core/Colours.h"
#include "core/CommandWaku.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/SystemSettei.h"
#include "core/TextData.h"
#include "core/TextFunctions.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

// The handle of a general image; -1, without a message box, for an id the
// manager lacks (an item without an icon).
} // namespace

int StageState::GridLineAlpha(int setting) { return RoundOff(setting / 24.0 * 255.0); }

void StageState::DrawGridLine()
{
    const int alpha = GridLineAlpha(Setting(SystemSettei::GRID_LINE));
    if (alpha == 0 || terrain == nullptr) return;
    const int mapWidth = terrain->Width() * 64;
    const int mapHeight = terrain->Height() * 64;
    const unsigned int black = Black();
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha);
    // Lines run along the cell borders, 32 pixels before each cell's centre.
    for (int sx = (-gCameraX) % 64 - 320; sx <= 960; sx += 64) {
        if (gCameraX + sx > mapWidth) break;
        if (sx < -gCameraX) continue;
        const float x = static_cast<float>(sx - 32);
        DrawLine3D(VGet(x, 0.0f, static_cast<float>(std::max(-320 - gCameraY, -320) - 32)),
                   VGet(x, 0.0f, static_cast<float>(std::min(mapHeight, 720) - 32)), black);
    }
    for (int sy = (-gCameraY) % 64 - 320; sy < 720; sy += 64) {
        if (gCameraY + sy > mapHeight) break;
        if (sy < -gCameraY) continue;
        const float z = static_cast<float>(sy - 32);
        DrawLine3D(VGet(static_cast<float>(-gCameraX - 32), 0.0f, z),
                   VGet(static_cast<float>(std::min(960, mapWidth - gCameraX) - 32), 0.0f, z), black);
    }
    SetFadeBlendMode();
}

void StageState::DrawChikeiKouka()
{
    exlorn::Guard(Form::A, "StageState::DrawChikeiKouka", [&] {
        if (terrain == nullptr) return;
        const int tile = terrain->GetMasChikeiAt(*cursorX, *cursorY, true);
        const int imageId = tile > 30000 ? tile - 30000 : tile;
        const int* image = gMapImgManager != nullptr ? gMapImgManager->Get(imageId, 1) : nullptr;
        const int handle = image != nullptr ? *image : -1;
        // The terrain's own name for every unit; a flier's row leaves it as
        // it stands and shows no defence and no avoid.
        int defence = 0, avoid = 0, recovery = 0;
        std::string name;
        MapState::GetChikeiKouka(tile, nullptr, defence, avoid, recovery, name);
        defence = avoid = recovery = 0;
        MapState::GetChikeiKouka(tile, hoveredPerson, defence, avoid, recovery, name);

        if (ModeHas(kStatusDisplay)) {
            LuaCall(gLuaGeneric, "DrawChikeiWaku2Lua", gGenericScriptName)
                .Run(0, handle, name, defence, avoid, recovery, 450);
            return;
        }
        const bool right = *cursorX * 64 - gCameraX > 320;
        const int left = right ? 10 : 480;
        const int x = right ? 90 : 450;
        DrawWaku(left, 400, right ? 160 : 630, 1, 25);
        // "Avoid" would run into the value: the window has its own word.
        DrawTextImgEx(left + 50, 416, 8, 18, MakeContextKey("回避"_sj, "terrain window"), static_cast<int>(White()),
                      false, static_cast<int>(Black()));
        DrawTextImgEx(left + 120, 416, 8, 18, "%", static_cast<int>(White()), false, static_cast<int>(Black()));
        DrawTextImgEx(left + 50, 436, 8, 18, "防御"_sj, static_cast<int>(White()), false, static_cast<int>(Black()));
        LuaCall(gLuaGeneric, "DrawChikeiWakuLua", gGenericScriptName).Run(0, handle, name, defence, avoid, recovery, x);
    });
}

void StageState::DrawPersonStatus(Person* unit, int kind)
{
    exlorn::Guard(Form::A, "StageState::DrawPersonStatus", [&] {
        if (kind == 1) {
            if (unit != nullptr && staffWindow != nullptr) staffWindow->DrawPersonItems(unit, 300, 200);
            return;
        }
        Person* p = hoveredPerson != nullptr ? hoveredPerson : currentPerson;
        if (p == nullptr) return;

        // 1. The origin, moved down when the cursor is near it. The panel
        // (its picture from px - 75, py - 8) stays on the screen whole: beside
        // a unit near the screen's edge it moves in as far as it must.
        const int panel = GeneralImage(IDB_STATUS_WAKU, 1);
        int panelWidth = 0, panelHeight = 0;
        if (panel > 0) GetGraphSize(panel, &panelWidth, &panelHeight);
        auto onScreen = [](int v, int low, int high) { return high < low ? low : std::clamp(v, low, high); };
        const int px = onScreen(static_cast<int>(p->mapX * 64 - gCameraX - 70), 75, 640 + 75 - panelWidth);
        const int lowest = 480 + 8 - panelHeight;
        int py = onScreen(static_cast<int>(p->mapY * 64 - gCameraY - 100), 10, lowest);
        const double cx = *cursorX * 64 - gCameraX;
        const double cy = *cursorY * 64 - gCameraY;
        if (std::fabs(cx - px) < 150 && std::fabs(cy - py) < 65) py = onScreen(py + 150, 10, lowest);
        // Clear of the victory condition's box, whose texts it would cover.
        if (victoryBox.right > victoryBox.left && px - 75 < victoryBox.right &&
            px - 75 + panelWidth > victoryBox.left && py - 8 < victoryBox.bottom &&
            py - 8 + panelHeight > victoryBox.top)
            py = onScreen(static_cast<int>(victoryBox.bottom) + 8 + 4, 10, lowest);

        // 2. The panel.
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
        DrawGraph(px - 75, py - 8, panel, TRUE);
        SetFadeBlendMode();

        // 3. The name.
        const std::string name = GetCharaName(static_cast<E_Chara>(p->charaId));
        DrawTextImgByLang(px + 20, name.size() >= 11 ? py : py + 2, 7, 18, 105, name, static_cast<int>(White()));

        // 4. Level and hit points.
        const int white = static_cast<int>(White());
        const int pink = static_cast<int>(GetColor(255, 128, 128));
        const int row = py + 25;
        int hpX = 0;
        if (gLanguage == 1) {
            // The labels at 8/10 of their measured width.
            const int lvMeasured = GetLocTextWidth("Lv"), hpMeasured = GetLocTextWidth("HP");
            const int lvWidth = lvMeasured * 8 / 10;
            const int hpWidth = hpMeasured * 8 / 10;
            DrawTextImg(px + 20, row + 3, lvWidth, 18, lvMeasured, 20, gTextImgBase, gTextData, "Lv", pink, false,
                        static_cast<int>(Black()));
            const int levelX = px + 25 + lvWidth;
            DrawIntData(levelX, row, p->level, 2);
            const int hpLabelX = levelX + 22;
            DrawTextImg(hpLabelX, row + 3, hpWidth, 18, hpMeasured, 20, gTextImgBase, gTextData, "HP", white, false,
                        static_cast<int>(Black()));
            hpX = hpLabelX + hpWidth + 5;
            DrawIntData(hpX, row, static_cast<int>(p->shownHP), 2);
            DrawTextImg(hpX + 18, row, "/", white);
            DrawIntData(hpX + 30, row, SignedStat(p->GetMaxHP()), 2);
        } else {
            DrawTextImg(px + 20, row, "Lv", pink);
            DrawIntData(px + 25 + GetLocTextWidth("Lv"), row, p->level, 2);
            const int hpLabelX = px + 70;
            DrawTextImg(hpLabelX, row, "HP", white);
            hpX = hpLabelX + GetLocTextWidth("HP") + 5;
            DrawIntData(hpX, row, static_cast<int>(p->shownHP), 2);
            DrawTextImg(hpX + 20, row, "/", white);
            DrawIntData(hpX + 35, row, SignedStat(p->GetMaxHP()), 2);
        }

        // 5. The equipped item.
        if (const Item* item = p->equipped) {
            DrawExtendGraph(px + 20, py + 50, px + 40, py + 70, GeneralImage(item->icon, 1), TRUE);
            DrawTextImgEx(px + 40, py + 53, item->name.size() > 16 ? 4 : 6, 16, item->name, white, false,
                          static_cast<int>(Black()));
        }

        // 6. The portrait: the taken form's, or the unit's own mirrored (a
        // unit made without pictures has none).
        if (p->imageId <= 0 && p->transformLink == nullptr) return;
        if (p->transformLink != nullptr) {
            DrawTatie(p, px - 70, py - 10, 90, false);
        } else {
            DrawExtendGraph(px - 70 + 90, py - 10, px - 70, py - 10 + 90, p->GetTatieImg(), TRUE);
        }
    });
}
