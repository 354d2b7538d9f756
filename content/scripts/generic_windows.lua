-- generic (windows): the window frames, the map cursor, the item card, the
-- confirmation window and the item table. These functions belong to the
-- generic state; they are kept in their own file and run in that state after
-- generic.bin. Only definitions at the top level.

-- ---------------------------------------------------------------------------
-- Window frame: IDB_KOMMAND_WAKU behind the rows of a command window, cut in
-- nine: its corners keep their size, its edges stretch along themselves only
-- and its middle fills the rest, so the border is as wide on every window.
-- The picture's ground is opaque.
-- Rows start 25 pixels below `top`; the cursor bar covers top+22 .. top+47.

local WAKU_SIZE = 96   -- the frame picture is 96 x 96
local WAKU_EDGE = 6    -- its border and inner line

local function DrawFrame(left, top, right, bottom)
    if right - left < 4 or bottom - top < 4 then
        return
    end
    local image = GetImageNum(IDB_KOMMAND_WAKU)
    -- A window smaller than two borders (while it opens) keeps half of each.
    local edge = math.min(WAKU_EDGE, math.floor((right - left) / 2), math.floor((bottom - top) / 2))
    local inner = WAKU_SIZE - 2 * WAKU_EDGE
    local xs = { { left, left + edge, 0, edge },
                 { left + edge, right - edge, WAKU_EDGE, inner },
                 { right - edge, right, WAKU_SIZE - edge, edge } }
    local ys = { { top, top + edge, 0, edge },
                 { top + edge, bottom - edge, WAKU_EDGE, inner },
                 { bottom - edge, bottom, WAKU_SIZE - edge, edge } }
    for _, y in ipairs(ys) do
        for _, x in ipairs(xs) do
            if x[2] > x[1] and y[2] > y[1] then
                DrawRectExtendGraph(x[1], y[1], x[2], y[2], x[3], y[3], x[4], y[4], image, 1)
            end
        end
    end
end

-- The frame ends 11 pixels below the last row's 25 (a row's text is 20
-- high), clear of the terrain window's second label row.
local WAKU_BOTTOM = 36

function DrawCommandWakuLua(left, top, right, rows, rowHeight)
    DrawFrame(left, top + 12, right, top + WAKU_BOTTOM + rows * rowHeight)
end

-- The pixels that DrawCommandWakuLua covers with the opaque middle of the
-- frame's picture, inside its translucent inner line (left, top, right,
-- bottom; right and bottom exclusive), or nothing when the frame has no
-- middle.
function CommandWakuInside(left, top, right, rows, rowHeight)
    local bottom = top + WAKU_BOTTOM + rows * rowHeight - WAKU_EDGE
    top = top + 12 + WAKU_EDGE
    left = left + WAKU_EDGE
    right = right - WAKU_EDGE
    if right <= left or bottom <= top then
        return
    end
    return left, top, right, bottom
end

-- ---------------------------------------------------------------------------
-- Map cursor: four corner pieces (models 32998, 32999, 32996, 32997) that
-- breathe in and out with the bob value, and the centre tile (33299), on the
-- cell centred at (x, y) as the terrain lays its cell models (each piece is a
-- whole cell with its mark in its own corner). Without the models, the cursor
-- image with its top left at (x, y).

function DrawCursorLua(x, y, upLeft, upRight, downLeft, downRight, centre, bob, loop)
    if upLeft <= 0 or upRight <= 0 or downLeft <= 0 or downRight <= 0 then
        DrawGraph(x - bob, y - bob, GetImageNum(IDB_CURSOR_IMG), 1)
        return
    end
    local d = bob * 2
    local corners = {
        { upLeft, x - d, y - d },
        { upRight, x + d, y - d },
        { downLeft, x - d, y + d },
        { downRight, x + d, y + d },
    }
    for _, c in ipairs(corners) do
        MV1SetPosition(c[1], VGetFromLua(c[2], 0, c[3]))
        MV1DrawModel(c[1])
    end
    if centre > 0 and loop % 60 < 30 then
        MV1SetPosition(centre, VGetFromLua(x, 0, y))
        MV1DrawModel(centre)
    end
end

-- ---------------------------------------------------------------------------
-- Item card: the selected item's values beside the item window.

-- The card stands below the longest list of the shop (the frame of eight
-- rows ends at y 356) and right of the keeper's words.
local CARD_X, CARD_Y, CARD_W, CARD_H = 385, 357, 250, 118
local KIND_MAX_WIDTH = 80

