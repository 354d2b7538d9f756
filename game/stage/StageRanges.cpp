// The map scene's range workers: one short-lived thread computes one unit's
// move, attack and staff cells; workers of computer-side units also publish
// the cells those units can strike into the reach set and grid, which the
// enemy range overlay shows. Also the rules that make a unit's ranges stale.
//
// A worker reads no unit data that another thread may change: its job holds
// a snapshot of the units taken on the main thread when the job is made, and
// the movement costs come from the terrain model's tile table. The unit's
// cell lists and reach sets are written under their locks; its computing and
// ranges-valid flags are atomic.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Exlorn.h"
#include "ExlornGuard.h"
#include "win32/System.h"

#include "core/Trace.h"
#include "rules/Enums.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/RangeJob.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

using Hold = win32::CriticalSectionScope;

// Claims the unit's computation: false when a computation already runs.
bool ClaimComputing(Person& unit)
{
    Hold hold(unit.workerLock);
    if (unit.computing.load() != 0) return false;
    unit.computing = 1;
    return true;
}

void ReleaseComputing(Person& unit)
{
    Hold hold(unit.workerLock);
    unit.computing = 0;
}

bool InReachGrid(int x, int y) { return x >= 0 && y >= 0 && x < StageState::kReachSide && y < StageState::kReachSide; }

} // namespace

DWORD RangeThreadProc(LPVOID param)
{
    RangeJob* job = static_cast<RangeJob*>(param);
    Person& unit = *job->unit;
    StageState& scene = *job->scene;
    bool claimed = false;
    try {
        // Another computation of the unit owns it: a worker for the unit's
        // own ranges leaves them to it. A publishing one waits for it (it
        // publishes nothing itself), else the overlay of its round would lack
        // the unit's cells and never get its outline; it stops waiting once a
        // newer round has its own worker for the unit.
        claimed = ClaimComputing(unit);
        while (!claimed && job->publish != 0 && scene.OverlayRound() == job->round) {
            Sleep(1);
            claimed = ClaimComputing(unit);
        }
        if (!claimed) {
            delete job;
            return 0;
        }
        // A publishing job reuses valid ranges and never computes a player
        // unit; a job whose unit was computed since it was made (another
        // worker of the same round) has nothing to compute either.
        const bool valid = unit.rangesValid != 0;
        const bool sameRound = valid && unit.rangesValid.Generation() == job->generation;
        const bool compute = !(job->publish != 0 && (job->snapshot.side == 0 || valid)) && !sameRound;
        if (compute) scene.CalcRange(*job);

        if (job->snapshot.side != 0 && job->publish != 0) {
            std::vector<Zahyou> reach;
            {
                Hold hold(unit.attackCellLock);
                reach = unit.attackCellSet;
            }
            const bool current = scene.PublishReach(reach, job->round);
            if (current) unit.publishedRound = job->round;
            ReleaseComputing(unit);
            claimed = false;
            if (current) {
                // The outline waits until every living computer unit's cells
                // of this round are in the set (a worker for a unit's own
                // ranges, such as a hovered unit's, may run meanwhile).
                for (Person* other : job->computerUnits) {
                    Hold hold(other->workerLock);
                    if (other->publishedRound.load() != job->round || other->rangesValid == 0) {
                        delete job;
                        return 0;
                    }
                }
                scene.SetRangeEdge(job->round);
            }
        } else {
            ReleaseComputing(unit);
            claimed = false;
        }
    } catch (CExlorn* e) {
        // Already in the trail; a worker has no one to hand it to.
        delete e;
    } catch (...) {
        delete new CExlorn("Unhandled exception.RangeThreadProc");
    }
    if (claimed) ReleaseComputing(unit);
    delete job;
    return 0;
}

