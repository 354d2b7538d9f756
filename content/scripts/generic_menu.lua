-- generic (menus): the slider of a settings row. Part of generic.bin; only
-- definitions at the top level.

local SLIDER_WIDTH = 200   -- pixels from the first value to the last
local SLIDER_TOP = 7       -- bar top below the row's y
local SLIDER_HEIGHT = 6
local KNOB_HALF = 3        -- the knob is 7 pixels wide
local KNOB_OVER = 4        -- and reaches this far above and below the bar
local NUMBER_GAP = 16      -- from the bar's end to the value's digits

-- A settings row of many values (volume, grid lines): a bar from x to
-- x + SLIDER_WIDTH, filled up to a knob at the value's place among `count`
-- values, and the value in digits right of the bar.
function DrawType2(x, y, value, count)
    value = math.floor(value or 0)
    count = math.floor(count or 1)
    local last = math.max(1, count - 1)
    if value < 0 then
        value = 0
    elseif value > last then
        value = last
    end
    local top = y + SLIDER_TOP
    local bottom = top + SLIDER_HEIGHT
    local knob = x + math.floor(SLIDER_WIDTH * value / last)

    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 160)
    DrawBox(x, top, x + SLIDER_WIDTH, bottom, GetColor(24, 24, 40), 1)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    if knob > x then
        DrawBox(x, top, knob, bottom, GetColor(255, 160, 160), 1)
    end
    DrawBox(x, top, x + SLIDER_WIDTH, bottom, GetColor(255, 255, 255), 0)
    DrawBox(knob - KNOB_HALF, top - KNOB_OVER, knob + KNOB_HALF + 1, bottom + KNOB_OVER,
            GetColor(255, 255, 255), 1)
    DrawIntData(x + SLIDER_WIDTH + NUMBER_GAP, y, value, 2)
end
