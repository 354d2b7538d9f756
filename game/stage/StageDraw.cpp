// The map scene's frame: the terrain, the units, then the interface on top
// (victory condition, cursor, windows, phase banner, settings, messages) and
// the stage script's own drawing.
#include "stage/StageState.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "DxLib.h"
#include "ExlornGuard.h"

#include "battle/AttackState.h"
#include "battle/ItemWaku.h"
#include "battle/LevelUp.h"
#include "battle/PersonPicture.h"
#include "core/Actor.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/LuaHost.h"
#include "core/MessageWaku.h"
#include "core/SystemSettei.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/ItemChangesList.h"
#include "stage/Shop.h"
#include "stage/Tougijou.h"
#include "stage/UnitList.h"
#include "stage/YusouChange.h"

using exlorn::Form;

namespace {

// The model of a layer id, or -1 for an id the model manager does not hold.
int LayerModel(int id)
{
    if (gThreeDImgManager == nullptr) return -1;
    const int* handle = gThreeDImgManager->Get(id, 1);
    return handle != nullptr && *handle > 0 ? *handle : -1;
}

bool IsOpen(const CommandWaku* window) { return window != nullptr && !window->IsShut(); }

// Calls draw(screen x, screen y, cell x, cell y) for the cells around the
// screen from `margin` cells before it to `factor` screens, in rows, skipping
// cells left of or above the map (those past the right and bottom edges are
// asked of the map script).
template <class Fn>
void ForEachCell(int margin, double factor, double bottom, double right, Fn&& draw)
{
    for (int y = (-gCameraY) % 64 - 64 * margin; y < bottom * factor; y += 64) {
        for (int x = (-gCameraX) % 64 - 64 * margin; x <= right * factor; x += 64) {
            // x + gCameraX and y + gCameraY are multiples of 64: exact cells.
            const int cx = (x + gCameraX) / 64;
            const int cy = (y + gCameraY) / 64;
            if (cx < 0 || cy < 0) continue;
            draw(x, y, cx, cy);
        }
    }
}

// Draws between its making and its end leave alone the pixels that later
// draws of the frame fill opaquely.
class CoveredRun {
public:
    explicit CoveredRun(std::vector<RECT> rects)
    {
        // Only what the draw area lets the covering draws reach is covered.
        RECT area{};
        GetDrawArea(&area);
        for (RECT& r : rects) {
            if (r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom) return;
        }
        running_ = !rects.empty() && BeginCoveredDraws(rects.data(), static_cast<int>(rects.size())) == 0;
    }
    ~CoveredRun()
    {
        if (running_) EndCoveredDraws();
    }
    CoveredRun(const CoveredRun&) = delete;
    CoveredRun& operator=(const CoveredRun&) = delete;

private:
    bool running_ = false;
};

} // namespace