function DrawItemData(name, kindName, rank, might, weight, critical, hit, maxRange, minRange, text, rows)
    local top = CARD_Y
    local bottom = top + CARD_H
    DrawFrame(CARD_X, top, CARD_X + CARD_W, bottom)
    local label = GetColor(255, 192, 192)
    local x = CARD_X + 15
    DrawTextFit(x, top + 5, name, CARD_W - 30, GetColor(255, 255, 255))
    if kindName == "" then
        -- Not a weapon (a kind without a name): no might, weight, hit,
        -- critical or range; the item's text has the card's room.
        if text ~= nil and text ~= "" then
            DrawWrappedTextToHandle(x, top + 28, 16, CARD_W - 30, text, -1, 5, false)
        end
        return
    end
    do
        -- The weapon kind and rank on the range row, right-aligned, where a
        -- long name (English names are) cannot reach them; a long kind name
        -- is squeezed to fit beside the range.
        local rankX = CARD_X + CARD_W - 35
        local kindWidth = math.min(KIND_MAX_WIDTH, (GetTextWidth(kindName)))
        DrawCenterTextImgSquash(rankX - 10 - math.floor(kindWidth / 2), top + 64, 10, 20, KIND_MAX_WIDTH,
            kindName, label)
        DrawTextImg(rankX, top + 64, rank)
    end
    -- The values' fields start past the longest label of either language.
    DrawTextImg(x, top + 24, "威力", label)
    DrawIntData(x + 45, top + 24, might, 2)
    DrawTextImg(x + 110, top + 24, "重さ", label)
    DrawIntData(x + 165, top + 24, weight, 2)
    DrawTextImg(x, top + 44, "命中", label)
    DrawIntData(x + 48, top + 44, hit, 3) -- a hit of 100 clear of its label
    DrawTextImg(x + 110, top + 44, "必殺", label)
    DrawIntData(x + 165, top + 44, critical, 2)
    DrawTextImg(x, top + 64, "射程", label)
    if maxRange >= 100 then
        DrawTextImg(x + 45, top + 64, "全域")
    elseif minRange == maxRange then
        DrawIntData(x + 45, top + 64, maxRange, 2)
    else
        DrawIntData(x + 35, top + 64, minRange, 2)
        DrawTextImg(x + 60, top + 64, "-")
        DrawIntData(x + 70, top + 64, maxRange, 2)
    end
    if text ~= nil and text ~= "" then
        DrawWrappedTextToHandle(x, top + 85, 13, CARD_W - 30, text, -1, 2, false)
    end
end

-- ---------------------------------------------------------------------------
-- Confirmation window: the message over two choices, the finger at the
-- chosen one. Sized from the widths the texts are drawn at (an English text
-- is as wide as its letters, not its byte count), so that both fit inside
-- the frame; a message wider than the screen allows is squeezed to fit. A
-- window without choices (a farewell) is only its message.

local CONFIRM_MARGIN = 30     -- from the frame to the text, each side
local CONFIRM_FINGER = 40     -- the finger's room left of the choices
local CONFIRM_MAX_WIDTH = 620

function DrawConfirm(message, first, second, messageCount, choiceCount, cursor, finger)
    local asks = first ~= "" or second ~= ""
    local messageWidth = (GetTextWidth(message))
    local choiceWidth = math.max((GetTextWidth(first)), (GetTextWidth(second)))
    local inner = messageWidth
    if asks then
        inner = math.max(inner, choiceWidth + 2 * CONFIRM_FINGER)
    end
    local width = math.min(CONFIRM_MAX_WIDTH, inner + 2 * CONFIRM_MARGIN)
    local left = 320 - math.floor(width / 2)
    local right = left + width
    local top = 170
    DrawFrame(left, top, right, top + (asks and 120 or 60))
    local room = width - 2 * CONFIRM_MARGIN
    if messageWidth > room then
        DrawCenterTextImgSquash(320, top + 20, math.floor(10 * room / messageWidth), 20, room, message,
            GetColor(255, 255, 255))
    else
        DrawCenterTextImg(320, top + 20, message)
    end
    if not asks then
        return
    end
    local cx = 320 - math.floor(choiceWidth / 2)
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
-- Kinds: 0 sword, 1 lance, 2 axe, 3 bow, 4 magic, 5 staff, 6 items.
-- Required level: 0-5 the rank, 6 a shooter's bow, 7 a dragon stone.
-- The game fixes some codes: the plain weapons of each kind in three grades
-- (swords 1-3, bows 4-6, lances 7-9, axes 11-13), the staves (15, 16, 43) and
-- spells (20, 21, 22, 36, 37) that generic units start with, the shooter's
-- bow 84, the breath stones of the dragons 96-99, the stones 103 and 104, and
-- the special unit's weapons 72, 94, 95 and its treasure 100. Ranges of 100
-- or more reach the whole map.

