// The terrain of the current chapter's map.
//
// The tile layers live in the map script "map.bin", in a Lua state of its own:
// five layers per cell, layer 1 the ground, layer 2 the objects on it (villages,
// chests, doors, a drawbridge), layers 3-5 values per cell. On top of them the
// terrain rules: defence, avoid, recovery and name of a tile, the movement cost
// of a tile for a class.
//
// The script takes (row, column) where every method here takes (column, row).
//
// Threads: the main thread makes the terrain and calls everything; range
// workers call GetMasChikei, GetMasMoveCost and MoveCostTable at the same
// time. Every call
// into the script's state runs inside the map lock, taken per query. Layers 1
// and 2 of every cell (and of the ring of cells just outside the map) are kept
// in a table filled after "Init" and refreshed by SetMasIndex, so GetMasChikei
// never enters the script there; only the main thread ever calls the script.
// The cost tables made from it are made again after any change of the table.
// The layers of cells beyond the ring, as the script gave them to
// GetMasTiles, are kept too (main thread only): they follow from the map in
// play alone, and are forgotten whenever the script's map may have changed
// (Init, SetMasIndex, the script run again, a call of the script that failed).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/BaseState.h"
#include "rules/Zahyou.h"
#include "win32/Thread.h"

class Person;

// One SetMasIndex, as a suspended battle saves it to apply it again.
struct MasChange {
    int x;
    int y;
    int layer;
    int spare;
    int tile; // as passed to the script (tile - 3000 for tiles of 3000 or more)
};

// The cost of entering each cell of a map for one class, for the tiles in
// effect when it was made (GetMasChikei with the check, GetMasMoveCost kept
// within 0..32767), with a ring of 0 around the map.
struct MoveCostGrid {
    int width = 0;
    int height = 0;
    std::vector<std::int16_t> cost; // cell (x, y) at (y + 1) * (width + 2) + x + 1
};

class MapState : public BaseState {
public:
    // The largest map: the map scene's reach grid holds 100 x 100 cells.
    static constexpr int kMaxSize = 100;

    explicit MapState(int mapId);
    ~MapState() override;

    // Runs "map.bin" again, then Init, all under the map lock.
    void LoadLuaLibs() override;
    // The script's "Init"(map id) gives width and height; then the tile table.
    // Runs on the main thread while no range worker exists.
    void Init() override;

    int MapId() const { return mapId_; }
    int Width() const { return width_.load(std::memory_order_relaxed); }
    int Height() const { return height_.load(std::memory_order_relaxed); }

    // Layer 1-5 of cell (x, y), from the script.
    int GetMasIndex1(int x, int y);
    int GetMasIndex2(int x, int y);
    int GetMasIndex3(int x, int y);
    int GetMasIndex4(int x, int y);
    int GetMasIndex5(int x, int y);

    // Sets one layer of a cell in the script (tiles of 3000 or more are passed
    // as tile - 3000) and records the change.
    void SetMasIndex(int layer, int x, int y, int tile);
    // A visited village: layer 3 cleared, layer 2 the cleared-village tile.
    void ClearMasEvent(double x, double y);
    // The cell to seize, {-1, -1} when the map has none.
    Zahyou GetMasSeiatsu();

    // Layers 1 and 2 of (x, y): from the tile table for the map and the ring
    // of cells around it, from the script beyond (main thread only; kept once
    // asked until the script's map may have changed).
    void GetMasTiles(int x, int y, int& layer1, int& layer2);
    // The tile in effect at (x, y) when check is set (layer 2, unless it holds
    // 3000, 3175 or 3177, then layer 1), else the layer-1 tile.
    int GetMasChikei(int x, int y, bool check);
    // The same at a position in cells, rounded half away from zero.
    int GetMasChikeiAt(double x, double y, bool check);

    // Terrain effect of a tile for a unit (null: class 23). Fliers (classes 15
    // and 26) get defence and avoid 0 and recovery and name are not written;
    // any other class gets the tile's row, and the name only where the row
    // has one.
    static void GetChikeiKouka(int tile, const Person* unit, int& defence, int& avoid, int& recovery,
                               std::string& name);
    // Movement cost of a tile for a class (the unit is not used). 99 marks a
    // cell the range search never enters.
    static int GetMasMoveCost(int job, int tile, const Person* unit);