void StageState::Draw()
{
    exlorn::Guard(Form::A2, "StageState::Draw", [&] {
        // 1. The scene's fade.
        SetFadeBlendMode();

        // The mode's own picture, drawn where its row places it.
        const ModeRow& row = ModeRowOf(mode);
        auto drawMode = [&](Drawn where) {
            if (row.drawn == where && row.draw != nullptr) (this->*row.draw)();
        };

        // 2. The arena and the shops cover the map.
        if (row.drawn == Drawn::Cover) {
            drawMode(Drawn::Cover);
            BaseState::Draw();
            return;
        }

        // The battle's screen, also while a label runs from a battle.
        const bool inBattle = ModeHas(kBattleRuns) || (ModeRowOf(savedMode).traits & kBattleRuns) != 0;
        const bool animated = Setting(SystemSettei::BATTLE_ANIME) == 1;
        const int fps = Setting(SystemSettei::FPS);

        // 3. The map, unless an animated weapon battle covers the screen at a
        // reduced frame rate (frame-rate setting 1: 30, 2: 15 per second).
        const bool covered =
            inBattle && animated && (fps == 1 || fps == 2) && battle != nullptr && battle->staffUse == 0;
        // The map and what comes before the battle or the unit list are
        // never seen under the battle's picture or the list's frames.
        std::optional<CoveredRun> run;
        if (!covered) {
            std::vector<RECT> hidden;
            if (inBattle && animated) {
                RECT band{};
                if (battle != nullptr && battle->attacker != nullptr && battle->defender != nullptr &&
                    battle->OpaqueBand(band))
                    hidden.push_back(band);
            } else if (unitList != nullptr) {
                hidden = unitList->OpaqueRects();
            }
            run.emplace(std::move(hidden));
            DrawMas();
            if (!ModeHas(kHidesMarks)) {
                DrawMovableMath();
                DrawGridLine();
            }
            DrawPeople();
            if (MapId() == 17) DrawLayer5Models();
        }

        // 4. The battle with animation covers the interface.
        if (inBattle && animated) {
            run.reset();
            DrawBattle();
        } else {
            // 5.1 The victory condition and the terrain window.
            victoryBox = RECT{};
            if (!ModeHas(kHidesPanels)) {
                DrawShouriJouken();
                DrawChikeiKouka();
            }
            // 5.2 The cursor.
            if (!ModeHas(kHidesMarks)) DrawCursor();
            // 5.3 The status panel.
            DrawStatus();
            // 5.4 The windows that are open.
            DrawWindows();
            // 5.5-5.6 The phase banner, the trade and the convoy windows.
            drawMode(Drawn::UnderLists);
            run.reset();
            // 5.7 The unit list, with the play time and the turn.
            if (unitList != nullptr) {
                unitList->Draw();
                LuaCall(lua_, "DrawTime", scriptName_).Run(0, playTime != nullptr ? *playTime : 0);
                LuaCall(lua_, "DrawTurnNum", scriptName_).Run(0, MapId(), turn);
            }
            // 5.8 The battle forecast.
            DrawAttackForecast();
            // 5.9-5.13 The battle on the map, the settings panel, the caption of
            // too many items, the queued message, the arrangement's marker.
            drawMode(Drawn::OverLists);
        }

        // 6. The class change.
        drawMode(Drawn::OverAll);

        // 7. The stage script's own drawing.
        BaseState::Draw();
    });
}

void StageState::DrawArenaScreen()
{
    if (arena != nullptr) arena->Draw();
}

void StageState::DrawShopScreen()
{
    if (shop != nullptr) shop->Draw();
}

void StageState::DrawPlayerTurnBanner() { DrawTurnBanner(100012); }

void StageState::DrawEnemyTurnBanner() { DrawTurnBanner(100011); }

void StageState::DrawTurnBanner(int imageId)
{
    LuaCall(lua_, "DrawTurnTag", scriptName_).Run(0, phaseCounter, GeneralImage(imageId), GeneralImage(IDB_PARTICLE));
}

void StageState::DrawTradeWindow()
{
    if (trade != nullptr) trade->Draw();
}

void StageState::DrawConvoyWindow()
{
    if (convoyWindow != nullptr) convoyWindow->Draw();
}

void StageState::DrawSettingsPanel()
{
    if (gSystemSettei != nullptr) gSystemSettei->Draw();
}

void StageState::DrawItemOverCaption() { LuaCall(gLuaGeneric, "DrawOverYusou", gGenericScriptName).Run(0); }

void StageState::DrawQueuedMessage()
{
    if (message != nullptr) {
        DrawSpeakerTatie(currentPerson);
        message->Draw();
    }
}

void StageState::DrawArrangeMark()
{
    if (currentPerson != nullptr) DrawArrangeMarker(currentPerson);
}

void StageState::DrawClassChange()
{
    if (classUp != nullptr) classUp->Draw();
}

void StageState::DrawStatus()
{
    exlorn::Guard(Form::A, "StageState::DrawStatus", [&] {
        if (ModeHas(kHidesStatus)) return;
        // The inspected unit's status and items; else the panel of the
        // current unit, or of the hovered one in the player's phase.
        if (ModeHas(kStatusDisplay)) {
            if (statusPerson != nullptr) DrawPersonStatus(statusPerson, 1);
        } else if (currentPerson != nullptr) {
            DrawPersonStatus(currentPerson, 0);
        } else if (phase == 1 && hoveredPerson != nullptr) {
            DrawPersonStatus(hoveredPerson, 0);
        }
        // The heal queue shows the HP window of the unit it heals.
        if (ModeHas(kHealBar) && healIndex >= 0 && healIndex < static_cast<int>(healQueue.size()) &&
            healQueue[healIndex].unit != nullptr)
            healQueue[healIndex].unit->DrawHPBar();
    });
}

