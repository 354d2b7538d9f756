-- Map 1: a river valley with a village and a fort below a walled keep. The
-- keep's door is shut; its throne is the cell to seize, a chest stands beside it.
-- A vendor, an armory and the arena stand beside the army's start cells by
-- the fort; a members' shop lies up the valley.
MAPS[1] = {
    ground = {
    --   0123456789012345
        "ppmmf..r...WWWWW", -- 0
        "pmf....r...W...W", -- 1
        "mf.....rrrr..T.W", -- 2
        "f...h..r...W...W", -- 3
        "....hh.r...WWWWW", -- 4
        "..u....r.....ff.", -- 5
        "s......r....fff.", -- 6
        "ss....rr...u..h.", -- 7
        "wss..rr..c....hp", -- 8
        "www.r....cc...pm", -- 9
        "ssw.F....r...mmm", -- 10
        "sss......r...fff", -- 11
    },
    cells = {
        { 11, 2, 2, 42 },    -- the keep's door (3042)
        { 13, 2, 3, 1000 },  -- the throne: seize
        { 14, 1, 2, 323 },   -- a closed chest (3323)
        { 14, 1, 4, 106 },   -- holding item 106 (holy water)
        { 3, 9, 2, 291 },    -- a village (3291)
        { 3, 9, 3, 600 },    -- not yet visited
        { 7, 10, 2, 285 },   -- a vendor (3285)
        { 7, 10, 3, 11 },    -- shop 11
        { 7, 11, 2, 285 },   -- an armory
        { 7, 11, 3, 51 },    -- shop 51
        { 2, 6, 2, 285 },    -- a members' shop
        { 2, 6, 3, 90 },     -- shop 90
        { 8, 10, 2, 284 },   -- the arena (3284)
    },
}
