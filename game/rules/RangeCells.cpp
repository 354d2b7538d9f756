// The cells of one unit's ranges, from a snapshot of the units.
#include "rules/RangeCells.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "rules/MapState.h"
#include "rules/Person.h"

RangeSnapshot TakeRangeSnapshot(Person& unit, const std::vector<Person*>& units, int width, int height, bool lockItems)
{
    RangeSnapshot s;
    s.self = &unit;
    s.charaId = unit.charaId;
    s.side = unit.side;
    s.move = unit.FormInEffect()->move;
    s.job = unit.GetJob();
    s.startX = RoundToCell(unit.mapX);
    s.startY = RoundToCell(unit.mapY);
    if (lockItems) EnterCriticalSection(&unit.itemLock);
    s.weaponMax = unit.GetMaxRange(true, false, false);
    s.weaponMin = unit.GetMinRange(true, false, false);
    s.staffMax = unit.GetMaxRange(true, true, false);
    s.staffMin = unit.GetMinRange(true, true, false);
    if (lockItems) LeaveCriticalSection(&unit.itemLock);
    s.width = std::clamp(width, 0, MapState::kMaxSize);
    s.height = std::clamp(height, 0, MapState::kMaxSize);
    s.units.reserve(units.size());
    for (const Person* p : units) {
        if (p == nullptr) continue;
        s.units.push_back({p, RoundToCell(p->mapX), RoundToCell(p->mapY), p->side, p->HP > 0});
    }
    return s;
}

RangeBuilder::RangeBuilder(const RangeSnapshot& snapshot, MapState* terrain)
    : s_(snapshot), terrain_(terrain), stride_(snapshot.width + 2),
      grid_(new Cell[static_cast<std::size_t>(snapshot.width + 2) * static_cast<std::size_t>(snapshot.height + 2)]),
      minX_(snapshot.width), minY_(snapshot.height), maxX_(-1), maxY_(-1)
{
    std::memset(grid_.get(), 0,
                static_cast<std::size_t>(s_.width + 2) * static_cast<std::size_t>(s_.height + 2) * sizeof(Cell));
    // The ring is never entered.
    const long long w = s_.width, h = s_.height;
    for (long long x = -1; x <= w; ++x) {
        At(x, -1).marks = kClosed;
        At(x, h).marks = kClosed;
    }
    for (long long y = 0; y < h; ++y) {
        At(-1, y).marks = kClosed;
        At(w, y).marks = kClosed;
    }
    // The first living unit on a cell decides whether the flood may enter it.
    for (const RangeUnit& u : s_.units) {
        if (!u.alive || !Inside(u.x, u.y)) continue;
        Cell& c = At(u.x, u.y);
        if ((c.marks & kTaken) == 0) {
            c.marks |= kTaken;
            if (u.side != s_.side) c.marks |= kClosed; // a foe holds it
        }
        if (u.unit != s_.self && c.otherOn == 0) c.otherOn = static_cast<std::int16_t>(u.side + 1);
    }
    if (terrain_ != nullptr) {
        costs_ = terrain_->MoveCostTable(s_.job);
        if (costs_->width != s_.width || costs_->height != s_.height)
            costs_ = terrain_->MakeMoveCosts(s_.job, s_.width, s_.height);
    }
}

void RangeBuilder::Load(const std::vector<Zahyou>& move, const std::vector<Zahyou>& attack,
                        const std::vector<Zahyou>& staff)
{
    cells.move = move;
    cells.attack = attack;
    cells.staff = staff;
    for (std::size_t i = 0; i < move.size(); ++i) {
        if (Inside(move[i].x, move[i].y) && At(move[i].x, move[i].y).moveSlot == 0)
            At(move[i].x, move[i].y).moveSlot = static_cast<std::int16_t>(std::min<std::size_t>(i + 1, 32767));
    }
    for (const Zahyou& z : attack) {
        if (Inside(z.x, z.y)) At(z.x, z.y).marks |= kAttack;
    }
    for (const Zahyou& z : staff) {
        if (Inside(z.x, z.y)) At(z.x, z.y).marks |= kStaff;
    }
}

