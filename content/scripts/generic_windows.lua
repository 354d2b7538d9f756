-- generic (windows): the window frames, the map cursor, the item card, the
-- confirmation window and the item table. These functions belong to the
-- generic state; they are kept in their own file and run in that state after
-- generic.bin. Only definitions at the top level.

-- ---------------------------------------------------------------------------
-- Window frame: IDB_KOMMAND_WAKU stretched behind the rows of a command window.
-- Rows start 25 pixels below `top`; the cursor bar covers top+22 .. top+47.

local WAKU_ALPHA = 224

local function DrawFrame(left, top, right, bottom)
    if right - left < 4 or bottom - top < 4 then
        return
    end
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, WAKU_ALPHA)
    DrawExtendGraph(left, top, right, bottom, GetImageNum(IDB_KOMMAND_WAKU), 1)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
end

function DrawCommandWakuLua(left, top, right, rows, rowHeight)
    DrawFrame(left, top + 12, right, top + 32 + rows * rowHeight)
end

-- ---------------------------------------------------------------------------
-- Map cursor: four corner pieces (models 32998, 32999, 32996, 32997) that
-- breathe in and out with the bob value, and the centre tile (33299) on the
-- cell whose top left is at (x, y). Without the models, the cursor image.

local CELL = 64

function DrawCursorLua(x, y, upLeft, upRight, downLeft, downRight, centre, bob, loop)
    if upLeft <= 0 or upRight <= 0 or downLeft <= 0 or downRight <= 0 then
        DrawGraph(x - bob, y - bob, GetImageNum(IDB_CURSOR_IMG), 1)
        return
    end
    local d = bob * 2
    local corners = {
        { upLeft, x - d, y - d },
        { upRight, x + CELL + d, y - d },
        { downLeft, x - d, y + CELL + d },
        { downRight, x + CELL + d, y + CELL + d },
    }
    for _, c in ipairs(corners) do
        MV1SetPosition(c[1], VGetFromLua(c[2], 0, c[3]))
        MV1DrawModel(c[1])
    end
    if centre > 0 and loop % 60 < 30 then
        MV1SetPosition(centre, VGetFromLua(x + CELL / 2, 0, y + CELL / 2))
        MV1DrawModel(centre)
    end
end

-- ---------------------------------------------------------------------------
-- Item card: the selected item's values beside the item window.

local CARD_X, CARD_Y, CARD_W = 385, 322, 250

function DrawItemData(name, kindName, rank, might, weight, critical, hit, maxRange, minRange, text, rows)
    local top = CARD_Y
    local bottom = top + 150
    DrawFrame(CARD_X, top, CARD_X + CARD_W, bottom)
    local label = GetColor(255, 192, 192)
    local x = CARD_X + 15
    DrawTextImg(x, top + 10, name)
    if kindName ~= "" then
        DrawTextImg(x + 150, top + 10, kindName, label)
        DrawTextImg(x + 190, top + 10, rank)
    end
    DrawTextImg(x, top + 38, "威力", label)
    DrawIntData(x + 45, top + 38, might, 2)
    DrawTextImg(x + 110, top + 38, "重さ", label)
    DrawIntData(x + 155, top + 38, weight, 2)
    DrawTextImg(x, top + 62, "命中", label)
    DrawIntData(x + 35, top + 62, hit, 3)
    DrawTextImg(x + 110, top + 62, "必殺", label)
    DrawIntData(x + 155, top + 62, critical, 2)
    DrawTextImg(x, top + 86, "射程", label)
    if maxRange >= 100 then
        DrawTextImg(x + 45, top + 86, "全域")
    elseif minRange == maxRange then
        DrawIntData(x + 45, top + 86, maxRange, 2)
    else
        DrawIntData(x + 35, top + 86, minRange, 2)
        DrawTextImg(x + 60, top + 86, "-")
        DrawIntData(x + 70, top + 86, maxRange, 2)
    end
    if text ~= nil and text ~= "" then
        DrawWrappedTextToHandle(x, top + 112, 14, CARD_W - 30, text, -1, 2, false)
    end
