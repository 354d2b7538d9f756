// Shared pieces of the terrain tests: a working folder holding a "map.bin"
// (the real one or a small script of the test's own), the message boxes shown,
// and a small map script that records what the game asks of it.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TitleTestSupport.h"
#include "win32/MessageBox.h"

namespace terraintest {

// A script of 8 x 9 cells (map 1). Layer 1 of (x, y) is 33001 + x, layer 2 is
// 3000, except for a row of tiles at y = 1 that fall through or not, and a
// village, a cleared-village tile and a chest. Every call of "SetMasIndex" is
// kept in `sets`, every "GetMasIndex" call counted in `queries`. Init of other
// ids gives the sizes of `SIZES` (0 x 0 for the rest), or fails for map 9.
inline const char* kSmallScript = R"lua(
sets = sets or {}
queries = queries or 0
local W, H = 0, 0
local layers
SIZES = {
    [2] = { 250, 5 }, [3] = { -4, 101 }, [4] = { "abc", nil }, [6] = { 0 / 0, 3 }, [7] = { 12.9, 7.2 },
}
function Init(id)
    if id == 9 then error("no map nine") end
    if id ~= 1 then
        local s = SIZES[id] or { 0, 0 }
        return s[1], s[2]
    end
    W, H = 8, 9
    layers = { {}, {}, {}, {}, {} }
    for y = 0, H - 1 do
        for x = 0, W - 1 do
            local i = y * W + x
            layers[1][i] = 1 + x
            layers[2][i] = 0
            layers[3][i] = 0
            layers[4][i] = 0
            layers[5][i] = 0
        end
    end
    -- y = 1: empty, the two see-through tiles, a tile in between, a door
    layers[2][1 * W + 1] = 175
    layers[2][1 * W + 2] = 177
    layers[2][1 * W + 3] = 176
    layers[2][1 * W + 4] = 42
    -- villages: visited (499) and not (500, 999), one past the range (1000)
    for x, v in pairs({ [1] = 499, [2] = 500, [3] = 1000, [4] = 999 }) do
        layers[2][5 * W + x] = 291
        layers[3][5 * W + x] = v
    end
    layers[3][6 * W + 5] = 700 -- a value without a village tile
    layers[2][6 * W + 6] = 322 -- a cleared village
    layers[2][8 * W + 7] = 323 -- a chest
    layers[4][8 * W + 7] = 40
    return W, H
end
local base = { 33000, 3000, 0, 0, 0 }
local outside = { 0, 3000, 0, 0, 0 }
local function get(n, y, x)
    queries = queries + 1
    if layers == nil or x < 0 or y < 0 or x >= W or y >= H then return outside[n] end
    return base[n] + layers[n][y * W + x]
end
function GetMasIndex1(y, x) return get(1, y, x) end
function GetMasIndex2(y, x) return get(2, y, x) end
function GetMasIndex3(y, x) return get(3, y, x) end
function GetMasIndex4(y, x) return get(4, y, x) end
function GetMasIndex5(y, x) return get(5, y, x) end
function GetMasSeiatsu() return 6, 2 end
function SetMasIndex(layer, y, x, v)
    sets[#sets + 1] = { layer, y, x, v }
    if layers == nil or x < 0 or y < 0 or x >= W or y >= H or layers[layer] == nil then return end
    layers[layer][y * W + x] = v
end
function Close() return 0 end
)lua";

// A working folder of the test's own with a "map.bin": the given script, or
// the runtime folder's real one when `script` is null.
class MapFolder {
public:
    explicit MapFolder(const char* script)
        : folder_(script == nullptr ? std::vector<std::string>{"map.bin"} : std::vector<std::string>{})
    {
        if (script != nullptr) titletest::WriteFile(folder_.Path() / "map.bin", script);
    }
    void Write(const std::string& script) { titletest::WriteFile(folder_.Path() / "map.bin", script); }

private:
    titletest::ScratchFolder folder_;
};

// Message boxes shown while it lives, with the thread that showed each.
class Boxes {
public:
    struct Box {
        std::string text;
        std::thread::id thread;
    };
    Boxes()
    {
        win32::SetMessageBoxHook([this](const std::string& text, const std::string&, UINT) {
            std::lock_guard lock(mutex_);
            boxes_.push_back({text, std::this_thread::get_id()});
            return IDOK;
        });
    }
    ~Boxes() { win32::SetMessageBoxHook({}); }
    std::vector<Box> Shown()
    {
        std::lock_guard lock(mutex_);
        return boxes_;
    }

private:
    std::mutex mutex_;
    std::vector<Box> boxes_;
};

// Lines of the error trail that hold `part`.
inline int TrailLinesWith(const std::string& part)
{
    const std::string trail = titletest::ReadTrail();
    int n = 0;
    for (std::size_t at = trail.find(part); at != std::string::npos; at = trail.find(part, at + 1)) ++n;
    return n;
}

} // namespace terraintest
