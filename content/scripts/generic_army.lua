-- generic (army): the start cells of a chapter's battle lineup. Only
-- definitions at the top level.

-- Cells (column, row) where the lineup's units stand at a chapter's start, in
-- the order the units are placed. Every cell must be one a unit can enter.
local START_CELLS = {
    -- map 1: the whole lineup on the plain at the bottom left, beside the
    -- shops and the arena; the throne it seizes lies up the valley behind
    -- the keep's door, 17 cells from the leader
    [1] = { { 5, 11 }, { 3, 11 }, { 5, 10 }, { 6, 10 }, { 2, 11 } },
}

-- (chapter, count) -> x1, y1, x2, y2, ... for the first `count` start cells
-- of the chapter; a chapter without start cells gives none.
function GetZahyouData(chapter, count)
    local cells = START_CELLS[chapter] or {}
    local out = {}
    for i = 1, math.min(count or 0, #cells) do
        out[2 * i - 1] = cells[i][1]
        out[2 * i] = cells[i][2]
    end
    return unpack(out, 1, #out)
end
