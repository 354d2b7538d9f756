// A map script of the tests' own, from rows of cells: '.' plain (cost 1),
// 'f' forest (2), 'h' hills (3), '#' a wall no walker enters. Cells beyond
// the rows read as plain.
#pragma once

#include <string>
#include <vector>

namespace stagetest {

inline std::string RangeMapScript(const std::vector<std::string>& rows)
{
    std::string s = "ROWS = {\n";
    for (const std::string& r : rows) s += "  \"" + r + "\",\n";
    s += R"lua(}
local W, H = #ROWS[1], #ROWS
local TILES = { ["f"] = 3002, ["h"] = 3021, ["#"] = 3042 }
function Init(id) return W, H end
local function at(y, x)
    if x < 0 or y < 0 or x >= W or y >= H then return "." end
    return ROWS[y + 1]:sub(x + 1, x + 1)
end
function GetMasIndex1(y, x) return 33001 end
function GetMasIndex2(y, x) return TILES[at(y, x)] or 3000 end
function GetMasIndex3(y, x) return 0 end
function GetMasIndex4(y, x) return 0 end
function GetMasIndex5(y, x) return 0 end
function GetMasSeiatsu() return -1, -1 end
function SetMasIndex(layer, y, x, v) end
function Close() return 0 end
)lua";
    return s;
}

} // namespace stagetest