void RangeBuilder::Flood()
{
    // Room for a diamond of the move on open ground, at most the map.
    const long long move = std::clamp(s_.move, 0, 200);
    cells.move.reserve(static_cast<std::size_t>(
        std::min<long long>(2 * move * (move + 1) + 1, static_cast<long long>(s_.width) * s_.height + 1)));
    cells.move.push_back({s_.startX, s_.startY, s_.move, 0});
    const bool inside = Inside(s_.startX, s_.startY);
    if (inside) grid_[Index(s_.startX, s_.startY)].moveSlot = 1;
    if (s_.move < 0 || !costs_) return; // every neighbour would be left below 0
    if (inside) {
        SpreadAround(s_.startX, s_.startY, Index(s_.startX, s_.startY), s_.move);
        return;
    }
    // A unit off the map: only its neighbours on the map are entered.
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : kSteps) {
        const long long nx = static_cast<long long>(s_.startX) + step[0];
        const long long ny = static_cast<long long>(s_.startY) + step[1];
        if (!Inside(nx, ny)) continue;
        Enter(static_cast<int>(nx), static_cast<int>(ny), Index(nx, ny), s_.move);
    }
}

void RangeBuilder::SpreadAround(int x, int y, std::size_t index, int left)
{
    // Right, left, down, up; the ring around the map is closed.
    const std::size_t stride = static_cast<std::size_t>(stride_);
    Enter(x + 1, y, index + 1, left);
    Enter(x - 1, y, index - 1, left);
    Enter(x, y + 1, index + stride, left);
    Enter(x, y - 1, index - stride, left);
}

void RangeBuilder::Enter(int x, int y, std::size_t index, int from)
{
    // `from` is at least 0 and a cost at most 32767: nothing overflows.
    const int cost = costs_->cost[index];
    const int left = from - cost;
    if (left < 0 || cost > s_.move) return;
    Place(x, y, index, left);
}

void RangeBuilder::Place(int x, int y, std::size_t index, int left)
{
    Cell& c = grid_[index];
    if ((c.marks & kClosed) != 0) return;
    if (c.moveSlot == 0) {
        cells.move.push_back({x, y, left, 0});
        c.moveSlot = static_cast<std::int16_t>(cells.move.size());
    } else {
        int& known = cells.move[static_cast<std::size_t>(c.moveSlot - 1)].value;
        if (known >= left) return;
        known = left;
    }
    SpreadAround(x, y, index, left);
}

void RangeBuilder::Spread(long long x, long long y, int left)
{
    if (!Inside(x, y) || left < 0) return;
    const std::size_t i = Index(x, y);
    if (costs_->cost[i] > s_.move) return; // closed to this unit
    Place(static_cast<int>(x), static_cast<int>(y), i, left);
}

template <class PushAt>
void RangeBuilder::Diamond(int max, int min, unsigned char pushed, PushAt pushAt)
{
    // The offsets in the order the rule visits them (i, then j, then the
    // quarters (i, -j), (i, j), (-i, -j), (-i, j)), each kept at its first
    // visit: with i = 0 or j = 0 two quarters are one cell, and a cell pushed
    // again changes nothing.
    struct Offset {
        int dx, dy;
        long long delta; // in the grid
    };
    std::vector<Offset> offsets;
    offsets.reserve(static_cast<std::size_t>(max + 1) * static_cast<std::size_t>(max + 1) * 4);
    auto add = [&](int dx, int dy) { offsets.push_back({dx, dy, dy * stride_ + dx}); };
    for (int i = 0; i <= max; ++i) {
        for (int j = 0; j <= max; ++j) {
            if (i + j < min || i + j > max) continue;
            add(i, -j);
            if (j != 0) add(i, j);
            if (i != 0) add(-i, -j);
            if (i != 0 && j != 0) add(-i, j);
        }
    }
    if (offsets.empty()) return;
    const std::size_t count = cells.move.size();
    long long lowX = s_.width, highX = -1, lowY = s_.height, highY = -1;
    for (std::size_t k = 0; k < count; ++k) {
        const long long x = cells.move[k].x, y = cells.move[k].y;
        if (x + max < 0 || y + max < 0 || x - max >= s_.width || y - max >= s_.height) continue;
        lowX = std::min(lowX, x - max);
        highX = std::max(highX, x + max);
        lowY = std::min(lowY, y - max);
        highY = std::max(highY, y + max);
        const bool whole = x - max >= 0 && y - max >= 0 && x + max < s_.width && y + max < s_.height;
        if (whole) {
            Cell* centre = &grid_[Index(x, y)];
            for (const Offset& o : offsets) {
                Cell& c = centre[o.delta];
                if ((c.marks & pushed) == 0) pushAt(c, static_cast<int>(x + o.dx), static_cast<int>(y + o.dy));
            }
        } else {
            for (const Offset& o : offsets) {
                const long long cx = x + o.dx, cy = y + o.dy;
                if (!Inside(cx, cy)) continue;
                Cell& c = At(cx, cy);
                if ((c.marks & pushed) == 0) pushAt(c, static_cast<int>(cx), static_cast<int>(cy));
            }
        }
    }
    // The cells pushed lie inside this rectangle (for FinishSets).
    if (highX >= 0) {
        Touch(static_cast<int>(std::max(lowX, 0LL)), static_cast<int>(std::max(lowY, 0LL)));
        Touch(static_cast<int>(std::min<long long>(highX, s_.width - 1)),
              static_cast<int>(std::min<long long>(highY, s_.height - 1)));
    }
}

