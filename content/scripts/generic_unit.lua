-- generic (unit): a unit's HP window (on the map and in battle) and its
-- status window (portrait and battle values, the seven statistics against
-- their limits, the weapon ranks). These functions belong to the generic
-- state; only definitions at the top level.

local function White() return GetColor(255, 255, 255) end
local function Label() return GetColor(255, 192, 192) end

local function Clamp(v, lo, hi)
    if v < lo then return lo end
    if v > hi then return hi end
    return v
end

-- A bar of `width` pixels: the empty image stretched whole, the full one over
-- the part that value / maximum fills (nothing of it for a maximum of 0).
local function DrawBar(x, y, width, height, value, maximum, empty, full)
    DrawExtendGraph(x, y, x + width, y + height, empty, 1)
    if maximum > 0 and value > 0 then
        local filled = math.floor(width * Clamp(value / maximum, 0, 1) + 0.5)
        if filled > 0 then
            DrawExtendGraph(x, y, x + filled, y + height, full, 1)
        end
    end
end

-- ---------------------------------------------------------------------------
-- HP window: name, HP and the bar; in a battle also the weapon and the
-- damage, hit and critical the unit deals. 200 x 76 with its top left at
-- (x, y) (the map passes the unit's cell less 50, 60).
--   DrawHPBar(x, y, shown, maximum, hp, name, back, fill, frame, notStaff)
--   DrawHPBar(..., notStaff, damage, hit, critical, cpuSide, animated, item)

local HPBAR_W, HPBAR_H = 200, 76
local HPBAR_LABEL_W = 26

-- The height of the HP window: the rates' row only in a battle without a staff.
local function HPBarHeight(battle, notStaff)
    return (battle and notStaff) and HPBAR_H or 52
end

-- The rectangle (left, top, right, bottom) that a battle's HP window at
-- (x, y) draws in, a name that runs past its frame included (with its edge
-- and shadow).
function HPBarRect(x, y, notStaff, name)
    x = math.floor(x)
    y = math.floor(y)
    local right = math.max(x + HPBAR_W, x + 10 + GetTextDrawWidth(name, 18) + 4)
    return x, y, right, y + HPBarHeight(true, notStaff)
end

function DrawHPBar(x, y, shown, maximum, hp, name, back, fill, frame, notStaff,
                   damage, hit, critical, cpuSide, animated, item)
    x = math.floor(x)
    y = math.floor(y)
    local battle = damage ~= nil
    local height = HPBarHeight(battle, notStaff)
    -- Opaque: on the map it may lie over the unit's status panel, whose
    -- texts would show through behind the name.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    DrawExtendGraph(x, y, x + HPBAR_W, y + height, frame, 1)
    DrawBox(x + 4, y + 4, x + HPBAR_W - 4, y + 7, cpuSide and GetColor(255, 90, 80) or GetColor(90, 140, 255), 1)
    local nameRoom = HPBAR_W - 20
    if battle and item ~= nil and item ~= "" then
        -- Centred in the right half, narrowed to fit its 80 pixels.
        local itemWidth = math.min(80, (GetTextWidth(item)))
        DrawCenterTextFit(x + 149, y + 8, item, 80, White())
        -- The name ends 8 pixels before the weapon ("Fire Dragon" beside
        -- "Fire Breath"), narrowed where it would run into it.
        nameRoom = (149 - math.floor(itemWidth / 2)) - 8 - 10
    end
    if GetTextDrawWidth(name, 18) > nameRoom then
        DrawTextFit(x + 10, y + 8, name, nameRoom, White())
    else
        DrawTextToHandle(x + 10, y + 9, 18, name, false)
    end
    DrawTextImg(x + 10, y + 28, "ＨＰ", Label())
    DrawIntData(x + 56, y + 28, shown, 2)
    DrawBar(x + 82, y + 33, 108, 10, shown, maximum, back, fill)
    if battle and notStaff then
        -- The rates as the player reads them: never below 0 nor above 100.
        -- Three columns inside the frame's border, each a label narrowed to
        -- HPBAR_LABEL_W, a gap, and its value's field; a full field ends well
        -- before the next column's label.
        local columns = {
            { 8, "威力", damage, 2 },
            { 68, "命中", Clamp(hit, 0, 100), 3 },
            { 140, "必殺", Clamp(critical, 0, 100), 2 },
        }
        for _, c in ipairs(columns) do
            DrawTextFit(x + c[1], y + 50, c[2], HPBAR_LABEL_W, Label())
            DrawIntData(x + c[1] + HPBAR_LABEL_W + 6, y + 50, c[3], c[4])
        end
    end
end

-- ---------------------------------------------------------------------------
-- Status window: the left column holds the portrait with name, class, level,
-- experience and HP, then the seven statistics; the right column the battle
-- values and the weapon ranks, above the unit's items, which the item window
-- draws from (300, 200).

-- The panels are opaque: nothing of the map's own windows shows through.
local function DrawPanel(left, top, right, bottom)
    DrawExtendGraph(left, top, right, bottom, GetImageNum(IDB_KOMMAND_WAKU), 1)
end

local STATUS_NAME_ROOM = 154 -- from x 128 to the panel's border

-- Returns where the item window goes (x, y).
function DrawPersonStatusPlace(portrait, name, className, level, shown, maximum, experience,
                               attack, hit, avoid, critical, maxRange, minRange, move)
    DrawPanel(10, 10, 290, 196)
    DrawExtendGraph(20, 20, 116, 116, portrait, 1)
    -- A long name or class is drawn smaller, within the panel.
    for i, text in ipairs({ name, className }) do
        local size = 20
        while size > 12 and GetTextDrawWidth(text, size) > STATUS_NAME_ROOM do
            size = size - 1
        end
        DrawTextToHandle(128, 24 + (i - 1) * 26 + math.floor((20 - size) / 2), size, text, false)
    end
    DrawTextImg(128, 80, "ＬＶ", Label())
    DrawIntData(166, 80, level, 2)
    DrawTextImg(200, 80, "ＥＸ", Label())
    DrawIntData(240, 80, experience, 2)
    -- "ＨＰ" is 36 pixels wide in Japanese and the slash full-width: each
    -- stands clear of the numbers beside it.
    DrawTextImg(24, 128, "ＨＰ", Label())
    DrawIntData(66, 128, shown, 2)
    DrawTextImg(90, 128, "／")
    DrawIntData(112, 128, maximum, 2)
    DrawBar(140, 134, 136, 10, shown, maximum, GetImageNum(IDB_HPBAR), GetImageNum(IDB_HPBAR2))
    DrawTextImg(24, 160, "移動", Label())
    DrawIntData(80, 160, move, 2)

    DrawPanel(300, 10, 630, 190)
    local rows = {
        { "攻撃", attack, "命中", hit },
        { "必殺", critical, "回避", avoid },
    }
    for i, row in ipairs(rows) do
        local y = 24 + (i - 1) * 28
        DrawTextImgCtx(316, y, row[1], "stat")
        DrawIntData(380, y, row[2], 3)
        DrawTextImg(470, y, row[3], Label())
        DrawIntData(540, y, row[4], 3)
    end
    DrawTextImg(316, 80, "射程", Label())
    if maxRange <= 0 then
        DrawTextImg(390, 80, "－")
    elseif maxRange >= 100 then
        DrawTextImg(380, 80, "全域")
    elseif minRange == maxRange then
        DrawIntData(380, 80, maxRange, 3)
    else
        DrawIntData(370, 80, minRange, 2)
        DrawTextImg(392, 80, "-")
        DrawIntData(400, 80, maxRange, 2)
    end
    return 300, 200
end

-- The seven statistics as numbers and bars against their limits; a value at
-- its limit blinks (blink: the game's blink counter).
local STAT_LABELS = { "力", "魔力", "技", "速さ", "幸運", "守備", "魔防" }

function DrawBaseAbility(blink, strength, magic, skill, speed, luck, defence, resistance,
                         lStrength, lMagic, lSkill, lSpeed, lLuck, lDefence, lResistance)
    local values = { strength, magic, skill, speed, luck, defence, resistance }
    local limits = { lStrength, lMagic, lSkill, lSpeed, lLuck, lDefence, lResistance }
    DrawPanel(10, 204, 290, 470)
    for i = 1, 7 do
        local y = 220 + (i - 1) * 34
        DrawTextImg(24, y, STAT_LABELS[i], Label())
        local atLimit = limits[i] > 0 and values[i] >= limits[i]
        local colour = White()
        if atLimit then
            local glow = 160 + math.floor(95 * math.abs(((blink or 0) % 64) - 32) / 32)
            colour = GetColor(glow, glow, 80)
        end
        DrawIntData(96, y, values[i], 2, false, colour)
        -- The bar: the limit's length, filled up to the value.
        DrawBox(130, y + 6, 270, y + 14, GetColor(40, 40, 70), 1)
        if limits[i] > 0 and values[i] > 0 then
            local filled = math.floor(140 * Clamp(values[i] / limits[i], 0, 1) + 0.5)
            DrawBox(130, y + 6, 130 + filled, y + 14, atLimit and colour or GetColor(90, 170, 255), 1)
        end
    end
end

-- The weapon ranks, in the order sword, lance, axe, bow, staff, magic.
local BUKI_LABELS = { "剣", "槍", "斧", "弓", "杖", "魔" }

function DrawBukiData(sword, lance, axe, bow, staff, magic)
    local ranks = { sword, lance, axe, bow, staff, magic }
    for i = 1, 6 do
        local x = 316 + ((i - 1) % 3) * 104
        local y = 118 + math.floor((i - 1) / 3) * 30
        DrawTextImg(x, y, BUKI_LABELS[i], Label())
        DrawTextImg(x + 78, y, ConvertForBukiLevelToString(ranks[i]))
    end
end
