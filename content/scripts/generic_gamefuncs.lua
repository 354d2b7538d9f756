-- generic: the battle map's camera, and item codes by name.

-- The map's world: a cell's screen position (x * 64 - camera x, y * 64 -
-- camera y) is the point (px, 0, py); heights toward the viewer are negative y.
-- The camera looks at the middle of the screen from above and behind: right
-- on the screen is +x, down is +z. `zoom` is its height, `angle` how far back
-- it stands (a larger angle gives a flatter view), both scaled so that at
-- (400, 440) the ground under the middle of the screen is drawn at one pixel
-- a unit (a cell 64 pixels wide, where the 2D drawing puts it), and so that
-- the distance grows a little faster than the zoom (by its fourth root): at
-- 1700 (the overview) a map of 32 x 32 cells centred on the screen fills most
-- of the window and fits in it.
local CAMERA_TARGET_X = 320
local CAMERA_TARGET_Z = 240
local CAMERA_NEAR = 10
local CAMERA_FAR = 6000
local CAMERA_BACK = 0.45          -- the angle's share of the offset: the view's tilt
local CAMERA_FOV = math.pi / 3    -- the kit's field of view
-- The offset's scale at zoom 400, angle 440: the target then lies at the
-- distance where one unit is one pixel.
local CAMERA_SCALE = (240 / math.tan(CAMERA_FOV / 2)) / math.sqrt(400 * 400 + (CAMERA_BACK * 440) ^ 2)

function MoveCamera(zoom, angle)
    zoom = math.max(zoom or 400, 1)
    angle = angle or 440
    local scale = CAMERA_SCALE * (zoom / 400) ^ 0.25
    SetCameraNearFar(CAMERA_NEAR, CAMERA_FAR)
    SetCameraPositionAndTargetAndUpVec(
        VGetFromLua(CAMERA_TARGET_X, -zoom * scale, CAMERA_TARGET_Z + CAMERA_BACK * angle * scale),
        VGetFromLua(CAMERA_TARGET_X, 0, CAMERA_TARGET_Z),
        VGetFromLua(0, -1, 0))
end

-- Item codes by display name, from the item table ("GetItem"). The table is
-- read once per run of this script: codes 0 to ITEM_CODE_LAST.
local ITEM_CODE_LAST = 1023
local itemCodeByName = nil

-- The code of the item with this name (the lowest code when two share it);
-- 0 for a name no item has.
function GetItemCodeFromName(name)
    if itemCodeByName == nil then
        itemCodeByName = {}
        for code = 0, ITEM_CODE_LAST do
            local itemName = GetItem(code)
            if itemName ~= nil and itemName ~= "" and itemCodeByName[itemName] == nil then
                itemCodeByName[itemName] = code
            end
        end
    end
    return itemCodeByName[name or ""] or 0
end
