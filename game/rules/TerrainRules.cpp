// The terrain rules: what a tile gives a unit standing on it (defence, avoid,
// recovery, the name the terrain window shows) and what entering it costs a
// class. The rows are data: tile lists in the rules' own notation, each list
// read once into a lookup by tile.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/ClassFacts.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace {

// Answers two questions about a map tile: what it gives the unit on it, and what entering it costs
// a class. Each answer has its own row table, turned on first use into an array that holds a row
// number for each tile, so a query is a reduction of the id, a range check and one array read.
// Both arrays are indexed by tile minus 3000. A tile that no row lists falls back to no effect or
// to a cost of 1. The tables and arrays stay constant once built.
constexpr int kFirstTile = 3000;
constexpr int kLastTile = 3332;
constexpr int kTileCount = kLastTile - kFirstTile + 1;

// Ids of 30000 or more name the same tile as id - 30000 (ground models).
int ReduceTile(int tile) { return tile >= 30000 ? tile - 30000 : tile; }

// Calls each(tile) for every tile of a list such as "3002-3003, 3021, 3044".
template <class Each>
void ForEachTile(std::string_view list, Each&& each)
{
    // For "3002-3003, 3021" the first pass takes "3002-3003" and calls each with 3002 and 3003;
    // the second takes " 3021", whose leading space strtol skips.
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        // The npos test ends the loop: npos + 1 wraps to 0, so without it the last item would be
        // read again without end.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        // strtol needs a terminating zero, which a slice of the list does not have, hence the
        // copy.
        const std::string text(item);
        char* end = nullptr;
        const long first = std::strtol(text.c_str(), &end, 10);
        long last = first;
        // The dash must follow the first number directly; with a space before it the item counts
        // as a single tile.
        if (*end == '-') last = std::strtol(end + 1, nullptr, 10);
        // A range written backwards calls nothing.
        for (long t = first; t <= last; ++t) each(static_cast<int>(t));
    }
}

// For every tile 3000-3332 the index of the first row whose list holds it, or -1.
template <class Row, std::size_t N>
std::array<short, kTileCount> IndexRows(const Row (&rows)[N])
{
    std::array<short, kTileCount> index;
    index.fill(-1);
    for (std::size_t r = 0; r < N; ++r) {
        ForEachTile(rows[r].tiles, [&](int tile) {
            // Keeps a tile outside the array's range from writing past it.
            if (tile < kFirstTile || tile > kLastTile) return;
            short& slot = index[static_cast<std::size_t>(tile - kFirstTile)];
            // An earlier row keeps a tile that a later row lists again, so row order matters.
            if (slot < 0) slot = static_cast<short>(r);
        });
    }
    return index;
}

// ---- terrain effect (tiles 3001-3326) ----

struct KoukaRow {
    const char* tiles;
    int defence, avoid, recovery;
    const char* name; // null: the caller's name stays
};

const KoukaRow kKoukaRows[] = {
    {"3002-3003, 3007-3009, 3021-3022, 3044, 3053, 3072-3074, 3093-3094, 3113, 3116-3117, 3187-3188, 3192, "
     "3260-3262, 3276-3279, 3294-3297, 3310-3314, 3321",
     0, 10, 0, nullptr},
    {"3123, 3158-3159, 3171-3173", 0, 5, 0, nullptr},
    {"3079-3083, 3111, 3122, 3189-3191, 3193-3212", 0, 20, 0, nullptr},
    {"3114-3115, 3304-3309", 1, 20, 0, nullptr},
    {"3282", 1, 20, 20, "砦"_sj},
    {"3283", 2, 20, 20, "城門"_sj},
    {"3292", 2, 20, 20, "玉座"_sj},
    {"3284", 0, 5, 0, "闘技場"_sj},
    {"3285", 0, 5, 0, "お店"_sj},
    {"3286", 0, 5, 0, "民家"_sj},
    {"3291", 0, 5, 0, "街"_sj},
    {"3010", 0, 0, 0, "移動不可"_sj},
    {"3042", 0, 0, 0, "扉"_sj},
    {"3323-3324", 0, 0, 0, "宝箱"_sj},
    {"3325", 0, 0, 0, "跳ね橋"_sj},
};

// ---- movement cost (tiles 3001-3332) ----

bool Mounted(int job) { return IsHorseJob(static_cast<E_Job>(job)); }
bool Dragon(int job) { return IsDragonJob(static_cast<E_Job>(job)); }