end

-- ---------------------------------------------------------------------------
-- Confirmation window: the message over two choices, the finger at the
-- chosen one. Counts are bytes (10 pixels each at the text height of 20).

function DrawConfirm(message, first, second, messageCount, choiceCount, cursor, finger)
    local width = math.max(messageCount, choiceCount + 4) * 10 + 60
    local left = 320 - math.floor(width / 2)
    local right = left + width
    local top = 170
    DrawFrame(left, top, right, top + 120)
    DrawCenterTextImg(320, top + 20, message)
    local cx = 320 - math.floor(choiceCount * 10 / 2)
    local rows = { first, second }
    for i = 1, 2 do
        local y = top + 50 + (i - 1) * 30
        if cursor == i - 1 then
            SetDrawBlendMode(DX_BLENDMODE_ALPHA, 160)
            DrawExtendGraph(left + 20, y - 3, right - 20, y + 23, GetImageNum(IDB_SENTAKU_WAKU), 1)
            SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
            DrawGraph(cx - 40, y, finger, 1)
        end
        DrawTextImg(cx, y, rows[i])
    end
end

-- ---------------------------------------------------------------------------
-- The item table: code -> name, price, kind, required level, uses, might,
-- weight, hit, critical, maximum range, minimum range, icon, text.
-- Kinds: 0 sword, 1 lance, 2 axe, 3 bow, 4 magic, 5 staff, 6 and up items.
-- Required level: 0-5 the rank, 6 a shooter's bow, 7 a dragon stone.

