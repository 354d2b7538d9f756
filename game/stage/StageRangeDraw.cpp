// The ranges on the map: the move, attack and staff cells of the selected or
// hovered unit, the warp cells of a staff's target, and the enemy range
// overlay with its outline. A unit's cell lists are only tried, never waited
// for: a frame drawn while a range worker fills them leaves them out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "DxLib.h"
#include "ExlornGuard.h"

#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/OutlineOrder.h"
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

// Where the panel of the cell (x, y) stands: the cell's corner on the ground,
// the camera's offset taken off.
VECTOR CellPlace(double x, double y)
{
    return VGet(static_cast<float>(x * 64 - gCameraX), 0.0f, static_cast<float>(y * 64 - gCameraY));
}

void Place(int model, float x, float z, float opacity)
{
    if (model <= 0) return;
    MV1SetPosition(model, VGet(x, 0.0f, z));
    MV1SetOpacityRate(model, opacity);
    MV1DrawModel(model);
}

// The panel model at each place (x, z) with the opacity: as Place at each, in
// turn, with the model's state read once.
void PlaceAll(int model, const std::vector<VECTOR>& places, float opacity)
{
    if (model <= 0 || places.empty()) return;
    MV1SetOpacityRate(model, opacity);
    MV1DrawModelAt(model, places.data(), static_cast<int>(places.size()));
}

// A border piece as it is drawn: its model and its place.
struct PlacedPiece {
    int model;
    float x, z;
};

// The border pieces of the cell (x, y) that its edge bits name, in the order
// they are drawn (above, below, left, right), with their squares when `spots`
// is given.
void CollectBorderPieces(double x, double y, int edge, std::vector<PlacedPiece>& placed,
                         std::vector<OutlinePiece>* spots)
{
    if (edge == 0) return;
    const VECTOR at = CellPlace(x, y);
    const float px = at.x, pz = at.z;
    // The border pieces keep the opacity the panel left.
    const int row = Model(kRowEdgeModel);
    const int column = Model(kColumnEdgeModel);
    const int hx = static_cast<int>(x) * 2, hz = static_cast<int>(y) * 2;
    auto piece = [&](int m, float ex, float ez, int kind, int dx, int dz) {
        if (m <= 0) return;
        placed.push_back({m, ex, ez});
        if (spots != nullptr) spots->push_back({kind, hx + dx, hz + dz});
    };
    if ((edge & 4) != 0) piece(row, px, pz - 32, 0, 0, -1);
    if ((edge & 8) != 0) piece(row, px, pz + 32, 0, 0, 1);
    if ((edge & 1) != 0) piece(column, px - 32, pz, 1, -1, 0);
    if ((edge & 2) != 0) piece(column, px + 32, pz, 1, 1, 0);
}

void DrawPiece(const PlacedPiece& p)
{
    MV1SetPosition(p.model, VGet(p.x, 0.0f, p.z));
    MV1DrawModel(p.model);
}

// The overlay's border pieces in runs of one kind (OutlineOrder). Most of a
// piece's square is clear: each run goes in bands, the pieces on one line of
// the outline (a row's edge, a column's edge) under a draw area that holds
// their stripes, so the clear rest is not rasterized. Pieces on two lines
// share no pixel that either changes, and those on one line keep their order:
// the picture is that of drawing them one by one.
void DrawOutline(const std::vector<PlacedPiece>& placed, const std::vector<OutlinePiece>& spots)
{
    const std::vector<int> order = OutlineOrder(spots);
    RECT area{};
    GetDrawArea(&area);
    auto line = [&spots](int i) { return spots[i].kind == 0 ? spots[i].hz : spots[i].hx; };
    std::vector<int> run;
    for (std::size_t at = 0; at < order.size();) {
        const int kind = spots[order[at]].kind;
        run.clear();
        for (; at < order.size() && spots[order[at]].kind == kind; ++at) run.push_back(order[at]);
        std::stable_sort(run.begin(), run.end(), [&](int a, int b) { return line(a) < line(b); });
        for (std::size_t first = 0; first < run.size();) {
            std::size_t end = first;
            RECT band{area.right, area.bottom, area.left, area.top}; // empty until a piece widens it
            bool clipped = true;
            for (; end < run.size() && line(run[end]) == line(run[first]); ++end) {
                const PlacedPiece& p = placed[static_cast<std::size_t>(run[end])];
                RECT one{};
                if (!OutlinePieceBand(kind, p.x, p.z, one)) {
                    clipped = false;
                    continue;
                }
                band.left = std::min(band.left, one.left);
                band.top = std::min(band.top, one.top);
                band.right = std::max(band.right, one.right);
                band.bottom = std::max(band.bottom, one.bottom);
            }
            if (clipped) {
                band.left = std::max(band.left, area.left);
                band.top = std::max(band.top, area.top);
                band.right = std::min(band.right, area.right);
                band.bottom = std::min(band.bottom, area.bottom);
            } else {
                band = area;
            }
            if (band.left < band.right && band.top < band.bottom) {
                SetDrawArea(band.left, band.top, band.right, band.bottom);
                // The pieces of one kind share their model: one call.
                std::vector<VECTOR> places;
                for (std::size_t i = first; i < end; ++i) {
                    const PlacedPiece& p = placed[static_cast<std::size_t>(run[i])];
                    places.push_back(VGet(p.x, 0.0f, p.z));
                }
                MV1DrawModelAt(placed[static_cast<std::size_t>(run[first])].model, places.data(),
                               static_cast<int>(places.size()));
            }
            first = end;
        }
    }
    SetDrawArea(area.left, area.top, area.right, area.bottom);
}

} // namespace