local SWORD, LANCE, AXE, BOW, MAGIC, STAFF, ITEM = 0, 1, 2, 3, 4, 5, 6
local ICON_SWORD, ICON_IRON_SWORD, ICON_STEEL_SWORD, ICON_SILVER_SWORD, ICON_OTHER_SWORD =
    100042, 100043, 100044, 100045, 100046
local ICON_LANCE, ICON_IRON_LANCE, ICON_STEEL_LANCE, ICON_SILVER_LANCE = 100047, 100048, 100049, 100050
local ICON_AXE, ICON_IRON_AXE, ICON_STEEL_AXE, ICON_SILVER_AXE = 100051, 100052, 100053, 100054
local ICON_BOW, ICON_IRON_BOW, ICON_STEEL_BOW, ICON_SILVER_BOW = 100055, 100056, 100057, 100058
local ICON_MAGIC, ICON_STAFF, ICON_ITEM = 100059, 100060, 100061

local ITEMS = {
    -- plain weapons in three grades
    [1] = { "てつの剣", 460, SWORD, 1, 46, 5, 5, 90, 0, 1, 1, ICON_IRON_SWORD, "ありふれた鉄の剣" },
    [2] = { "はがねの剣", 600, SWORD, 2, 30, 8, 10, 75, 0, 1, 1, ICON_STEEL_SWORD, "重いが威力のある剣" },
    [3] = { "ぎんの剣", 1500, SWORD, 4, 20, 12, 8, 80, 0, 1, 1, ICON_SILVER_SWORD, "銀で鍛えた名剣" },
    [4] = { "てつの弓", 540, BOW, 1, 45, 6, 5, 85, 0, 2, 2, ICON_IRON_BOW, "ありふれた鉄の弓" },
    [5] = { "はがねの弓", 720, BOW, 2, 30, 9, 8, 70, 0, 2, 2, ICON_STEEL_BOW, "重いが威力のある弓" },
    [6] = { "ぎんの弓", 1600, BOW, 4, 20, 13, 6, 75, 0, 2, 2, ICON_SILVER_BOW, "銀で鍛えた名弓" },
    [7] = { "てつの槍", 360, LANCE, 1, 45, 7, 8, 80, 0, 1, 1, ICON_IRON_LANCE, "ありふれた鉄の槍" },
    [8] = { "はがねの槍", 560, LANCE, 2, 30, 10, 13, 70, 0, 1, 1, ICON_STEEL_LANCE, "重いが威力のある槍" },
    [9] = { "ぎんの槍", 1500, LANCE, 4, 20, 14, 10, 75, 0, 1, 1, ICON_SILVER_LANCE, "銀で鍛えた名槍" },
    [11] = { "てつの斧", 270, AXE, 1, 45, 8, 10, 75, 0, 1, 1, ICON_IRON_AXE, "ありふれた鉄の斧" },
    [12] = { "はがねの斧", 420, AXE, 2, 30, 11, 15, 65, 0, 1, 1, ICON_STEEL_AXE, "重いが威力のある斧" },
    [13] = { "ぎんの斧", 1200, AXE, 4, 20, 15, 12, 70, 0, 1, 1, ICON_SILVER_AXE, "銀で鍛えた名斧" },
    -- staves that generic units start with
    [15] = { "ライブ", 600, STAFF, 1, 30, 0, 0, 100, 0, 1, 1, ICON_STAFF, "隣接する味方を回復する" },
    [16] = { "リライブ", 1000, STAFF, 2, 20, 0, 0, 100, 0, 1, 1, ICON_STAFF, "隣接する味方を大きく回復する" },
    [43] = { "リカバー", 2000, STAFF, 3, 15, 0, 0, 100, 0, 1, 1, ICON_STAFF, "隣接する味方を全回復する" },
    -- spells that generic units start with
    [20] = { "ファイアー", 560, MAGIC, 1, 40, 5, 4, 90, 0, 2, 1, ICON_MAGIC, "炎の魔法" },
    [21] = { "サンダー", 700, MAGIC, 1, 35, 6, 5, 80, 5, 2, 1, ICON_MAGIC, "雷の魔法" },
    [22] = { "エルファイアー", 1200, MAGIC, 2, 30, 8, 6, 85, 0, 2, 1, ICON_MAGIC, "強い炎の魔法" },
    [36] = { "ブリザー", 1300, MAGIC, 2, 30, 8, 7, 80, 0, 2, 1, ICON_MAGIC, "吹雪の魔法" },
    [37] = { "トロン", 2500, MAGIC, 4, 20, 11, 8, 85, 10, 2, 1, ICON_MAGIC, "雷光の魔法" },
    -- further weapons
    [10] = { "レイピア", 2000, SWORD, 1, 40, 7, 5, 95, 10, 1, 1, ICON_OTHER_SWORD, "ロードと踊り子だけが扱える細剣" },
    [14] = { "手槍", 820, LANCE, 2, 20, 6, 11, 65, 0, 2, 1, ICON_LANCE, "投げても使える槍" },
    [17] = { "手斧", 600, AXE, 2, 20, 7, 13, 60, 0, 2, 1, ICON_AXE, "投げても使える斧" },
    [18] = { "ウイングスピア", 3000, LANCE, 3, 20, 11, 9, 80, 0, 1, 1, ICON_LANCE, "天馬の騎士に伝わる槍" },
    [19] = { "ナイトキラー", 1300, LANCE, 2, 20, 10, 10, 75, 0, 1, 1, ICON_LANCE, "騎馬の敵によく効く槍" },
    [23] = { "ウォーム", 1200, MAGIC, 3, 10, 10, 7, 75, 0, 2, 1, ICON_MAGIC, "闇の魔法" },
    [24] = { "メティオ", 3000, MAGIC, 4, 5, 12, 15, 60, 0, 10, 3, ICON_MAGIC, "遠くの敵に隕石を落とす魔法" },
    [25] = { "ボルカノン", 2200, MAGIC, 3, 20, 11, 10, 80, 0, 2, 1, ICON_MAGIC, "大地の炎の魔法" },
    [26] = { "ルンブラ", 4000, MAGIC, 4, 20, 13, 8, 80, 0, 2, 1, ICON_MAGIC, "星の光を束ねる魔法" },
    [27] = { "ルンブラ・終", 8000, MAGIC, 5, 10, 18, 10, 85, 5, 2, 1, ICON_MAGIC, "星の光の最後の一撃" },
    [28] = { "環光オルビス", 3200, MAGIC, 3, 20, 10, 6, 85, 0, 2, 1, ICON_MAGIC, "光の輪で敵を包む魔法" },
    [29] = { "デビルアクス", 900, AXE, 1, 20, 18, 18, 55, 0, 1, 1, ICON_AXE, "持ち主に災いを呼ぶ斧" },
    [30] = { "サンダーボルト", 2400, BOW, 6, 5, 12, 20, 60, 0, 10, 3, ICON_BOW, "シューターの大弓" },
    [31] = { "ファイアーガン", 3000, BOW, 6, 5, 15, 20, 55, 0, 10, 3, ICON_BOW, "火を噴くシューターの大弓" },
    [32] = { "エレファント", 4000, BOW, 6, 5, 20, 25, 50, 0, 10, 3, ICON_BOW, "巨大なシューターの大弓" },
    [33] = { "パルティア", 0, BOW, 5, 30, 14, 7, 90, 10, 2, 2, ICON_BOW, "神に授けられた弓" },
    [34] = { "ソードキラー", 1200, AXE, 2, 20, 11, 12, 70, 0, 1, 1, ICON_AXE, "剣を振るう敵によく効く斧" },
    [35] = { "ハンマー", 800, AXE, 2, 20, 10, 16, 60, 0, 1, 1, ICON_AXE, "重装の敵によく効く槌" },
    [38] = { "アーマーキラー", 1100, SWORD, 2, 20, 9, 9, 75, 0, 1, 1, ICON_SWORD, "重装の敵によく効く剣" },
    [39] = { "ドラゴンソード", 5000, SWORD, 3, 20, 10, 8, 80, 0, 1, 1, ICON_SWORD, "竜によく効く剣" },
    [40] = { "ドラゴンランス", 5000, LANCE, 3, 20, 11, 11, 75, 0, 1, 1, ICON_LANCE, "竜によく効く槍" },
    [41] = { "ポールアクス", 1100, AXE, 2, 20, 10, 14, 65, 0, 1, 1, ICON_AXE, "騎馬の敵によく効く斧" },
    [42] = { "メリクル", 0, SWORD, 5, 30, 16, 9, 85, 5, 2, 1, ICON_SWORD, "風を呼ぶ神の剣" },
    [44] = { "グラディウス", 0, LANCE, 5, 30, 15, 12, 80, 5, 2, 1, ICON_LANCE, "投げても戻る神の槍" },
    [84] = { "クインクレイン", 2000, BOW, 6, 5, 10, 20, 65, 0, 10, 3, ICON_BOW, "空の敵を射抜くシューターの大弓" },
    -- staves
    [45] = { "リブロー", 3000, STAFF, 3, 15, 0, 0, 100, 0, 100, 1, ICON_STAFF, "離れた味方を回復する" },
    [46] = { "リザーブ", 5000, STAFF, 4, 5, 0, 0, 100, 0, 100, 1, ICON_STAFF, "味方全員を回復する" },
    [47] = { "ワープ", 6000, STAFF, 5, 3, 0, 0, 100, 0, 1, 1, ICON_STAFF, "味方を離れた場所へ送る" },
    [48] = { "レスキュー", 4000, STAFF, 4, 3, 0, 0, 100, 0, 100, 1, ICON_STAFF, "離れた味方を呼び寄せる" },
    [49] = { "ハマーン", 5000, STAFF, 4, 3, 0, 0, 100, 0, 1, 1, ICON_STAFF, "武器の使用回数を元に戻す" },
    [50] = { "マジックシールド", 1500, STAFF, 3, 10, 0, 0, 100, 0, 1, 1, ICON_STAFF, "味方の魔法防御を一時的に上げる" },
    [51] = { "アゲイン", 8000, STAFF, 5, 3, 0, 0, 100, 0, 1, 1, ICON_STAFF, "行動を終えた味方を再び動かす" },
    [52] = { "オーム", 9000, STAFF, 5, 1, 0, 0, 100, 0, 1, 1, ICON_STAFF, "倒れた仲間をよみがえらせる" },
    -- personal weapons
    [55] = { "双星剣アルナ", 0, SWORD, 1, 30, 10, 6, 90, 10, 1, 1, ICON_OTHER_SWORD, "双子の剣の片割れ" },
    [56] = { "双星剣ヴェルナ", 0, SWORD, 1, 30, 10, 6, 90, 10, 1, 1, ICON_OTHER_SWORD, "双子の剣の片割れ" },
    [57] = { "灰狼の槍", 0, LANCE, 1, 30, 12, 9, 85, 5, 2, 1, ICON_SILVER_LANCE, "灰色の狼を描いた槍" },
    [58] = { "霧柱の槍", 0, LANCE, 1, 20, 11, 8, 85, 0, 2, 1, ICON_SILVER_LANCE, "霧の柱を呼ぶ槍" },
    [59] = { "月影の刃", 0, SWORD, 1, 30, 11, 7, 90, 15, 1, 1, ICON_OTHER_SWORD, "月影に光る刃" },
    [60] = { "翠嵐の弓", 0, BOW, 1, 30, 11, 6, 90, 5, 2, 2, ICON_SILVER_BOW, "翠の嵐を呼ぶ弓" },
    [61] = { "燕尾の短剣", 0, SWORD, 1, 30, 8, 3, 95, 20, 2, 1, ICON_OTHER_SWORD, "燕の尾のような短剣" },
    [62] = { "岩砕の斧", 0, AXE, 1, 30, 14, 12, 75, 5, 1, 1, ICON_SILVER_AXE, "岩をも砕く斧" },
    [63] = { "タヴリンの剣", 0, SWORD, 4, 30, 13, 7, 90, 10, 1, 1, ICON_OTHER_SWORD, "王家に伝わる剣" },
    [64] = { "蒼角の槍", 0, LANCE, 1, 30, 13, 9, 85, 5, 1, 1, ICON_SILVER_LANCE, "蒼い角の槍" },
    -- the special unit's weapons and treasure
    [72] = { "影の宝珠", 0, MAGIC, 5, 99, 15, 0, 90, 0, 2, 1, ICON_MAGIC, "影の竜が宿す宝珠" },
    [94] = { "影の吐息", 0, MAGIC, 5, 99, 18, 0, 85, 0, 2, 1, ICON_MAGIC, "影の竜の吐く闇" },
    [95] = { "真影の宝珠", 0, MAGIC, 5, 99, 22, 0, 90, 5, 2, 1, ICON_MAGIC, "影の竜の真の力" },
    [100] = { "星の欠片", 10000, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "影の竜が　　　　　　　　抱いていた星の欠片" },
    -- dragons' breath stones, and the stones of character 35
    [96] = { "闇のブレス", 0, MAGIC, 7, 99, 14, 0, 80, 0, 1, 1, ICON_ITEM, "地竜の吐く闇の息" },
    [97] = { "火のブレス", 0, MAGIC, 7, 99, 12, 0, 85, 0, 1, 1, ICON_ITEM, "竜の吐く炎の息" },
    [98] = { "氷のブレス", 0, MAGIC, 7, 99, 12, 0, 85, 0, 1, 1, ICON_ITEM, "氷竜の吐く冷たい息" },
    [99] = { "魔のブレス", 0, MAGIC, 7, 99, 15, 0, 80, 0, 1, 1, ICON_ITEM, "魔竜の吐く魔の息" },
    [103] = { "火竜石", 0, MAGIC, 7, 30, 12, 0, 85, 0, 1, 1, ICON_ITEM, "火竜に変身する" },
    [104] = { "ソルヴェインの竜石", 0, MAGIC, 7, 30, 20, 0, 90, 10, 1, 1, ICON_ITEM, "神竜ソルヴェインに変身する" },
    -- items
    [105] = { "きずぐすり", 300, ITEM, 0, 3, 0, 0, 0, 0, 0, 0, ICON_ITEM, "HPを10回復する" },
    [106] = { "聖水", 900, ITEM, 0, 5, 0, 0, 0, 0, 0, 0, ICON_ITEM, "魔法防御を一時的に上げる" },
    [107] = { "パワーリング", 8000, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "力が上がる" },
    [108] = { "スピードリング", 8000, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "速さが上がる" },
    [109] = { "竜の盾", 8000, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "守備が上がる" },
    [110] = { "ブーツ", 8000, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "移動力が上がる" },
    [111] = { "魔除け", 8000, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "魔法防御が上がる" },
    [112] = { "秘伝書", 8000, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "技が上がる" },
    [113] = { "女神像", 8000, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "幸運が上がる" },
    [114] = { "精霊の粉", 8000, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "魔力が上がる" },
    [115] = { "マスタープルフ", 10000, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "上級職に　　　　　　　　クラスチェンジする" },
    [116] = { "モルヴァの霊酒", 0, ITEM, 0, 3, 0, 0, 0, 0, 0, 0, ICON_ITEM, "ふしぎな力の宿る酒" },
    [117] = { "星織りの衣", 0, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "星の糸で織った衣" },
    [118] = { "アイオテの盾", 0, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "持つだけで　　　　　　　空の敵への弓を防ぐ" },
    [119] = { "厄除けの鈴", 0, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "持つだけで災いを遠ざける" },
    [120] = { "扉のカギ", 100, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "扉をひとつ開ける" },
    [121] = { "跳ね橋のカギ", 150, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "跳ね橋をひとつ下ろす" },
    [122] = { "万能カギ", 1000, ITEM, 0, 3, 0, 0, 0, 0, 0, 0, ICON_ITEM, "扉も跳ね橋も開ける" },
    [123] = { "メンバーズカード", 0, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "秘密の店に入れる" },
    -- stones of the first item table, kept
    [124] = { "魔竜石", 0, MAGIC, 7, 99, 15, 0, 80, 0, 1, 1, ICON_ITEM, "魔竜に変身する" },
    [125] = { "地竜石", 0, MAGIC, 7, 99, 14, 0, 80, 0, 1, 1, ICON_ITEM, "地竜に変身する" },
    [126] = { "飛竜石", 0, MAGIC, 7, 99, 10, 0, 90, 0, 1, 1, ICON_ITEM, "飛竜に変身する" },
    [127] = { "古竜の牙", 0, MAGIC, 7, 30, 16, 0, 85, 5, 1, 1, ICON_ITEM, "古の竜の牙" },
    [128] = { "古竜の爪", 0, MAGIC, 7, 30, 13, 0, 90, 10, 1, 1, ICON_ITEM, "古の竜の爪" },
    -- the crest that map 20's village asks of character 17
    [129] = { "古びた紋章", 0, ITEM, 0, 1, 0, 0, 0, 0, 0, 0, ICON_ITEM, "古い家の紋章" },
}

-- Returns nothing for a code the table does not know.
function GetItem(code)
    local item = ITEMS[code]
    if item == nil then
        return
    end
    return unpack(item, 1, 13)
end
