// The terrain model: the map script's state, its lock, the tile table and the
// record of map changes.
#include "rules/MapState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Exlorn.h"
#include "core/LuaHost.h"

namespace {

constexpr const char* kScriptName = "map.bin";

// Holds a critical section for one scope.
class MapLockScope {
public:
    // A critical section may be entered again by the thread that holds it. LoadLuaLibs relies on
    // this: it holds the lock while Init reaches RefreshCell, which takes it again.
    explicit MapLockScope(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~MapLockScope() { LeaveCriticalSection(&cs_); }
    // A copy would leave the section a second time for a single entry.
    MapLockScope(const MapLockScope&) = delete;
    MapLockScope& operator=(const MapLockScope&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

// A size from the script's "Init", brought into 0..kMaxSize. Returns the
// problem in words, or an empty text when the value was fine.
std::string CheckedSize(const LuaCall& call, int index, int& size)
{
    if (!call.IsNumber(index)) {
        size = 0;
        return "not a number";
    }
    const double v = call.Double(index);
    // NaN compares false with everything, so the range tests below would not catch it.
    if (std::isnan(v)) {
        size = 0;
        return "not a number";
    }
    const int n = LuaNumberToInt(v);
    size = std::clamp(n, 0, MapState::kMaxSize);
    // The tests on v itself catch fractions just outside the range, such as -0.5, which may
    // convert to one of its ends. A fraction inside the range raises no problem.
    if (n != size || v < 0.0 || v > MapState::kMaxSize) return std::to_string(v);
    return {};
}

} // namespace

// Both layers share one atomic word, so a reader on another thread gets a pair from a single
// store, never a mix of two. Going through uint32 keeps a negative layer 2 from spreading its sign
// into layer 1: (1, -1) is kept as 0x00000001FFFFFFFF.
void MapState::Tiles::Store(int layer1, int layer2)
{
    layers.store((static_cast<std::uint64_t>(static_cast<std::uint32_t>(layer1)) << 32) |
                     static_cast<std::uint32_t>(layer2),
                 std::memory_order_relaxed);
}

void MapState::Tiles::Load(int& layer1, int& layer2) const
{
    const std::uint64_t v = layers.load(std::memory_order_relaxed);
    layer1 = static_cast<int>(static_cast<std::uint32_t>(v >> 32));
    layer2 = static_cast<int>(static_cast<std::uint32_t>(v));
}

MapState::MapState(int mapId)
    : mapId_(mapId), table_(new Tiles[kTableSide * kTableSide]), mainThread_(std::this_thread::get_id())
{
    SetUpBase(0);
    // Must come before Init, whose cell reads enter this lock. The thread that constructs the
    // object counts as the main thread from here on.
    InitializeCriticalSection(&mapLock_);
    OpenScript(kScriptName);
    Init();
}

MapState::~MapState()
{
    {
        MapLockScope lock(mapLock_);
        Close();
    }
    CloseScript();
    // Last, because Close above still runs under the lock.
    DeleteCriticalSection(&mapLock_);
}

void MapState::LoadLuaLibs()
{
    // Range workers may be reading the table meanwhile; nobody calls the
    // script while it runs again.
    MapLockScope lock(mapLock_);
    DoLuaFile(lua_, scriptName_);
    Init();
}

// Reads the size first, then the table, then the village and chest lists, as each step works from
// the one before. When the script fails, the size stays 0 x 0 and only the cells from -1 to 0 are
// filled.
void MapState::Init()
{
    ForgetBeyond();
    int width = 0;
    int height = 0;
    {
        LuaCall call(lua_, "Init", scriptName_);
        call.Run(2, mapId_);
        if (!call.Failed()) {
            const std::string badWidth = CheckedSize(call, 0, width);
            const std::string badHeight = CheckedSize(call, 1, height);
            if (!badWidth.empty() || !badHeight.empty()) {
                CExlorn log;
                log.WriteLog("MapState::Init: map " + std::to_string(mapId_) + " gave the size (" +
                             (badWidth.empty() ? std::to_string(width) : badWidth) + ", " +
                             (badHeight.empty() ? std::to_string(height) : badHeight) + "); used " +
                             std::to_string(width) + " x " + std::to_string(height));
            }
        }
    }
    // The size is stored before the version rises, so a thread that sees the new version also sees
    // the new size.
    width_.store(width, std::memory_order_relaxed);
    height_.store(height, std::memory_order_relaxed);
    tilesVersion_.fetch_add(1, std::memory_order_release);
    FillTable();
    RebuildVillagesAndChests();
}

int MapState::CallGetMasIndex(const char* function, int x, int y)
{
    int value = 0;
    CallGetMasIndex(function, x, y, value);
    return value;
}

// The script takes y before x. On failure value is still written, so callers that must tell a
// failure from a tile use the returned bool.
bool MapState::CallGetMasIndex(const char* function, int x, int y, int& value)
{
    MapLockScope lock(mapLock_);
    LuaCall call(lua_, function, scriptName_);
    call.Run(1, y, x);
    value = call.Int(0);
    if (!call.Failed()) return true;
    // beyond_ has no lock of its own, so a worker whose call fails must leave it alone.
    if (std::this_thread::get_id() == mainThread_) ForgetBeyond();
    return false;
}

// These ask the script under the lock on each call; GetMasTiles and GetMasChikei answer from the
// table where they can.
int MapState::GetMasIndex1(int x, int y) { return CallGetMasIndex("GetMasIndex1", x, y); }
int MapState::GetMasIndex2(int x, int y) { return CallGetMasIndex("GetMasIndex2", x, y); }
int MapState::GetMasIndex3(int x, int y) { return CallGetMasIndex("GetMasIndex3", x, y); }
int MapState::GetMasIndex4(int x, int y) { return CallGetMasIndex("GetMasIndex4", x, y); }
int MapState::GetMasIndex5(int x, int y) { return CallGetMasIndex("GetMasIndex5", x, y); }

// Changes the script first, then brings what was derived from it up to date. Tiles may be given
// with or without the 3000 offset: 3322 and 322 both pass and record 322.
void MapState::SetMasIndex(int layer, int x, int y, int tile)
{
    const int passed = tile >= 3000 ? tile - 3000 : tile;
    {
        MapLockScope lock(mapLock_);
        LuaCall call(lua_, "SetMasIndex", scriptName_);
        call.Run(0, layer, y, x, passed);
    }
    // The changed cell may lie outside the table, where RefreshCell does nothing and only beyond_
    // could hold its old tiles.
    ForgetBeyond();
    RefreshCell(x, y);
    RebuildVillagesAndChests();
    masChanges_.push_back({x, y, layer, 0, passed});
}

// Leaves two entries in the change record, so a reloaded battle repeats both steps.
void MapState::ClearMasEvent(double x, double y)
{
    const int cx = LuaNumberToInt(x);
    const int cy = LuaNumberToInt(y);
    SetMasIndex(3, cx, cy, 0);
    SetMasIndex(2, cx, cy, 322);
}

Zahyou MapState::GetMasSeiatsu()
{
    MapLockScope lock(mapLock_);
    LuaCall call(lua_, "GetMasSeiatsu", scriptName_);
    call.Run(2);
    if (call.Failed()) ForgetBeyond();
    return Zahyou{call.Int(0), call.Int(1), 0, 0};
}

// Scans column by column, and that order decides ties in Nearest. Layer 2 comes from the table,
// and the script is asked for layer 3 only where layer 2 is 3291. The table must therefore be
// current before this runs.
void MapState::RebuildVillagesAndChests()
{
    const int width = Width();
    const int height = Height();
    villages_.clear();
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            int layer1 = 0, layer2 = 0;
            Slot(x, y).Load(layer1, layer2);
            if (layer2 != 3291) continue;
            const int value = GetMasIndex3(x, y);
            if (value >= 500 && value <= 999) villages_.push_back(Zahyou{x, y, 0, 0});
        }
    }
    chests_.clear();
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            int layer1 = 0, layer2 = 0;
            Slot(x, y).Load(layer1, layer2);
            if (layer2 == 3323) chests_.push_back(Zahyou{x, y, 0, 0});
        }
    }
}

