-- play: the story scene's script. The scene runs its scenario texts and the
-- map battle in the game; this script draws the standing portraits and the
-- speaker's name tag over the story screen.
-- Only definitions at the top level: the file runs again after an error in
-- one of its functions.

local IDB_NAMEWAKU = 100065

-- Where a portrait stands (0 left, 1 right, 2 centre): its left edge. Every
-- portrait is drawn 200 pixels square with its foot on the message window.
local PORTRAIT_LEFT = { [0] = 30, [1] = 410, [2] = 220 }
local PORTRAIT_SIZE = 200
local PORTRAIT_FOOT = 340
local LISTENER_BRIGHT = 150      -- a portrait that does not speak is dimmed

-- The name tag: a small window above the message window, on the speaker's side.
local TAG_LEFT = { [0] = 40, [1] = 440, [2] = 240 }
local TAG_TOP = 302
local TAG_W, TAG_H = 160, 36

-- The name each position showed last: a new name fades in from nothing.
local shown = {}

function Init()
    shown = {}
    return 1
end

function Move()
    return 1
end

function Draw()
end

function Close()
    return 1
end

-- image: the portrait's handle; position 0-2; alpha 0..1 so far; speaking 1.0
-- or 0.0; step: how much the alpha grows this frame. Returns the new alpha.
function DrawTatieLua(image, position, name, alpha, speaking, step)
    position = math.floor(position or 0)
    local left = PORTRAIT_LEFT[position] or PORTRAIT_LEFT[0]
    if shown[position] ~= name then
        shown[position] = name
        alpha = 0
    end
    alpha = math.min(1.0, (alpha or 0) + (step or 0.05))
    if image ~= nil and image > 0 then
        local bright = speaking == 1.0 and 255 or LISTENER_BRIGHT
        SetDrawBright(bright, bright, bright)
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, math.floor(alpha * 255))
        DrawExtendGraph(left, PORTRAIT_FOOT - PORTRAIT_SIZE, left + PORTRAIT_SIZE, PORTRAIT_FOOT, image, 1)
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
        SetDrawBright(255, 255, 255)
    end
    return alpha
end

-- The speaker's name (already shortened by the game where it has a short
-- form), translated in English.
function DrawNameTag(position, name)
    position = math.floor(position or 0)
    local left = TAG_LEFT[position] or TAG_LEFT[0]
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 224)
    DrawExtendGraph(left, TAG_TOP, left + TAG_W, TAG_TOP + TAG_H, GetImageNum(IDB_NAMEWAKU), 1)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    DrawTextToHandle(left + 14, TAG_TOP + 8, name, false)
end
