// The ranges on the map: the move, attack and staff cells of the selected or
// hovered unit, the warp cells of a staff's target, and the enemy range
// overlay with its outline. A unit's cell lists are only tried, never waited
// for: a frame drawn while a range worker fills them leaves them out.
#include <algorithm>
#include <vector>

#include "DxLib.h"
#include "ExlornGuard.h"

#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "rules/MapState.h"
#include "rules/Person.h"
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

StageState::CellWindow StageState::VisibleCells() const
{
    CellWindow window;
    if (terrain == nullptr) return window;
    // A cell's panel, its border pieces and a unit standing on it (its disc,
    // sprite and HP gauge) lie within kReach of the cell's place across the
    // ground and between kLow and kHigh above it.
    constexpr float kReach = 160.0f, kLow = -64.0f, kHigh = 320.0f;
    // Every cell that can hold a panel or a unit: the map, the reach grid
    // (100 x 100), and a margin; beyond a side where the view goes on, all.
    const int lo = -8;
    const int hiX = std::max(terrain->Width(), 100) + 8, hiY = std::max(terrain->Height(), 100) + 8;
    auto place = [](int cell, int camera) { return static_cast<float>(cell * 64 - camera); };
    // Rows across every column first, then columns across the rows in view.
    auto row = [&](int r) {
        return CheckCameraViewClip_Box(VGet(place(lo, gCameraX) - kReach, kLow, place(r, gCameraY) - kReach),
                                       VGet(place(hiX, gCameraX) + kReach, kHigh, place(r, gCameraY) + kReach)) ==
               FALSE;
    };
    auto column = [&](int c) {
        const int top = std::max(window.y0, lo), bottom = std::min(window.y1, hiY);
        return CheckCameraViewClip_Box(VGet(place(c, gCameraX) - kReach, kLow, place(top, gCameraY) - kReach),
                                       VGet(place(c, gCameraX) + kReach, kHigh, place(bottom, gCameraY) + kReach)) ==
               FALSE;
    };
    // The columns (rows) in view, first to last.
    auto span = [&](auto inView, int hi, int& first, int& last) {
        first = hi + 1;
        last = lo - 1;
        for (int c = lo; c <= hi; ++c) {
            if (!inView(c)) continue;
            first = std::min(first, c);
            last = c;
        }
        if (first == lo) first = CellWindow{}.x0;
        if (last == hi) last = CellWindow{}.x1;
    };
    span(row, hiY, window.y0, window.y1);
    if (window.y0 > window.y1) return window; // no row in view: nothing shows
    span(column, hiX, window.x0, window.x1);
    return window;
}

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
        // panels reach GL as one draw instead of one each. Only the columns
        // and rows in view are walked.
        const CellWindow view = VisibleCells();
        EnterCriticalSection(&locks[2]);
        try {
            const int panel = Model(kEnemyRangeModel);
            auto inView = [&](auto&& each) {
                for (auto it = reachSet.lower_bound(ReachCell{view.x0, view.y0, 0});
                     it != reachSet.end() && it->x <= view.x1;) {
                    if (it->y > view.y1) { // the rest of this column lies below the view
                        it = reachSet.lower_bound(ReachCell{it->x + 1, view.y0, 0});
                        continue;
                    }
                    if (it->y >= view.y0) each(*it);
                    ++it;
                }
            };
            inView(
                [&](const ReachCell& cell) { DrawMasuModel(cell.x, cell.y, panel, 32, IDB_ATTACKMASU_IMG, false, 0); });
            inView([&](const ReachCell& cell) { DrawBorderPieces(cell.x, cell.y, cell.edge); });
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
        const CellWindow view = VisibleCells();
        if (phase == 1 && unit->acted == 0 && unit->computing == 0 && ModeHas(kUnitCells)) {
            const int alpha = unit->side != 0 || unit == currentPerson ? 128 : 48;
            if (TryEnterCriticalSection(&unit->moveCellLock)) {
                if (unit->moveCells.empty() && unit->GetMove() != 0 && unit->rangesValid == 0) {
                    LeaveCriticalSection(&unit->moveCellLock);
                    StartRangeThread(unit, false);
                    return;
                }
                const std::vector<Zahyou> cells = unit->moveCells;
                LeaveCriticalSection(&unit->moveCellLock);
                for (const Zahyou& c : cells)
                    if (view.Holds(c.x, c.y))
                        DrawMasuModel(c.x, c.y, Model(kMoveModel), alpha, IDB_MOVEMASU_IMG, animated, 0);
            }
            if (TryEnterCriticalSection(&unit->attackCellLock)) {
                std::vector<Zahyou> attack = unit->attackCells;
                std::vector<Zahyou> staff = unit->staffCells;
                LeaveCriticalSection(&unit->attackCellLock);
                auto outside = [&](const Zahyou& c) { return !view.Holds(c.x, c.y); };
                attack.erase(std::remove_if(attack.begin(), attack.end(), outside), attack.end());
                staff.erase(std::remove_if(staff.begin(), staff.end(), outside), staff.end());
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
        } else if (ModeHas(kWarpCells) && unit->target != nullptr) {
            const float opacity = (gBlink + 128) / 255.0f;
            for (const Zahyou& c : unit->target->warpCells) {
                if (!view.Holds(c.x, c.y)) continue;
                const int model = animated ? AnimatedOr(2, blinkCounter, Model(kStaffModel)) : Model(kStaffModel);
                Place(model, static_cast<float>(c.x * 64 - gCameraX), static_cast<float>(c.y * 64 - gCameraY), opacity);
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
        const int kind = imageId == IDB_MOVEMASU_IMG ? 0 : imageId == IDB_ATTACKMASU_IMG ? 1 : 2;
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