namespace {

// The first of the cells nearest to (x, y), counting only distances below 999.
const Zahyou* Nearest(const std::vector<Zahyou>& cells, int x, int y)
{
    const Zahyou* best = nullptr;
    long bestDistance = 999;
    for (const Zahyou& c : cells) {
        const long d = std::labs(static_cast<long>(c.x) - x) + std::labs(static_cast<long>(c.y) - y);
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    return best;
}

// Thieves' exits of the maps that have their own.
struct ExitRow {
    int mapId;
    int x, y;
};
constexpr ExitRow kExits[] = {
    {5, 0, 1}, {10, 0, 24}, {14, 0, 3}, {15, 0, 19}, {17, 0, 0}, {19, 17, 0}, {21, 0, 5},
};

} // namespace

// A village is preferred even when a chest is nearer; chests count only when no village is found.
// (-1, -1) means neither.
Zahyou MapState::GetNearestPoint(double x, double y) const
{
    const int cx = LuaNumberToInt(x);
    const int cy = LuaNumberToInt(y);
    const Zahyou* found = Nearest(villages_, cx, cy);
    if (found == nullptr) found = Nearest(chests_, cx, cy);
    if (found == nullptr) return Zahyou{-1, -1, 0, 0};
    return Zahyou{found->x, found->y, 0, 0};
}

Zahyou MapState::GetExitCell(double x, double y) const
{
    for (const ExitRow& row : kExits) {
        if (row.mapId == mapId_) return Zahyou{row.x, row.y, 0, 4};
    }
    // Any other map: the nearest cell of the map's edge, on the top or bottom
    // edge when that is strictly nearer, else on the left or right edge.
    const int width = Width();
    const int height = Height();
    // Also guards the clamps below, which are undefined when the upper bound is less than the
    // lower.
    if (width <= 0 || height <= 0) return Zahyou{-1, -1, 0, 4};
    const int cx = std::clamp(LuaNumberToInt(x), 0, width - 1);
    const int cy = std::clamp(LuaNumberToInt(y), 0, height - 1);
    const int toSide = std::min(cx, width - 1 - cx);
    const int toTopOrBottom = std::min(cy, height - 1 - cy);
    // On a 20 x 15 map, (3, 2) is 3 from the side and 2 from the top, giving (3, 0). At (2, 2) the
    // distances tie, so the side wins with (0, 2).
    if (toTopOrBottom < toSide) return Zahyou{cx, cy <= height - 1 - cy ? 0 : height - 1, 0, 4};
    return Zahyou{cx <= width - 1 - cx ? 0 : width - 1, cy, 0, 4};
}

// Shifted by one so that the ring of cells around the map, from -1 to the width or height, has
// room: (-1, -1) is entry 0. No bounds are checked; TableSlot does that.
MapState::Tiles& MapState::Slot(int x, int y)
{
    return table_[static_cast<std::size_t>(x + 1) * kTableSide + static_cast<std::size_t>(y + 1)];
}

MapState::Tiles* MapState::TableSlot(int x, int y)
{
    if (x < -1 || y < -1 || x > Width() || y > Height()) return nullptr;
    return &Slot(x, y);
}

// False means only that the script failed; a cell outside the table counts as done. The pair is
// stored after both reads succeed, so a failure leaves the old pair whole.
bool MapState::RefreshCell(int x, int y)
{
    Tiles* slot = TableSlot(x, y);
    if (slot == nullptr) return true;
    MapLockScope lock(mapLock_);
    LuaCall one(lua_, "GetMasIndex1", scriptName_);
    one.Run(1, y, x);
    if (one.Failed()) return false;
    LuaCall two(lua_, "GetMasIndex2", scriptName_);
    two.Run(1, y, x);
    if (two.Failed()) return false;
    slot->Store(one.Int(0), two.Int(0));
    // Raised after the store, so whoever reads this version with acquire also sees the new tiles.
    tilesVersion_.fetch_add(1, std::memory_order_release);
    return true;
}

void MapState::FillTable()
{
    const int width = Width();
    const int height = Height();
    for (int x = -1; x <= width; ++x) {
        for (int y = -1; y <= height; ++y) {
            if (RefreshCell(x, y)) continue;
            // The script failed (its box has been shown): the cells not read
            // yet count as empty ground rather than asking again for each.
            CExlorn log;
            log.WriteLog("MapState::Init: map " + std::to_string(mapId_) + ": the layers of cell (" +
                         std::to_string(x) + ", " + std::to_string(y) +
                         ") could not be read; the cells not read count as empty");
            for (int rx = -1; rx <= width; ++rx) {
                for (int ry = -1; ry <= height; ++ry) {
                    // Skips the cells read before the failure. If (2, 5) failed, column 2 from row
                    // 5 on and all later columns become empty.
                    if (rx < x || (rx == x && ry < y)) continue;
                    TableSlot(rx, ry)->Store(0, 3000);
                }
            }
            tilesVersion_.fetch_add(1, std::memory_order_release);
            return;
        }
    }
}

// Looks in the table, then among the kept cells beyond it, and asks the script last. It uses
// beyond_ without a lock, so it belongs to the main thread.
void MapState::GetMasTiles(int x, int y, int& layer1, int& layer2)
{
    if (Tiles* slot = TableSlot(x, y)) {
        slot->Load(layer1, layer2);
        return;
    }
    // Bounded: a camera that roams far keeps at most this many cells.
    constexpr std::size_t kMaxBeyond = 1u << 16;
    const std::uint64_t cell =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
    if (auto kept = beyond_.find(cell); kept != beyond_.end()) {
        layer1 = static_cast<int>(static_cast<std::uint32_t>(kept->second >> 32));
        layer2 = static_cast<int>(static_cast<std::uint32_t>(kept->second));
        return;
    }
    const bool read1 = CallGetMasIndex("GetMasIndex1", x, y, layer1);
    const bool read2 = CallGetMasIndex("GetMasIndex2", x, y, layer2);
    // A failed read is handed back but not kept, so the next request asks again.
    if (!read1 || !read2) return;
    if (beyond_.size() >= kMaxBeyond) beyond_.clear();
    beyond_.emplace(cell, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(layer1)) << 32) |
                              static_cast<std::uint32_t>(layer2));
}