RangeJob* StageState::MakeRangeJob(Person* unit, bool publish)
{
    RangeJob* job = new RangeJob;
    job->scene = this;
    job->unit = unit;
    job->publish = publish ? 1 : 0;
    // The generation first: an invalidation after it is seen by the job.
    job->generation = unit->rangesValid.Generation();
    job->round = overlayRound_.load();
    const int width = terrain != nullptr ? terrain->Width() : 0;
    const int height = terrain != nullptr ? terrain->Height() : 0;
    static const std::vector<Person*> kNoUnits;
    const std::vector<Person*>& list = units != nullptr ? *units : kNoUnits;
    job->snapshot = TakeRangeSnapshot(*unit, list, width, height, true);
    for (Person* p : list) {
        if (p != nullptr && p->HP > 0 && p->side == 1) job->computerUnits.push_back(p);
    }
    return job;
}

void StageState::StartRangeThread(Person* unit, bool publish)
{
    if (unit == nullptr) return;
    ReapRangeThreads(false);
    RangeJob* job = MakeRangeJob(unit, publish);
    rangeThreads.push_back(nullptr);
    HANDLE handle = CreateThread(nullptr, 0, RangeThreadProc, job, 0, nullptr);
    if (handle != nullptr) {
        rangeThreads.back() = handle;
        return;
    }
    rangeThreads.pop_back();
    RangeThreadProc(job);
}

void StageState::CalcRange(Person* unit, bool publish)
{
    if (unit == nullptr) return;
    exlorn::Guard(Form::A, "StageState::CalcRange", [&] {
        RangeJob job;
        job.scene = this;
        job.unit = unit;
        job.publish = publish ? 1 : 0;
        // Never beside a worker on the same unit: wait for it to finish.
        while (!ClaimComputing(*unit)) Sleep(1);
        RangeJob* made = nullptr;
        try {
            made = MakeRangeJob(unit, publish);
            CalcRange(*made);
        } catch (...) {
            delete made;
            ReleaseComputing(*unit);
            throw;
        }
        delete made;
        ReleaseComputing(*unit);
    });
}

void StageState::CalcRange(RangeJob& job)
{
    exlorn::Guard(Form::A, "StageState::CalcRange", [&] {
        Person& unit = *job.unit;
        RangeBuilder builder(job.snapshot, terrain);
        builder.Flood();
        builder.AddAttackCells();
        builder.FinishSets();
        {
            Hold hold(unit.attackCellLock);
            unit.attackCells.clear();
            unit.staffCells.clear();
        }
        const std::size_t moveCount = builder.cells.move.size();
        {
            Hold hold(unit.moveCellLock);
            unit.moveCells.swap(builder.cells.move);
        }
        {
            Hold hold(unit.attackCellLock);
            if (job.publish != 0) {
                unit.attackCellSet.clear();
                unit.staffCellSet.clear();
            }
            unit.attackCells = std::move(builder.cells.attack);
            unit.staffCells = std::move(builder.cells.staff);
            InsertSorted(unit.attackCellSet, builder.cells.attackSet);
            InsertSorted(unit.staffCellSet, builder.cells.staffSet);
        }
        unit.rangesValid.MarkValid(job.generation);
        trace::Line("range " + std::to_string(job.snapshot.charaId) + " " + std::to_string(moveCount));
    });
}

void StageState::SpreadMove(RangeBuilder& flood, double x, double y, int left)
{
    flood.Spread(RoundToCell(x), RoundToCell(y), left);
}

bool StageState::PublishReach(const std::vector<Zahyou>& cells, std::uint64_t round)
{
    // Both locks at once (the grid lock inside), so a restart of the overlay
    // sees the set and the grid agree.
    Hold set(locks[2]);
    if (overlayRound_.load() != round) return false;
    Hold grid(locks[3]);
    for (const Zahyou& c : cells) {
        if (!InReachGrid(c.x, c.y)) continue;
        reachSet.insert(ReachCell{c.x, c.y, 0});
        reachGrid[c.x * kReachSide + c.y] = 1;
    }
    return true;
}

