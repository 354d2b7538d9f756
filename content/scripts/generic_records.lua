-- generic (story records): a unit's page of the battle records at the end of
-- the campaign, and the backdrop of the title's class introduction. Only
-- definitions at the top level.

-- The record page: the portrait on the left, the unit's figures beside it,
-- the line of its fall when it fell. The game draws the unit's battle sprite
-- at double size with its right edge at the x and its top at the y returned.
-- The blend mode the game set (the page's fade) stays for everything drawn.
local RECORD_PORTRAIT_LEFT, RECORD_PORTRAIT_TOP, RECORD_PORTRAIT_SIZE = 40, 60, 200
local RECORD_TEXT_LEFT = 260
local RECORD_SPRITE_RIGHT, RECORD_SPRITE_TOP = 600, 190

function DrawPersonSenseki(name, battles, kills, deathChapter, deathText, index, totalExp, portrait)
    portrait = math.floor(portrait or 0)
    if portrait > 0 then
        DrawExtendGraph(RECORD_PORTRAIT_LEFT, RECORD_PORTRAIT_TOP, RECORD_PORTRAIT_LEFT + RECORD_PORTRAIT_SIZE,
            RECORD_PORTRAIT_TOP + RECORD_PORTRAIT_SIZE, portrait, 1)
    end
    DrawTextToHandle(RECORD_TEXT_LEFT, 60, 30, name or "", false)
    local labels = { "戦闘回数", "撃破数", "総経験値" }
    local values = { battles or 0, kills or 0, totalExp or 0 }
    for i = 1, 3 do
        local y = 110 + (i - 1) * 32
        DrawTextToHandle(RECORD_TEXT_LEFT, y, 20, labels[i], false)
        DrawIntData(RECORD_TEXT_LEFT + 150, y + 2, math.floor(values[i]), 4)
    end
    if deathText ~= nil and deathText ~= "" then
        DrawTextToHandle(RECORD_TEXT_LEFT, 220, 20, deathText, false)
    end
    return RECORD_SPRITE_RIGHT, RECORD_SPRITE_TOP
end

-- The class introduction's backdrop: a floor under the sprite and the class
-- name in the corner, fading in over the first frames of the unit.
function DrawCharaIntro(className, frame)
    frame = math.max(0, math.floor(frame or 0))
    DrawBox(0, 0, 640, 480, GetColor(16, 20, 40), 1)
    DrawBox(0, 292, 640, 480, GetColor(40, 44, 70), 1)
    DrawLine(0, 292, 640, 292, GetColor(120, 130, 180), 2)
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, math.min(255, frame * 8))
    DrawTextToHandle(40, 40, 30, className or "", false)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
end
