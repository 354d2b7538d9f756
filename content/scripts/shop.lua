-- shop: the shop's script. The shop does its per-frame work in the game; this
-- script lists each shop's goods and draws the shop behind the game's
-- windows: the backdrop, the keeper, the keeper's words and the money. Only
-- definitions at the top level: the file runs again after an error in one
-- of its functions (the keeper's last words are kept).

-- Images (the binding table's names): the keepers IDB_SHOPPERSON (polite) and
-- IDB_SHOPPERSON2 (casual, shops 90 and above); the backdrops
-- IDB_ITEMSHOPBACK (vendors, shops 11-20, and the preparation screens) and
-- IDB_BUKISHOPBACK (armories, shops 51-60, and members' shops).

local KEEPER_X, KEEPER_Y, KEEPER_SIZE = 16, 16, 128
local MONEY_X, MONEY_Y = 440, 24
-- The words keep left of the item card that the lists show at the bottom right.
local WORDS_LEFT, WORDS_TOP, WORDS_RIGHT, WORDS_BOTTOM = 16, 370, 380, 470
local WORDS_SIZE = 22

-- Item codes of the generic script's item table.
local VULNERARY, HOLY_WATER, DOOR_KEY, BRIDGE_KEY, MASTER_KEY = 105, 106, 120, 121, 122
local IRON_SWORD, STEEL_SWORD, SILVER_SWORD = 1, 2, 3
local IRON_BOW, IRON_LANCE, SILVER_LANCE, IRON_AXE = 4, 7, 9, 11
local FIRE, HEAL = 20, 15
local POWER_RING, SPEED_RING, SECRET_BOOK, MASTER_PROOF = 107, 108, 112, 115

-- The goods of each map's shops by the shop number (the layer-3 value of its
-- cell), in row order; -1 is the shop of the preparation screens before the
-- chapter's map. Eight rows at most.
local STOCK = {
    [0] = {
        [-1] = { VULNERARY, IRON_SWORD, IRON_LANCE, IRON_AXE, IRON_BOW, FIRE, HEAL },
    },
    [1] = {
        [-1] = { VULNERARY, IRON_SWORD, IRON_LANCE, IRON_AXE, IRON_BOW, FIRE, HEAL },
        [11] = { VULNERARY, HOLY_WATER, DOOR_KEY, BRIDGE_KEY, MASTER_KEY },
        [51] = { IRON_SWORD, IRON_LANCE, IRON_AXE, IRON_BOW, STEEL_SWORD, FIRE, HEAL },
        [90] = { SILVER_SWORD, POWER_RING, SPEED_RING, MASTER_PROOF, SECRET_BOOK, SILVER_LANCE },
    },
}

-- The keeper's words: the game sends them; until it does, the keeper greets.
if words == nil then
    words = ""
end

function Init()
    words = ""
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

-- Nine results: the codes in values 1 to 8 with the first row in value 8, the
-- second in value 7, and so on, then the number of rows.
function GetShopItemList(mapId, shopNumber)
    local list = (STOCK[mapId] or {})[shopNumber] or {}
    local count = math.min(#list, 8)
    local values = { 0, 0, 0, 0, 0, 0, 0, 0 }
    for row = 1, count do
        values[9 - row] = list[row]
    end
    return values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8], count
end

function SetShopMessage(text)
    words = text or ""
end

local function Casual(shopNumber)
    return shopNumber >= 90
end

-- 1 when the shop's picture in a state covers the whole screen (its
-- backdrop is opaque and as large as the screen), else 0: while the
-- preparation screens pick who buys or sells (states 3 and 5) the shop stands
-- aside and the unit grid and its question show. The game leaves out what a
-- covering picture hides.
function CoversScreen(state)
    if state == 3 or state == 5 then
        return 0
    end
    return 1
end

function DrawShopBack(mapId, shopNumber, money, state)
    if CoversScreen(state) == 0 then
        return
    end
    local back = IDB_ITEMSHOPBACK
    if (shopNumber >= 51 and shopNumber <= 60) or Casual(shopNumber) then
        back = IDB_BUKISHOPBACK
    end
    DrawGraph(0, 0, GetImageNum(back), 0)

    local keeper = Casual(shopNumber) and IDB_SHOPPERSON2 or IDB_SHOPPERSON
    DrawExtendGraph(KEEPER_X, KEEPER_Y, KEEPER_X + KEEPER_SIZE, KEEPER_Y + KEEPER_SIZE, GetImageNum(keeper), 1)

    -- The money, in a dark band.
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 160)
    DrawBox(MONEY_X - 12, MONEY_Y - 8, MONEY_X + 188, MONEY_Y + 32, GetColor(0, 0, 0), 1)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    DrawTextImg(MONEY_X, MONEY_Y, "所持金")
    DrawIntData(MONEY_X + 80, MONEY_Y, money, 7)
    DrawTextImg(MONEY_X + 152, MONEY_Y, "Ｇ")

    -- The keeper's words.
    local text = words
    if text == "" then
        text = Casual(shopNumber) and "何か用かい？" or "いらっしゃいませ。"
    end
    DrawExtendGraph(WORDS_LEFT, WORDS_TOP, WORDS_RIGHT, WORDS_BOTTOM, GetImageNum(IDB_MESSAGEWAKU), 1)
    DrawWrappedTextToHandle(WORDS_LEFT + 24, WORDS_TOP + 16, WORDS_SIZE, WORDS_RIGHT - WORDS_LEFT - 48, text, -1, 3,
        false)
end