// With check, layer 2 decides unless it is 3000, 3175 or 3177, which let layer 1 show through:
// (12, 3291) gives 3291, (12, 3000) gives 12. Without check, the answer is layer 1 alone.
int MapState::GetMasChikei(int x, int y, bool check)
{
    int layer1 = 0;
    int layer2 = 0;
    const int width = Width();
    const int height = Height();
    if (x >= -1 && y >= -1 && x <= width && y <= height) {
        Slot(x, y).Load(layer1, layer2);
    } else if (std::this_thread::get_id() == mainThread_) {
        layer1 = GetMasIndex1(x, y);
        if (check) layer2 = GetMasIndex2(x, y);
    } else {
        // A worker never calls the script: cells beyond the ring read as the
        // nearest ring cell.
        Slot(std::clamp(x, -1, width), std::clamp(y, -1, height)).Load(layer1, layer2);
    }
    if (!check) return layer1;
    if (layer2 == 3000 || layer2 == 3175 || layer2 == 3177) return layer1;
    return layer2;
}

// The grid runs row by row, unlike the table, with a border one cell wide left at 0. At width 20 a
// row takes 22 entries, so cell (3, 2) is entry 3 * 22 + 4 = 70.
std::shared_ptr<const MoveCostGrid> MapState::MakeMoveCosts(int job, int width, int height)
{
    auto made = std::make_shared<MoveCostGrid>();
    made->width = width;
    made->height = height;
    const std::size_t stride = static_cast<std::size_t>(width) + 2;
    made->cost.assign(stride * (static_cast<std::size_t>(height) + 2), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int cost = GetMasMoveCost(job, GetMasChikei(x, y, true), nullptr);
            made->cost[(static_cast<std::size_t>(y) + 1) * stride + static_cast<std::size_t>(x) + 1] =
                static_cast<std::int16_t>(std::clamp(cost, 0, 32767));
        }
    }
    return made;
}