void StageState::DrawArrangeMarker(Person* unit)
{
    // The animated attack panel of this frame, translucent, on the unit's cell.
    int model = gAnimTileModels[1][blinkCounter & 127];
    if (model <= 0) model = LayerModel(33288);
    if (model <= 0) return;
    MV1SetPosition(model, VGet(static_cast<float>(unit->mapX * 64 - gCameraX), 0.0f,
                               static_cast<float>(unit->mapY * 64 - gCameraY)));
    MV1SetOpacityRate(model, 128 / 255.0f);
    MV1DrawModel(model);
}

void StageState::DrawBattle()
{
    // Only a battle that has been set up has fighters to draw. While the
    // story speaks over it (a label run from the battle) its lines take the
    // lower screen.
    if (battle != nullptr && battle->attacker != nullptr && battle->defender != nullptr) {
        battle->messageOver = ModeHas(kRunsLabel);
        battle->Draw();
    }
}

void StageState::DrawShouriJouken()
{
    victoryBox = RECT{};
    // Hidden while a status is shown; in English also during a battle on the
    // map and while the staff window lists the staves.
    if (ModeHas(kStatusDisplay)) return;
    if (gLanguage == 1) {
        if (ModeHas(kBattleRuns)) return;
        if (ModeHas(kStaffList) && IsOpen(staffWindow)) return;
    }
    const double screenX = *cursorX * 64 - gCameraX;
    const int x = screenX > 320 ? 70 : 450;
    const int y = screenX > 320 ? -10 : 500;
    LuaCall(lua_, "DrawShouriJouken", scriptName_).Run(0, victoryText, x, y, GeneralImage(IDB_SHOURIWAKU));
    if (victoryText.empty()) return;
    LuaCall box(lua_, "GetShouriJoukenRect", scriptName_);
    box.Run(4, x);
    victoryBox = RECT{box.Int(0), box.Int(1), box.Int(2), box.Int(3)};
}

void StageState::DrawWindows()
{
    if (IsOpen(commandWindow)) commandWindow->Draw();
    if (IsOpen(itemActionWindow)) {
        // The revive staff's list: the status of the fallen unit under the cursor.
        if (ModeHas(kFallenList) && itemActionWindow->cursor >= 0 &&
            itemActionWindow->cursor < itemActionWindow->EntryCount()) {
            // Each row points at its fallen unit (none past the end).
            auto* p = static_cast<Person*>(itemActionWindow->commands[itemActionWindow->cursor].pointer);
            if (p != nullptr) p->DrawStatus();
        }
        itemActionWindow->Draw();
    }
    if (IsOpen(itemWindow) && currentPerson != nullptr) itemWindow->DrawItems(currentPerson, true, false, false, false);
    if (ModeHas(kStaffList) && IsOpen(staffWindow) && currentPerson != nullptr)
        staffWindow->DrawItems(currentPerson, false, false, true, false);
    if (ModeHas(kTargetItems) && IsOpen(itemWindow) && currentPerson != nullptr && currentPerson->target != nullptr)
        itemWindow->DrawItems(currentPerson->target, false, false, true, false);
    if (confirm != nullptr) confirm->Draw();
}

