// The job of one range worker: the scene, the unit, whether the unit's
// strikable cells go to the enemy range overlay, and a snapshot of everything
// the computation reads, taken on the main thread when the job is made.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/RangeCells.h"
#include "win32/Thread.h"

class Person;
class StageState;

struct RangeJob {
    StageState* scene = nullptr;
    Person* unit = nullptr;
    unsigned char publish = 0;
    RangeSnapshot snapshot;
    // The unit's range generation when the snapshot was taken: a unit made
    // stale after it is not marked valid by this job.
    std::uint32_t generation = 0;
    // The overlay round the job belongs to: its cells land only in that round.
    std::uint64_t round = 0;
    // The living units of side 1 when the job was made: the overlay's outline
    // waits until every one of them has valid ranges.
    std::vector<Person*> computerUnits;
};

// Thread entry of a range worker; deletes the job. Returns 0.
DWORD RangeThreadProc(LPVOID job);
