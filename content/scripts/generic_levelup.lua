-- generic (level-up): the experience gauge after a battle and the level-up
-- and class-change screen. These functions belong to the generic state; only
-- definitions at the top level.

local function White() return GetColor(255, 255, 255) end
local function Label() return GetColor(255, 192, 192) end
local function Risen() return GetColor(255, 240, 120) end

-- ---------------------------------------------------------------------------
-- Experience gauge: the shown experience (0-99) counting up towards the
-- pending one, in a window at the foot of the battle.

local EX_LEFT, EX_TOP, EX_WIDTH, EX_HEIGHT = 170, 392, 300, 48

-- The rectangle (left, top, right, bottom) that the gauge draws in.
function ExGaugeRect()
    return EX_LEFT, EX_TOP, EX_LEFT + EX_WIDTH, EX_TOP + EX_HEIGHT
end

function DrawEx(shown, pending)
    local left, top, width = EX_LEFT, EX_TOP, EX_WIDTH
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 224)
    DrawExtendGraph(left, top, left + width, top + EX_HEIGHT, GetImageNum(IDB_KOMMAND_WAKU), 1)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    DrawTextImg(left + 14, top + 14, "ＥＸ", Label())
    local barX, barW = left + 50, 190
    DrawExtendGraph(barX, top + 19, barX + barW, top + 29, GetImageNum(IDB_HPBAR), 1)
    local filled = math.floor(barW * math.max(0, math.min(shown, 100)) / 100)
    if filled > 0 then
        DrawExtendGraph(barX, top + 19, barX + filled, top + 29, GetImageNum(IDB_EX_SKIN), 1)
    end
    DrawIntData(left + width - 44, top + 14, shown, 2)
end

-- ---------------------------------------------------------------------------
-- Level-up screen. Arguments: the mark of a risen value (or, for a class
-- change, its banner), the level-up banner, the window and the inner window,
-- the portrait, the frame counter; eight pairs (value, rises) of maximum HP,
-- strength, magic, skill, speed, luck, defence and resistance; the name, the
-- class, the level, then nine numbers: the level's rise and the rise of each
-- of the eight values (a level-up passes the level and nine 1s; a class
-- change passes 0, 0 and the eight bonuses); last a picture of the windows'
-- ground as DrawLevelUpGround draws it, or 0 (it is drawn here).
--
-- The banner comes in, then one value is shown every REVEAL frames, a risen
-- one with its rise; returns 1 once every value has been shown and the
-- result has stood for HOLD frames, 0 before (never on the first frame).

local STAT_LABELS = { "ＨＰ", "力", "魔力", "技", "速さ", "幸運", "守備", "魔防" }
local BANNER_FRAMES = 20
local REVEAL = 8
local HOLD = 20
local LEVELUP_DONE = BANNER_FRAMES + 8 * REVEAL + HOLD
-- The opaque ground of the windows: it hides what the battle drew there.
local GROUND_LEFT, GROUND_TOP, GROUND_RIGHT, GROUND_BOTTOM = 100, 80, 540, 440

-- 1 when the screen's ground covers the rectangle (left, top, right, bottom)
-- whole, else 0: what the battle would draw there before the screen is not
-- seen.
function LevelUpCovers(left, top, right, bottom)
    if left >= GROUND_LEFT and top >= GROUND_TOP and right <= GROUND_RIGHT and bottom <= GROUND_BOTTOM then
        return 1
    end
    return 0
end

-- The rectangle (left, top, right, bottom) of the windows' ground.
function LevelUpGround()
    return GROUND_LEFT, GROUND_TOP, GROUND_RIGHT, GROUND_BOTTOM
end

-- The windows' ground: an opaque box (the battle behind does not show
-- through the values) and the two windows over it.
function DrawLevelUpGround(window, inner)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    DrawBox(GROUND_LEFT, GROUND_TOP, GROUND_RIGHT, GROUND_BOTTOM, GetColor(12, 14, 30), 1)
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 230)
    DrawExtendGraph(GROUND_LEFT, GROUND_TOP, GROUND_RIGHT, GROUND_BOTTOM, window, 1)
    DrawExtendGraph(116, 236, 524, 424, inner, 1)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
end

function DrawLevelUp(mark, banner, window, inner, portrait, frame,
                     hp, hpUp, str, strUp, mag, magUp, skl, sklUp,
                     spd, spdUp, lck, lckUp, def, defUp, res, resUp,
                     name, className, level, levelRise,
                     r1, r2, r3, r4, r5, r6, r7, r8, ground)
    local classChange = levelRise == 0
    local values = { hp, str, mag, skl, spd, lck, def, res }
    local rises = { hpUp, strUp, magUp, sklUp, spdUp, lckUp, defUp, resUp }
    local amounts = { r1, r2, r3, r4, r5, r6, r7, r8 }

    -- Banner: slides down and fades in.
    local t = math.min(frame, BANNER_FRAMES)
    local bannerImage = classChange and mark or banner
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, math.floor(255 * t / BANNER_FRAMES))
    DrawGraph(200, 4 + t, bannerImage, 1)

    -- The ground and its windows (copied from the screen `ground` where the
    -- game keeps them drawn at their place), portrait, name, class and level.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    if ground ~= nil and ground > 0 then
        DrawGraph(GROUND_LEFT, GROUND_TOP, ground, 0)
    else
        DrawLevelUpGround(window, inner)
    end
    DrawExtendGraph(120, 96, 248, 224, portrait, 1)
    DrawTextToHandle(270, 104, 20, name, false)
    DrawTextToHandle(270, 134, 20, className, false)
    if not classChange then
        DrawTextImg(270, 164, "ＬＶ", Label())
        local shownLevel = level
        if frame >= BANNER_FRAMES then
            shownLevel = level + levelRise
        end
        DrawIntData(310, 164, shownLevel, 2, false, frame >= BANNER_FRAMES and Risen() or White())
    end

    -- The eight values: two columns of four.
    for i = 1, 8 do
        local column = math.floor((i - 1) / 4)
        local row = (i - 1) % 4
        local x = 140 + column * 200
        local y = 252 + row * 42
        DrawTextImg(x, y, STAT_LABELS[i], Label())
        local revealed = frame >= BANNER_FRAMES + (i - 1) * REVEAL
        local value = values[i]
        if revealed and rises[i] then
            value = value + amounts[i]
            DrawIntData(x + 70, y, value, 2, false, Risen())
            if classChange then
                DrawTextImg(x + 104, y, string.format("%+d", amounts[i]), Risen())
            else
                DrawGraph(x + 100, y - 2, mark, 1)
            end
        else
            DrawIntData(x + 70, y, value, 2)
        end
    end

    if frame >= LEVELUP_DONE then
        return 1
    end
    return 0
end
