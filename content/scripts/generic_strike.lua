-- generic (strike): the two units of a strike on the 1040 x 330 battle picture,
-- and the sign of a miss on the map. Only definitions at the top level.
--
-- A unit's position (x, y) is the top left corner of its battle-sheet cell in
-- picture pixels; the hit sparks and projectiles of the game are placed from
-- it with the cell size. The sprite is drawn larger than its cell, anchored at
-- the cell's foot, so small sheets still fill the picture.
--
-- Battle sheets are 4 columns wide and face right; the rows are: 0 stand,
-- 1 strike (the blow grows to the last column), 2 evade. A sheet of fewer
-- than three rows evades with its standing row.
--
-- "MoveAttack" (each frame of the strike, for each unit) returns the new y,
-- the new x and two values that the game hands back to "DrawAttack": the
-- second is the brightness of a hit flash (0-255), the first the sheet cell
-- to show. "DrawAttack" draws the unit and returns its y and x.

local PICTURE_WIDTH = 1040
local GROUND = 292          -- the feet of both units
local CENTRE = 520          -- the middle of the picture
local CLOSE_GAP = 70        -- from the centre to a unit's middle at distance 1
local FAR_GAP = 250         -- the same for a battle at range
local LUNGE = 60            -- how far a blow at distance 1 carries the striker
local AERIAL_LUNGE = 130    -- a flier swoops further, in an arc
local AERIAL_RISE = 40
local LUNGE_FRAMES = 15     -- frames of the lunge before the impact and of the return after it
local EVADE = 36            -- how far a unit steps back from a missed blow
local EVADE_FRAMES = 20
local FLASH_FRAMES = 12     -- frames of the white flash of a unit that is hit
local FADE_STEP = 6         -- alpha lost per frame by a unit whose HP is 0, from the impact on
local STAND_FRAMES = 8      -- frames per cell of the standing cycle

-- How much larger than its cell a sprite is drawn: small sheets twice.
local function Scale(ch)
    if ch <= 100 then
        return 2
    end
    return 1
end

local function Num(v, default)
    if type(v) ~= "number" or v ~= v then
        return default
    end
    return v
end

-- The place a unit stands at: left of the centre or right of it, closer at
-- distance 1; the whole drawn sprite stays inside the picture.
local function HomeXY(isLeft, distance, cw, ch)
    local gap = distance <= 1 and CLOSE_GAP or FAR_GAP
    local middle = isLeft and CENTRE - gap or CENTRE + gap
    local x = middle - cw / 2
    local half = cw * Scale(ch) / 2
    -- The sprite is drawn from (x + cw / 2 - half) to (x + cw / 2 + half).
    x = math.max(half - cw / 2, math.min(PICTURE_WIDTH - cw / 2 - half, x))
    return x, GROUND - ch
end

-- Offset toward the foe (positive) of a striker at distance 1 at frame f.
local function LungeOffset(frame, impact, motion)
    local reach = motion == 3 and AERIAL_LUNGE or LUNGE
    local t
    if frame >= impact - LUNGE_FRAMES and frame <= impact then
        t = (frame - (impact - LUNGE_FRAMES)) / LUNGE_FRAMES
    elseif frame > impact and frame < impact + LUNGE_FRAMES then
        t = 1 - (frame - impact) / LUNGE_FRAMES
    else
        return 0, 0
    end
    local rise = 0
    if motion == 3 then
        rise = -AERIAL_RISE * math.sin(t * math.pi)
    end
    return reach * t, rise
end

-- Offset away from the striker of a unit evading a missed blow.
local function EvadeOffset(frame, impact)
    local from = impact - 6
    if frame < from or frame > from + 2 * EVADE_FRAMES then
        return 0
    end
    local t = frame - from
    if t > EVADE_FRAMES then
        t = 2 * EVADE_FRAMES - t
    end
    return EVADE * t / EVADE_FRAMES
end

-- The sheet cell of a unit at frame f (row * 4 + column).
local function Cell(isStriker, frame, impact, missed, threeRows)
    if isStriker then
        if frame <= impact then
            return 4 + math.min(3, math.floor(frame * 4 / math.max(1, impact)))
        elseif frame < impact + LUNGE_FRAMES then
            return 7
        end
    elseif missed and EvadeOffset(frame, impact) > 0 then
        if threeRows then
            return 8 + math.min(3, math.floor(EvadeOffset(frame, impact) * 4 / (EVADE + 1)))
        end
        return 0
    end
    return math.floor(frame / STAND_FRAMES) % 4
