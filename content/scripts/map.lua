-- map: the terrain script. The game asks it for the five layers of a cell and
-- changes them; everything else about the terrain (effects, costs, backdrops)
-- is the game's.
--
-- Cells are given as (row, column), rows from the top, columns from the left,
-- both from 0. Layer 1 is the ground (a model id, 33000 + tile), layer 2 what
-- stands on it (a tile id 3000-3332, 3000 for nothing), layers 3-5 values:
-- layer 3 500-999 a village not yet visited, 1000 the cell to seize; layer 4
-- the item code in a chest.
--
-- "SetMasIndex" receives tiles of 3000 or more as tile - 3000, so layers 1 and
-- 2 are kept as those offsets and read back as 33000 + offset and 3000 +
-- offset. Cells outside the map read ground (below), 3000, 0, 0, 0: the
-- land goes on past the edges as far as the camera shows, though no unit
-- ever stands there.
--
-- Each map is a part file map_<id>.lua that fills MAPS[id]. The file runs
-- again after an error in one of its functions: the map in play (Live) is
-- kept, only the definitions are made again.

MAPS = {}

-- Ground letters of the maps' rows: offsets of the ground tiles.
GROUND = {
    ["."] = 1,   -- plain
    f = 2,       -- forest
    W = 8,       -- wall
    p = 9,       -- peak
    c = 10,      -- cliff (impassable)
    r = 11,      -- road
    h = 21,      -- hill
    w = 54,      -- water
    m = 79,      -- mountain
    s = 171,     -- sand
    F = 282,     -- fort
    T = 292,     -- throne
    u = 304,     -- ruins
}

local OUTSIDE = { 0, 3000, 0, 0, 0 }
local BASE = { 33000, 3000, 0, 0, 0 }

if Live == nil then
    Live = { id = -1, width = 0, height = 0, layers = { {}, {}, {}, {}, {} } }
end

-- The index of cell (y, x) in a layer, or nil outside the map.
local function CellIndex(y, x)
    if type(y) ~= "number" or type(x) ~= "number" then
        return nil
    end
    y, x = math.floor(y), math.floor(x)
    if x < 0 or y < 0 or x >= Live.width or y >= Live.height then
        return nil
    end
    return y * Live.width + x + 1
end

-- Ground beyond the map's edges. Next to an edge the land goes on as the
-- edge cell has it (water, sand, woods and hills stay what they are, a road
-- leads on straight out of the map; walls, forts and the like give way to
-- open ground); further out it turns into woods, hills and mountains, with
-- water and sand going on as the sea and its shore.
local BEYOND_KEEP = { [2] = true, [9] = true, [21] = true, [54] = true, [79] = true, [171] = true }
local BEYOND_WILD = { 1, 1, 2, 2, 2, 21, 1, 79, 2, 1, 21, 2 }

-- A fixed scatter over the cells: 0 .. 999.
local function Scatter(y, x)
    return (x * 7919 + y * 104729 + (x * y) % 97 * 131) % 1000
end

local function BeyondGround(y, x)
    if Live.width <= 0 or Live.height <= 0 then
        return nil
    end
    local ex = math.min(math.max(x, 0), Live.width - 1)
    local ey = math.min(math.max(y, 0), Live.height - 1)
    local edge = Live.layers[1][ey * Live.width + ex + 1] or 0
    local far = math.max(math.abs(x - ex), math.abs(y - ey))
    local n = Scatter(y, x)
    if edge == 54 or edge == 171 then
        -- The sea and its shore, with a few shoals far out.
        if far > 3 and n < 60 then
            return 171
        end
        return edge
    end
    if far <= 2 then
        if BEYOND_KEEP[edge] then
            return edge
        end
        if edge == 11 and (x == ex or y == ey) then
            return 11
        end
        if n < 150 then
            return 2
        end
        return 1
    end
    if far == 3 and edge == 11 and (x == ex or y == ey) then
        return 11
    end
    return BEYOND_WILD[n % #BEYOND_WILD + 1]
end

local function Layer(n, y, x)
    local i = CellIndex(y, x)
    if i == nil then
        if n == 1 and type(y) == "number" and type(x) == "number" then
            local ground = BeyondGround(math.floor(y), math.floor(x))
            if ground ~= nil then
                return BASE[1] + ground
            end
        end
        return OUTSIDE[n]
    end
    return BASE[n] + (Live.layers[n][i] or 0)
end

-- Makes map `id` the one in play; returns its width and height (0, 0 for a
-- map that does not exist).
function Init(id)
    local map = MAPS[id]
    Live = { id = id, width = 0, height = 0, layers = { {}, {}, {}, {}, {} } }
    if map == nil then
        return 0, 0
    end
    local legend = map.legend or GROUND
    Live.height = #map.ground
    Live.width = #map.ground[1]
    for y, row in ipairs(map.ground) do
        for x = 1, Live.width do
            local letter = string.sub(row, x, x)
            Live.layers[1][(y - 1) * Live.width + x] = legend[letter] or 0
            Live.layers[2][(y - 1) * Live.width + x] = 0
        end
    end
    -- { column, row, layer, value }; layers 1 and 2 as tile offsets.
    for _, v in ipairs(map.cells or {}) do
        local i = CellIndex(v[2], v[1])
        if i ~= nil and Live.layers[v[3]] ~= nil then
            Live.layers[v[3]][i] = v[4]
        end
    end
    return Live.width, Live.height
end

function GetMasIndex1(y, x) return Layer(1, y, x) end
function GetMasIndex2(y, x) return Layer(2, y, x) end
function GetMasIndex3(y, x) return Layer(3, y, x) end
function GetMasIndex4(y, x) return Layer(4, y, x) end
function GetMasIndex5(y, x) return Layer(5, y, x) end

-- The cell to seize (layer 3 1000): column, row; -1, -1 when there is none.
function GetMasSeiatsu()
    for i = 1, Live.width * Live.height do
        if Live.layers[3][i] == 1000 then
            return (i - 1) % Live.width, math.floor((i - 1) / Live.width)
        end
    end
    return -1, -1
end

-- Sets one layer of a cell; cells outside the map and unknown layers are left alone.
function SetMasIndex(layer, y, x, value)
    local i = CellIndex(y, x)
    if i == nil or Live.layers[layer] == nil or type(value) ~= "number" then
        return
    end
    Live.layers[layer][i] = value
end

-- The terrain is never the current scene: these only complete the scene's set.
function Move() return 0 end
function Draw() end
function Close() return 0 end