// Where byClass is set, cost is not read; those rows hold 0 there.
struct CostRow {
    const char* tiles;
    int cost;                // the cost, unless byClass gives it
    int (*byClass)(int job); // null: the cost above for every class
};

// Costs are for classes on foot or horse; GetMasMoveCost takes 30 off for fliers afterwards, so 30
// becomes 1 for them and 99 becomes 69.
const CostRow kCostRows[] = {
    {"3002-3003, 3022, 3044, 3053, 3072-3074, 3113, 3116-3117, 3123, 3168, 3171-3173, 3187-3188, 3260-3262, "
     "3276-3279, 3310-3314, 3321",
     2, nullptr},
    {"3021, 3093-3094, 3158, 3192", 3, nullptr},
    {"3122", 4, nullptr},
    {"3216-3221, 3233-3236, 3238-3243, 3247-3249, 3252, 3255-3256", 5, nullptr},
    {"3169-3170", 6, nullptr},
    {"3009", 10, nullptr},
    {"3141-3143, 3149-3151, 3281", 20, nullptr},
    {"3008, 3010, 3031-3041, 3090-3092, 3111, 3114-3115, 3124-3129, 3146, 3154, 3162, 3164, 3244, 3251, 3253, "
     "3257-3258, 3280, 3299-3303, 3329-3330",
     30, nullptr},
    {"3042, 3054-3059, 3062-3070, 3075-3078, 3084-3086, 3157, 3160-3161, 3163, 3167, 3226-3232, 3326", 99, nullptr},
    {"3079-3080", 0, [](int job) { return job == 7 ? 5 : 30; }},
    {"3095-3104, 3189-3190, 3193-3212, 3263, 3265-3275", 0,
     [](int job) { return Mounted(job) || job == 5 || job == 18 ? 30 : 5; }},
    {"3294-3297", 0, [](int job) { return Mounted(job) ? 3 : 2; }},
    {"3304-3309", 0, [](int job) { return Mounted(job) ? 6 : 3; }},
    {"3325", 0, [](int job) { return job == 7 || job == 22 || job == 23 || job == 25 ? 5
                                     : job == 13                                     ? 2
                                                                                     : 30; }},
    {"3332", 0, [](int job) { return Dragon(job) ? 6 : 99; }},
};

const std::array<short, kTileCount>& KoukaIndex()
{
    // Built on the first call and shared by later ones.
    static const std::array<short, kTileCount> index = IndexRows(kKoukaRows);
    return index;
}

const std::array<short, kTileCount>& CostIndex()
{
    static const std::array<short, kTileCount> index = IndexRows(kCostRows);
    return index;
}

} // namespace

void MapState::GetChikeiKouka(int tile, const Person* unit, int& defence, int& avoid, int& recovery, std::string& name)
{
    // Without a unit the answer is the one for a lord.
    const int job = unit != nullptr ? static_cast<int>(unit->GetJob()) : JOB_LORD;
    // These two classes get no defence or avoid from terrain. The return comes before recovery is
    // reset, so recovery and name keep the caller's values.
    if (job == JOB_DRAGON_KNIGHT || job == JOB_PEGASUS_KNIGHT) {
        defence = 0;
        avoid = 0;
        return;
    }
    defence = 0;
    avoid = 0;
    recovery = 0;
    // Tile 33282 becomes 3282 and gives defence 1, avoid 20, recovery 20.
    const int c = ReduceTile(tile);
    // Also keeps the array index in range.
    if (c < 3001 || c > 3326) return;
    const short row = KoukaIndex()[static_cast<std::size_t>(c - kFirstTile)];
    if (row < 0) return;
    const KoukaRow& r = kKoukaRows[row];
    defence = r.defence;
    avoid = r.avoid;
    recovery = r.recovery;
    if (r.name != nullptr) name = r.name;
}

int MapState::GetMasMoveCost(int job, int tile, const Person*)
{
    const int c = ReduceTile(tile);
    // The cost of a tile outside the range or without a row, such as 3001.
    int cost = 1;
    if (c >= 3001 && c <= kLastTile) {
        const short row = CostIndex()[static_cast<std::size_t>(c - kFirstTile)];
        if (row >= 0) cost = kCostRows[row].byClass != nullptr ? kCostRows[row].byClass(job) : kCostRows[row].cost;
    }
    // The floor of 1 matters for cheap tiles: 5 - 30 would otherwise make the cost negative.
    if (IsFlierJob(static_cast<E_Job>(job))) cost = std::max(1, cost - 30);
    return cost;
}
