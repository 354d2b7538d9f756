-- generic (unit list): where the map scene's unit list ("部隊表") puts its
-- header, rows and columns. The game draws the list itself from these
-- values. Only definitions, in one block: generic.bin is one chunk,
-- and a Lua chunk holds at most 200 locals.
do
    local TOP = 30            -- the header bar's top; the frames start 20 lower
    local ROW_HEIGHT = 40
    local BAR_X = 15          -- the header bar spans BAR_X .. 640 - BAR_X
    local LABEL_Y = TOP + 6   -- every header label
    local NAME_X = 70         -- the name column (the unit's picture left of it)
    local FIRST_Y = 85        -- the first row
    local PAGE_LABEL_X, PAGE_LABEL_Y = 280, 6
    local FINGER_GAP = 32     -- the finger points at a header label from its left

    -- Page 0: the class column, the "ＬＶ" column and the step of the next three.
    local CLASS_X, LEVEL_X, STEP0 = 170, 320, 70
    -- Pages 1 and 2: the first column and the base of each column's width.
    local PAGE1_X, PAGE1_BASE = 170, 30
    -- Page 2's base keeps a space between "Avoid" and "Move" (English labels
    -- are wider than 10 pixels a byte).
    local PAGE2_X, PAGE2_BASE = 170, 50
    -- Page 3: the weapon column; weight and uses follow 150 and 225 to its right.
    local WEAPON_X = 200

    local PAGE1_LABELS = { "力", "魔力", "技", "速さ", "幸運", "守備", "魔防" }
    local PAGE2_LABELS = { "攻撃", "必殺", "命中", "回避", "移動" }

    -- As the game steps its columns: base + 10 per byte of the label, and never
    -- narrower than the label as shown (English) and a little room.
    local function ColumnWidth(text, base, context)
        local width = base + 10 * #text
        local shown
        if context then
            shown = GetTextWidthCtx(text, context)
        else
            shown = GetTextWidth(text)
        end
        if shown + 6 > width then
            width = shown + 6
        end
        return width
    end

    -- The x of header column `column` (0 the name) on a page.
    local function ColumnX(page, column)
        if column <= 0 then
            return NAME_X
        end
        if page == 0 then
            if column == 1 then
                return CLASS_X
            end
            return LEVEL_X + (column - 2) * STEP0
        elseif page == 1 or page == 2 then
            local labels = page == 1 and PAGE1_LABELS or PAGE2_LABELS
            local x = page == 1 and PAGE1_X or PAGE2_X
            local base = page == 1 and PAGE1_BASE or PAGE2_BASE
            for i = 1, math.min(column, #labels) - 1 do
                local context = nil
                if page == 2 and i == 1 then
                    context = "stat"
                end
                x = x + ColumnWidth(labels[i], base, context)
            end
            return x
        elseif page == 3 then
            if column == 1 then
                return WEAPON_X
            elseif column == 2 then
                return WEAPON_X + 150
            end
            return WEAPON_X + 225
        end
        return NAME_X
    end

    -- (page, column) -> finger x on the header row, the page label's y and x,
    -- the row height, the header bar's left x, the window's top, the "名前"
    -- label's x, the header labels' y, the name column's x, the first row's y.
    function GetUnitListPlace(page, column)
        return ColumnX(page or 0, column or 0) - FINGER_GAP, PAGE_LABEL_Y, PAGE_LABEL_X, ROW_HEIGHT, BAR_X, TOP,
            NAME_X, LABEL_Y, NAME_X, FIRST_Y
    end

    function GetUnitList0Page()
        return CLASS_X, LEVEL_X, STEP0
    end

    function GetUnitList1Page()
        return PAGE1_X, PAGE1_BASE
    end

    function GetUnitList2Page()
        return PAGE2_X, PAGE2_BASE
    end

    function GetUnitList3Page()
        return WEAPON_X
    end
end
