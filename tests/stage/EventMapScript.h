// A map script of the tests' own: a W x H map of plain ground whose five
// layers keep what is set (layer 2 as an offset from 3000, like the game's;
// layer 1 as given). Cells outside read as the inside's defaults.
#pragma once

#include <string>

namespace stagetest {

inline std::string EventMapScript(int width, int height)
{
    return "W, H = " + std::to_string(width) + ", " + std::to_string(height) + "\n" + R"lua(
L = { {}, {}, {}, {}, {} }
local BASE = { 33001, 3000, 0, 0, 0 }
function Init(id) L = { {}, {}, {}, {}, {} } return W, H end
local function get(n, y, x)
    if x < 0 or y < 0 or x >= W or y >= H then return BASE[n] end
    local v = L[n][y * W + x]
    if v == nil then return BASE[n] end
    if n == 2 then return 3000 + v end
    return v
end
function GetMasIndex1(y, x) return get(1, y, x) end
function GetMasIndex2(y, x) return get(2, y, x) end
function GetMasIndex3(y, x) return get(3, y, x) end
function GetMasIndex4(y, x) return get(4, y, x) end
function GetMasIndex5(y, x) return get(5, y, x) end
function GetMasSeiatsu() return -1, -1 end
function SetMasIndex(layer, y, x, v)
    if L[layer] ~= nil and x >= 0 and y >= 0 and x < W and y < H then L[layer][y * W + x] = v end
end
function Move() return 0 end
function Draw() end
function Close() return 0 end
)lua";
}

} // namespace stagetest
