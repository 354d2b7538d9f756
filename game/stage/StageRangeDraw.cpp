// The ranges on the map: the move, attack and staff cells of the selected or
// hovered unit, the warp cells of a staff's target, and the enemy range
// overlay with its outline. A unit's cell lists are only tried, never waited
// for: a frame drawn while a range worker fills them leaves them out.
#include <vector>

#include "DxLib.h"
#include "ExlornGuard.h"

#include "frame/Globals.h"
#include "frame/ImgManager.h"
#include "frame/Loader.h"
#include "frame/MainLoop.h"
#include "rules/Person.h"
#include "script/GameFunctions.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

constexpr int kEnemyRangeModel = 33000;
constexpr int kMoveModel = 33287;
constexpr int kAttackModel = 33288;
constexpr int kStaffModel = 33293;
constexpr int kRowEdgeModel = 33315;    // along a row: above and below
constexpr int kColumnEdgeModel = 33316; // along a column: left and right

int Model(int id)
{
    if (gThreeDImgManager == nullptr) return -1;
    const int* handle = gThreeDImgManager->Get(id, 1);
    return handle != nullptr && *handle > 0 ? *handle : -1;
}

// The animated copy of the panel of the given kind (0 move, 1 attack, 2
// staff) for the frame, else the plain model.
int AnimatedOr(int kind, int frame, int model)
{
    const int copy = gAnimTileModels[kind][frame & 127];
    return copy > 0 ? copy : model;
}

void Place(int model, float x, float z, float opacity)
{
    if (model <= 0) return;
    MV1SetPosition(model, VGet(x, 0.0f, z));
    MV1SetOpacityRate(model, opacity);
    MV1DrawModel(model);
}

} // namespace

void StageState::DrawMovableMath()
{
    exlorn::Guard(Form::A, "StageState::DrawMovableMath", [&] {
        Person* shown = currentPerson != nullptr ? currentPerson : hoveredPerson;
        if (shown != nullptr) DrawMovableMath(shown);
        if (enemyRange == 0 || phase != 1) return;
        // The overlay under the reach-set lock for the whole walk: every
        // panel, then the border pieces cell by cell. The panels tile their
        // cells without overlapping, and a border piece covers only its own
        // cell and the neighbour beyond the outline, which has no panel: the
        // picture is the one that drawing each cell whole makes, while the
        // panels reach GL as one draw instead of one each.
        EnterCriticalSection(&locks[2]);
        try {
            const int panel = Model(kEnemyRangeModel);
            for (const ReachCell& cell : reachSet) DrawMasuModel(cell.x, cell.y, panel, 32, 100008, false, 0);
            for (const ReachCell& cell : reachSet) DrawBorderPieces(cell.x, cell.y, cell.edge);
        } catch (...) {
            LeaveCriticalSection(&locks[2]);
            throw;
        }
        LeaveCriticalSection(&locks[2]);
    });
}

void StageState::DrawMovableMath(Person* unit)
{
    exlorn::Guard(Form::A, "StageState::DrawMovableMath", [&] {
        if (unit == nullptr) return;
        const bool animated = gCameraZoom <= 650;
        if (phase == 1 && unit->acted == 0 && unit->computing == 0 && mode == STAGE_NORMAL) {
            const int alpha = unit->side != 0 || unit == currentPerson ? 128 : 48;
            if (TryEnterCriticalSection(&unit->moveCellLock)) {
                if (unit->moveCells.empty() && unit->GetMove() != 0 && unit->rangesValid == 0) {
                    LeaveCriticalSection(&unit->moveCellLock);
                    StartRangeThread(unit, false);
                    return;
                }
                const std::vector<Zahyou> cells = unit->moveCells;
                LeaveCriticalSection(&unit->moveCellLock);
                for (const Zahyou& c : cells) DrawMasuModel(c.x, c.y, Model(kMoveModel), alpha, 100007, animated, 0);
            }
            if (TryEnterCriticalSection(&unit->attackCellLock)) {
                const std::vector<Zahyou> attack = unit->attackCells;
                const std::vector<Zahyou> staff = unit->staffCells;
                LeaveCriticalSection(&unit->attackCellLock);
                // Each panel at its own cell.
                const float opacity = alpha / 255.0f;
                for (const Zahyou& c : attack) {
                    const int model = animated ? AnimatedOr(1, blinkCounter, Model(kAttackModel)) : Model(kAttackModel);
                    Place(model, static_cast<float>(c.x * 64 - gCameraX), static_cast<float>(c.y * 64 - gCameraY),
                          opacity);
                }
                for (const Zahyou& c : staff) {
                    const int model = animated ? AnimatedOr(2, blinkCounter, Model(kStaffModel)) : Model(kStaffModel);
                    Place(model, static_cast<float>(c.x * 64 - gCameraX), static_cast<float>(c.y * 64 - gCameraY),
                          opacity);
                }
            }
        } else if (mode == STAGE_WARP_CELL && unit->target != nullptr) {
            const float opacity = (gBlink + 128) / 255.0f;
            for (const Zahyou& c : unit->target->warpCells) {
                const int model = animated ? AnimatedOr(2, blinkCounter, Model(kStaffModel)) : Model(kStaffModel);
                Place(model, static_cast<float>(c.x * 64 - gCameraX), static_cast<float>(c.y * 64 - gCameraY),
                      opacity);
            }
        }
    });
}

void StageState::DrawMasuModel(double x, double y, int model, int alpha, int imageId, bool animated, int edge)
{
    const float px = static_cast<float>(x * 64 - gCameraX);
    const float pz = static_cast<float>(y * 64 - gCameraY);
    const float opacity = alpha / 255.0f;
    if (animated) {
        const int kind = imageId == 100007 ? 0 : imageId == 100008 ? 1 : 2;
        model = AnimatedOr(kind, blinkCounter, model);
    }
    Place(model, px, pz, opacity);
    DrawBorderPieces(x, y, edge);
}

void StageState::DrawBorderPieces(double x, double y, int edge)
{
    if (edge == 0) return;
    const float px = static_cast<float>(x * 64 - gCameraX);
    const float pz = static_cast<float>(y * 64 - gCameraY);
    // The border pieces keep the opacity the panel left.
    const int row = Model(kRowEdgeModel);
    const int column = Model(kColumnEdgeModel);
    auto piece = [&](int m, float ex, float ez) {
        if (m <= 0) return;
        MV1SetPosition(m, VGet(ex, 0.0f, ez));
        MV1DrawModel(m);
    };
    if ((edge & 4) != 0) piece(row, px, pz - 32);
    if ((edge & 8) != 0) piece(row, px, pz + 32);
    if ((edge & 1) != 0) piece(column, px - 32, pz);
    if ((edge & 2) != 0) piece(column, px + 32, pz);
}