end

-- Arguments: x, y, is left, is striker, sheet, frame, impact frame, cell
-- width, cell height, attack motion, name, missed, three rows, distance,
-- shown HP, drop counter, frames per strike, multiplier, follows own strike,
-- followed by own strike, item name, and (from a strike, not from the class
-- demo) the two motion values.
function MoveAttack(x, y, isLeft, isStriker, sheet, frame, impact, cw, ch, motion, name, missed, threeRows,
                    distance)
    frame = Num(frame, 0)
    impact = math.max(1, Num(impact, 50))
    cw = math.max(1, Num(cw, 54))
    ch = math.max(1, Num(ch, 72))
    motion = Num(motion, 0)
    distance = Num(distance, 1)
    local homeX, homeY = HomeXY(isLeft, distance, cw, ch)
    local toward = isLeft and 1 or -1
    local dx, dy = 0, 0
    local flash = 0
    if isStriker then
        if distance <= 1 then
            dx, dy = LungeOffset(frame, impact, motion)
            dx = dx * toward
        end
    elseif missed then
        dx = -EvadeOffset(frame, impact) * toward
    elseif frame >= impact and frame < impact + FLASH_FRAMES then
        flash = math.floor(255 * (1 - (frame - impact) / FLASH_FRAMES))
    end
    local x2 = homeX + dx
    local half = cw * Scale(ch) / 2
    x2 = math.max(half - cw / 2, math.min(PICTURE_WIDTH - cw / 2 - half, x2))
    return homeY + dy, x2, flash, Cell(isStriker, frame, impact, missed, threeRows)
end

-- Arguments: x, y, the two values of "MoveAttack", is left, is striker,
-- sheet, frame, impact frame, cell width, cell height, attack motion, name,
-- missed, three rows, distance, shown HP, drop counter, frames per strike,
-- multiplier, the two continuation flags, item name.
function DrawAttack(x, y, cell, flash, isLeft, isStriker, sheet, frame, impact, cw, ch, motion, name, missed,
                    threeRows, distance, shownHP)
    x = Num(x, 0)
    y = Num(y, 0)
    cw = math.max(1, Num(cw, 54))
    ch = math.max(1, Num(ch, 72))
    frame = Num(frame, 0)
    impact = Num(impact, 50)
    if x == 0 and y == 0 then
        -- Not placed by a step yet (the partner of a battle intro): stand at home.
        x, y = HomeXY(isLeft, Num(distance, 1), cw, ch)
    end
    cell = math.max(0, math.floor(Num(cell, 0)))
    local rows = threeRows and 3 or 2
    cell = cell % (4 * rows)
    local sx, sy = (cell % 4) * cw, math.floor(cell / 4) * ch
    local s = Scale(ch)
    local left = x + cw / 2 - cw * s / 2
    local right = left + cw * s
    local top = y + ch - ch * s
    local bottom = y + ch
    if not isLeft then
        -- The sheets face right: the right unit is drawn mirrored.
        left, right = right, left
    end
    local alpha = 255
    if Num(shownHP, 1) <= 0 and frame > impact then
        alpha = math.max(0, 255 - (frame - impact) * FADE_STEP)
    end
    if alpha > 0 then
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha)
        DrawRectExtendGraphF(left, top, right, bottom, sx, sy, cw, ch, sheet, 1)
        flash = Num(flash, 0)
        if flash > 0 then
            SetDrawBlendMode(DX_BLENDMODE_ADD, math.min(255, flash))
            DrawRectExtendGraphF(left, top, right, bottom, sx, sy, cw, ch, sheet, 1)
        end
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    end
    return y, x
end

-- A unit standing at its place: x and y of a sheet of this cell size.
function MoveXYType0FromGeneral(isLeft, frame, impact, distance, cw, ch)
    return HomeXY(isLeft, Num(distance, 1), math.max(1, Num(cw, 54)), math.max(1, Num(ch, 72)))
end

-- The sign of a miss (or of a blow without damage) above a unit's cell on the
-- map, bobbing a little; (x, y) is the cell's top left corner on screen.
function DrawMiss(sign, x, y, frame)
    local bob = math.floor(Num(frame, 0) / 4) % 2 * 2
    DrawRotaGraph(math.floor(Num(x, 0) + 32), math.floor(Num(y, 0) - 12 - bob), 1.0, 0.0, sign, 1)
end
