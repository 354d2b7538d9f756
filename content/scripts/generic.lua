-- generic: functions shared by every scene (the bottom help line for now).
-- Only definitions at the top level: this file runs before anything else is
-- loaded, and again after an error in one of its functions.

-- The width to give DrawTextImg for a text that must end within `room`
-- pixels: its laid-out width when that fits; else narrower, allowing for the
-- 20 pixels after each line of the text sheets, which narrow with the text.
function FitTextWidth(text, room)
    local width = (GetTextWidth(text))
    if width <= room then
        return width
    end
    return math.max(1, math.floor(room * (width + 20) / width) - 20)
end

-- A text drawn from x, narrowed when it would pass `room` pixels.
function DrawTextFit(x, y, text, room, colour)
    DrawTextImg(x, y, FitTextWidth(text, room), 20, 0, nil, text, colour or GetColor(255, 255, 255))
end

-- A text centred on x, narrowed when it would pass `room` pixels.
function DrawCenterTextFit(x, y, text, room, colour)
    local shown = math.min(room, (GetTextWidth(text)))
    DrawTextFit(x - math.floor(shown / 2), y, text, room, colour)
end

-- The bottom help line: a dark strip at the foot of the screen whose text
-- slides in from the right and fades in when it changes, and fades out when
-- the line is cleared.
local BELOW_TOP = 454          -- top of the strip
local BELOW_TEXT_X = 12        -- left edge of the text at rest
local BELOW_SLIDE = 48         -- pixels a new text slides in from
local BELOW_FADE_STEP = 32     -- alpha gained or lost per frame
local BELOW_SIZE = 17          -- letter size of the line
local BELOW_MIN_SIZE = 10      -- the smallest it shrinks to

local below = {
    text = "",     -- text set by the game
    shown = "",    -- text on screen (kept while fading out)
    r = 255, g = 255, b = 255,
    offset = 0,    -- slide offset of the shown text
    alpha = 0,     -- 0 hidden .. 255 fully shown
}

function SetBelowMessage(text)
    text = text or ""
    if text == below.text then
        return
    end
    below.text = text
    if text ~= "" then
        below.shown = text
        below.offset = BELOW_SLIDE
    end
end

function SetBelowMessageColor(r, g, b)
    below.r, below.g, below.b = r or 255, g or 255, b or 255
end

function MoveBelowMessage()
    if below.text ~= "" then
        below.alpha = math.min(255, below.alpha + BELOW_FADE_STEP)
        -- ease the slide: a third of the way each frame, at least a pixel
        if below.offset > 0 then
            below.offset = below.offset - math.max(1, math.floor(below.offset / 3))
        end
    else
        below.alpha = math.max(0, below.alpha - BELOW_FADE_STEP)
        if below.alpha == 0 then
            below.shown = ""
        end
    end
end

function DrawBelowMessage()
    if below.alpha <= 0 or below.shown == "" then
        return
    end
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, math.floor(below.alpha * 3 / 5))
    DrawBox(0, BELOW_TOP, WIDTH, HEIGHT, GetColor(0, 0, 0), 1)
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, below.alpha)
    DrawLine(0, BELOW_TOP, WIDTH, BELOW_TOP, GetColor(160, 160, 160))
    -- The help texts are sentences, not list lines, so they are drawn in the
    -- plain font, whose size the width sets: 2 x width / bytes. A text (or
    -- its translation) too long for the screen at the usual size is drawn
    -- smaller, so that it always ends inside the screen.
    local size = BELOW_SIZE
    local room = WIDTH - 2 * BELOW_TEXT_X
    local width = GetTextDrawWidth(below.shown, size)
    if width > room then
        size = math.max(BELOW_MIN_SIZE, math.floor(size * room / width))
        while size > BELOW_MIN_SIZE and GetTextDrawWidth(below.shown, size) > room do
            size = size - 1
        end
    end
    -- The width asked for is the shown text's: two bytes a full-width letter
    -- of the Japanese line, the measured width of its English translation
    -- (whose length has nothing to do with the Japanese key's).
    local w = math.floor(size * string.len(below.shown) / 2)
    if GetLangFromLua() == 1 then
        w = GetTextDrawWidth(below.shown, size)
    end
    DrawTextImg(BELOW_TEXT_X + below.offset, BELOW_TOP + 4, w, size, 0, nil, below.shown,
        GetColor(below.r, below.g, below.b))
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
end
