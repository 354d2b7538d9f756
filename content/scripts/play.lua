-- play: the story scene's script. The scene runs its scenario texts and the
-- map battle in the game; this script draws the speaker's name tag over the
-- story screen, and (shared/portrait.lua, packed into it) the standing
-- portraits.
-- Only definitions at the top level: the file runs again after an error in
-- one of its functions.

local IDB_NAMEWAKU = 100065

-- The name tag: a small window above the message window, on the speaker's side.
local TAG_LEFT = { [0] = 40, [1] = 440, [2] = 240 }
local TAG_TOP = 302
local TAG_W, TAG_H = 160, 36

function Init()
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