bool OutlinePieceBand(int kind, float x, float z, RECT& band)
{
    // The stripe's texels and the one beyond on each side, which filtering
    // blends in, lie within 4 units of the piece's middle line: 8 are taken.
    constexpr float kAcross = 8.0f, kAlong = 32.0f;
    const float dx = kind == 0 ? kAlong : kAcross, dz = kind == 0 ? kAcross : kAlong;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const VECTOR s =
            ConvWorldPosToScreenPos(VGet(x + ((corner & 1) != 0 ? dx : -dx), 0.0f, z + ((corner & 2) != 0 ? dz : -dz)));
        if (!(s.z >= 0.0f && s.z <= 1.0f) || !std::isfinite(s.x) || !std::isfinite(s.y) || std::fabs(s.x) > 1e6f ||
            std::fabs(s.y) > 1e6f)
            return false;
        left = corner == 0 ? s.x : std::min(left, s.x);
        top = corner == 0 ? s.y : std::min(top, s.y);
        right = corner == 0 ? s.x : std::max(right, s.x);
        bottom = corner == 0 ? s.y : std::max(bottom, s.y);
    }
    // Two pixels more on each side for rounding.
    band.left = static_cast<LONG>(std::floor(left)) - 2;
    band.top = static_cast<LONG>(std::floor(top)) - 2;
    band.right = static_cast<LONG>(std::ceil(right)) + 3;
    band.bottom = static_cast<LONG>(std::ceil(bottom)) + 3;
    return true;
}

std::vector<int> OutlineOrder(const std::vector<OutlinePiece>& pieces)
{
    const int n = static_cast<int>(pieces.size());
    // The pieces of each kind in order; need[i]: how many pieces of the
    // other kind go before piece i (up to the last one before it whose
    // square overlaps its own).
    std::vector<int> of[2];
    std::vector<int> need(pieces.size(), 0);
    std::unordered_map<std::uint64_t, int> last[2]; // by centre: the place of the last piece of a kind there
    auto spot = [](int hx, int hz) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(hx)) << 32) | static_cast<std::uint32_t>(hz);
    };
    for (int i = 0; i < n; ++i) {
        const OutlinePiece& p = pieces[i];
        const int k = p.kind != 0 ? 1 : 0;
        for (const int dx : {-1, 1})
            for (const int dz : {-1, 1}) {
                const auto found = last[1 - k].find(spot(p.hx + dx, p.hz + dz));
                if (found != last[1 - k].end()) need[i] = std::max(need[i], found->second + 1);
            }
        last[k][spot(p.hx, p.hz)] = static_cast<int>(of[k].size());
        of[k].push_back(i);
    }
    // Runs of one kind, each as long as it can go. The piece listed first of
    // the two kinds' next ones can always go, so every round draws some.
    std::vector<int> order;
    order.reserve(pieces.size());
    std::size_t next[2] = {0, 0};
    int kind = n > 0 && pieces[0].kind != 0 ? 1 : 0;
    while (order.size() < pieces.size()) {
        const std::vector<int>& list = of[kind];
        while (next[kind] < list.size() && need[list[next[kind]]] <= static_cast<int>(next[1 - kind]))
            order.push_back(list[next[kind]++]);
        kind = 1 - kind;
    }
    return order;
}

