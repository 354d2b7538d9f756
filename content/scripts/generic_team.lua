-- generic (team): the preparation screens before a chapter's battle. The
-- game draws the units' pictures and the item windows; these functions draw
-- the menus, panels and labels and say where the pictures and windows go.
-- Only definitions, in one block: generic.bin is one chunk,
-- and a Lua chunk holds at most 200 locals.
do
    -- Colours (kit values, asked for when drawing).
    local function Label()
        return GetColor(255, 192, 192)
    end

    local function White()
        return GetColor(255, 255, 255)
    end

    local function Dim()
        return GetColor(160, 160, 160)
    end

    -- A window frame over (left, top) - (right, bottom).
    local function Frame(left, top, right, bottom)
        DrawCommandWakuLua(left, top - 12, right, 1, bottom - top - 24)
    end

    -- The translucent bar under a chosen row.
    local function Bar(left, top, right, bottom)
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, 160)
        DrawExtendGraph(left, top, right, bottom, GetImageNum(IDB_SENTAKU_WAKU), 1)
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    end

    local function Finger(x, y)
        DrawExtendGraph(x, y, x + 30, y + 25, GetImageNum(IDB_FINGER_ICON), 1)
    end

    -- A menu of rows in a frame, the finger and the bar at `cursor` (0-based).
    local function Menu(left, top, width, rows, cursor)
        local rowHeight = 30
        Frame(left, top, left + width, top + 20 + #rows * rowHeight)
        for i, text in ipairs(rows) do
            local y = top + 12 + (i - 1) * rowHeight
            if cursor == i - 1 then
                Bar(left + 10, y - 3, left + width - 10, y + 23)
                Finger(left - 22, y)
            end
            DrawTextImg(left + 30, y, text)
        end
    end

    -- ---------------------------------------------------------------------------
    -- The top menu: entry n opens screen n + 1 (4 starts the battle, 5 saves).

    local TOP_MENU = { "ユニット選択", "マップ確認", "買い物", "アイテム整理", "戦闘開始", "セーブ" }
    local TOP_HELP = {
        "出撃するユニットを選びます",
        "マップを見て出撃ユニットの配置を入れ替えます",
        "出撃前に買い物をします",
        "持ち物の整理や輸送隊、交換をします",
        "戦闘を開始します",
        "ここまでの記録をセーブします",
    }

    function DrawDefaultTeam(cursor)
        DrawCenterTextImgEx(320, 60, 12, 24, "出撃準備", White())
        Menu(220, 120, 200, TOP_MENU, cursor)
        local help = TOP_HELP[(cursor or 0) + 1]
        if help ~= nil then
            SetDrawBlendMode(DX_BLENDMODE_ALPHA, 160)
            DrawBox(0, 440, 640, 470, GetColor(0, 0, 0), 1)
            SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
            DrawCenterTextToHandle(320, 445, 18, help, false)
        end
    end

    -- ---------------------------------------------------------------------------
    -- The unit grid (right) and the status panel (left).

    local GRID_X, GRID_Y = 300, 70     -- the grid's first cell
    local CELL_W, CELL_H = 80, 62
    local GRID_ROWS = 5
    local STATUS_X, STATUS_Y, STATUS_W = 15, 70, 270
    local ITEMS_Y = 300                 -- window A's top

    -- A help line under the grid, on a dark strip as wide as the grid's frame;
    -- a long line (English ones are) is drawn smaller so that it ends inside.
    local HELP_SIZE, HELP_MIN_SIZE = 16, 11
    local function DrawHelpUnderGrid(help)
        local left, right = GRID_X - 10, GRID_X + 4 * CELL_W + 10
        local top = GRID_Y + GRID_ROWS * CELL_H + 10
        local room = right - left - 16
        local size = HELP_SIZE
        while size > HELP_MIN_SIZE and (GetTextDrawWidth(help, size)) > room do
            size = size - 1
        end
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, 170)
        DrawBox(left, top, right, top + HELP_SIZE + 10, GetColor(0, 0, 0), 1)
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
        DrawTextToHandle(left + 8, top + 5 + math.floor((HELP_SIZE - size) / 2), size, help, false)
    end

    function DrawUnitWaku(targetScroll, count, index, lineup, cells, screen, shopState, itemStep, money)
        -- The header: the lineup against the start cells, and the money.
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, 180)
        DrawBox(0, 0, 640, 40, GetColor(0, 0, 0), 1)
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
        DrawTextImg(20, 10, "出撃", Label())
        -- The count after the label, which is longer in English.
        local countX = math.max(80, 26 + (GetTextWidth("出撃")))
        DrawIntData(countX, 10, lineup, 2)
        DrawTextImg(countX + 25, 10, "／")
        DrawIntData(countX + 40, 10, cells, 2)
        DrawTextImg(420, 10, "所持金", Label())
        DrawIntData(500, 10, money, 7)
        DrawTextImg(580, 10, "Ｇ")

        Frame(GRID_X - 10, GRID_Y - 14, GRID_X + 4 * CELL_W + 10, GRID_Y + GRID_ROWS * CELL_H + 6)
        if count <= 0 then
            return
        end
        local row = math.floor(index / 4)
        local column = index % 4
        local shown = row - targetScroll
        if shown >= 0 and shown < GRID_ROWS then
            local x = GRID_X + column * CELL_W
            local y = GRID_Y + shown * CELL_H
            Bar(x + 2, y - 4, x + CELL_W - 2, y + CELL_H - 6)
        end
        -- What decide does on this screen.
        local help = nil
        if screen == 1 then
            help = "決定で出撃メンバーに加える・外す"
        elseif screen == 3 and (shopState == 3 or shopState == 5) then
            help = "誰の買い物ですか？"
        elseif screen == 4 and itemStep == 0 then
            help = "誰の持ち物を整理しますか？"
        elseif screen == 4 and itemStep == 3 then
            help = "誰と交換しますか？"
        end
        if help ~= nil then
            DrawHelpUnderGrid(help)
        end
    end

    -- (army index, name, target scroll, current scroll) -> the current scroll
    -- eased toward the target, and the y and x of the unit's picture. The name
    -- goes under the picture when its row is shown.
    function DrawUnitAntGetXY(i, name, targetScroll, currentScroll)
        local scroll = currentScroll
        local d = targetScroll - scroll
        if math.abs(d) <= 0.05 then
            scroll = targetScroll
        else
            scroll = scroll + d * 0.2
        end
        local row = math.floor(i / 4)
        local column = i % 4
        local x = GRID_X + column * CELL_W + math.floor((CELL_W - 36) / 2)
        local y = math.floor(GRID_Y + (row - scroll) * CELL_H)
        if row - scroll > -0.5 and row - scroll < GRID_ROWS - 0.5 then
            -- At 7/10 of its width in either language (English names are
            -- otherwise drawn whole), and never wider than the cell.
            local width = math.min(CELL_W - 8, math.floor((GetTextWidth(name)) * 7 / 10))
            DrawCenterTextImgSquash(x + 18, y + 44, 7, 16, width, name)
        end
        return scroll, y, x
    end

    function DrawUnitStatus(portrait, name, className, level, hp, maxHP, exp)
        Frame(STATUS_X, STATUS_Y - 14, STATUS_X + STATUS_W, ITEMS_Y - 30)
        if portrait ~= nil and portrait > 0 then
            DrawExtendGraph(STATUS_X + 10, STATUS_Y, STATUS_X + 130, STATUS_Y + 150, portrait, 1)
        end
        local x = STATUS_X + 140
        local room = STATUS_X + STATUS_W - 8 - x
        DrawTextFit(x, STATUS_Y + 4, name, room, White())
        -- The class at eight tenths of its width, narrower when it would not fit.
        local classWidth = math.min(math.floor((GetTextWidth(className)) * 8 / 10), FitTextWidth(className, room))
        DrawTextImg(x, STATUS_Y + 34, classWidth, 20, 0, nil, className, White())
        DrawTextImg(x, STATUS_Y + 64, "ＬＶ", Label())
        DrawIntData(x + 60, STATUS_Y + 64, level, 2)
        DrawTextImg(x, STATUS_Y + 94, "ＨＰ", Label())
        DrawIntData(x + 50, STATUS_Y + 94, hp, 2)
        -- The slash (full-width and 20 pixels wide in Japanese) ends before
        -- the maximum's field.
        DrawTextImg(x + 76, STATUS_Y + 94, "／")
        DrawIntData(x + 100, STATUS_Y + 94, maxHP, 2)
        DrawTextImg(x, STATUS_Y + 124, "ＥＸ", Label())
        DrawIntData(x + 60, STATUS_Y + 124, exp, 2)
    end

    -- Window A (the unit's items under the status panel): left x, width, top y.
    function GetUnitStatusXY()
        return STATUS_X, STATUS_W, ITEMS_Y
    end

    -- ---------------------------------------------------------------------------
    -- The item screens.

    local ACTIONS = { "持ち物", "輸送隊", "交換", "まとめる" }

    function DrawTeamItemCommand(cursor)
        Menu(GRID_X + 90, 150, 150, ACTIONS, cursor)
    end

    -- Window B (the chosen unit's items): left, top, right, bottom.
    local LIST_L, LIST_T, LIST_R, LIST_B = 330, 60, 610, 210

    function GetDrawTeamItemItemXY()
        return LIST_L, LIST_T, LIST_R, LIST_B
    end

    -- What decide does with the chosen item: equip or unequip, and discard; an
    -- item the unit cannot equip offers the discard alone.
    function DrawTeamItemItem(cursor, equipped, canEquip, canUse, name)
        local rows
        if canEquip then
            rows = { equipped and "外す" or "装備", "捨てる" }
        else
            rows = { "捨てる" }
        end
        Menu(LIST_R - 150, LIST_B + 20, 130, rows, cursor)
    end

    -- The merge list: the identical items of the convoy and the army.
    local SLOT_X, SLOT_Y, SLOT_W, SLOT_H = 330, 280, 280, 25

    function DrawTeamUnionHeader(owner)
        DrawExtendGraph(SLOT_X, SLOT_Y - 40, SLOT_X + SLOT_W, SLOT_Y - 10, GetImageNum(IDB_HEADER_IMG), 1)
        DrawCenterTextImg(SLOT_X + math.floor(SLOT_W / 2), SLOT_Y - 35, owner, Label())
    end

    function DrawTeamUnionWaku(count)
        local rows = math.max(1, math.min(count, 7))
        Frame(SLOT_X, SLOT_Y - 6, SLOT_X + SLOT_W, SLOT_Y + rows * SLOT_H + 10)
        if count <= 0 then
            DrawTextToHandle(SLOT_X + 20, SLOT_Y, 18, "まとめる物がありません", false)
        end
    end

    function DrawTeamUnionItem(cursor, icon, name, usesLeft, uses, row, count, chosen)
        local y = SLOT_Y + row * SLOT_H
        if chosen and row == cursor then
            Bar(SLOT_X + 6, y - 2, SLOT_X + SLOT_W - 6, y + SLOT_H - 2)
            Finger(SLOT_X - 24, y)
        end
        if icon ~= nil and icon > 0 then
            DrawExtendGraph(SLOT_X + 10, y, SLOT_X + 30, y + 20, icon, 1)
        end
        DrawTextImg(SLOT_X + 36, y, name, chosen and White() or Dim())
        DrawIntData(SLOT_X + 200, y, usesLeft, 2)
        DrawTextImg(SLOT_X + 225, y, "／")
        DrawIntData(SLOT_X + 240, y, uses, 2)
    end
end
