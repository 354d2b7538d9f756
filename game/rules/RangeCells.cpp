// The cells of one unit's ranges, from a snapshot of the units.
#include "rules/RangeCells.h"

#include <algorithm>
#include <iterator>

#include "rules/MapState.h"
#include "rules/Person.h"

RangeSnapshot TakeRangeSnapshot(Person& unit, const std::vector<Person*>& units, int width, int height,
                                bool lockItems)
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
    : s_(snapshot), terrain_(terrain), grid_(static_cast<std::size_t>(snapshot.width) * snapshot.height)
{
    for (const RangeUnit& u : s_.units) {
        if (!u.alive || !Inside(u.x, u.y)) continue;
        Cell& c = At(u.x, u.y);
        const std::int16_t on = static_cast<std::int16_t>(u.side + 1);
        if (c.anyOn == 0) c.anyOn = on;
        if (u.unit != s_.self && c.otherOn == 0) c.otherOn = on;
    }
}

void RangeBuilder::Load(const std::vector<Zahyou>& move, const std::vector<Zahyou>& attack,
                        const std::vector<Zahyou>& staff)
{
    cells.move = move;
    cells.attack = attack;
    cells.staff = staff;
    for (std::size_t i = 0; i < move.size(); ++i) {
        if (Inside(move[i].x, move[i].y) && At(move[i].x, move[i].y).moveIndex < 0)
            At(move[i].x, move[i].y).moveIndex = static_cast<std::int16_t>(std::min<std::size_t>(i, 32767));
    }
    for (const Zahyou& z : attack) {
        if (Inside(z.x, z.y)) At(z.x, z.y).marks |= kAttack;
    }
    for (const Zahyou& z : staff) {
        if (Inside(z.x, z.y)) At(z.x, z.y).marks |= kStaff;
    }
}

int RangeBuilder::Cost(long long x, long long y)
{
    Cell& c = At(x, y);
    if (c.cost < 0) {
        const int tile = terrain_->GetMasChikei(static_cast<int>(x), static_cast<int>(y), true);
        c.cost = static_cast<std::int16_t>(std::clamp(MapState::GetMasMoveCost(s_.job, tile, nullptr), 0, 32767));
    }
    return c.cost;
}

void RangeBuilder::Flood()
{
    cells.move.push_back({s_.startX, s_.startY, s_.move, 0});
    if (Inside(s_.startX, s_.startY)) At(s_.startX, s_.startY).moveIndex = 0;
    SpreadAround(s_.startX, s_.startY, s_.move);
}

void RangeBuilder::SpreadAround(long long x, long long y, int left)
{
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}; // right, left, down, up
    for (const auto& step : kSteps) {
        const long long nx = x + step[0], ny = y + step[1];
        if (!Inside(nx, ny)) continue; // Spread would stop there
        Spread(nx, ny, left - Cost(nx, ny));
    }
}

void RangeBuilder::Spread(long long x, long long y, int left)
{
    if (!Inside(x, y) || left < 0) return;
    Cell& c = At(x, y);
    if (c.anyOn != 0 && c.anyOn - 1 != s_.side) return; // a foe holds it
    if (Cost(x, y) > s_.move) return;                   // closed to this unit
    if (c.moveIndex < 0) {
        c.moveIndex = static_cast<std::int16_t>(cells.move.size());
        cells.move.push_back({static_cast<int>(x), static_cast<int>(y), left, 0});
    } else {
        Zahyou& known = cells.move[static_cast<std::size_t>(c.moveIndex)];
        if (known.value >= left) return;
        known.value = left;
    }
    SpreadAround(x, y, left);
}

template <class Push>
void RangeBuilder::Diamond(int max, int min, Push push)
{
    const std::size_t count = cells.move.size();
    for (std::size_t k = 0; k < count; ++k) {
        const long long x = cells.move[k].x, y = cells.move[k].y;
        for (int i = 0; i <= max; ++i) {
            for (int j = 0; j <= max; ++j) {
                if (i + j < min || i + j > max) continue;
                push(x + i, y - j);
                push(x + i, y + j);
                push(x - i, y - j);
                push(x - i, y + j);
            }
        }
    }
}

void RangeBuilder::AddAttackCells()
{
    if (s_.weaponMax > 0) Diamond(s_.weaponMax, s_.weaponMin, [this](long long x, long long y) { PushAttack(x, y); });
    const int staffMax = s_.staffMax;
    if (staffMax <= 0) return;
    if (staffMax <= 99) {
        Diamond(staffMax, s_.staffMin, [this](long long x, long long y) { PushStaff(x, y); });
        return;
    }
    // Staves that reach the whole map.
    for (int x = 0; x < s_.width; ++x)
        for (int y = 0; y < s_.height; ++y) PushStaff(x, y);
}

void RangeBuilder::PushAttack(long long x, long long y)
{
    if (!Inside(x, y)) return;
    Cell& c = At(x, y);
    const Zahyou cell{static_cast<int>(x), static_cast<int>(y), 0, 0};
    if (s_.side == 1 && (c.marks & kInAttackSet) == 0) {
        c.marks |= kInAttackSet;
        attackSetCells_.push_back(cell);
    }
    const bool empty = c.otherOn == 0;
    const bool friendOn = !empty && c.otherOn - 1 == s_.side;
    if (c.moveIndex >= 0 && (empty || friendOn)) return; // the unit can go there
    if ((c.marks & kAttack) != 0) return;
    c.marks |= kAttack;
    cells.attack.push_back(cell);
}

void RangeBuilder::PushStaff(long long x, long long y)
{
    if (!Inside(x, y)) return;
    Cell& c = At(x, y);
    const Zahyou cell{static_cast<int>(x), static_cast<int>(y), 0, 0};
    if (s_.side == 1 && (c.marks & kInStaffSet) == 0) {
        c.marks |= kInStaffSet;
        staffSetCells_.push_back(cell);
    }
    if (c.otherOn != 0 && c.otherOn - 1 != s_.side) return; // a foe stands there
    if (c.moveIndex >= 0 && c.otherOn == 0) return;          // an empty move cell
    if ((c.marks & kStaff) != 0) return;
    c.marks |= kStaff;
    cells.staff.push_back(cell);
}

void RangeBuilder::FinishSets()
{
    std::sort(attackSetCells_.begin(), attackSetCells_.end());
    std::sort(staffSetCells_.begin(), staffSetCells_.end());
    cells.attackSet = std::move(attackSetCells_);
    cells.staffSet = std::move(staffSetCells_);
    attackSetCells_.clear();
    staffSetCells_.clear();
}

void InsertSorted(std::set<Zahyou>& set, const std::vector<Zahyou>& sorted)
{
    auto hint = set.begin();
    for (const Zahyou& z : sorted) hint = std::next(set.insert(hint, z));
}
