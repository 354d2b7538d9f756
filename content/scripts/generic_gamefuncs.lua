-- generic: the battle map's camera, and item codes by name.

-- The map's world: a cell's screen position (x * 64 - camera x, y * 64 -
-- camera y) is the point (px, 0, py); heights toward the viewer are negative y.
-- The camera looks at the middle of the screen from `zoom` pixels above the
-- ground and `angle` pixels further down the screen: a larger angle gives a
-- flatter view, a smaller zoom a closer one.
local CAMERA_TARGET_X = 320
local CAMERA_TARGET_Z = 240
local CAMERA_NEAR = 10
local CAMERA_FAR = 6000

function MoveCamera(zoom, angle)
    zoom = zoom or 400
    angle = angle or 440
    SetCameraNearFar(CAMERA_NEAR, CAMERA_FAR)
    SetCameraPositionAndTargetAndUpVec(
        VGetFromLua(CAMERA_TARGET_X, -zoom, CAMERA_TARGET_Z + angle),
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
