-- title: the title scene's script. The scene does its own per-frame work in
-- the game; this script draws the logo and the six menu entries over the
-- title picture, with the pointing finger at the entry under the cursor.
-- Only definitions at the top level: the file runs again after an error in
-- one of its functions.

local IDB_FINGER_ICON = 100010
local IDB_SAISHOKARA = 100071    -- new game
local IDB_TUDUKIKARA = 100072    -- continue
local IDB_SAIKAISURU = 100073    -- resume the suspended stage
local IDB_SHURYOU = 100074       -- quit
local IDB_TITLE_LOGO = 100075
local IDB_KANKYOUSETTEI = 100095 -- settings
local IDB_KEYCONFIG = 100096     -- key configuration

-- Entries in cursor order (the cursor counts from 0).
local ENTRY_IMAGES = {
    [0] = IDB_SAIKAISURU,
    IDB_SAISHOKARA,
    IDB_TUDUKIKARA,
    IDB_SHURYOU,
    IDB_KANKYOUSETTEI,
    IDB_KEYCONFIG,
}

local LOGO_X, LOGO_Y = 320, 110  -- centre of the logo
local MENU_X = 320               -- centre line of the entries
local MENU_TOP = 282             -- centre of the first entry
local MENU_STEP = 30             -- rows apart
local ENTRY_HALF_W = 120         -- half the size of an entry picture (240 x 30:
local ENTRY_HALF_H = 15          -- letters below the 30-pixel step never touch)
local PANEL_ALPHA = 190          -- the dark panel behind the entries
local FINGER_X = MENU_X - ENTRY_HALF_W - 36 -- the finger's resting left edge
local FINGER_PERIOD = 40         -- frames of one bob of the finger

local frame = 0

function Init()
    frame = 0
    return 0
end

function Move()
    return 0
end

function Draw()
end

function Close()
    return 0
end

-- resume: whether a suspended stage can be resumed; cursor: 0..5.
function DrawTitle(resume, cursor)
    frame = frame + 1
    cursor = math.floor(cursor or 1)

    DrawRotaGraph(LOGO_X, LOGO_Y, 1.0, 0.0, GetImageNum(IDB_TITLE_LOGO), 1)

    SetDrawBlendMode(DX_BLENDMODE_ALPHA, PANEL_ALPHA)
    DrawBox(MENU_X - ENTRY_HALF_W - 10, MENU_TOP - ENTRY_HALF_H - 4,
            MENU_X + ENTRY_HALF_W + 10, MENU_TOP + MENU_STEP * 5 + ENTRY_HALF_H + 4,
            GetColor(0, 0, 0), 1)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)

    for i = 0, 5 do
        local y = MENU_TOP + MENU_STEP * i
        if i == 0 and not resume then
            SetDrawBright(72, 72, 72)     -- greyed: nothing to resume
        elseif i == cursor then
            SetDrawBright(255, 255, 255)
        else
            SetDrawBright(168, 168, 168)
        end
        DrawRotaGraph(MENU_X, y, 1.0, 0.0, GetImageNum(ENTRY_IMAGES[i]), 1)
    end
    SetDrawBright(255, 255, 255)

    if cursor >= 0 and cursor <= 5 then
        -- the finger bobs sideways: 0 to half a period and back
        local t = frame % FINGER_PERIOD
        if t >= FINGER_PERIOD / 2 then
            t = FINGER_PERIOD - t
        end
        local y = MENU_TOP + MENU_STEP * cursor - 12 -- the finger is 24 high
        DrawGraph(FINGER_X - math.floor(t / 2), y, GetImageNum(IDB_FINGER_ICON), 1)
    end
end