local ITEMS = {
    [1] = { "鉄の剣", 460, 0, 1, 46, 5, 5, 90, 0, 1, 1, 100043, "ありふれた鉄の剣" },
    [2] = { "鋼の剣", 600, 0, 2, 30, 8, 10, 75, 0, 1, 1, 100044, "重いが威力のある剣" },
    [3] = { "銀の剣", 1500, 0, 4, 20, 12, 8, 80, 0, 1, 1, 100045, "銀で鍛えた名剣" },
    [4] = { "レイピア", 2000, 0, 1, 40, 7, 5, 95, 10, 1, 1, 100046, "ロードと踊り子だけが扱える細剣" },
    [5] = { "鉄の槍", 360, 1, 1, 45, 7, 8, 80, 0, 1, 1, 100048, "ありふれた鉄の槍" },
    [6] = { "手槍", 820, 1, 2, 20, 6, 11, 65, 0, 2, 1, 100047, "投げても使える槍" },
    [7] = { "ウイングスピア", 3000, 1, 3, 20, 11, 9, 80, 0, 1, 1, 100047, "天馬の騎士に伝わる槍" },
    [8] = { "鉄の斧", 270, 2, 1, 45, 8, 10, 75, 0, 1, 1, 100052, "ありふれた鉄の斧" },
    [9] = { "鉄の弓", 540, 3, 1, 45, 6, 5, 85, 0, 2, 2, 100056, "ありふれた鉄の弓" },
    [10] = { "ファイアー", 560, 4, 1, 40, 5, 4, 90, 0, 2, 1, 100059, "炎の魔法" },
    [11] = { "サンダーボルト", 2400, 3, 6, 5, 12, 20, 60, 0, 10, 3, 100055, "シューターの大弓" },
    [12] = { "ライブ", 600, 5, 1, 30, 0, 0, 100, 0, 1, 1, 100060, "隣接する味方を回復する" },
    [13] = { "オーム", 9000, 5, 5, 1, 0, 0, 100, 0, 1, 1, 100060, "倒れた仲間をよみがえらせる" },
    [14] = { "ウォーム", 1200, 4, 3, 10, 10, 7, 75, 0, 2, 1, 100059, "闇の魔法" },
    [15] = { "ルンブラ", 4000, 4, 4, 20, 13, 8, 80, 0, 2, 1, 100059, "星の光を束ねる魔法" },
    [16] = { "ルンブラ・終", 8000, 4, 5, 10, 18, 10, 85, 5, 2, 1, 100059, "星の光の最後の一撃" },
    [20] = { "双星剣アルナ", 0, 0, 1, 30, 10, 6, 90, 10, 1, 1, 100046, "双子の剣の片割れ" },
    [21] = { "双星剣ヴェルナ", 0, 0, 1, 30, 10, 6, 90, 10, 1, 1, 100046, "双子の剣の片割れ" },
    [22] = { "灰狼の槍", 0, 1, 1, 30, 12, 9, 85, 5, 1, 1, 100050, "灰色の狼を描いた槍" },
    [23] = { "霧柱の杖", 0, 5, 1, 20, 0, 0, 100, 0, 1, 1, 100060, "霧の柱を呼ぶ杖" },
    [24] = { "月影の刃", 0, 0, 1, 30, 11, 7, 90, 15, 1, 1, 100046, "月影に光る刃" },
    [25] = { "翠嵐の弓", 0, 3, 1, 30, 11, 6, 90, 5, 2, 2, 100058, "翠の嵐を呼ぶ弓" },
    [26] = { "燕尾の短剣", 0, 0, 1, 30, 8, 3, 95, 20, 2, 1, 100046, "燕の尾のような短剣" },
    [27] = { "岩砕の斧", 0, 2, 1, 30, 14, 12, 75, 5, 1, 1, 100054, "岩をも砕く斧" },
    [28] = { "タヴリンの剣", 0, 0, 4, 30, 13, 7, 90, 10, 1, 1, 100046, "王家に伝わる剣" },
    [29] = { "蒼角の槍", 0, 1, 1, 30, 13, 9, 85, 5, 1, 1, 100050, "蒼い角の槍" },
    [40] = { "きずぐすり", 300, 8, 0, 3, 0, 0, 0, 0, 0, 0, 100061, "HPを10回復する" },
    [41] = { "聖水", 900, 8, 0, 5, 0, 0, 0, 0, 0, 0, 100061, "魔法防御を一時的に上げる" },
    [42] = { "モルヴァの霊酒", 0, 8, 0, 3, 0, 0, 0, 0, 0, 0, 100061, "ふしぎな力の宿る酒" },
    [43] = { "星織りの衣", 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 100061, "星の糸で織った衣" },
    [44] = { "マスタープルフ", 10000, 8, 0, 1, 0, 0, 0, 0, 0, 0, 100061, "上級職にクラスチェンジする" },
    [45] = { "扉の鍵", 100, 8, 0, 1, 0, 0, 0, 0, 0, 0, 100061, "扉をひとつ開ける" },
    [96] = { "魔竜石", 0, 4, 7, 99, 15, 0, 80, 0, 1, 1, 100061, "魔竜に変身する" },
    [97] = { "地竜石", 0, 4, 7, 99, 14, 0, 80, 0, 1, 1, 100061, "地竜に変身する" },
    [98] = { "火竜石", 0, 4, 7, 99, 12, 0, 85, 0, 1, 1, 100061, "火竜に変身する" },
    [99] = { "飛竜石", 0, 4, 7, 99, 10, 0, 90, 0, 1, 1, 100061, "飛竜に変身する" },
    [103] = { "古竜の牙", 0, 4, 7, 30, 16, 0, 85, 5, 1, 1, 100061, "古の竜の牙" },
    [104] = { "古竜の爪", 0, 4, 7, 30, 13, 0, 90, 10, 1, 1, 100061, "古の竜の爪" },
}

-- Returns nothing for a code the table does not know.
function GetItem(code)
    local item = ITEMS[code]
    if item == nil then
        return
    end
    return unpack(item, 1, 13)
end