void RangeBuilder::AddAttackCells()
{
    if (s_.weaponMax > 0)
        Diamond(s_.weaponMax, s_.weaponMin, kPushedAttack, [this](Cell& c, int x, int y) { PushAttackAt(c, x, y); });
    const int staffMax = s_.staffMax;
    if (staffMax <= 0) return;
    if (staffMax <= 99) {
        Diamond(staffMax, s_.staffMin, kPushedStaff, [this](Cell& c, int x, int y) { PushStaffAt(c, x, y); });
        return;
    }
    // Staves that reach the whole map.
    for (int x = 0; x < s_.width; ++x)
        for (int y = 0; y < s_.height; ++y) PushStaff(x, y);
}

void RangeBuilder::Touch(int x, int y)
{
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
}

void RangeBuilder::PushAttack(long long x, long long y)
{
    if (!Inside(x, y)) return;
    Cell& c = At(x, y);
    // What a cell gives depends only on the move cells and the units, so a
    // cell already pushed gives nothing new.
    if ((c.marks & kPushedAttack) != 0) return;
    Touch(static_cast<int>(x), static_cast<int>(y));
    PushAttackAt(c, static_cast<int>(x), static_cast<int>(y));
}

void RangeBuilder::PushAttackAt(Cell& c, int x, int y)
{
    c.marks |= kPushedAttack; // and so into the attack set of a computer-side unit
    const bool empty = c.otherOn == 0;
    const bool friendOn = !empty && c.otherOn - 1 == s_.side;
    if (c.moveSlot != 0 && (empty || friendOn)) return; // the unit can go there
    if ((c.marks & kAttack) != 0) return;
    c.marks |= kAttack;
    cells.attack.push_back({x, y, 0, 0});
}

void RangeBuilder::PushStaff(long long x, long long y)
{
    if (!Inside(x, y)) return;
    Cell& c = At(x, y);
    if ((c.marks & kPushedStaff) != 0) return;
    Touch(static_cast<int>(x), static_cast<int>(y));
    PushStaffAt(c, static_cast<int>(x), static_cast<int>(y));
}

void RangeBuilder::PushStaffAt(Cell& c, int x, int y)
{
    c.marks |= kPushedStaff;                                // and so into the staff set of a computer-side unit
    if (c.otherOn != 0 && c.otherOn - 1 != s_.side) return; // a foe stands there
    if (c.moveSlot != 0 && c.otherOn == 0) return;          // an empty move cell
    if ((c.marks & kStaff) != 0) return;
    c.marks |= kStaff;
    cells.staff.push_back({x, y, 0, 0});
}

void RangeBuilder::Collect(unsigned char mark, std::vector<Zahyou>& out) const
{
    out.clear();
    for (int y = minY_; y <= maxY_; ++y) {
        const Cell* row = &grid_[Index(0, y)];
        for (int x = minX_; x <= maxX_; ++x) {
            if ((row[x].marks & mark) != 0) out.push_back({x, y, 0, 0});
        }
    }
}

void RangeBuilder::FinishSets()
{
    // Only a computer-side unit fills its reach sets.
    if (s_.side != 1) {
        cells.attackSet.clear();
        cells.staffSet.clear();
        return;
    }
    Collect(kPushedAttack, cells.attackSet);
    Collect(kPushedStaff, cells.staffSet);
}

void InsertSorted(std::vector<Zahyou>& set, const std::vector<Zahyou>& sorted)
{
    if (sorted.empty()) return;
    if (set.empty()) {
        set = sorted;
        return;
    }
    const auto same = [](const Zahyou& a, const Zahyou& b) { return a.IsSame(b); };
    if (std::equal(set.begin(), set.end(), sorted.begin(), sorted.end(), same)) return;
    std::vector<Zahyou> merged;
    merged.reserve(set.size() + sorted.size());
    std::set_union(set.begin(), set.end(), sorted.begin(), sorted.end(), std::back_inserter(merged));
    set.swap(merged);
}
