-- The arena's own drawing over its backdrop: the arena master and the army's
-- money. The game draws the backdrop before and its windows after.

local ARENA_MASTER_X, ARENA_MASTER_Y, ARENA_MASTER_SIZE = 400, 100, 220
local ARENA_MONEY_X, ARENA_MONEY_Y = 440, 24

function DrawTougijou(master, money)
    DrawExtendGraph(ARENA_MASTER_X, ARENA_MASTER_Y, ARENA_MASTER_X + ARENA_MASTER_SIZE,
        ARENA_MASTER_Y + ARENA_MASTER_SIZE, master, 1)
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 160)
    DrawBox(ARENA_MONEY_X - 12, ARENA_MONEY_Y - 8, ARENA_MONEY_X + 188, ARENA_MONEY_Y + 32, GetColor(0, 0, 0), 1)
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
    DrawTextImg(ARENA_MONEY_X, ARENA_MONEY_Y, "所持金")
    DrawIntData(ARENA_MONEY_X + 80, ARENA_MONEY_Y, money, 7)
    DrawTextImg(ARENA_MONEY_X + 152, ARENA_MONEY_Y, "Ｇ")
end