StageState::CellWindow StageState::VisibleCells() const
{
    CellWindow window;
    if (terrain == nullptr) return window;
    // The window follows from the camera and the map's size alone: a frame
    // asks for it several times, the box tests run once per view. A point's
    // place on the screen stands for the screen's centre and size.
    struct View {
        int cameraX, cameraY, width, height;
        MATRIX view, projection;
        VECTOR probe;
        bool operator==(const View& o) const
        {
            return cameraX == o.cameraX && cameraY == o.cameraY && width == o.width && height == o.height &&
                   std::memcmp(&view, &o.view, sizeof view) == 0 &&
                   std::memcmp(&projection, &o.projection, sizeof projection) == 0 &&
                   std::memcmp(&probe, &o.probe, sizeof probe) == 0;
        }
    };
    thread_local View lastView{};
    thread_local CellWindow lastWindow;
    thread_local bool kept = false;
    const View now{gCameraX,
                   gCameraY,
                   terrain->Width(),
                   terrain->Height(),
                   GetCameraViewMatrix(),
                   GetCameraProjectionMatrix(),
                   ConvWorldPosToScreenPos(VGet(0.0f, 0.0f, 0.0f))};
    if (kept && now == lastView) return lastWindow;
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
    if (window.y0 <= window.y1) span(column, hiX, window.x0, window.x1); // else no row in view: nothing shows
    lastView = now;
    lastWindow = window;
    kept = true;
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
            // Each panel as DrawMasuModel places it (not animated, no border).
            std::vector<VECTOR> panels;
            inView([&](const ReachCell& cell) { panels.push_back(CellPlace(cell.x, cell.y)); });
            PlaceAll(panel, panels, 32 / 255.0f);
            // The border pieces of the two kinds have pictures of their own:
            // drawn in runs of one kind where no pixel changes for it.
            std::vector<PlacedPiece> placed;
            std::vector<OutlinePiece> spots;
            inView([&](const ReachCell& cell) { CollectBorderPieces(cell.x, cell.y, cell.edge, placed, &spots); });
            DrawOutline(placed, spots);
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
                // Each panel as DrawMasuModel places it (no border).
                const int move = animated ? AnimatedOr(0, blinkCounter, Model(kMoveModel)) : Model(kMoveModel);
                std::vector<VECTOR> places;
                places.reserve(cells.size());
                for (const Zahyou& c : cells)
                    if (view.Holds(c.x, c.y)) places.push_back(CellPlace(c.x, c.y));
                PlaceAll(move, places, alpha / 255.0f);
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
                auto at = [](const std::vector<Zahyou>& list) {
                    std::vector<VECTOR> places;
                    places.reserve(list.size());
                    for (const Zahyou& c : list) places.push_back(CellPlace(c.x, c.y));
                    return places;
                };
                PlaceAll(animated ? AnimatedOr(1, blinkCounter, Model(kAttackModel)) : Model(kAttackModel), at(attack),
                         opacity);
                PlaceAll(animated ? AnimatedOr(2, blinkCounter, Model(kStaffModel)) : Model(kStaffModel), at(staff),
                         opacity);
            }
        } else if (ModeHas(kWarpCells) && unit->target != nullptr) {
            const float opacity = (gBlink + 128) / 255.0f;
            std::vector<VECTOR> places;
            for (const Zahyou& c : unit->target->warpCells)
                if (view.Holds(c.x, c.y)) places.push_back(CellPlace(c.x, c.y));
            PlaceAll(animated ? AnimatedOr(2, blinkCounter, Model(kStaffModel)) : Model(kStaffModel), places, opacity);
        }
    });
}

void StageState::DrawMasuModel(double x, double y, int model, int alpha, int imageId, bool animated, int edge)
{
    const VECTOR at = CellPlace(x, y);
    const float opacity = alpha / 255.0f;
    if (animated) {
        const int kind = imageId == IDB_MOVEMASU_IMG ? 0 : imageId == IDB_ATTACKMASU_IMG ? 1 : 2;
        model = AnimatedOr(kind, blinkCounter, model);
    }
    Place(model, at.x, at.z, opacity);
    DrawBorderPieces(x, y, edge);
}

void StageState::DrawBorderPieces(double x, double y, int edge)
{
    std::vector<PlacedPiece> placed;
    CollectBorderPieces(x, y, edge, placed, nullptr);
    for (const PlacedPiece& p : placed) DrawPiece(p);
}