void StageState::DrawMas()
{
    exlorn::Guard(Form::A, "StageState::DrawMas", [&] {
        if (terrain == nullptr) return;
        const bool far = gCameraZoom >= 1150;
        const int margin = far ? 15 : 5;
        const double factor = far ? 4.5 : 1.5;

        // Pass 1: the ground models of layer 1; pass 2: the billboards of
        // layer 2 (3000 stands for nothing). Both read the terrain's tile
        // table, not its script, for the cells of the map. The two passes are
        // listed first: what they draw, with the camera, is the key of the
        // ground's kept picture, so that a frame whose ground has not changed
        // copies it instead of drawing the passes again.
        struct Ground {
            int x, y, handle;
            float size; // 0: a ground model; else the billboard's size
        };
        std::vector<Ground> models, boards;
        ForEachCell(margin, factor, 480, 640, [&](int x, int y, int cx, int cy) {
            int layer1 = 0, layer2 = 0;
            terrain->GetMasTiles(cx, cy, layer1, layer2);
            const int model = LayerModel(layer1);
            if (model >= 0) models.push_back({x, y, model, 0.0f});
            if (layer2 == 3000 || gMapImgManager == nullptr) return;
            const int* image = gMapImgManager->Get(layer2, 1);
            if (image == nullptr || *image <= 0) return;
            const float size = layer2 == 3283                                         ? 128.0f
                               : (layer2 == 3291 || layer2 == 3322 || layer2 == 3325) ? 96.0f
                                                                                      : 64.0f;
            boards.push_back({x, y, *image, size});
        });
        std::uint64_t key = 14695981039346656037ull; // FNV-1a over every value drawn
        auto mix = [&key](std::int64_t v) {
            for (int i = 0; i < 8; ++i) {
                key ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xFF;
                key *= 1099511628211ull;
            }
        };
        mix(MapId());
        for (const std::vector<Ground>* list : {&models, &boards}) {
            mix(static_cast<std::int64_t>(list->size()));
            for (const Ground& g : *list) {
                mix(g.x);
                mix(g.y);
                mix(g.handle);
                mix(static_cast<std::int64_t>(g.size));
            }
        }
        if (BeginCachedDraws(0, key) == FALSE) {
            for (const Ground& g : models) {
                MV1SetPosition(g.handle, VGet(static_cast<float>(g.x), 0.0f, static_cast<float>(g.y)));
                MV1DrawModel(g.handle);
            }
            for (const Ground& g : boards)
                DrawBillboard3D(VGet(static_cast<float>(g.x), 0.0f, static_cast<float>(g.y)), 0.5f, 0.5f, g.size, 0.0f,
                                g.handle, TRUE);
            EndCachedDraws();
        }

        // The seize marker, pulsing with the blink counter.
        const Zahyou seize = terrain->GetMasSeiatsu();
        if (seize.x >= 0 && seize.y >= 0) {
            const int model = LayerModel(33289);
            if (model < 0) return;
            const int t = blinkCounter <= 64 ? blinkCounter : 128 - blinkCounter;
            const float s = 1280.0f / 3.0f + static_cast<float>(t);
            MV1SetPosition(model, VGet(static_cast<float>(seize.x * 64 - gCameraX), -15.0f,
                                       static_cast<float>(seize.y * 64 - gCameraY + 10)));
            MV1SetOpacityRate(model, 0.75f);
            MV1SetScale(model, VGet(s, s, 0.0f));
            MV1DrawModel(model);
        }
    });
}

void StageState::DrawLayer5Models()
{
    if (terrain == nullptr) return;
    ForEachCell(5, 1.0, 720, 960, [&](int x, int y, int cx, int cy) {
        const int id = terrain->GetMasIndex5(cx, cy);
        if (id <= 33000) return;
        const int model = LayerModel(id);
        if (model < 0) return;
        MV1SetPosition(model, VGet(static_cast<float>(x), 0.0f, static_cast<float>(y)));
        MV1DrawModel(model);
    });
}

void StageState::DrawPeople()
{
    exlorn::Guard(Form::A, "StageState::DrawPeople", [&] {
        if (units == nullptr) return;
        std::vector<Person*> byRow(*units);
        std::sort(byRow.begin(), byRow.end(), [](const Person* a, const Person* b) { return a->mapY < b->mapY; });
        // A unit out of view draws no pixel and is not sent. Its drawing
        // would leave the brightness (an acted unit) and the blend mode (a
        // fading one) reset for the units after it: a unit left out resets
        // them where it would have.
        const CellWindow view = VisibleCells();
        for (Person* p : byRow) {
            if (p->gone != 0) continue;
            if (view.Holds(p->mapX, p->mapY)) {
                p->Draw(MapId());
                continue;
            }
            if (p->acted != 0) SetDrawBright(255, 255, 255);
            if (p->fadeOut != 0) SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        }
    });
}

void StageState::DrawCursor()
{
    exlorn::Guard(Form::A, "StageState::DrawCursor", [&] {
        if (cursor == nullptr) return;
        cursor->Draw(*cursorX * 64 - gCameraX, *cursorY * 64 - gCameraY);
    });
}