    // The cost of entering every cell of the map for one class (MoveCostGrid),
    // kept per class until a tile changes and shared by every thread that
    // asks (the range workers).
    std::shared_ptr<const MoveCostGrid> MoveCostTable(int job);
    // A cost grid of the given size made now and kept by nobody (the range
    // builder's fallback when the map's size changed since its snapshot).
    std::shared_ptr<const MoveCostGrid> MakeMoveCosts(int job, int width, int height);

    // Where a thief heads from (x, y): the nearest village not yet visited,
    // else the nearest closed chest (the first of equally near ones; 999 cells
    // or more never count), else {-1, -1}.
    Zahyou GetNearestPoint(double x, double y) const;
    // The cell on the map's edge where a thief at (x, y) leaves the map (kind 4).
    Zahyou GetExitCell(double x, double y) const;

    // Villages not yet visited (layer 2 3291, layer 3 500-999) and closed
    // chests (layer 2 3323), in column order, then row order.
    const std::vector<Zahyou>& Villages() const { return villages_; }
    const std::vector<Zahyou>& Chests() const { return chests_; }
    // Every SetMasIndex in order.
    const std::vector<MasChange>& MasChanges() const { return masChanges_; }
    // Writes the changes for a suspended battle: their number, then x, y,
    // layer and tile of each, one decimal number a line, to the path (empty:
    // "<data folder>savedata\<slot>_data500.txt"). False when the file does
    // not open or a write fails.
    bool SaveMasChanges(int slot, const std::string& path) const;
    // Applies the changes of such a file again (SetMasIndex, which records
    // them). Stops at the first change that does not read or lies off the map
    // (layer outside 1-5, a negative tile); false then.
    bool LoadMasChanges(const std::string& text);

    CRITICAL_SECTION& MapLock() { return mapLock_; }

private:
    // Layers 1 and 2 of one cell, in one word so that a reader never sees
    // the one layer of a cell changed and the other not yet.
    struct Tiles {
        std::atomic<std::uint64_t> layers{0};
        void Store(int layer1, int layer2);
        void Load(int& layer1, int& layer2) const;
    };
    // The table covers x = -1 .. kMaxSize and y = -1 .. kMaxSize.
    static constexpr int kTableSide = kMaxSize + 2;

    int CallGetMasIndex(const char* function, int x, int y);
    // The same, false when the script failed (the file has run again).
    bool CallGetMasIndex(const char* function, int x, int y, int& value);
    // Forgets the layers kept of cells beyond the ring.
    void ForgetBeyond() { beyond_.clear(); }
    // The slot of a cell of x, y = -1 .. kMaxSize (unchecked).
    Tiles& Slot(int x, int y);
    // The table slot of a cell inside the map or on the ring around it; null beyond.
    Tiles* TableSlot(int x, int y);
    // Reads layers 1 and 2 of a cell from the script into its slot. False when the script failed.
    bool RefreshCell(int x, int y);
    void FillTable();
    void RebuildVillagesAndChests();

    int mapId_;
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
    CRITICAL_SECTION mapLock_;
    std::vector<Zahyou> villages_;
    std::vector<Zahyou> chests_;
    std::vector<MasChange> masChanges_;
    std::unique_ptr<Tiles[]> table_;
    // Layers 1 and 2 of cells beyond the ring by cell (x in the high word),
    // packed as a Tiles slot packs them; main thread only.
    std::unordered_map<std::uint64_t, std::uint64_t> beyond_;
    std::thread::id mainThread_;
    // Counts the changes of the tile table; a cost table made before the
    // last change is made again.
    std::atomic<std::uint64_t> tilesVersion_{0};
    struct CachedCosts {
        int job = 0;
        std::uint64_t version = 0;
        std::shared_ptr<const MoveCostGrid> costs;
    };
    std::mutex costsLock_;
    std::vector<CachedCosts> costs_;
};
