-- The standing portraits of the story screen ("DrawTatieLua"). This source
-- is packed into both play.bin and generic.bin (see CMakeLists.txt): the
-- story scene calls its own, and the generic state has the same function.
-- Only definitions at the top level.

-- Where a portrait stands (0 left, 1 right, 2 centre): its left edge. Every
-- portrait is drawn 200 pixels square with its foot on the message window.
local PORTRAIT_LEFT = { [0] = 30, [1] = 410, [2] = 220 }
local PORTRAIT_SIZE = 200
local PORTRAIT_FOOT = 340
local LISTENER_BRIGHT = 150      -- a portrait that does not speak is dimmed

-- The name each position showed last: a new name fades in from nothing.
local shownTatie = {}

-- image: the portrait's handle; position 0-2; alpha 0..1 so far; speaking 1.0
-- or 0.0; step: how much the alpha grows this frame. Returns the new alpha.
function DrawTatieLua(image, position, name, alpha, speaking, step)
    position = math.floor(position or 0)
    local left = PORTRAIT_LEFT[position] or PORTRAIT_LEFT[0]
    if shownTatie[position] ~= name then
        shownTatie[position] = name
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

