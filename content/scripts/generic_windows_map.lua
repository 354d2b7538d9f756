-- generic (map windows): the convoy's page plate, the too-many-items caption,
-- and the terrain window of the map scene. Part of generic.bin, after
-- generic_windows.lua (whose DrawFrame they use). Only definitions at the top
-- level.

-- ---------------------------------------------------------------------------
-- Convoy: the plate over the convoy window names the list shown (page 0-6)
-- between the arrows that turn the pages.

local YUSOU_PAGE_NAMES = { "剣", "槍", "斧", "弓", "魔法", "杖", "アイテム" }
local YUSOU_PLATE_LEFT, YUSOU_PLATE_RIGHT, YUSOU_PLATE_TOP = 380, 560, 62

function DrawYusouItemTypeLua(page)
    local name = YUSOU_PAGE_NAMES[page + 1]
    if name == nil then
        return
    end
    local centre = math.floor((YUSOU_PLATE_LEFT + YUSOU_PLATE_RIGHT) / 2)
    DrawFrame(YUSOU_PLATE_LEFT, YUSOU_PLATE_TOP, YUSOU_PLATE_RIGHT, YUSOU_PLATE_TOP + 36)
    local label = GetColor(255, 192, 192)
    DrawCenterTextImg(centre, YUSOU_PLATE_TOP + 8, name)
    DrawTextImg(YUSOU_PLATE_LEFT + 10, YUSOU_PLATE_TOP + 8, "＜", label)
    DrawTextImg(YUSOU_PLATE_RIGHT - 30, YUSOU_PLATE_TOP + 8, "＞", label)
end

-- ---------------------------------------------------------------------------
-- Too many items (map mode 31): the caption over the list of the unit's
-- items asks which one goes to the convoy.

function DrawOverYusou()
    local text = "持ち物が一杯です。輸送隊に送る物を選んでください"
    local width = math.min(620, math.max(400, (GetTextWidth(text)) + 40))
    local left = 320 - math.floor(width / 2)
    DrawFrame(left, 40, left + width, 84)
    DrawCenterTextFit(320, 52, text, width - 24, GetColor(255, 255, 255))
end

-- ---------------------------------------------------------------------------
-- Terrain window. The game draws the frame (one row at y 400, from x 10 to
-- 160 with x = 90 when the cursor is on the screen's right half, else from
-- 480 to 630 with x = 450) and the labels for avoid ("%" after it) and
-- defence; here the tile, the terrain's name on a plate over the frame, and
-- the values. A name drawn in the context "terrain" may read differently
-- from the same word as a command.

local function ChikeiLeft(x)
    if x < 320 then
        return x - 80
    end
    return x + 30
end

function DrawChikeiWakuLua(tile, name, defence, avoid, recovery, x)
    local left = ChikeiLeft(x)
    local right = left + 150
    if name ~= "" then
        DrawFrame(left, 376, right, 406)
        DrawTextImgCtx(left + 12, 381, name, "terrain")
        if recovery > 0 then
            DrawTextImg(right - 50, 381, "+", GetColor(128, 255, 128))
            DrawIntData(right - 38, 381, recovery, 2)
        end
    end
    if tile > 0 then
        DrawExtendGraph(left + 8, 418, left + 40, 450, tile, 1)
    end
    DrawIntData(left + 95, 416, avoid, 2)
    DrawIntData(left + 95, 436, defence, 2)
end

-- The same values in a window of its own beside the status display (map mode
-- 30), its left edge at x: below the unit's items (five rows end at y 337),
-- where the status panels leave the screen free. The terrain's name has the
-- top row to itself (English names are long); the tile and the values below.
function DrawChikeiWaku2Lua(tile, name, defence, avoid, recovery, x)
    local top, right = 342, x + 180
    DrawFrame(x, top, right, top + 110)
    if name ~= "" then
        local room = 180 - 24
        if (GetTextWidthCtx(name, "terrain")) <= room then
            DrawTextImgCtx(x + 12, top + 10, name, "terrain")
        else
            DrawTextFit(x + 12, top + 10, name, room, GetColor(255, 255, 255))
        end
    end
    if tile > 0 then
        DrawExtendGraph(x + 12, top + 42, x + 44, top + 74, tile, 1)
    end
    -- The labels read and look as in the terrain window beside the cursor.
    DrawTextImgCtx(x + 54, top + 40, "回避", "terrain window")
    DrawIntData(x + 104, top + 40, avoid, 2)
    DrawTextImg(x + 128, top + 40, "%")
    DrawTextImg(x + 54, top + 66, "防御")
    DrawIntData(x + 104, top + 66, defence, 2)
    if recovery > 0 then
        DrawTextImg(x + 128, top + 66, "+", GetColor(128, 255, 128))
        DrawIntData(x + 140, top + 66, recovery, 2)
    end
end