// Keeps one grid per class and rebuilds it when the tiles or the size have changed. The lock is
// held while building, so threads asking together share one result. A grid already handed out
// stays valid through its shared pointer after being replaced here.
std::shared_ptr<const MoveCostGrid> MapState::MoveCostTable(int job)
{
    std::lock_guard<std::mutex> lock(costsLock_);
    // The version before the tiles are read: a change made meanwhile makes
    // the next caller read them again.
    const std::uint64_t version = tilesVersion_.load(std::memory_order_acquire);
    const int width = Width();
    const int height = Height();
    CachedCosts* entry = nullptr;
    for (CachedCosts& c : costs_) {
        if (c.job == job) entry = &c;
    }
    // The size is compared as well because Init stores it before raising the version.
    if (entry != nullptr && entry->version == version && entry->costs->width == width && entry->costs->height == height)
        return entry->costs;
    std::shared_ptr<const MoveCostGrid> made = MakeMoveCosts(job, width, height);
    if (entry == nullptr) {
        costs_.push_back({job, 0, nullptr});
        entry = &costs_.back();
    }
    entry->version = version;
    entry->costs = std::move(made);
    return entry->costs;
}

// The thread rule of GetMasChikei applies to the rounded cell.
int MapState::GetMasChikeiAt(double x, double y, bool check)
{
    return GetMasChikei(RoundToCell(x), RoundToCell(y), check);
}