void StageState::SetRangeEdge() { SetRangeEdge(overlayRound_.load()); }

void StageState::SetRangeEdge(std::uint64_t round)
{
    Hold set(locks[2]);
    if (overlayRound_.load() != round) return;
    auto present = [this](int x, int y) { return InReachGrid(x, y) && reachGrid[x * kReachSide + y] != 0; };
    for (const ReachCell& cell : reachSet) {
        Hold grid(locks[3]);
        int code = 0;
        if (!present(cell.x - 1, cell.y)) code += 1;
        if (!present(cell.x + 1, cell.y)) code += 2;
        if (!present(cell.x, cell.y - 1)) code += 4;
        if (!present(cell.x, cell.y + 1)) code += 8;
        cell.edge = code;
    }
}

void StageState::ResetAllRange()
{
    {
        Hold set(locks[2]);
        reachSet.clear();
        ++overlayRound_;
        Hold grid(locks[3]);
        std::memset(reachGrid, 0, sizeof reachGrid);
    }
    if (units == nullptr) return;
    // The list may not change while workers start, but copy it: a worker
    // that cannot start runs here.
    const std::vector<Person*> list = *units;
    for (Person* p : list) {
        if (p != nullptr && p->HP > 0 && p->side != 0) StartRangeThread(p, true);
    }
}

void StageState::StartRangesOnce()
{
    if (rangesStarted != 0) return;
    ResetAllRange();
    rangesStarted = 1;
}

void StageState::EnterOverlay(bool shown, bool started, const std::set<ReachCell>& reach)
{
    enemyRange = shown ? 1 : 0;
    rangesStarted = started ? 1 : 0;
    Hold set(locks[2]);
    reachSet = reach;
    Hold grid(locks[3]);
    std::memset(reachGrid, 0, sizeof reachGrid);
    for (const ReachCell& cell : reach)
        if (cell.x >= 0 && cell.x < kReachSide && cell.y >= 0 && cell.y < kReachSide)
            reachGrid[cell.x * kReachSide + cell.y] = 1;
}

void StageState::ResetRangeAround(Person* moved)
{
    if (moved == nullptr || units == nullptr) return;
    moved->rangesValid = 0;
    const int startX = static_cast<int>(moved->moveStartX);
    const int startY = static_cast<int>(moved->moveStartY);
    for (Person* q : *units) {
        if (q == nullptr || q->HP == 0) continue;
        int reach = 0;
        if (q->side == moved->side && phase == 1) {
            if (q->FormInEffect()->weaponLevels[BUKI_TUE] <= 0) continue;
            reach = q->GetMove() + q->GetMaxRange(true, true, true);
        } else {
            reach = q->GetMove() + q->GetMaxRange(true, false, true);
        }
        if (GetKyoriOfPerson(q, moved) <= reach) {
            q->rangesValid = 0;
            continue;
        }
        const long long dx = std::llabs(static_cast<long long>(static_cast<int>(q->mapX)) - startX);
        const long long dy = std::llabs(static_cast<long long>(static_cast<int>(q->mapY)) - startY);
        if (dx + dy <= q->GetMove()) q->rangesValid = 0;
    }
}

void StageState::ResetRangeNearMasu(int x, int y)
{
    if (units == nullptr) return;
    for (Person* p : *units) {
        if (p == nullptr || p->HP == 0) continue;
        const long long d = std::llabs(static_cast<long long>(RoundToCell(p->mapX)) - x) +
                            std::llabs(static_cast<long long>(RoundToCell(p->mapY)) - y);
        if (p->GetMove() >= d) p->rangesValid = 0;
    }
}

void StageState::ClearPersonRange(Person* unit)
{
    if (unit == nullptr) return;
    {
        Hold hold(unit->moveCellLock);
        unit->moveCells.clear();
    }
    {
        Hold hold(unit->attackCellLock);
        unit->attackCells.clear();
        unit->staffCells.clear();
    }
    unit->route.clear();
}
