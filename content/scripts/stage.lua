-- stage: the map scene's script. The scene does its per-frame work in the
-- game and calls these functions to draw the victory condition, the phase
-- banner, the play time and the turn. Only definitions at the top level: the
-- file runs again after an error in one of its functions.

local SHOURI_W, SHOURI_H = 170, 48   -- the victory-condition box
local SHOURI_TOP = 10                -- the box keeps to the top band
local BANNER_W, BANNER_H = 640, 80   -- the phase banner picture
local BANNER_Y = 200                 -- its top on the screen
local BANNER_IN = 16                 -- frames it slides in
local BANNER_OUT = 60                -- frame it starts to slide out
local BANNER_END = 76                -- frame it has left the screen

function Init()
    return 1
end

function Move()
    return 1
end

function Draw()
end

function Close()
    return 0
end

-- The victory condition in its box. x is the box's left edge: the game puts
-- it on the side away from the cursor. Both rows the game gives lie just off
-- the screen (above it, or below it); the box keeps to the top band.
-- The rectangle (left, top, right, bottom) the box takes at x: the game keeps
-- the unit's status panel clear of it.
function GetShouriJoukenRect(x)
    return x, SHOURI_TOP, x + SHOURI_W, SHOURI_TOP + SHOURI_H
end

function DrawShouriJouken(text, x, y, waku)
    if text == nil or text == "" then
        return
    end
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 220)
    DrawExtendGraph(x, SHOURI_TOP, x + SHOURI_W, SHOURI_TOP + SHOURI_H, waku, 1)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    DrawCenterTextToHandle(x + SHOURI_W / 2, SHOURI_TOP + 4, 14, "勝利条件", false)
    -- A long condition (English ones are) in a smaller size that fits the box.
    local size = 18
    while size > 10 and GetTextDrawWidth(text, size) > SHOURI_W - 12 do
        size = size - 1
    end
    DrawCenterTextToHandle(x + SHOURI_W / 2, SHOURI_TOP + 22 + math.floor((18 - size) / 2), size, text, false)
end

-- The phase banner: it slides in from the left, rests in the middle with a
-- glow passing over it, and slides out to the right. counter counts the
-- frames of the phase start from 0.
function DrawTurnTag(counter, banner, particle)
    local x
    if counter < BANNER_IN then
        x = -BANNER_W + BANNER_W * counter / BANNER_IN
    elseif counter < BANNER_OUT then
        x = 0
    elseif counter < BANNER_END then
        x = BANNER_W * (counter - BANNER_OUT) / (BANNER_END - BANNER_OUT)
    else
        return
    end
    x = math.floor(x)
    DrawGraph(x, BANNER_Y, banner, 1)
    if counter >= BANNER_IN and counter < BANNER_OUT then
        local gx = math.floor((counter - BANNER_IN) * BANNER_W / (BANNER_OUT - BANNER_IN))
        SetDrawBlendMode(DX_BLENDMODE_ADD, 160)
        DrawExtendGraph(gx - 32, BANNER_Y, gx + 32, BANNER_Y + BANNER_H, particle, 1)
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    end
end

-- The play time (frames at 60 a second) as hours, minutes and seconds, in
-- the unit list's top right corner.
function DrawTime(frames)
    local seconds = math.floor((frames or 0) / 60)
    local text = string.format("%d:%02d:%02d", math.floor(seconds / 3600), math.floor(seconds / 60) % 60,
        seconds % 60)
    DrawTextToHandle(476, 8, 18, "プレイ時間", false)
    DrawTextToHandle(572, 8, 18, text, false)
end

-- The chapter's turn beside the play time.
function DrawTurnNum(mapId, turn)
    DrawTextToHandle(386, 8, 18, "ターン", false)
    DrawTextToHandle(444, 8, 18, tostring(turn or 0), false)
end
