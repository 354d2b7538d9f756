-- generic (save and load): the page list, the exit row and the cursor of the
-- save and load scene, and its overwrite question. The scene draws the slots
-- themselves (number, chapter, date) over this. Only definitions at the top
-- level.

-- The page list stands left of the slot grid, three pages beside each grid
-- row (a grid row is 95 pixels high from y 68), so that a page leads right
-- into the grid row beside it. The exit row is below the list.
local PAGE_LEFT, PAGE_RIGHT = 16, 92
local PAGE_TOP, PAGE_STEP = 66, 31
local EXIT_Y = 420
local GRID_TOP, GRID_STEP = 62, 95
local SLOT_LEFT = { [0] = 100, [1] = 370 }
local SLOT_WIDTH, SLOT_HEIGHT = 236, 68

local function PageRowY(row)
    if row == 10 then
        return EXIT_Y
    end
    return PAGE_TOP + row * PAGE_STEP
end

local function Bar(left, top, right, bottom)
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 160)
    DrawExtendGraph(left, top, right, bottom, GetImageNum(IDB_SENTAKU_WAKU), 1)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
end

-- cursor: 0-9 a page, 10 the exit row on the list; 0-7 a slot in the grid.
-- page: -1 while the cursor is on the list, else the open page.
function DrawSaveLoad(cursor, page)
    cursor = math.floor(cursor or 0)
    page = math.floor(page or -1)
    local shown = page
    if page < 0 then
        shown = cursor
    end
    -- The page list: the open (or pointed) page lit, the others grey. The
    -- word in the game's language at eight tenths of its width, the number
    -- after it.
    local pageLabelWidth = math.floor((GetTextWidth("ページ")) * 8 / 10)
    for row = 0, 9 do
        local y = PageRowY(row)
        if page < 0 and cursor == row then
            Bar(PAGE_LEFT - 6, y - 4, PAGE_RIGHT + 4, y + 24)
        end
        local colour = GetColor(150, 150, 150)
        if row == shown then
            colour = GetColor(255, 255, 255)
        end
        DrawTextImgEx(PAGE_LEFT, y, 8, 20, "ページ", colour)
        DrawIntData(PAGE_LEFT + pageLabelWidth + 10, y + 2, row + 1, 2, false, colour)
    end
    if page < 0 and cursor == 10 then
        Bar(PAGE_LEFT - 6, EXIT_Y - 4, PAGE_RIGHT + 4, EXIT_Y + 24)
    end
    DrawTextImg(PAGE_LEFT, EXIT_Y, "戻る")
    -- The slot under the cursor in the grid.
    if page >= 0 then
        local column = cursor % 2
        local top = GRID_TOP + math.floor(cursor / 2) * GRID_STEP
        local left = SLOT_LEFT[column]
        Bar(left, top, left + SLOT_WIDTH, top + SLOT_HEIGHT)
        DrawGraph(left - 34, top + 20, GetImageNum(IDB_FINGER_ICON), 1)
    end
end

-- choice: 0 yes, 1 no; slot: the slot's number as shown (1-80).
function DrawSaveLoadConfirm(choice, slot)
    choice = math.floor(choice or 0)
    local left, right, top = 180, 460, 160
    DrawCommandWakuLua(left, top - 12, right, 5, 24)
    DrawTextImg(left + 24, top + 12, "No.")
    DrawIntData(left + 60, top + 14, math.floor(slot or 0), 2)
    DrawCenterTextImg(320, top + 42, "上書きしますか？")
    local rows = { "はい", "いいえ" }
    for i = 1, 2 do
        local y = top + 74 + (i - 1) * 30
        if choice == i - 1 then
            Bar(left + 20, y - 3, right - 20, y + 23)
            DrawGraph(left + 40, y, GetImageNum(IDB_FINGER_ICON), 1)
        end
        DrawCenterTextImg(320, y, rows[i])
    end
end
